// The launcher window's state: the window, its placement, the global hotkey, the tray icon and
// the state they share. Implemented in the *_win32.cpp files of this folder; the rules they apply
// are portable (placement.h, hotkey_press.h, focus_rules.h). Window thread only.
#pragma once
#include <cstdint>

#include "app/focus_rules.h"
#include "app/hotkey_binding.h"
#include "app/hotkey_press.h"

struct HWND__;
struct HINSTANCE__;
struct Row;

constexpr uint32_t WM_APP_TRAY = 0x8000 + 4;
// Background jobs finished: their done parts run on the window thread (core/background.h).
constexpr uint32_t WM_APP_BACKGROUND = 0x8000 + 8;
constexpr int kHotkeyId = 1;
constexpr uint32_t kHotkeyHeldTimerId = 103;
constexpr int kTrayIconId = 1;
constexpr int kTrayCmdShow = 1101;
constexpr int kTrayCmdExit = 1104;
constexpr uint8_t kAlphaActive = 255;
constexpr uint8_t kAlphaInactive = 220;

struct ShellState {
    HWND__* window;
    HINSTANCE__* instance;
    bool visible;  // shown
    bool active;   // the active window: painted in the full look, else dimmed
    bool painting;
    ForegroundRetries fg;
    uint32_t start_input_time;
    bool start_input_known;
    uint32_t taskbar_created_msg;
    bool moving;
    int32_t grab_x, grab_y;  // cursor offset from the window's top-left during a move
    int suppressed_key;      // a key whose next character and release are swallowed; 0 for none
    bool exit_requested;
    HotkeyPress hotkey;
    HotkeyBinding active_hotkey;  // the combination registered now; vk 0 when none
    HWND__* fullscreen;  // the full-screen window in front when the window was shown
    bool had_fullscreen;
    bool tray_added;
};
ShellState& shell();

// The row executor (run after the paint that queued it). Returns true when the action succeeded.
// Until an executor is installed, a queued row is dropped.
using ShellActionFn = bool (*)(const Row* row, int32_t mods);
void shell_action_set(ShellActionFn fn);
// What follows a successful action (records, hide or stay); installed with the executor.
using ShellAfterActionFn = void (*)(const Row* row, bool succeeded);
void shell_after_action_set(ShellAfterActionFn fn);

// --- single instance (single_instance_win32.cpp) --------------------------------------------------
// The per-user lock and the restart question; false when this process must exit.
bool single_instance_claim_win32();

// --- window (window_win32.cpp) ---------------------------------------------------------------------
bool window_class_register();
bool window_create();
int message_loop();
void window_repaint();
void shell_request_exit();  // the window is destroyed after the current paint

// --- placement (placement_win32.cpp) --------------------------------------------------------------
void window_show();
void window_hide();
void window_bring_forward();
void window_place();
void window_fit_dpi();
void window_recenter();
void window_move_to_monitor(int n);  // 1-based, enumeration order
void window_move_begin(int client_x, int client_y);
void window_move_track();
void window_move_end();
void on_dpi_changed(int dpi, const void* suggested_rect);  // a RECT
// other: the window being activated or deactivated (WM_ACTIVATE's lParam), may be null.
void on_activate(int state, HWND__* other = nullptr);
void on_foreground_timer();
// True when the foreground window is the launcher.
bool window_is_foreground();
// The foreground window is another program's full-screen window.
bool foreground_is_fullscreen();

// --- hotkey (hotkey_win32.cpp) ------------------------------------------------------------------------
// Start-up: the stored hotkey, else Alt+Space (saved), with a message when it was taken.
void hotkey_register();
// A captured combination: true when it is registered now. Otherwise the hotkey that was active
// stays (the user is told which); nothing is saved here.
bool hotkey_change(int32_t mod, int32_t vk);
void on_hotkey();
// Timer kHotkeyHeldTimerId: the hotkey's key is looked at until it is up.
void on_hotkey_held_timer();
// Any key-up that reached the window: the hotkey's key ends its hold.
void on_hotkey_key_up(int vk);
// A key-up while armed; true when it was swallowed.
bool on_key_up_hotkey(int vk);

// --- diagnostics (diagnostics_win32.cpp): the KESTRUNE_DIAG_FILE line ----------------------------------
void diag_begin();    // at entry: reads the variable and starts the clocks
void diag_hotkey();   // the hotkey press that shows the hidden window
void diag_shown();
void diag_painted();  // a frame reached the window; the first one writes the start line
void diag_hidden();   // writes a hide line

// --- tray (tray_win32.cpp) --------------------------------------------------------------------------------
void tray_add();
void tray_remove();
void tray_menu();
void on_tray(uint32_t mouse_message);
