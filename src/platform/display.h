// The monitors of the desktop: in EnumDisplayMonitors order, each with its device name
// (MONITORINFOEXW szDevice, as the system gives it), its rectangle, its work area and its DPI.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DisplayRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DisplayMonitor {
    bool info_ok = false;  // GetMonitorInfoW succeeded; the fields below are only read when it did
    bool primary = false;
    std::u16string device;  // e.g. "\\.\DISPLAY1"
    DisplayRect rect;
    DisplayRect work;
    uint32_t dpi = 96;  // effective DPI (96 when the system cannot say)
};

// Windows' high-contrast setting and the system colours a high-contrast theme is made of, each a
// GDI colour value (r | g << 8 | b << 16).
struct SystemColors {
    bool high_contrast = false;
    uint32_t window = 0, window_text = 0, highlight = 0, highlight_text = 0, gray_text = 0, hot_light = 0;
};

class Display {
public:
    virtual ~Display() = default;
    // SPI_GETHIGHCONTRAST and GetSysColor; false when the setting cannot be read.
    virtual bool system_colors(SystemColors& out) {
        out = SystemColors{};
        return false;
    }
    // Every monitor in enumeration order; a monitor whose information cannot be read is still
    // listed (info_ok false) so that the numbers of the others stay what the system counts.
    virtual void monitors(std::vector<DisplayMonitor>& out) = 0;
};

// A monitor's device name as it is remembered: a leading "\\.\" removed, then only ASCII letters
// and digits kept, cut to capacity - 1 units. Returns the units written (out is terminated).
constexpr size_t kMonitorDeviceCap = 32;
size_t monitor_device_clean(std::u16string_view device, char16_t* out, size_t capacity);
