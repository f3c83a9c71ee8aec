// The global hotkey: registration (no auto-repeat) with its fallbacks, the press and the release
// rules.
#include <windows.h>

#include "app/hotkey_binding.h"
#include "app/launcher_window.h"
#include "platform/win32/wide.h"
#include "store/options.h"
#include "ui/main_view.h"

namespace {

// While the hotkey's key is down its physical state is looked at this often, so that a release
// that went to another window still ends the hold.
constexpr UINT kHeldPollMs = 50;

int32_t held_hotkey_mods() {
    int32_t m = 0;
    if (GetAsyncKeyState(VK_MENU) < 0) m |= kHotkeyModAlt;
    if (GetAsyncKeyState(VK_CONTROL) < 0) m |= kHotkeyModCtrl;
    if (GetAsyncKeyState(VK_SHIFT) < 0) m |= kHotkeyModShift;
    if (GetAsyncKeyState(VK_LWIN) < 0 || GetAsyncKeyState(VK_RWIN) < 0) m |= kHotkeyModWin;
    return m;
}

// MOD_NOREPEAT keeps a held hotkey from arriving again and again. Windows before 7 refuse the flag
// as a parameter error; they get the combination without it (the press rule drops repeats too).
bool try_register(HotkeyBinding b, void*) {
    HWND w = shell().window;
    UnregisterHotKey(w, kHotkeyId);
    const UINT mod = static_cast<UINT>(b.mod), vk = static_cast<UINT>(b.vk);
    if (RegisterHotKey(w, kHotkeyId, mod | MOD_NOREPEAT, vk)) return true;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return RegisterHotKey(w, kHotkeyId, mod, vk) != 0;
}

void tell(const char16_t* message) {
    if (message[0]) MessageBoxW(shell().window, as_wide(message), L"Kestrune", MB_OK | MB_ICONWARNING);
}

}  // namespace

void hotkey_register() {
    ShellState& s = shell();
    if (!s.window) return;
    const HotkeyOutcome out =
        hotkey_bind_stored(HotkeyBinding{options_hotkey_mod(), options_hotkey_vk()}, try_register, nullptr);
    s.active_hotkey = out.active;
    if (!out.wanted) {
        // The stored combination is held by another program: Alt+Space from now on.
        options_set_hotkey(kHotkeyDefaultMod, kHotkeyDefaultVk);
        options_save();
    }
    tell(out.message);
}

bool hotkey_change(int32_t mod, int32_t vk) {
    ShellState& s = shell();
    if (!s.window) return false;
    const HotkeyOutcome out = hotkey_bind_captured(HotkeyBinding{mod, vk}, s.active_hotkey, try_register, nullptr);
    s.active_hotkey = out.active;
    tell(out.message);
    return out.wanted;
}

void on_hotkey() {
    ShellState& s = shell();
    const uint64_t now = GetTickCount64();
    if (hotkey_press_is_repeat(s.hotkey, now)) return;
    SetTimer(s.window, kHotkeyHeldTimerId, kHeldPollMs, nullptr);
    Foreground front = Foreground::Other;
    if (window_is_foreground()) front = Foreground::Launcher;
    else if (foreground_is_fullscreen()) front = Foreground::OtherFullScreen;
    switch (hotkey_press_action(s.visible, front)) {
        case HotkeyPressAction::Show:
            diag_hotkey();
            window_show();
            break;
        case HotkeyPressAction::ForceForegroundThenArm:
            window_bring_forward();
            hotkey_arm(s.hotkey, now);
            break;
        case HotkeyPressAction::Arm: hotkey_arm(s.hotkey, now); break;
        case HotkeyPressAction::Hide:
            view_state().escape_armed = false;
            hotkey_disarm(s.hotkey);
            window_hide();
            break;
    }
}

void on_hotkey_held_timer() {
    ShellState& s = shell();
    if (s.hotkey.key_down && GetAsyncKeyState(options_hotkey_vk()) < 0) return;
    hotkey_key_released(s.hotkey);
    KillTimer(s.window, kHotkeyHeldTimerId);
}

void on_hotkey_key_up(int vk) {
    if (vk == options_hotkey_vk()) hotkey_key_released(shell().hotkey);
}

bool on_key_up_hotkey(int vk) {
    ShellState& s = shell();
    HotkeyRelease r = hotkey_release(s.hotkey, options_hotkey_mod(), options_hotkey_vk(), vk, held_hotkey_mods(),
                                     GetTickCount64());
    if (r.hide) window_hide();
    return r.swallow;
}
