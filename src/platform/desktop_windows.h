// The top-level windows of other programs, as a window switcher sees them: listing the ones a
// user can switch to, bringing one to the front, asking one to close, and checking that a window
// listed earlier is still the same window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the listing learns about one top-level window before deciding whether to offer it.
struct WindowTraits {
    bool visible = false;      // IsWindowVisible
    bool cloaked = false;      // DWMWA_CLOAKED: on another virtual desktop, or a suspended app's frame
    bool tool_window = false;  // WS_EX_TOOLWINDOW
    bool app_window = false;   // WS_EX_APPWINDOW: shown in the task bar even as a tool window
    bool owned = false;        // GW_OWNER is set: a dialog or palette of another window
    bool has_title = false;    // GetWindowTextW read at least one character
    bool shell = false;        // the desktop (GetShellWindow) or the task bar itself
};

// The task bar's rule: visible, not cloaked, not a tool window unless it asks for the task bar,
// without an owner, with a title, and not part of the shell's own surface.
bool window_is_switchable(const WindowTraits& t);

// One window a user can switch to.
struct DesktopWindow {
    uint64_t id = 0;         // the window handle as an integer; 0 is no window
    uint32_t pid = 0;        // GetWindowThreadProcessId
    std::u16string title;    // the caption, at most 1023 units
    std::u16string image;    // the process's full executable path; empty when it cannot be read
    bool minimised = false;  // IsIconic
};

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // The switchable top-level windows of every process but this one, front to back (z-order);
    // false when the windows cannot be walked. Reading the captions of this process's windows
    // would wait for its own window thread, so they are never looked at.
    virtual bool list(std::vector<DesktopWindow>& out) = 0;
    // True while id names a window that belongs to process pid (a handle that was reused by
    // another program's window does not count).
    virtual bool exists(uint64_t id, uint32_t pid) = 0;
    // Restores the window when it is minimised and makes it the foreground window; never waits
    // for the window's thread. False when it is gone or the system refused the foreground.
    virtual bool bring_to_front(uint64_t id) = 0;
    // Posts WM_CLOSE: the program asks about unsaved work as it would for its own close button.
    virtual bool close(uint64_t id) = 0;
};
