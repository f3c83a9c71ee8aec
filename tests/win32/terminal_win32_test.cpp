// Shells under wine: a Windows Terminal stand-in (the marker program copied to the app execution
// alias path) is found with the profiles of its settings.json and started in a folder with the
// profile; cmd.exe and powershell.exe are found on the search path.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "actions/terminal.h"
#include "core/text.h"
#include "platform/win32/win32_platform.h"
#include "support/u16.h"
#include "win32/marker_file.h"
#include "win32/test_folders_win32.h"

namespace {

// Each wchar_t unit is copied into a char16_t unit one for one; both are UTF-16 on Windows, so the
// text is unchanged.
std::u16string u16w(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// CREATE_ALWAYS creates the file or empties an existing one, and the bytes go in one WriteFile
// call; the ASSERT_NE inside this void helper returns from the helper only, so the calling test
// keeps running.
void write_file(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

// The fixture builds a sandbox folder and points LOCALAPPDATA at it, so the terminal lookup finds
// the copied marker program as wt.exe and reads the settings.json written here; TearDown puts the
// variable back.
class RealTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t name[64];
        // The process id and tick count make the folder name differ between runs and between
        // processes, because CreateDirectoryW fails on an existing folder and the ASSERT would
        // stop the test.
        swprintf(name, 64, L"kestrune-terminal-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        root_ = temp_folder() + name;
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        // Parents are listed before their children because CreateDirectoryW makes only one level;
        // the last folder's name holds a ";" so the test can check how the folder is escaped on
        // wt's command line.
        for (const wchar_t* sub : {L"\\Microsoft", L"\\Microsoft\\WindowsApps", L"\\Microsoft\\Windows Terminal", L"\\work",
                                   L"\\work\\x; nt calc.exe"})
            CreateDirectoryW((root_ + sub).c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(marker_exe().c_str(),
                              (root_ + L"\\Microsoft\\WindowsApps\\wt.exe").c_str(), FALSE));
        // The JSON has a trailing comma after "Ubuntu" and CRLF line ends, and the test expects
        // Ubuntu listed and the hidden profile left out, so the reader must accept this form.
        write_file(root_ + L"\\Microsoft\\Windows Terminal\\settings.json",
                   "{\r\n  \"profiles\":\r\n  {\r\n    \"list\":\r\n    [\r\n      { \"name\": \"Ubuntu\", },\r\n"
                   "      { \"name\": \"Hidden\", \"hidden\": true }\r\n    ]\r\n  }\r\n}\r\n");
        wchar_t old[MAX_PATH];
        // A return of 0 means the variable is unset, and MAX_PATH or more means the buffer was too
        // small; both leave old_local_ empty, and TearDown then deletes the variable instead of
        // restoring it.
        DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
        old_local_ = n && n < MAX_PATH ? std::wstring(old, n) : std::wstring();
        SetEnvironmentVariableW(L"LOCALAPPDATA", root_.c_str());
        marker_.emplace(root_ + L"\\marker.txt");
        terminal_default_clear();
    }
    void TearDown() override {
        // A null value removes LOCALAPPDATA when there was no saved value.
        SetEnvironmentVariableW(L"LOCALAPPDATA", old_local_.empty() ? nullptr : old_local_.c_str());
        // The marker file lies under root_, so the MarkerFile is destroyed before the tree is
        // deleted.
        marker_.reset();
        terminal_default_clear();
        remove_folder_tree(root_);
    }

    // As the first member, the platform scope is in place before SetUp runs and is destroyed last.
    PlatformScope scope_{win32_platform()};
    std::wstring root_, old_local_;
    std::optional<MarkerFile> marker_;
};

TEST_F(RealTerminal, FindsTheShellsAndOpensAFolderWithTheProfile) {
    TerminalEntry entries[40];
    int n = terminal_entries(entries, 40);
    std::string listed;
    for (int i = 0; i < n; ++i) listed += u8(entries[i].display) + "|" + u8(terminal_entry_exe_name(entries[i])) + "\n";
    // A match at offset 0 requires the list to begin with the plain wt entry followed directly by
    // the Ubuntu profile entry, in that order.
    EXPECT_EQ(listed.find("Windows Terminal|wt.exe\nTerminal - Ubuntu|wt.exe\n"), 0u) << listed;
    EXPECT_EQ(listed.find("Hidden"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Command Prompt|cmd.exe"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Windows PowerShell|powershell.exe"), std::string::npos) << listed;

    std::u16string work = u16w(root_ + L"\\work");
    // Exe name and profile are joined by "|"; the recorded line must then carry -p "Ubuntu"
    // followed by -d and the quoted folder.
    ASSERT_TRUE(terminal_open(u"wt.exe|Ubuntu", work.c_str()));
    std::wstring line = marker_->wait();
    EXPECT_NE(line.find(L"-p \"Ubuntu\" -d \"" + root_ + L"\\work\""), std::wstring::npos) << u8(u16w(line));

    // The folder's ";" reaches wt escaped, so wt keeps it inside the folder.
    std::u16string odd = u16w(root_ + L"\\work\\x; nt calc.exe");
    ASSERT_TRUE(terminal_open(u"wt.exe", odd.c_str()));
    line = marker_->wait();
    // The ";" in the folder must appear as "\;" inside the quoted -d value.
    EXPECT_NE(line.find(L"-d \"" + root_ + L"\\work\\x\\; nt calc.exe\""), std::wstring::npos) << u8(u16w(line));

    // A folder that does not exist makes terminal_open fail, so no marker line is awaited.
    EXPECT_FALSE(terminal_open(u"wt.exe", u16w(root_ + L"\\missing").c_str()));
}

}  // namespace
