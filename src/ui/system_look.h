// Windows' accessibility settings as the window follows them: high contrast, which replaces the
// chosen theme with one made of the system colours, and the text size (Settings > Accessibility >
// Text size), which scales the fonts. Read at start-up and again when the system announces a
// change (WM_SETTINGCHANGE, WM_THEMECHANGED). Window thread only.
#pragma once
#include <cstdint>

#include "platform/display.h"
#include "ui/palette.h"

// The palette a high-contrast setting gives: the window colour behind everything, window text
// for titles and the box, grey text for subtitles and hints, the highlight for the selected row
// (its text in the highlight-text colour), hot-track for matches, the toggles and the accent.
Palette palette_from_system_colors(const SystemColors& c);
// The colour of text on the selected row while the system palette is on.
UiColor system_selected_text();

// Windows' text size in percent (100 to 225, 100 when unset or unreadable).
int text_scale_from_registry();
// The scale the fonts are made at: the system's text size, capped at 150 % so that the text still
// fits the fixed row layout.
constexpr int kTextScaleCap = 150;
int text_scale();
void text_scale_set(int percent);

// Reads both settings and applies them (palette, scale). Returns what changed so the caller
// remakes fonts and repaints.
struct SystemLookChange {
    bool palette;
    bool text_scale;
};
SystemLookChange system_look_refresh();
