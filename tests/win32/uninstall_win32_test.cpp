// The password and uninstall tools against the real system under wine: BCryptGenRandom makes the
// passwords, fixture programs written into the four Uninstall keys become rows, and the row of an
// unquoted command under "C:\Program Files\Test App\" starts that program, not a C:\Program.exe
// planted beside it.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/win32/win32_platform.h"
#include "sources/password.h"
#include "sources/uninstall.h"
#include "support/u16.h"
#include "win32/marker_file.h"
#include "win32/test_folders_win32.h"

namespace {

// Each wchar_t unit becomes one char16_t unit; both are UTF-16 here.
std::u16string u16w(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The list is freed and set up again on every call, so each call starts empty; the returned Rows
// are copies of the structs, whose title and other text fields are pointers, and each test reads
// them before the list is refilled or freed.
std::vector<Row> collect(void (*fn)(const char16_t*, RowList*), const char16_t* text, RowList& list) {
    rowlist_free(&list);
    rowlist_init(&list, nullptr);
    fn(text, &list);
    return std::vector<Row>(list.items, list.items + list.count);
}

TEST(RealPasswords, ComeFromTheSystemGenerator) {
    PlatformScope scope{win32_platform()};
    RowList list{};
    std::set<std::u16string> seen;
    // Twenty passwords from the same request; the set check below fails if any two of them are
    // equal.
    for (int i = 0; i < 20; ++i) {
        std::vector<Row> r = collect(password_rows, u"24 symbols", list);
        ASSERT_EQ(r.size(), 1u);
        ASSERT_EQ(r[0].kind, kKindCopyText);
        std::u16string pw(r[0].title);
        // 27 = 24 + 3: with a dash at index 6 this fits 24 characters in four groups of six joined
        // by three dashes.
        EXPECT_EQ(pw.size(), 27u);
        EXPECT_EQ(pw[6], u'-');
        seen.insert(pw);
    }
    EXPECT_EQ(seen.size(), 20u);
    std::vector<Row> pin = collect(password_rows, u"pin 12", list);
    ASSERT_EQ(pin.size(), 1u);
    // "pin 12" must give exactly 12 characters, all of them decimal digits.
    EXPECT_EQ(std::u16string(pin[0].title).find_first_not_of(u"0123456789"), std::u16string::npos);
    EXPECT_EQ(text_len(pin[0].title), 12u);
    rowlist_free(&list);
}

// Subkeys are named this prefix plus a number; remove_fixtures deletes numbers 0 to 7, which
// covers every n the tests pass to fixture().
constexpr wchar_t kFixturePrefix[] = L"KestruneFixture";

struct FixtureKey {
    HKEY root;
    const wchar_t* location;
};

// The index into this table is the location argument of fixture(): 0 machine, 1 machine
// WOW6432Node, 2 user, 3 user WOW6432Node.
const FixtureKey kFixtureKeys[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
};

class RealUninstall : public ::testing::Test {
protected:
    // Leftover keys from an aborted run and any cached uninstall list are dropped before each
    // test, so only this test's keys can become rows.
    void SetUp() override {
        remove_fixtures();
        uninstall_invalidate();
    }
    void TearDown() override {
        rowlist_free(&list_);
        remove_fixtures();
        uninstall_invalidate();
        // Deletion is retried up to 50 times, 50 ms apart (about 2.5 s), and stops as soon as the
        // delete succeeds or the file is gone; a copy of the marker program that is still running
        // keeps its file from being deleted.
        for (const std::wstring& f : files_)
            for (int i = 0; i < 50 && !DeleteFileW(f.c_str()) && GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
                Sleep(50);
        // Folders are removed newest first so children go before parents, since RemoveDirectoryW
        // only removes an empty folder.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
    }

    static void remove_fixtures() {
        for (const FixtureKey& k : kFixtureKeys)
            for (int i = 0; i < 8; ++i)
                RegDeleteTreeW(k.root, (std::wstring(k.location) + L"\\" + kFixturePrefix + std::to_wstring(i)).c_str());
    }

    // Writes one subkey; values whose text starts with '%' are REG_EXPAND_SZ.
    void fixture(int location, int n, const std::vector<std::pair<const wchar_t*, std::wstring>>& strings,
                 const std::vector<std::pair<const wchar_t*, DWORD>>& dwords = {}) {
        const FixtureKey& k = kFixtureKeys[location];
        std::wstring path = std::wstring(k.location) + L"\\" + kFixturePrefix + std::to_wstring(n);
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(k.root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0L);
        for (const auto& [name, text] : strings) {
            DWORD type = !text.empty() && text[0] == L'%' ? REG_EXPAND_SZ : REG_SZ;
            // The byte count includes the terminating null: (length + 1) × 2 bytes of UTF-16.
            RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
        }
        for (const auto& [name, v] : dwords) RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        RegCloseKey(key);
    }

    const Row* find(const std::vector<Row>& rows, const char16_t* title) {
        for (const Row& r : rows)
            if (text_view(r.title) == title) return &r;
        return nullptr;
    }

    void make_folder(const std::wstring& f) {
        // Only folders this test created are recorded, so TearDown never removes a folder that
        // already existed.
        if (CreateDirectoryW(f.c_str(), nullptr)) folders_.push_back(f);
    }
    void copy_marker(const std::wstring& to) {
        // FALSE lets the copy overwrite an existing file; every copy is recorded for deletion in
        // TearDown.
        ASSERT_TRUE(CopyFileW(marker_exe().c_str(), to.c_str(), FALSE)) << GetLastError();
        files_.push_back(to);
    }

    PlatformScope scope_{win32_platform()};
    RowList list_{};
    std::vector<std::wstring> files_, folders_;
};

TEST_F(RealUninstall, FixturesInAllFourLocationsBecomeRows) {
    wchar_t root[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH), 0u);
    // EstimatedSize is read as KiB: 5000000 / 1024 / 1024 = 4.768, shown as "4.77 GiB", and below
    // 2048 / 1024 = "2.0 MiB"; the quoted DisplayIcon keeps the comma inside the path and drops
    // the ",0" index.
    fixture(0, 0, {{L"DisplayName", L"Kestrune Fixture Machine"}, {L"UninstallString", L"C:\\KF\\m.exe /x"},
                   {L"Publisher", L"Kestrune Tests"}, {L"DisplayVersion", L"1.2.3"},
                   {L"DisplayIcon", L"\"C:\\Program Files\\Foo, Inc\\app.exe\",0"}},
            {{L"EstimatedSize", 5000000}});
    // Once expanded with SystemRoot, the icon path loses its ",-2" index.
    fixture(1, 1, {{L"DisplayName", L"Kestrune Fixture Machine 32"}, {L"UninstallString", L"C:\\KF\\m32.exe"},
                   {L"DisplayIcon", L"%SystemRoot%\\system32\\msiexec.exe,-2"}},
            {{L"EstimatedSize", 2048}});
    fixture(2, 2, {{L"DisplayName", L"Kestrune Fixture User"}, {L"UninstallString", L"%SystemRoot%\\u.exe"},
                   {L"Publisher", L"Kestrune Tests"}});
    fixture(3, 3, {{L"DisplayName", L"Kestrune Fixture User 32"}, {L"UninstallString", L"C:\\KF\\u32.exe"},
                   {L"DisplayVersion", L"0.9"}});
    // Not listed: a system component, an update, a part of another product.
    fixture(2, 4, {{L"DisplayName", L"Kestrune Fixture Component"}, {L"UninstallString", L"C:\\KF\\c.exe"}},
            {{L"SystemComponent", 1}});
    // A ReleaseType of "Hotfix", like SystemComponent = 1 above and ParentKeyName below, keeps a
    // key out of the rows.
    fixture(0, 5, {{L"DisplayName", L"Kestrune Fixture Hotfix"}, {L"UninstallString", L"C:\\KF\\h.exe"},
                   {L"ReleaseType", L"Hotfix"}});
    fixture(3, 6, {{L"DisplayName", L"Kestrune Fixture Part"}, {L"UninstallString", L"C:\\KF\\p.exe"},
                   {L"ParentKeyName", L"Suite"}});

    // The query matches all seven display names, yet only the four keys without an excluding value
    // may come back.
    std::vector<Row> rows = collect(uninstall_rows, u"kestrune fixture", list_);
    ASSERT_EQ(rows.size(), 4u);
    for (const Row& r : rows) {
        EXPECT_EQ(r.kind, kKindUninstall);
        EXPECT_EQ(r.tag, tag::kUtility);
    }
    const Row* m = find(rows, u"Kestrune Fixture Machine");
    ASSERT_NE(m, nullptr);
    // Publisher, version and size are joined by " - ", and a missing part is left out: the User
    // key gives only "Kestrune Tests" and User 32 only "0.9".
    EXPECT_EQ(u8(m->subtitle), "Kestrune Tests - 1.2.3 - 4.77 GiB");
    EXPECT_EQ(u8(m->target), "C:\\KF\\m.exe /x");
    EXPECT_EQ(u8(m->icon_source), "C:\\Program Files\\Foo, Inc\\app.exe");
    const Row* m32 = find(rows, u"Kestrune Fixture Machine 32");
    ASSERT_NE(m32, nullptr);
    EXPECT_EQ(u8(m32->subtitle), "2.0 MiB");
    EXPECT_EQ(u8(m32->icon_source), u8(u16w(root)) + "\\system32\\msiexec.exe");
    const Row* u = find(rows, u"Kestrune Fixture User");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u8(u->subtitle), "Kestrune Tests");
    // The target keeps the unexpanded UninstallString, while the icon path above was expanded.
    EXPECT_EQ(u8(u->target), "%SystemRoot%\\u.exe");  // the command is expanded when it runs
    EXPECT_EQ(u->icon_source, nullptr);
    const Row* u32 = find(rows, u"Kestrune Fixture User 32");
    ASSERT_NE(u32, nullptr);
    EXPECT_EQ(u8(u32->subtitle), "0.9");
}

TEST_F(RealUninstall, AnUnquotedCommandRunsTheProgramItNamesNotOnePlantedBesideIt) {
    MarkerFile marker(temp_folder() + L"kestrune-uninstall-marker-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    make_folder(L"C:\\Program Files\\Test App");
    copy_marker(L"C:\\Program Files\\Test App\\uninst.exe");
    // C:\Program.exe is the program that an unquoted path split at its first space would start;
    // both files are copies of the marker program, so the recorded line shows which one ran.
    copy_marker(L"C:\\Program.exe");
    fixture(2, 0, {{L"DisplayName", L"Kestrune Fixture Test App"},
                   {L"UninstallString", L"C:\\Program Files\\Test App\\uninst.exe /S /log=kf"}});

    std::vector<Row> rows = collect(uninstall_rows, u"kestrune fixture test app", list_);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(action_execute(&rows[0]));
    std::wstring line = marker.wait();
    // The recorded line must name the uninstaller under Test App and carry its arguments
    // unchanged.
    EXPECT_NE(line.find(L"Test App\\uninst.exe"), std::wstring::npos) << u8(u16w(line));
    EXPECT_NE(line.find(L"/S /log=kf"), std::wstring::npos) << u8(u16w(line));
    // The started uninstaller dropped the cache.
    EXPECT_EQ(uninstall_cached_count(), 0);
}

}  // namespace
