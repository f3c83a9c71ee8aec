// What the views ask of the application shell (the launcher window): the launcher installs these at
// start-up; unset (kestrune-cli, tests) each does nothing.
#pragma once
#include <cstdint>

struct ViewShell {
    // Registers a captured combination as the hotkey: true when it took. When another program
    // holds it, the hotkey that was active stays and the user is told which.
    bool (*hotkey_change)(int32_t mod, int32_t vk);
    // The key that completed a new hotkey: its character and its release are swallowed.
    void (*suppress_key)(int vk);
    // Forgets a half-pressed hotkey (the press-and-release state).
    void (*hotkey_disarm)();
    // Resizes the window around its centre after the width or the row count changed.
    void (*window_recenter)();
    // Paints the window again (a change made during a frame that the frame did not show).
    void (*repaint)();
    // Moves the window to monitor n (1-based): a "Move to monitor" row.
    void (*move_to_monitor)(int32_t n);
};
ViewShell& view_shell();
