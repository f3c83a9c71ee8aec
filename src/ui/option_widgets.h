// The widgets at the right end of an options row: a toggle (on/off switches), a stepper ("-" and
// "+" buttons for monitor, theme, width and rows) and key caps (the hotkey). Key caps are also the
// capture popup's way of showing the keys held.
#pragma once
#include <cstdint>

#include "uicore/uicore.h"

struct Row;

constexpr int kKeyCapsMax = 4;
constexpr int kKeyCapTextCap = 192;  // bytes of one UTF-8 key name

// Width reserved at the right end of the row for its widget (0 for rows without one).
int option_widget_width(const Row* row);
// Draws the widget of the row at index into its rect. A click on a stepper button leaves the
// option step request (the row's kind and the button's direction) for the next frame.
void option_widget_draw(UiContext* ctx, const Row* row, int index, UiRect rect);
// Whether a toggle row shows "on".
bool option_toggle_on(const Row* row);

// The UI core ids of a stepper row's buttons.
inline UiId option_stepper_id(int index, int direction) { return static_cast<UiId>(10000 + 2 * index + (direction > 0 ? 1 : 0)); }

// Key caps: names (UTF-8) side by side with a "+" between two caps.
struct KeyCaps {
    char names[kKeyCapsMax][kKeyCapTextCap];
    int count;
};
// The caps of a hotkey: its modifiers in the order Ctrl, Alt, Shift, Win, then its key.
void key_caps_of_hotkey(int32_t mods, int vk, KeyCaps* out);
// The caps of keys in the order given.
void key_caps_of_keys(const int* keys, int count, KeyCaps* out);
int key_caps_width(const KeyCaps& caps);
// Draws the caps from x with their top at y, each height tall.
void key_caps_draw(UiContext* ctx, const KeyCaps& caps, int x, int y, int height);
