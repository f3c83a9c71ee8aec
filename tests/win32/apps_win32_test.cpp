// The application index on the real system: shortcuts made with IShellLink and .url files in the
// prefix's own Start Menu folders are found by the scan, the Applications folder is read through
// COM, and the builder posts its message to a real window.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"
#include "search/result_messages.h"
#include "sources/app_index.h"
#include "support/u16.h"

namespace {

// A .lnk file written the way installers do: an IShellLinkW saved through IPersistFile.
bool make_link(const std::u16string& link, const std::u16string& target) {
    // COM must be started on this thread before CoCreateInstance. CoUninitialize runs only when
    // this call succeeded, which covers both S_OK and S_FALSE, so every successful initialisation
    // is balanced.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    IShellLinkW* sl = nullptr;
    // If the in-process shell link object cannot be created, ok stays false and the caller's
    // ASSERT reports the path.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&sl)))) {
        // The results of SetPath and SetDescription are not checked. Only the Save result below
        // decides whether the helper succeeds.
        sl->SetPath(as_wide(target.c_str()));
        sl->SetDescription(L"Kestrune test shortcut");
        IPersistFile* pf = nullptr;
        if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
            // Save writes the .lnk file at the link path. Its HRESULT alone becomes the helper's
            // answer.
            ok = SUCCEEDED(pf->Save(as_wide(link.c_str()), TRUE));
            pf->Release();
        }
        sl->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

// CREATE_ALWAYS truncates an existing file, so a leftover from an earlier run is overwritten
// rather than appended to.
bool write_file(const std::u16string& path, const std::string& data) {
    HANDLE h = CreateFileW(as_wide(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    // A short write counts as failure, just like a failed WriteFile.
    bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) && put == data.size();
    CloseHandle(h);
    return ok;
}

class AppsWin32 : public ::testing::Test {
protected:
    // scope_ is built in the constructor, before SetUp, so the os_files() calls in SetUp already
    // run under win32_platform().
    AppsWin32() : scope_(win32_platform()) {}
    void SetUp() override {
        // Clearing the index first keeps entries from an earlier test out of this test's searches.
        app_index_clear();
        user_ = os_files().known_folder(KnownFolder::Programs);
        all_ = os_files().known_folder(KnownFolder::CommonPrograms);
        ASSERT_FALSE(user_.empty());
        ASSERT_FALSE(all_.empty());
        arena_ = arena_create(64 * 1024);
        rowlist_init(&rows_, arena_);
    }
    void TearDown() override {
        app_index_clear();
        // made_ is walked newest first, so a folder's contents are deleted before the folder
        // itself. DeleteFileW fails on a folder, and RemoveDirectoryW then removes it once it is
        // empty.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (!DeleteFileW(as_wide(it->c_str()))) RemoveDirectoryW(as_wide(it->c_str()));
        }
        arena_destroy(arena_);
    }
    void folder(const std::u16string& path) {
        // The result of CreateDirectoryW is not checked. A failure shows up when the link inside
        // the folder cannot be saved.
        CreateDirectoryW(as_wide(path.c_str()), nullptr);
        made_.push_back(path);
    }
    void link(const std::u16string& path, const std::u16string& target) {
        // An ASSERT inside a helper returns only from the helper. The path is recorded only when
        // the file was actually made.
        ASSERT_TRUE(make_link(path, target)) << u8(path);
        made_.push_back(path);
    }
    void url(const std::u16string& path) {
        ASSERT_TRUE(write_file(path, "[InternetShortcut]\r\nURL=https://example.com/\r\n")) << u8(path);
        made_.push_back(path);
    }
    // title -> path of the rows search_apps gives for the query.
    std::vector<std::pair<std::string, std::string>> found(const char16_t* query) {
        // Resetting rows_ on every call means each query starts from an empty list in the same
        // arena.
        rowlist_init(&rows_, arena_);
        search_apps(query, &rows_);
        std::vector<std::pair<std::string, std::string>> out;
        for (int32_t i = 0; i < rows_.count; ++i) {
            const Row& r = rows_.items[i];
            // Rows without a path are left out, so only file-backed results are compared.
            if (r.path) out.emplace_back(u8(r.title), u8(r.path));
        }
        return out;
    }

    PlatformScope scope_;
    std::u16string user_, all_;
    // Paths are stored in creation order, and TearDown relies on that order.
    std::vector<std::u16string> made_;
    Arena* arena_ = nullptr;
    RowList rows_{};
};

TEST_F(AppsWin32, ShortcutsInTheRealStartMenuFoldersAreFound) {
    std::u16string notepad = os_files().known_folder(KnownFolder::System) + u"\\notepad.exe";
    link(user_ + u"\\Kestrune Zq Editor.lnk", notepad);
    // The name has trailing spaces before .url. The expected title "Kestrune Zq Site" has them
    // trimmed, while the path keeps them.
    url(user_ + u"\\Kestrune Zq Site  .url");
    folder(all_ + u"\\Kestrune Zq Tools");
    folder(all_ + u"\\Kestrune Zq Tools\\Nested");
    // This shortcut sits two folders below the all-users root, so the scan must recurse.
    link(all_ + u"\\Kestrune Zq Tools\\Nested\\Kestrune Zq Deep.lnk", notepad);
    // The same name in both trees: the all-users file wins.
    link(user_ + u"\\Kestrune Zq Twin.lnk", notepad);
    // The two names differ only in case. The single expected row carries the all-users path, so
    // duplicates are matched without regard to case.
    link(all_ + u"\\Kestrune Zq Tools\\KESTRUNE ZQ TWIN.lnk", notepad);
    // A .txt file with shortcut content must not appear among the expected rows.
    url(user_ + u"\\Kestrune Zq Notes.txt");

    // The build runs on this thread here, so its results can be searched straight afterwards.
    app_index_build();
    auto rows = found(u"kestrune zq");
    // The pairs sort by bytes. "KESTRUNE" comes before "Kestrune" because 'E' (0x45) is below 'e'
    // (0x65).
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"KESTRUNE ZQ TWIN", u8(all_ + u"\\Kestrune Zq Tools\\KESTRUNE ZQ TWIN.lnk")},
                        {"Kestrune Zq Deep", u8(all_ + u"\\Kestrune Zq Tools\\Nested\\Kestrune Zq Deep.lnk")},
                        {"Kestrune Zq Editor", u8(user_ + u"\\Kestrune Zq Editor.lnk")},
                        {"Kestrune Zq Site", u8(user_ + u"\\Kestrune Zq Site  .url")}}));
}

// A shortcut whose name has accents is found by its plain spelling, and by its own.
TEST_F(AppsWin32, AShortcutWithAccentsIsFoundByItsPlainSpelling) {
    std::u16string notepad = os_files().known_folder(KnownFolder::System) + u"\\notepad.exe";
    const std::u16string lnk = user_ + u"\\Param\u00e8tres avanc\u00e9s Zq.lnk";
    link(lnk, notepad);
    app_index_build();
    // The queries are, in order: unaccented, upper case with one word, the accented spelling
    // itself, and words from the middle of the title.
    for (const char16_t* query : {u"parametres avances zq", u"PARAMETRES", u"Param\u00e8tres avanc\u00e9s", u"avances zq"}) {
        EXPECT_EQ(found(query), (std::vector<std::pair<std::string, std::string>>{
                                    {"Param\u00e8tres avanc\u00e9s Zq", u8(lnk)}}))
            << u8(query);
    }
    app_index_clear();
}

TEST_F(AppsWin32, PackagedAppsComeFromTheApplicationsFolder) {
    // Wine's Applications folder refuses to be listed (E_ACCESSDENIED): then the index simply holds
    // no packaged apps, which is the failure path a broken shell takes on Windows too.
    std::vector<PackagedApp> apps;
    // A nonzero result from enumerate means listing failed. The test then requires that no apps
    // were filled in.
    if (os_apps_folder().enumerate(apps) != 0) {
        EXPECT_TRUE(apps.empty());
    }
    app_index_build();
    list_all_apps(&rows_);
    int settings = 0;
    for (int32_t i = 0; i < rows_.count; ++i) {
        const Row& r = rows_.items[i];
        // Exactly one row must target "ms-settings:", whatever the Applications folder gave.
        settings += text_view(r.target) == u"ms-settings:";
        // Every row tagged 'T' must have a title and a target beginning with "shell:", compared
        // case-insensitively.
        if (r.tag != 'T') continue;
        EXPECT_GT(text_len(r.title), 0u);
        EXPECT_TRUE(text_starts_with_ci(text_view(r.target), u"shell:")) << u8(text_view(r.target));
    }
    EXPECT_EQ(settings, 1);
    // The packaged count must equal what enumerate returned, which is 0 on the failure path.
    EXPECT_EQ(app_index_counts().packaged, static_cast<int32_t>(apps.size()));
    os_apps_folder().destroy_icon(nullptr);
}

TEST_F(AppsWin32, BuilderPostsAppsChangedToTheWindow) {
    link(user_ + u"\\Kestrune Zq Posted.lnk", os_files().known_folder(KnownFolder::System) + u"\\notepad.exe");
    // A message-only window (HWND_MESSAGE parent) can receive posted messages without being shown.
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"kestrune-test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The result window is set before the builder starts, so the post has somewhere to go.
    win32_set_result_window(hwnd);
    app_index_start(&os_window_post(), WM_APP_APPS_CHANGED);
    MSG msg{};
    bool got = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!got && std::chrono::steady_clock::now() < until) {
        // The filter accepts only WM_APP_APPS_CHANGED for this window. PM_REMOVE takes the message
        // off the queue.
        if (PeekMessageW(&msg, hwnd, WM_APP_APPS_CHANGED, WM_APP_APPS_CHANGED, PM_REMOVE)) got = true;
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(got);
    // WM_APP is 32768, so this pins WM_APP_APPS_CHANGED at WM_APP + 2.
    EXPECT_EQ(msg.message, 32770u);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    // The index is searched only after the message has arrived, so the build must be complete by
    // the time it posts.
    EXPECT_EQ(found(u"kestrune zq posted").size(), 1u);
    app_index_clear();
    win32_set_result_window(nullptr);
    DestroyWindow(hwnd);
}

}  // namespace
