// Explorer verbs against the real shell under wine: the item's context menu lists verbs for a file
// and a folder, invoking "copy" puts the file on the clipboard (also from a folder whose name the
// ANSI code page cannot spell), verb icons come from real registry classes and associations, and
// the verb thread answers a real window. Never invoked here: properties, delete (and link, which
// wine cannot make).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/shell_verbs.h"
#include "actions/shell_verbs_win32.h"
#include "actions/verb_thread.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"
#include "support/u16.h"
#include "win32/marker_file.h"
#include "win32/test_folders_win32.h"

namespace {

constexpr wchar_t kTestVerbKey[] = L"*\\shell\\KestruneTestVerb";
constexpr wchar_t kTestExtension[] = L".kestrunetest";
constexpr wchar_t kTestClass[] = L"KestruneTestFile";

bool write_file(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    WriteFile(h, "text", 4, &put, nullptr);
    CloseHandle(h);
    return true;
}

void set_value(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& data) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), 0);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

std::vector<std::string> verb_names(const ShellVerb* verbs, int32_t n) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(u8(verbs[i].verb));
    return out;
}

bool has(const std::vector<std::string>& names, const char* name) {
    for (const std::string& n : names)
        if (_stricmp(n.c_str(), name) == 0) return true;
    return false;
}

// The files on the clipboard as a CF_HDROP.
std::vector<std::wstring> clipboard_files() {
    std::vector<std::wstring> out;
    if (!OpenClipboard(nullptr)) return out;
    if (HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
        const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            wchar_t name[MAX_PATH] = {};
            const UINT len = DragQueryFileW(drop, i, name, MAX_PATH);
            out.emplace_back(name, len);
        }
    }
    CloseClipboard();
    return out;
}

void empty_clipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

class RealShellVerbs : public ::testing::Test {
protected:
    void SetUp() override {
        // Invoking "copy" hands an OLE data object to the clipboard, which needs OLE on the thread
        // (as the launcher's window thread has it).
        ole_ = SUCCEEDED(OleInitialize(nullptr));
        saved_ = shell_verb_system();
        shell_verbs_install_win32(nullptr);
        shell_verb_icon_cache_clear();
        wchar_t name[64];
        swprintf(name, 64, L"kestrune-verbs-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        sandbox_ = temp_folder() + name;
        ASSERT_TRUE(CreateDirectoryW(sandbox_.c_str(), nullptr));
        file_ = sandbox_ + L"\\report.txt";
        ASSERT_TRUE(write_file(file_));
        folder_ = sandbox_ + L"\\sub";
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        forget_test_classes();
    }
    static void forget_test_classes() {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kTestVerbKey);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kTestExtension);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kTestClass);
    }
    void TearDown() override {
        forget_test_classes();
        empty_clipboard();
        shell_verb_icon_cache_clear();
        shell_verb_system() = saved_;
        remove_folder_tree(sandbox_);
        if (ole_) OleUninitialize();
    }
    std::u16string u(const std::wstring& w) { return from_wide(w); }

    PlatformScope scope_{win32_platform()};
    ShellVerbSystem saved_;
    std::wstring sandbox_, file_, folder_;
    bool ole_ = false;
};

TEST_F(RealShellVerbs, ListsTheVerbsOfAFileAndAFolder) {
    ShellVerb verbs[kShellVerbsMax];
    const int32_t n = shell_verbs_list(u(file_).c_str(), verbs, kShellVerbsMax, false);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, kShellVerbsMax);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NE(verbs[i].label[0], 0) << i;
        EXPECT_NE(verbs[i].verb[0], 0) << i;
        EXPECT_EQ(u8(verbs[i].label).find('&'), std::string::npos) << u8(verbs[i].label);
    }
    const std::vector<std::string> names = verb_names(verbs, n);
    for (const char* v : {"cut", "copy", "delete", "properties"}) EXPECT_TRUE(has(names, v)) << v;

    const int32_t m = shell_verbs_list(u(folder_).c_str(), verbs, kShellVerbsMax, true);
    ASSERT_GE(m, 1);
    const std::vector<std::string> folder_names = verb_names(verbs, m);
    for (const char* v : {"copy", "explore"}) EXPECT_TRUE(has(folder_names, v)) << v;
    for (size_t i = 0; i < folder_names.size(); ++i)
        for (size_t k = 0; k < i; ++k) EXPECT_NE(_stricmp(folder_names[i].c_str(), folder_names[k].c_str()), 0);

    EXPECT_EQ(shell_verbs_list(u(sandbox_ + L"\\missing.txt").c_str(), verbs, kShellVerbsMax, false), 0);
}

TEST_F(RealShellVerbs, CopyPutsTheFileOnTheClipboardFromAUnicodeFolder) {
    empty_clipboard();
    ASSERT_TRUE(shell_verb_invoke(u(file_).c_str(), u"copy", nullptr));
    std::vector<std::wstring> files = clipboard_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(u8(u(files[0])), u8(u(file_)));

    // A folder named in Cyrillic: the path reaches the shell as Unicode.
    const std::wstring cyrillic = sandbox_ + L"\\\x0414\x043e\x043a\x0443\x043c\x0435\x043d\x0442\x044b";
    ASSERT_TRUE(CreateDirectoryW(cyrillic.c_str(), nullptr));
    const std::wstring inside = cyrillic + L"\\\x043e\x0442\x0447\x0451\x0442.txt";
    ASSERT_TRUE(write_file(inside));
    empty_clipboard();
    ASSERT_TRUE(shell_verb_invoke(u(inside).c_str(), u"copy", nullptr));
    files = clipboard_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(u8(u(files[0])), u8(u(inside)));

    EXPECT_FALSE(shell_verb_invoke(u(inside).c_str(), u"", nullptr));
    EXPECT_FALSE(shell_verb_invoke(u(sandbox_ + L"\\missing.txt").c_str(), u"copy", nullptr));
}

TEST_F(RealShellVerbs, TheInvokeRecordCarriesUnicodeFolderAndVerb) {
    const std::wstring cyrillic = sandbox_ + L"\\\x041f\x0430\x043f\x043a\x0430";
    const std::wstring inside = cyrillic + L"\\a.txt";
    VerbInvokeRecord by_name;
    ASSERT_TRUE(verb_invoke_record(u(inside).c_str(), u"KestruneVerb", 0, false, nullptr, &by_name));
    const CMINVOKECOMMANDINFOEX& named = *by_name.info;
    EXPECT_EQ(named.cbSize, sizeof(CMINVOKECOMMANDINFOEX));
    EXPECT_TRUE(named.fMask & CMIC_MASK_UNICODE);
    EXPECT_EQ(std::wstring(named.lpVerbW), L"KestruneVerb");
    EXPECT_STREQ(named.lpVerb, "KestruneVerb");
    ASSERT_NE(named.lpDirectoryW, nullptr);
    EXPECT_EQ(std::wstring(named.lpDirectoryW), cyrillic);
    // The ANSI twin either spells the same folder or is left out; never a misspelt folder.
    if (named.lpDirectory) {
        wchar_t back[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, named.lpDirectory, -1, back, MAX_PATH);
        EXPECT_EQ(std::wstring(back), cyrillic);
    }
    EXPECT_EQ(named.nShow, SW_SHOWNORMAL);

    VerbInvokeRecord by_offset;
    ASSERT_TRUE(verb_invoke_record(u(cyrillic).c_str(), u"copy", 5, true, nullptr, &by_offset));
    EXPECT_TRUE(IS_INTRESOURCE(by_offset.info->lpVerbW));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(by_offset.info->lpVerbW), 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(by_offset.info->lpVerb), 5u);
    EXPECT_EQ(std::wstring(by_offset.info->lpDirectoryW), cyrillic) << "a folder runs in itself";

    VerbInvokeRecord root;
    ASSERT_TRUE(verb_invoke_record(u"C:\\a.txt", u"open", 0, false, nullptr, &root));
    EXPECT_EQ(std::wstring(root.info->lpDirectoryW), L"C:\\");
}

TEST_F(RealShellVerbs, IconsFromRegistryClassesAndAssociations) {
    // A verb class with only a command: its executable is the icon. An Icon value naming a file
    // that is no program (ExtractIconExW answers 0xFFFFFFFF there) does not count.
    const std::wstring marker = marker_exe();
    ASSERT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    set_value(HKEY_CLASSES_ROOT, std::wstring(kTestVerbKey) + L"\\command", nullptr, L"\"" + marker + L"\" \"%1\"");
    EXPECT_EQ(u8(shell_verb_icon(u(file_).c_str(), u"KestruneTestVerb", u"Kestrune test")), u8(u(marker)));

    shell_verb_icon_cache_clear();
    set_value(HKEY_CLASSES_ROOT, kTestVerbKey, L"Icon", L"\"" + file_ + L"\",0");
    EXPECT_EQ(u8(shell_verb_icon(u(file_).c_str(), u"KestruneTestVerb", u"Kestrune test")), u8(u(marker)));

    // An Icon value that extracts wins over the command.
    shell_verb_icon_cache_clear();
    set_value(HKEY_CLASSES_ROOT, kTestVerbKey, L"Icon", L"%SystemRoot%\\system32\\shell32.dll,3");
    const std::string icon = u8(shell_verb_icon(u(file_).c_str(), u"KestruneTestVerb", u"Kestrune test"));
    EXPECT_NE(icon.find("shell32.dll,3"), std::string::npos) << icon;
    EXPECT_EQ(icon.find('%'), std::string::npos) << icon;

    // A verb only the file type knows: its association answers, asked by the extension (a full
    // path is refused by AssocQueryStringW on Windows).
    set_value(HKEY_CLASSES_ROOT, kTestExtension, nullptr, kTestClass);
    set_value(HKEY_CLASSES_ROOT, std::wstring(kTestClass) + L"\\shell\\kestruneopen\\command", nullptr,
              L"\"" + marker + L"\" /open \"%1\"");
    const std::wstring typed = sandbox_ + L"\\notes" + kTestExtension;
    ASSERT_TRUE(write_file(typed));
    EXPECT_EQ(u8(shell_verb_icon(u(typed).c_str(), u"kestruneopen", u"Open in marker")), u8(u(marker)));
    EXPECT_EQ(u8(shell_verb_icon(u(typed).c_str(), u"nosuchverb", u"Nothing")), "");
}

// The verb thread answers a real window: labels first, then the icons. The time from the request
// to each answer is printed (measured, not asserted).
LRESULT CALLBACK catch_verbs(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP_VERBS) {
        auto* jobs = reinterpret_cast<std::vector<VerbJob*>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        jobs->push_back(reinterpret_cast<VerbJob*>(lp));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(RealShellVerbs, TheVerbThreadPostsLabelsThenIcons) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = catch_verbs;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KestruneVerbsTest";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    std::vector<VerbJob*> jobs;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&jobs));
    win32_set_result_window(hwnd);
    verb_thread_restart();

    const auto start = std::chrono::steady_clock::now();
    double labels_ms = -1, icons_ms = -1;
    verb_request(41, u(file_).c_str(), u"file:.txt");
    while (jobs.size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (jobs.size() >= 1 && labels_ms < 0) labels_ms = ms;
        if (jobs.size() >= 2 && icons_ms < 0) icons_ms = ms;
    }
    std::printf("[ timing ] verb thread: labels after %.1f ms, icons after %.1f ms\n", labels_ms, icons_ms);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]->generation, 41);
    EXPECT_EQ(jobs[0]->phase, 0);
    EXPECT_GE(jobs[0]->count, 1);
    EXPECT_EQ(jobs[1]->phase, 1);
    EXPECT_EQ(jobs[1]->count, jobs[0]->count);
    EXPECT_EQ(u8(jobs[1]->type_key), "file:.txt");
    for (VerbJob* j : jobs) verb_job_free(j);

    // A second request for an already running thread answers too (the thread waits in between).
    jobs.clear();
    const auto again = std::chrono::steady_clock::now();
    verb_request(42, u(folder_).c_str(), u"dir");
    while (jobs.empty() && std::chrono::steady_clock::now() - again < std::chrono::seconds(20)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    std::printf("[ timing ] verb thread, warm: labels after %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count());
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs[0]->generation, 42);

    // Stopping joins the thread; answers still in flight go nowhere once the window is gone.
    verb_thread_stop();
    win32_set_result_window(nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (VerbJob* j : jobs) verb_job_free(j);
    DestroyWindow(hwnd);
    verb_thread_restart();
}

}  // namespace
