// Other programs' top-level windows: EnumWindows with the task bar's rule, the process image of
// each, and the calls that switch to a window or ask it to close without waiting for its thread.
#include <windows.h>

#include <vector>

#include "platform/desktop_windows.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr int kTitleMax = 1024;      // units read of a caption, terminator included
constexpr DWORD kImageMax = 32768;   // image paths may be as long as the longest path
constexpr DWORD kDwmCloaked = 14;    // DWMWA_CLOAKED

// DwmGetWindowAttribute lives in dwmapi.dll, which older systems and wine may lack: looked up once.
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
DwmGetWindowAttributeFn dwm_get_attribute() {
    static DwmGetWindowAttributeFn fn = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm ? reinterpret_cast<DwmGetWindowAttributeFn>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                   : nullptr;
    }();
    return fn;
}

bool is_cloaked(HWND hwnd) {
    DwmGetWindowAttributeFn fn = dwm_get_attribute();
    if (!fn) return false;
    DWORD cloaked = 0;
    return SUCCEEDED(fn(hwnd, kDwmCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

HWND to_hwnd(uint64_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

// The desktop and the task bars: visible and titled under some shells, but nothing to switch to.
bool is_shell_surface(HWND hwnd) {
    if (hwnd == GetShellWindow()) return true;
    wchar_t cls[64];
    const int n = GetClassNameW(hwnd, cls, 64);
    return n > 0 && (lstrcmpW(cls, L"Shell_TrayWnd") == 0 || lstrcmpW(cls, L"Shell_SecondaryTrayWnd") == 0);
}

struct Walk {
    DWORD self;
    std::vector<DesktopWindow>* out;
    // The image path of each process seen so far: a program with many windows is opened once.
    std::vector<std::pair<DWORD, std::u16string>> images;
};

const std::u16string& image_of(Walk& walk, DWORD pid) {
    for (const auto& [p, image] : walk.images)
        if (p == pid) return image;
    std::u16string image;
    UniqueHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (h.valid()) {
        std::vector<wchar_t> buf(kImageMax);
        DWORD n = kImageMax;
        if (QueryFullProcessImageNameW(h.get(), 0, buf.data(), &n) && n > 0 && n < kImageMax) image = from_wide(buf.data(), n);
    }
    walk.images.emplace_back(pid, std::move(image));
    return walk.images.back().second;
}

BOOL CALLBACK visit(HWND hwnd, LPARAM lp) {
    auto* walk = reinterpret_cast<Walk*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // GetWindowTextW sends WM_GETTEXT to a window of this process, which would wait for its own
    // window thread; other processes' captions are read without a message.
    if (pid == 0 || pid == walk->self) return TRUE;
    WindowTraits t;
    t.visible = IsWindowVisible(hwnd) != FALSE;
    if (!t.visible) return TRUE;
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    t.tool_window = (ex & WS_EX_TOOLWINDOW) != 0;
    t.app_window = (ex & WS_EX_APPWINDOW) != 0;
    t.owned = GetWindow(hwnd, GW_OWNER) != nullptr;
    if (t.owned || (t.tool_window && !t.app_window)) return TRUE;
    wchar_t title[kTitleMax];
    const int n = GetWindowTextW(hwnd, title, kTitleMax);
    t.has_title = n > 0;
    t.cloaked = t.has_title && is_cloaked(hwnd);
    t.shell = t.has_title && is_shell_surface(hwnd);
    if (!window_is_switchable(t)) return TRUE;
    DesktopWindow w;
    w.id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd));
    w.pid = pid;
    w.title = from_wide(title, static_cast<size_t>(n));
    w.image = image_of(*walk, pid);
    w.minimised = IsIconic(hwnd) != FALSE;
    walk->out->push_back(std::move(w));
    return TRUE;
}

class Win32DesktopWindows : public DesktopWindows {
public:
    bool list(std::vector<DesktopWindow>& out) override {
        out.clear();
        Walk walk{GetCurrentProcessId(), &out, {}};
        return EnumWindows(visit, reinterpret_cast<LPARAM>(&walk)) != 0;
    }

    bool exists(uint64_t id, uint32_t pid) override {
        HWND hwnd = to_hwnd(id);
        if (!id || !IsWindow(hwnd)) return false;
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        return owner == pid;
    }

    bool bring_to_front(uint64_t id) override {
        HWND hwnd = to_hwnd(id);
        if (!id || !IsWindow(hwnd)) return false;
        // ShowWindowAsync: a program that does not answer cannot hold the launcher up.
        if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
        // The launcher is the foreground window when the user picks a row, so Windows lets it hand
        // the foreground on.
        return SetForegroundWindow(hwnd) != FALSE;
    }

    bool close(uint64_t id) override {
        HWND hwnd = to_hwnd(id);
        return id && IsWindow(hwnd) && PostMessageW(hwnd, WM_CLOSE, 0, 0) != FALSE;
    }
};

}  // namespace

DesktopWindows* win32_desktop_windows() {
    static Win32DesktopWindows w;
    return &w;
}
