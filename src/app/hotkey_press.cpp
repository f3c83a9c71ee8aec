/*
 * Decides what a hotkey press does and tracks its hold and release in one HotkeyPress value.
 * hotkey_press_is_repeat filters auto-repeat, hotkey_press_action picks show, arm or hide from
 * visibility and what is in front, and hotkey_release, fed each key-up, reports whether to swallow
 * it and whether the whole combination is now let go.
 */
#include "app/hotkey_press.h"

#include "ui/key_names.h"

HotkeyPressAction hotkey_press_action(bool visible, Foreground front) {
    if (!visible) return HotkeyPressAction::Show;
    switch (front) {
        case Foreground::Launcher: return HotkeyPressAction::Arm;
        case Foreground::OtherFullScreen: return HotkeyPressAction::ForceForegroundThenArm;
        default: return HotkeyPressAction::Hide;
    }
}

bool hotkey_press_is_repeat(HotkeyPress& s, uint64_t now_ms) {
    // Unsigned subtraction: a press at 1000 and another at 1500 with no release in between gives
    // 500 < 1100, a repeat.
    const bool repeat = s.key_down && now_ms - s.key_down_ms < kHotkeyRepeatGapMs;
    s.key_down = true;
    s.key_down_ms = now_ms;
    return repeat;
}

void hotkey_key_released(HotkeyPress& s) { s.key_down = false; }

void hotkey_arm(HotkeyPress& s, uint64_t now_ms) {
    s.armed = true;
    s.main_released = false;
    s.press_ms = now_ms;
}

void hotkey_disarm(HotkeyPress& s) {
    s.armed = false;
    s.main_released = false;
}

int32_t hotkey_modifier_kind(int vk) { return key_modifier_flag(vk); }

HotkeyRelease hotkey_release(HotkeyPress& s, int32_t hotkey_mod, int32_t hotkey_vk, int released_vk,
                             int32_t held_mods, uint64_t now_ms) {
    if (released_vk == hotkey_vk) hotkey_key_released(s);
    if (!s.armed) return {false, false};
    // An arm older than 10000 ms is dropped, and the key-up goes through.
    if (now_ms - s.press_ms > kHotkeyArmLimitMs) {
        hotkey_disarm(s);
        return {false, false};
    }
    const int32_t kind = hotkey_modifier_kind(released_vk);
    // Any modifier key is swallowed while armed, even one outside the combination.
    const bool ours = released_vk == hotkey_vk || kind != 0;
    if (released_vk == hotkey_vk) s.main_released = true;
    bool hide = false;
    if (s.main_released) {
        // The key just released is removed from held_mods. With Alt+Space, Space up first leaves
        // Alt held, so no hide; then Alt up gives Alt & ~Alt = 0, so hide.
        const int32_t still_held = held_mods & hotkey_mod & ~kind;
        hide = still_held == 0;
    }
    return {ours, hide};
}
