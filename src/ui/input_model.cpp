/*
 * A fixed ring buffer of input events plus two pure rules about keys. Push writes past the newest
 * event and pop advances head, wrapping at kInputQueueCap; input_at counts from the oldest event,
 * and input_drop_key compacts the queue in place. input_needs_list decides whether a press must
 * wait for a list, and input_key_taken decides whether the main window claims a key at all.
 */
#include "ui/input_model.h"

#include "ui/keys.h"
#include "ui/main_view.h"

// A negative count is refused, like a full queue. The new slot wraps past the end: head 250 and
// count 10 write slot 4.
bool input_push(InputQueue& q, const InputEvent& e) {
    if (q.count >= kInputQueueCap || q.count < 0) return false;
    q.items[(q.head + q.count) % kInputQueueCap] = e;
    ++q.count;
    return true;
}

const InputEvent* input_at(const InputQueue& q, int32_t i) {
    if (i < 0 || i >= q.count) return nullptr;
    return &q.items[(q.head + i) % kInputQueueCap];
}

const InputEvent* input_front(const InputQueue& q) { return input_at(q, 0); }

void input_pop(InputQueue& q) {
    if (q.count <= 0) return;
    q.head = (q.head + 1) % kInputQueueCap;
    --q.count;
}

void input_clear(InputQueue& q) {
    q.head = 0;
    q.count = 0;
}

// Each kept event is written back at or before the slot it was read from, so compaction needs no
// second buffer. A Char event whose unit equals vk stays, and removed KeyUp events are not
// counted.
int32_t input_drop_key(InputQueue& q, int32_t vk) {
    int32_t kept = 0, dropped = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        const InputEvent e = q.items[(q.head + i) % kInputQueueCap];
        if (e.kind != InputKind::Char && e.code == vk) {
            dropped += e.kind == InputKind::KeyDown;
            continue;
        }
        q.items[(q.head + kept) % kInputQueueCap] = e;
        ++kept;
    }
    q.count = kept;
    return dropped;
}

bool input_needs_list(const InputEvent& e, const InputSpot& spot) {
    // An open dialog or hotkey capture makes every key apply at once.
    if (e.kind != InputKind::KeyDown || spot.modal) return false;
    const bool shift = (e.mods & kModShift) != 0;
    const bool plain = !(e.mods & (kModShift | kModCtrl | kModAlt | kModWin));
    switch (e.code) {
    case vk::kReturn:
    case vk::kUp:
    case vk::kDown:
    case vk::kPageUp:
    case vk::kPageDown:
        return true;
    case vk::kHome:
    case vk::kEnd:
    case vk::kTab:
        return !shift;
    case vk::kRight:
        // Right waits only without modifiers, and only when it opens or moves through the menu
        // instead of moving the caret.
        return plain && (spot.menu_open || spot.caret_at_end);
    default:
        return false;
    }
}

bool input_key_taken(int32_t vk, int32_t mods, bool capture) {
    // Capture claims every key before any table is consulted.
    if (capture) return true;
    switch (vk) {
    case vk::kBack:
    case vk::kTab:
    case vk::kReturn:
    case vk::kEscape:
    case vk::kPageUp:
    case vk::kPageDown:
    case vk::kEnd:
    case vk::kHome:
    case vk::kLeft:
    case vk::kUp:
    case vk::kRight:
    case vk::kDown:
    case vk::kDelete:
    case vk::kInsert:
        return true;
    default:
        break;
    }
    // Letters and the shortcut table count only with Ctrl held, although shortcut_matches still
    // compares all four modifiers.
    if (!(mods & kModCtrl)) return false;
    switch (vk) {
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Y':
    case 'Z':
        return true;
    default:
        break;
    }
    for (const ShortcutBinding& b : kShortcuts)
        if (shortcut_matches(b, vk, mods)) return true;
    return false;
}
