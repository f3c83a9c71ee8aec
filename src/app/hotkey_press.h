// The global hotkey's press and release rules. A press while the launcher is in front arms the
// state; the window hides once the hotkey's key and every modifier of the combination have been
// let go, and while armed the releases of that key and of all modifier keys are swallowed so the
// program behind never sees them. An armed state older than 10 s is dropped.
#pragma once
#include <cstdint>

// RegisterHotKey modifier flags as stored in the options.
constexpr int32_t kHotkeyModAlt = 1;
constexpr int32_t kHotkeyModCtrl = 2;
constexpr int32_t kHotkeyModShift = 4;
constexpr int32_t kHotkeyModWin = 8;
constexpr int32_t kHotkeyDefaultMod = kHotkeyModAlt;
constexpr int32_t kHotkeyDefaultVk = 0x20;  // Space
constexpr uint64_t kHotkeyArmLimitMs = 10000;

// Keyboard auto-repeat sends WM_HOTKEY again while the hotkey's key stays down (MOD_NOREPEAT asks
// Windows not to; older systems and other hosts may still). A press is a repeat while its key has
// not been seen released since the press before and that press, or its last repeat, came less than
// this long ago: repeats follow each other at least every 400 ms after a first delay of at most a
// second, and a release that went to another window is not always seen.
constexpr uint64_t kHotkeyRepeatGapMs = 1100;

struct HotkeyPress {
    bool armed;
    bool main_released;
    uint64_t press_ms;
    bool key_down;         // the hotkey's key went down and has not been seen released since
    uint64_t key_down_ms;  // the last press or repeat
};

// What is in front when the hotkey is pressed.
enum class Foreground { Launcher, OtherFullScreen, Other };
enum class HotkeyPressAction { Show, Arm, ForceForegroundThenArm, Hide };
HotkeyPressAction hotkey_press_action(bool visible, Foreground front);

// A WM_HOTKEY: true when it is auto-repeat of the press before, which must change nothing.
bool hotkey_press_is_repeat(HotkeyPress& s, uint64_t now_ms);
// The hotkey's key was let go: its key-up reached the window, or its physical state was seen up.
void hotkey_key_released(HotkeyPress& s);

void hotkey_arm(HotkeyPress& s, uint64_t now_ms);
void hotkey_disarm(HotkeyPress& s);

// The modifier kind (kHotkeyMod*) of a virtual key: Shift, Ctrl, Alt with their left and right
// variants and both Win keys; 0 for any other key.
int32_t hotkey_modifier_kind(int vk);

struct HotkeyRelease {
    bool swallow;  // the release must not reach anyone else
    bool hide;     // the whole combination has been let go
};
// A key-up while the window is visible and not capturing. held_mods: kHotkeyMod* flags of the
// modifier keys physically down now.
HotkeyRelease hotkey_release(HotkeyPress& s, int32_t hotkey_mod, int32_t hotkey_vk, int released_vk,
                             int32_t held_mods, uint64_t now_ms);
