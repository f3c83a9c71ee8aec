/*
 * Turns virtual-key codes into names. The modifier keys get fixed names through key_modifier_flag,
 * and other keys get the installed layout namer's result or a hexadecimal "VK" fallback.
 * hotkey_text prefixes the modifier flags in the fixed order Ctrl, Alt, Shift, Win.
 */
#include "ui/key_names.h"

#include <atomic>

#include "core/format.h"
#include "core/text.h"

namespace {

// Release on store and acquire on load let another thread install the namer. Null means only the
// fallback is used.
std::atomic<KeyNameFn> g_layout_name{nullptr};

}  // namespace

// The generic code and both side-specific codes give the same flag, so a left or right press
// counts alike.
int32_t key_modifier_flag(int vk) {
    switch (vk) {
        case 0x10: case 0xA0: case 0xA1: return kKeyModShift;  // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
        case 0x11: case 0xA2: case 0xA3: return kKeyModCtrl;   // VK_CONTROL, VK_LCONTROL, VK_RCONTROL
        case 0x12: case 0xA4: case 0xA5: return kKeyModAlt;    // VK_MENU, VK_LMENU, VK_RMENU
        case 0x5B: case 0x5C: return kKeyModWin;               // VK_LWIN, VK_RWIN
        default: return 0;
    }
}

void key_names_install(KeyNameFn fn) { g_layout_name.store(fn, std::memory_order_release); }

size_t key_name(int vk, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    const size_t cap = capacity < kKeyNameCap ? capacity : kKeyNameCap;
    switch (key_modifier_flag(vk)) {
        case kKeyModShift: return text_copy_to(out, cap, u"Shift");
        case kKeyModCtrl: return text_copy_to(out, cap, u"Ctrl");
        case kKeyModAlt: return text_copy_to(out, cap, u"Alt");
        case kKeyModWin: return text_copy_to(out, cap, u"Win");
        default: break;
    }
    if (KeyNameFn fn = g_layout_name.load(std::memory_order_acquire)) {
        // Clearing the first unit keeps a namer that writes nothing from passing as a name.
        out[0] = 0;
        const size_t n = fn(vk, out, cap);
        if (n > 0 && out[0]) {
            // The terminator is forced in case the namer left none, and the length is recounted
            // from the text.
            out[n < cap ? n : cap - 1] = 0;
            return text_len(out);
        }
    }
    // Lower-case hexadecimal: 255 becomes "VKff".
    return text_format(out, cap, "VK%x", static_cast<unsigned>(vk));
}

size_t hotkey_text(int32_t mods, int vk, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    // A code of 0 means nothing is bound.
    if (vk == 0) return text_copy_to(out, capacity, u"none");
    char16_t name[kKeyNameCap];
    // Codes for A to Z and 0 to 9 are their own characters, so the layout namer is skipped.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        name[0] = static_cast<char16_t>(vk);
        name[1] = 0;
    } else {
        key_name(vk, name, kKeyNameCap);
    }
    return text_format(out, capacity, "%s%s%s%s%s", (mods & kKeyModCtrl) ? u"Ctrl+" : u"", (mods & kKeyModAlt) ? u"Alt+" : u"",
                       (mods & kKeyModShift) ? u"Shift+" : u"", (mods & kKeyModWin) ? u"Win+" : u"", name);
}
