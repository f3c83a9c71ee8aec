// The desktop windows capability against a real program under wine: the marker shows a window a
// switcher should offer beside hidden, tool, owned and untitled ones; only the offered ones are
// listed, one is brought to the front (restored when minimised) and one is closed by the request
// the program answers like its close button. Needs a display; skipped without one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop_windows.h"
#include "platform/win32/win32_platform.h"
#include "support/u16.h"
#include "win32/marker_file.h"
#include "win32/test_folders_win32.h"

namespace {

// One marker process showing its window set; ended when the test is done.
struct Peer {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;
    std::wstring title;

    Peer(const std::wstring& t, bool minimised) : title(t) {
        const std::wstring log = temp_folder() + L"kestrune-window-set.log";
        if (!marker_start(marker_exe(), L"--window-set \"" + t + L"\" \"" + log + L"\" 60" + (minimised ? L" minimised" : L""),
                          &pi))
            return;
        for (int i = 0; i < 200 && !main; ++i) {
            // The task bar tool window is made last: once it is there, every window is.
            if (FindWindowW(L"KestruneMarkerSet", (t + L" (task bar)").c_str())) main = FindWindowW(L"KestruneMarkerSet", t.c_str());
            else if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
        }
    }
    ~Peer() {
        if (!pi.hProcess) return;
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
    }
    uint32_t pid() const { return pi.dwProcessId; }
};

std::vector<DesktopWindow> windows_of(uint32_t pid) {
    std::vector<DesktopWindow> all, mine;
    EXPECT_TRUE(win32_desktop_windows()->list(all));
    for (const DesktopWindow& w : all)
        if (w.pid == pid) mine.push_back(w);
    return mine;
}

bool eventually(bool (*test)(HWND), HWND hwnd) {
    for (int i = 0; i < 100; ++i) {
        if (test(hwnd)) return true;
        Sleep(50);
    }
    return false;
}

TEST(DesktopWindowsWin32, ListsSwitchesAndClosesAnotherProgramsWindows) {
    const std::wstring title = L"Kestrune switch peer " + std::to_wstring(GetCurrentProcessId());
    Peer peer(title, false);
    if (!peer.main) GTEST_SKIP() << "no window could be shown (no display)";
    DesktopWindows& d = *win32_desktop_windows();

    std::vector<DesktopWindow> mine = windows_of(peer.pid());
    std::vector<std::string> titles;
    for (const DesktopWindow& w : mine) titles.push_back(u8(w.title));
    std::sort(titles.begin(), titles.end());
    const std::string t8 = u8(std::u16string(title.begin(), title.end()));
    EXPECT_EQ(titles, (std::vector<std::string>{t8, t8 + " (task bar)"}));
    auto main = std::find_if(mine.begin(), mine.end(), [&](const DesktopWindow& w) { return u8(w.title) == t8; });
    ASSERT_NE(main, mine.end());
    EXPECT_EQ(main->id, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer.main)));
    EXPECT_FALSE(main->minimised);
    const std::string image = u8(main->image);
    EXPECT_TRUE(image.size() > 19 && image.compare(image.size() - 19, 19, "kestrune_marker.exe") == 0) << image;

    // This program's own windows are never listed.
    HWND own = CreateWindowExW(0, L"STATIC", L"Kestrune switch self", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(windows_of(GetCurrentProcessId()).empty());
    if (own) DestroyWindow(own);

    EXPECT_TRUE(d.exists(main->id, peer.pid()));
    EXPECT_FALSE(d.exists(main->id, peer.pid() + 4));
    EXPECT_TRUE(d.bring_to_front(main->id));
    static HWND front;
    front = peer.main;
    EXPECT_TRUE(eventually([](HWND h) { return GetForegroundWindow() == h; }, front));

    // The close request: the program closes its window and exits.
    EXPECT_TRUE(d.close(main->id));
    EXPECT_EQ(WaitForSingleObject(peer.pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(d.exists(main->id, peer.pid()));
    EXPECT_FALSE(d.close(main->id));
    EXPECT_FALSE(d.bring_to_front(main->id));
}

TEST(DesktopWindowsWin32, AMinimisedWindowIsRestoredWhenSwitchedTo) {
    const std::wstring title = L"Kestrune minimised peer " + std::to_wstring(GetCurrentProcessId());
    Peer peer(title, true);
    if (!peer.main) GTEST_SKIP() << "no window could be shown (no display)";
    std::vector<DesktopWindow> mine = windows_of(peer.pid());
    auto main = std::find_if(mine.begin(), mine.end(), [&](const DesktopWindow& w) { return w.title.size() == title.size(); });
    ASSERT_NE(main, mine.end());
    EXPECT_TRUE(main->minimised);
    EXPECT_TRUE(win32_desktop_windows()->bring_to_front(main->id));
    EXPECT_TRUE(eventually([](HWND h) { return !IsIconic(h); }, peer.main));
}

}  // namespace
