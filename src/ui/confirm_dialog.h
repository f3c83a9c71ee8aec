// The confirmation dialog: shutting down, restarting, logging off, sleeping, hibernating and
// uninstalling run only after the user confirms them in the "Confirm" popup. It holds a copy of
// the row; "Confirm" queues it, "No", Escape and a press outside close the dialog. The first frame
// highlights "No", so an Enter that arrives with the dialog never confirms. Window thread only.
#pragma once
#include <cstdint>

#include "uicore/uicore.h"

struct Row;

enum ConfirmButton : int32_t { kConfirmYes = 0, kConfirmNo = 1 };

// Opens the dialog for a copy of row (nothing when the copy fails).
void confirm_open(const Row* row);
// Closes the dialog and drops its row.
void confirm_close();
// Left, Right, Tab, Shift+Tab, Up, Down, PageUp, PageDown, Home, End move the highlight; Enter
// presses the highlighted button in the next frame. True when the key was the dialog's.
bool confirm_key(int vk, int mods);
ConfirmButton confirm_highlight();
// The popup, inside the main window of the frame.
void confirm_frame(UiContext* ctx);
// The question and detail shown for a kind (null for kinds without a dialog).
const char* confirm_question(int32_t kind);
const char* confirm_detail(int32_t kind);
// For the accessibility tree: the open dialog's row kind (-1 when closed), the popup's and a
// button's bounds in the last frame, and a press of a button asked for by an automation client
// (it acts in the next frame, as Enter on the highlighted button does).
int32_t confirm_current_kind();
UiRect confirm_bounds();
UiRect confirm_button_bounds(ConfirmButton button);
void confirm_press_request(ConfirmButton button);
