// Hotkey capture: Enter on the options view's Hotkey row opens the "Hotkey" popup, which collects
// the keys held (at most three, in press order) until one or two modifiers and one other key make
// a combination; that becomes the global hotkey, registered again at once. Escape alone cancels.
// Window thread only.
#pragma once
#include "uicore/uicore.h"

constexpr int kCaptureMaxKeys = 3;

struct CaptureKeys {
    int keys[kCaptureMaxKeys];  // virtual-key codes in press order
    int count;
};

// Capture on with an empty list; the popup opens in the next frame.
void capture_begin();
void capture_key_down(int vk);
void capture_key_up(int vk);
// Capture off, list emptied (completion, cancel, "Cancel", a click outside the popup).
void capture_end();
const CaptureKeys& capture_keys();
// The popup, inside the main window of the frame.
void capture_frame(UiContext* ctx);
