// The launcher's two modal popups (hotkey capture, confirmation) share their frame: a UI core popup
// 480 x 192 centred in the window, with a two-line border, centred texts and buttons whose colours
// come from palette slots.
#pragma once
#include "uicore/uicore.h"

constexpr int kPopupWidth = 480;
constexpr int kPopupHeight = 192;
constexpr int kPopupOptions = OPT_POPUP | OPT_NO_TITLE | OPT_NO_CLOSE | OPT_NO_SCROLL | OPT_NO_RESIZE;  // 1264

// Shows the popup when *show is set (and clears it), sets its rect (given back in *rect) and begins
// it. False when it is not open, or when a press outside it closed it in this frame (nothing more
// is drawn then). Called inside the main window, so that the popup's id is always the same.
bool popup_begin(UiContext* ctx, const char* name, bool* show, UiRect* rect);
// Draws the border around rect and ends the popup.
void popup_end(UiContext* ctx, UiRect rect);

void popup_text_centred(UiContext* ctx, UiRect cell, UiFont font, const char* text, UiColor color);

// A button's palette slots for its normal, hovered and focused look.
struct PopupButtonColors {
    int normal, hover, focus;
};
// A button with its label centred in the next cell; true when it was clicked in this frame.
bool popup_button(UiContext* ctx, const char* label, PopupButtonColors colors);
