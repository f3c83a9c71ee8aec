/*
 * Picks the global hotkey by trying candidates in order through a caller-supplied registration
 * function, so no system call is made here. The wanted combination comes first, then each fallback
 * that is set and differs from it. The first that registers becomes active, and a fallback's
 * success fills a message naming the hotkey that now works. If none registers, active stays vk 0
 * and the message says so.
 */
#include "app/hotkey_binding.h"

#include "app/hotkey_press.h"
#include "core/format.h"
#include "core/text.h"
#include "ui/key_names.h"

namespace {

constexpr HotkeyBinding kDefault{kHotkeyDefaultMod, kHotkeyDefaultVk};

bool same(HotkeyBinding a, HotkeyBinding b) { return a.mod == b.mod && a.vk == b.vk; }

// "reverted to" the hotkey that works now; Alt+Space by its fixed name, whatever the layout calls
// the space bar.
void taken_message(HotkeyBinding active, char16_t* out) {
    if (same(active, kDefault)) {
        text_copy_to(out, kHotkeyMessageCap, u"That hotkey is already taken - reverted to Alt+Space.");
        return;
    }
    char16_t name[96];
    hotkey_text(active.mod, active.vk, name, 96);
    text_format(out, kHotkeyMessageCap, "That hotkey is already taken - reverted to %s.", name);
}

// Tries each candidate in turn; the first that registers is active.
HotkeyOutcome bind(HotkeyBinding wanted, const HotkeyBinding* fallbacks, int n, HotkeyTryFn try_register, void* ctx) {
    HotkeyOutcome out{};
    // A wanted vk of 0 means none, so it is not tried.
    if (wanted.vk != 0 && try_register(wanted, ctx)) {
        out.active = wanted;
        out.wanted = true;
        return out;
    }
    for (int i = 0; i < n; ++i) {
        // Skips unset fallbacks and the wanted one, which has already failed.
        if (fallbacks[i].vk == 0 || same(fallbacks[i], wanted)) continue;
        if (!try_register(fallbacks[i], ctx)) continue;
        out.active = fallbacks[i];
        taken_message(out.active, out.message);
        return out;
    }
    text_copy_to(out.message, kHotkeyMessageCap, u"The hotkey could not be registered.");
    return out;
}

}  // namespace

HotkeyOutcome hotkey_bind_stored(HotkeyBinding stored, HotkeyTryFn try_register, void* ctx) {
    return bind(stored, &kDefault, 1, try_register, ctx);
}

HotkeyOutcome hotkey_bind_captured(HotkeyBinding wanted, HotkeyBinding previous, HotkeyTryFn try_register, void* ctx) {
    // The previous hotkey first, so a failed capture keeps what worked; Alt+Space only if even
    // that cannot be registered again.
    const HotkeyBinding fallbacks[] = {previous, kDefault};
    return bind(wanted, fallbacks, 2, try_register, ctx);
}
