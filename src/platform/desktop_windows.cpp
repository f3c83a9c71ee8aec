/*
 * Decides from the traits alone; a tool window passes only when it also carries the app-window
 * flag.
 */
#include "platform/desktop_windows.h"

bool window_is_switchable(const WindowTraits& t) {
    if (!t.visible || t.cloaked || t.owned || !t.has_title || t.shell) return false;
    return !t.tool_window || t.app_window;
}
