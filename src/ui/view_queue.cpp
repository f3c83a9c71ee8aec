// The input queue of the main window: keys and characters apply in the order pressed, each to the
// text and the list the user would see if every search answered at once.
//
// A key applies at once when nothing waits. Before a key applies, the characters typed before it
// reach the box and a changed text is searched (or filters the view), so the key sees that text.
// A key that acts on the list (input_needs_list) then waits until the final list of that text is
// on screen, and everything pressed after it waits behind it. A queued or running action holds
// the queue as well: the keys after Enter act on whatever the launch leaves (a hidden window drops
// them). Escape drops a waiting Enter; a second Enter replaces it; hiding drops everything.
#include "ui/activation.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/scope.h"
#include "ui/renderer.h"
#include "ui/search_box_input.h"

namespace {

// The characters typed so far reach the box, and a changed text makes its request.
void settle_text() {
    ViewState& s = view_state();
    box_flush_typed(s.box, ui_ctx(), view_box_takes_typing());
    view_text_changed();
}

InputSpot spot_now() {
    const ViewState& s = view_state();
    box_clamp(view_state().box);
    return InputSpot{s.dialog_open || s.capture_active, s.menu.open, s.box.caret == s.box.length};
}

// Whether a key may apply now; the text before it is settled first.
bool key_ready(const InputEvent& e) {
    if (e.kind != InputKind::KeyDown) return true;
    settle_text();
    return !input_needs_list(e, spot_now()) || view_list_final();
}

bool action_busy() {
    const ViewState& s = view_state();
    return s.pending.set || s.action_running;
}

// Nothing more is applied once the window is going: the hide drops what is left.
bool window_leaving() {
    const ViewState& s = view_state();
    return !s.visible || s.hide_requested || s.exit_requested;
}

void apply(const InputEvent& e) {
    switch (e.kind) {
    case InputKind::Char: view_char_apply(static_cast<char16_t>(e.code)); break;
    case InputKind::KeyDown: view_key_down_apply(e.code, e.mods); break;
    case InputKind::KeyUp: view_key_up_apply(e.code, e.mods); break;
    }
}

bool enqueue(const InputEvent& e) {
    ViewState& s = view_state();
    return input_push(s.input, e);
}

}  // namespace

bool view_box_takes_typing() {
    const ViewState& s = view_state();
    return s.box_has_focus || s.req.focus_box;
}

bool view_list_final() {
    const ViewState& s = view_state();
    if (s.dialog_open || s.capture_active || s.menu.open) return true;
    if (s.view == kViewSearch)
        return (s.last_request == 0 || s.last_final == s.last_request) && !scope_lookup_waiting();
    return s.view_awaited == 0;
}

bool view_input_busy() { return view_state().input.count > 0 || action_busy(); }

bool view_input_enter_waiting() {
    const InputQueue& q = view_state().input;
    for (int32_t i = 0; i < q.count; ++i) {
        const InputEvent* e = input_at(q, i);
        if (e->kind == InputKind::KeyDown && e->code == vk::kReturn) return true;
    }
    return false;
}

void view_input_pump() {
    ViewState& s = view_state();
    if (s.input_pumping) return;  // an applied key that leads here again (a list adopted at once)
    s.input_pumping = true;
    while (const InputEvent* front = input_front(s.input)) {
        if (window_leaving() || action_busy()) break;
        const InputEvent e = *front;
        if (!key_ready(e)) break;
        input_pop(s.input);
        apply(e);
    }
    s.input_pumping = false;
}

bool on_key_down(int key, int mods) {
    ViewState& s = view_state();
    const InputEvent e{InputKind::KeyDown, key, mods};
    if (!view_input_busy()) {
        if (!input_key_taken(key, mods, s.capture_active)) return view_key_down_apply(key, mods);
        if (key_ready(e)) return view_key_down_apply(key, mods);
        enqueue(e);
        return true;
    }
    if (!input_key_taken(key, mods, s.capture_active)) return false;
    // Escape takes back an Enter that is still waiting, and does nothing else; a new Enter
    // replaces one that waits (pressed again while its search runs, it launches once).
    if (key == vk::kEscape && !s.dialog_open && !s.capture_active && input_drop_key(s.input, vk::kReturn) > 0)
        return true;
    if (key == vk::kReturn) input_drop_key(s.input, vk::kReturn);
    enqueue(e);
    view_input_pump();
    return true;
}

bool on_key_up(int key, int mods) {
    ViewState& s = view_state();
    if (!view_input_busy()) return view_key_up_apply(key, mods);
    // Only releases that mean something wait in line: Escape's (it may hide) and capture's.
    if (key != vk::kEscape && !s.capture_active) return false;
    enqueue(InputEvent{InputKind::KeyUp, key, mods});
    return true;
}

void on_char(char16_t unit) {
    if (!view_input_busy()) {
        view_char_apply(unit);
        return;
    }
    enqueue(InputEvent{InputKind::Char, unit, 0});
}

void view_action_finished() {
    ViewState& s = view_state();
    s.action_running = false;
    view_input_pump();
}

void view_enter(int32_t mods) {
    const ViewState& s = view_state();
    if ((mods & kModCtrl) && !s.menu.open)
        activate_selected_ctrl((mods & kModShift) != 0);
    else
        activate_selected(mods);
}
