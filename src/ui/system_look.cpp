/*
 * Follows the system's high-contrast colours and text-size setting. system_look_refresh reads the
 * colours when a display is present; in high contrast it builds a palette with
 * palette_from_system_colors and installs it, otherwise it removes any system palette, and then it
 * reads the text scale from the registry. g_text_scale and g_selected_text hold what was applied,
 * and the returned flags say which of the two changed so the caller can remake fonts and repaint.
 */
#include "ui/system_look.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/registry.h"

namespace {

constexpr char16_t kAccessibilityKey[] = u"Software\\Microsoft\\Accessibility";
constexpr char16_t kTextScaleValue[] = u"TextScaleFactor";

// GDI colours are 0x00BBGGRR, so the low byte is red: 0x00FF0000 gives blue 255. Alpha is always
// opaque.
constexpr UiColor from_gdi(uint32_t c) { return UiColor{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255}; }

int g_text_scale = 100;
UiColor g_selected_text{255, 255, 255, 255};

// Compares whole palettes byte for byte.
bool same(const Palette& a, const Palette& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Palette palette_from_system_colors(const SystemColors& c) {
    const UiColor window = from_gdi(c.window), text = from_gdi(c.window_text), gray = from_gdi(c.gray_text);
    const UiColor highlight = from_gdi(c.highlight), hot = from_gdi(c.hot_light);
    Palette p{};
    p.slot[kSlotBackground] = window;
    p.slot[kSlotText] = text;
    p.slot[kSlotDim] = gray;
    p.slot[kSlotSelected] = highlight;
    p.slot[kSlotHover] = window;  // hover shows no fill: only the selection is coloured
    p.slot[kSlotAccent] = hot;
    p.slot[kSlotMatch] = hot;
    p.slot[kSlotTile] = highlight;
    p.slot[kSlotTileLetter] = from_gdi(c.highlight_text);
    p.slot[kSlotToggleOn] = highlight;
    p.slot[kSlotToggleOff] = gray;
    p.slot[kSlotKnob] = text;
    p.slot[kSlotKeyCap] = window;
    p.slot[kSlotBorder] = text;
    p.slot[kSlotWarning] = hot;
    p.slot[kSlotWarningDim] = gray;
    return p;
}

UiColor system_selected_text() { return g_selected_text; }

int text_scale_from_registry() {
    uint32_t v = 0;
    // Any read failure gives 100, the unscaled size.
    if (os_registry().read_dword(RegistryRoot::CurrentUser, kAccessibilityKey, kTextScaleValue, v) != 0) return 100;
    // The raw value is held to 100..225 here; the tighter cap is applied by the callers.
    return static_cast<int>(std::clamp<uint32_t>(v, 100, 225));
}

int text_scale() { return g_text_scale; }
// Kept within 100..kTextScaleCap, so a request of 200 stores 150.
void text_scale_set(int percent) { g_text_scale = std::clamp(percent, 100, kTextScaleCap); }

SystemLookChange system_look_refresh() {
    SystemLookChange change{false, false};
    SystemColors colors;
    // Without a display the colours count as unread.
    const bool read = platform().display && os_display().system_colors(colors);
    const bool was_on = palette_system_active();
    const Palette before = palette();
    if (read && colors.high_contrast) {
        const Palette p = palette_from_system_colors(colors);
        // The selected-row text colour is only refreshed while high contrast is on.
        g_selected_text = from_gdi(colors.highlight_text);
        palette_system_set(&p);
        // Reported as a change when the system palette was just turned on or its colours differ
        // from before.
        change.palette = !was_on || !same(before, p);
    } else if (read || was_on) {
        palette_system_set(nullptr);
        change.palette = was_on;
    }
    const int scale = std::clamp(text_scale_from_registry(), 100, kTextScaleCap);
    if (scale != g_text_scale) {
        g_text_scale = scale;
        change.text_scale = true;
    }
    return change;
}
