// Monitors through EnumDisplayMonitors and GetMonitorInfoW; the DPI from shcore's
// GetDpiForMonitor when the system has it, looked up at run time.
#include <windows.h>

#include <vector>

#include "platform/display.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Resolved on the first call only, because a function-local static is initialised once. The result
// is null when shcore.dll or its GetDpiForMonitor export is missing. The library is never freed
// here, so the pointer stays valid for the life of the process.
GetDpiForMonitorFn dpi_for_monitor() {
    static GetDpiForMonitorFn fn = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return fn;
}

DisplayRect to_rect(const RECT& r) { return DisplayRect{r.left, r.top, r.right, r.bottom}; }

// EnumDisplayMonitors callback: lp carries the vector passed in by monitors(). It pushes one entry
// per monitor even when GetMonitorInfoW fails, in which case info_ok is left unset. It returns
// TRUE so the enumeration continues.
BOOL CALLBACK collect(HMONITOR mon, HDC, LPRECT, LPARAM lp) {
    auto* out = reinterpret_cast<std::vector<DisplayMonitor>*>(lp);
    DisplayMonitor d;
    MONITORINFOEXW mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(mon, &mi)) {
        d.info_ok = true;
        d.primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
        // Forces a terminator in case the device name fills szDevice, so wcslen cannot run past
        // the array.
        mi.szDevice[CCHDEVICENAME - 1] = 0;
        d.device = from_wide(mi.szDevice, wcslen(mi.szDevice));
        d.rect = to_rect(mi.rcMonitor);
        d.work = to_rect(mi.rcWork);
        UINT x = 0, y = 0;
        // Takes the effective DPI's y value. It falls back to LOGPIXELSY of the screen DC, one
        // value for every monitor, when the function is missing, fails or reports 0. If both fail,
        // dpi keeps DisplayMonitor's default.
        if (auto fn = dpi_for_monitor(); fn && SUCCEEDED(fn(mon, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && y > 0) {
            d.dpi = y;
        } else if (HDC dc = GetDC(nullptr)) {
            int v = GetDeviceCaps(dc, LOGPIXELSY);
            if (v > 0) d.dpi = static_cast<uint32_t>(v);
            ReleaseDC(nullptr, dc);
        }
    }
    out->push_back(d);
    return TRUE;
}

class Win32Display : public Display {
public:
    // out is reset first, so a false return leaves default colours and high_contrast unset.
    bool system_colors(SystemColors& out) override {
        out = SystemColors{};
        HIGHCONTRASTW hc{};
        hc.cbSize = sizeof hc;
        if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0)) return false;
        out.high_contrast = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
        out.window = GetSysColor(COLOR_WINDOW);
        out.window_text = GetSysColor(COLOR_WINDOWTEXT);
        out.highlight = GetSysColor(COLOR_HIGHLIGHT);
        out.highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        out.gray_text = GetSysColor(COLOR_GRAYTEXT);
        out.hot_light = GetSysColor(COLOR_HOTLIGHT);
        return true;
    }
    // Cleared first; on return out holds one entry per monitor, in enumeration order.
    void monitors(std::vector<DisplayMonitor>& out) override {
        out.clear();
        EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&out));
    }
};

}  // namespace

Display* win32_display() {
    static Win32Display d;
    return &d;
}
