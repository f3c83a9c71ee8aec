// The one rule for keys: every key acts, in the order pressed, on the text and the list the user
// would see on an infinitely fast machine. Keys and characters apply at once while nothing waits;
// a key aimed at a list that has not arrived yet (Enter, Tab, the moves) waits for it, and every
// later key and character waits behind it in this queue, so that nothing overtakes it. The view
// (view_queue.cpp) decides when the head may go; this file holds the queue and the rule of which
// events need the list. Portable and window-thread only.
#pragma once
#include <cstdint>

enum class InputKind : uint8_t {
    Char,     // one UTF-16 unit of WM_CHAR
    KeyDown,  // a virtual-key code and kMod* flags
    KeyUp,
};

struct InputEvent {
    InputKind kind;
    int32_t code;  // the UTF-16 unit or the virtual-key code
    int32_t mods;  // kMod* flags (keys only)
};

// Far more than a burst of keys ever holds; past it new events are dropped (the queue only stays
// full while something waits that the user can end with Escape).
constexpr int32_t kInputQueueCap = 256;

struct InputQueue {
    InputEvent items[kInputQueueCap];
    int32_t head;   // slot of the oldest event
    int32_t count;
};

// False when the queue is full (the event is dropped).
bool input_push(InputQueue& q, const InputEvent& e);
// The oldest event, or null when the queue is empty.
const InputEvent* input_front(const InputQueue& q);
void input_pop(InputQueue& q);
void input_clear(InputQueue& q);
// The i-th event from the oldest (0-based), or null.
const InputEvent* input_at(const InputQueue& q, int32_t i);
// Removes the key presses and releases of a virtual-key code, keeping the order of the rest;
// returns how many presses went.
int32_t input_drop_key(InputQueue& q, int32_t vk);

// Where the view stands when an event comes to be applied: what decides whether it acts on the list.
struct InputSpot {
    bool modal;         // a confirmation dialog or hotkey capture takes the keys
    bool menu_open;     // Left and Right move through the menu layers
    bool caret_at_end;  // plain Right opens the menu instead of moving the caret
};

// Whether the event acts on the list and so must wait until the list of the text before it is
// the final one: Enter (with any modifiers), Tab, Up, Down, Page Up, Page Down, Home and End
// without Shift, and plain Right at the end of the text. Characters, editing keys, Escape,
// Shift+Tab, the view shortcuts and every key of a dialog never wait.
bool input_needs_list(const InputEvent& e, const InputSpot& spot);

// Whether the main window takes a key press at all: the keys that move, edit, open, close and
// run, the Ctrl shortcuts of the views and the editor (Ctrl+A, C, V, X, Y, Z), and every key
// during hotkey capture. Other keys go to the default window procedure and never wait.
bool input_key_taken(int32_t vk, int32_t mods, bool capture);
