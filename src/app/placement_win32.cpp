// Showing, hiding and placing the launcher window: monitors and their work areas, the full-screen
// window in front, forcing the foreground, moving by the footer and following DPI changes.
#include <windows.h>

#include <vector>

#include "actions/terminal.h"
#include "app/placement.h"
#include "app/launcher_window.h"
#include "search/query_cache.h"
#include "store/options.h"
#include "ui/file_facts.h"
#include "ui/icon_loader.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/renderer_win32.h"

namespace {

// Converts a Win32 RECT to the portable rect with the same four edges.
ScreenRect to_screen(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

// desc and handle are parallel: index i in one describes index i in the other. primary indexes
// both, or is -1.
struct MonitorList {
    std::vector<MonitorDesc> desc;
    std::vector<HMONITOR> handle;
    int32_t primary = -1;
};

// Called once per monitor by EnumDisplayMonitors. A monitor whose info cannot be read is skipped,
// and returning TRUE keeps the enumeration going.
BOOL CALLBACK collect_monitor(HMONITOR mon, HDC, LPRECT, LPARAM lp) {
    auto* list = reinterpret_cast<MonitorList*>(lp);
    MONITORINFOEXW mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(mon, &mi)) return TRUE;
    MonitorDesc d{};
    d.rect = to_screen(mi.rcMonitor);
    d.work = to_screen(mi.rcWork);
    monitor_device_clean(std::u16string_view(reinterpret_cast<const char16_t*>(mi.szDevice)), d.device,
                         kMonitorDeviceCap);
    // The index is the size before the push, which is the slot this entry is about to take. Only
    // the first flagged monitor is kept.
    if ((mi.dwFlags & MONITORINFOF_PRIMARY) && list->primary < 0) list->primary = static_cast<int32_t>(list->desc.size());
    list->desc.push_back(d);
    list->handle.push_back(mon);
    return TRUE;
}

int32_t index_of(const MonitorList& l, HMONITOR mon) {
    for (size_t i = 0; i < l.handle.size(); ++i)
        if (l.handle[i] == mon) return static_cast<int32_t>(i);
    return -1;
}

MonitorList monitors_enumerate() {
    MonitorList l;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&l));
    // When no monitor carried the primary flag, the system's primary monitor is looked up by
    // handle. The index stays -1 if that handle was not enumerated.
    if (l.primary < 0) l.primary = index_of(l, MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    return l;
}

HMONITOR monitor_under_cursor() {
    POINT pt{0, 0};
    // If the cursor cannot be read, the origin is used. MONITOR_DEFAULTTONEAREST still yields a
    // monitor for any point.
    if (!GetCursorPos(&pt)) pt = POINT{0, 0};
    return MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
}

// Returns false for a null handle or unreadable info, and *out is left untouched. Callers then use
// primary_fallback.
bool work_area(HMONITOR mon, ScreenRect* out) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!mon || !GetMonitorInfoW(mon, &mi)) return false;
    *out = to_screen(mi.rcWork);
    return true;
}

// Covers the whole primary screen at the origin. This is the screen size, not a work area, so the
// taskbar is included.
ScreenRect primary_fallback() {
    return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void move_window(ScreenPoint p, int w, int h) {
    SetWindowPos(shell().window, nullptr, p.x, p.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// True for a visible window, other than the launcher, that covers its entire monitor.
bool is_fullscreen(HWND w) {
    if (!w || w == shell().window || !IsWindowVisible(w)) return false;
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    // Taskbars on the primary and secondary monitors never count, nor does a window of the
    // launcher's own class.
    if (!lstrcmpW(cls, L"Shell_TrayWnd") || !lstrcmpW(cls, L"Shell_SecondaryTrayWnd") || !lstrcmpW(cls, L"Kestrune"))
        return false;
    RECT wr;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetWindowRect(w, &wr) || !GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi)) return false;
    // The window must reach every monitor edge. A window that only fills a work area smaller than
    // the monitor does not count.
    return wr.left <= mi.rcMonitor.left && wr.top <= mi.rcMonitor.top && wr.right >= mi.rcMonitor.right &&
           wr.bottom >= mi.rcMonitor.bottom;
}

bool is_topmost(HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void set_topmost(HWND w) { SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void set_alpha(uint8_t a) { SetLayeredWindowAttributes(shell().window, 0, a, LWA_ALPHA); }

// The DPI changed: fonts follow (dpi_update) and the list keeps its selection in view.
void after_dpi_change() {
    // The scroll offset is clamped first, because row sizes follow the DPI, and only then is the
    // selection scrolled into view.
    icons_set_dpi(dpi_current());
    view_scroll_clamp();
    view_scroll_into_view();
}

struct OwnedSearch {
    HWND owner;
    bool found;
};

// Stops the enumeration at the first visible top-level window that the launcher owns.
BOOL CALLBACK find_owned(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<OwnedSearch*>(lp);
    if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == s->owner) {
        s->found = true;
        return FALSE;
    }
    return TRUE;
}

bool owned_popup_visible() {
    OwnedSearch s{shell().window, false};
    EnumWindows(find_owned, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace

bool window_is_foreground() { return shell().window && GetForegroundWindow() == shell().window; }

bool foreground_is_fullscreen() { return is_fullscreen(GetForegroundWindow()); }

// Gathers the monitors, the mode option, the remembered spot and the cursor's monitor into one
// PlacementInput. The window is then moved and sized at once to the chosen position and the
// current size.
void window_place() {
    ShellState& s = shell();
    if (!s.window) return;
    MonitorList l = monitors_enumerate();
    // Zeroed, so an absent spot leaves an empty device name, which placement_choose skips.
    char16_t spot_dev[kMonitorDeviceCap] = {};
    int32_t sx = 0, sy = 0;
    PlacementInput in{};
    in.mode = options_monitor();
    in.spot_remembered = options_get_spot(&sx, &sy, spot_dev, kMonitorDeviceCap);
    in.spot = ScreenPoint{sx, sy};
    in.spot_device = spot_dev;
    in.monitors = l.desc.data();
    in.monitor_count = static_cast<int32_t>(l.desc.size());
    in.primary = l.primary;
    in.under_cursor = index_of(l, monitor_under_cursor());
    in.fallback_work = primary_fallback();
    in.w = window_width();
    in.h = window_height();
    Placement p = placement_choose(in);
    move_window(p.pos, in.w, in.h);
}

// Follows the DPI of the monitor the window is mostly on. The window is resized in place, with
// SWP_NOMOVE, only when its size differs from the current metrics.
void window_fit_dpi() {
    ShellState& s = shell();
    if (!s.window) return;
    const int dpi = dpi_for_monitor(MonitorFromWindow(s.window, MONITOR_DEFAULTTONEAREST));
    if (dpi_update(dpi)) after_dpi_change();
    RECT r;
    if (GetWindowRect(s.window, &r) && (r.right - r.left != window_width() || r.bottom - r.top != window_height()))
        SetWindowPos(s.window, nullptr, 0, 0, window_width(), window_height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// If the launcher is already in front, only activation and focus are needed. Otherwise its input
// is attached to the foreground thread for the duration of the calls, and detached only if the
// attach succeeded.
void window_bring_forward() {
    HWND me = shell().window;
    if (!me) return;
    AllowSetForegroundWindow(GetCurrentProcessId());
    HWND front = GetForegroundWindow();
    if (front == me) {
        SetActiveWindow(me);
        SetFocus(me);
        return;
    }
    const DWORD mine = GetCurrentThreadId();
    const DWORD theirs = front ? GetWindowThreadProcessId(front, nullptr) : 0;
    // Attaching a thread to itself is meaningless, so the same thread or no foreground window
    // takes the plain path.
    if (front && theirs && theirs != mine) {
        const bool attached = AttachThreadInput(mine, theirs, TRUE) != 0;
        BringWindowToTop(me);
        SetForegroundWindow(me);
        SetActiveWindow(me);
        if (attached) AttachThreadInput(mine, theirs, FALSE);
    } else {
        BringWindowToTop(me);
        SetForegroundWindow(me);
        SetActiveWindow(me);
    }
    SetFocus(me);
}

// Placement comes before window_fit_dpi so that the size follows the monitor the window was placed
// on. The full-screen window is recorded before showing, while it is still in front.
void window_show() {
    ShellState& s = shell();
    if (!s.window) return;
    view_show_reset();
    icons_show_reset();  // paths that had no icon are tried again once
    window_place();
    window_fit_dpi();
    HWND front = GetForegroundWindow();
    // Recorded for window_hide, which hands the foreground back to this window.
    s.had_fullscreen = is_fullscreen(front);
    s.fullscreen = s.had_fullscreen ? front : nullptr;
    view_state().escape_armed = false;
    hotkey_disarm(s.hotkey);
    set_alpha(kAlphaActive);
    ShowWindow(s.window, SW_SHOWNOACTIVATE);
    // A topmost full-screen window is raised within the topmost band first, so that setting the
    // launcher topmost next puts it above.
    if (s.had_fullscreen && is_topmost(s.fullscreen)) set_topmost(s.fullscreen);
    set_topmost(s.window);
    window_bring_forward();
    // Until this point on_activate ignores activations, because visible is still false.
    s.visible = true;
    s.active = true;
    // on_activate may have dimmed the window while the foreground changed hands. Setting the alpha
    // again, with active now true, leaves the shown window at kAlphaActive.
    set_alpha(kAlphaActive);
    diag_shown();
    window_repaint();
}

void window_hide() {
    ShellState& s = shell();
    // SW_HIDE deactivates the window, and a deactivation may ask for a hide: one hide at a time.
    static bool hiding = false;
    if (!s.window || hiding) return;
    hiding = true;
    RECT r;
    if (GetWindowRect(s.window, &r)) {
        MONITORINFOEXW mi{};
        mi.cbSize = sizeof mi;
        char16_t dev[kMonitorDeviceCap] = {};
        if (GetMonitorInfoW(MonitorFromWindow(s.window, MONITOR_DEFAULTTONEAREST), &mi))
            monitor_device_clean(std::u16string_view(reinterpret_cast<const char16_t*>(mi.szDevice)), dev,
                                 kMonitorDeviceCap);
        // Saves the window's top-left and its cleaned monitor name for remember mode. The name
        // stays empty when the monitor info fails, and the next show then uses the default
        // placement.
        options_set_spot(r.left, r.top, dev);
        options_save();
    }
    view_state().escape_armed = false;
    hotkey_disarm(s.hotkey);
    file_facts_forget();  // files may change before the next show
    // A profile may have been added meanwhile: looked up again in the background while hidden,
    // where it competes with no paint.
    terminal_catalog_refresh();
    // Ends a footer drag or a scrollbar-thumb drag and releases the capture, so that no tracking
    // outlives the hide.
    if (s.moving || view_state().thumb_drag) {
        s.moving = false;
        view_state().thumb_drag = false;
        ReleaseCapture();
    }
    s.suppressed_key = 0;
    HWND fullscreen = s.had_fullscreen ? s.fullscreen : nullptr;
    s.fullscreen = nullptr;
    s.had_fullscreen = false;
    // Read before SW_HIDE, because hiding changes the foreground.
    const bool was_front = GetForegroundWindow() == s.window;
    ShowWindow(s.window, SW_HIDE);
    s.visible = false;
    view_hidden();
    // IsWindow guards against a full-screen window that closed meanwhile. The foreground is
    // returned only if the launcher held it; otherwise only its topmost state is restored.
    if (fullscreen && IsWindow(fullscreen)) {
        if (was_front) SetForegroundWindow(fullscreen);
        else if (is_topmost(fullscreen)) set_topmost(fullscreen);
    }
    MSG msg;
    // Drops keyboard messages still queued for this thread, so keys typed around the hide do not
    // reach the next show.
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    cache_flush();
    cache_invalidate();
    diag_hidden();  // before the trim: the working set the launcher had while in use
    // Passing -1 for both sizes asks the system to trim the process's working set.
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    hiding = false;
}

void window_recenter() {
    ShellState& s = shell();
    RECT r;
    ScreenRect work;
    if (!s.window || !GetWindowRect(s.window, &r)) return;
    // Uses the monitor the window is on, or the primary screen when its work area cannot be read.
    if (!work_area(MonitorFromWindow(s.window, MONITOR_DEFAULTTONEAREST), &work)) work = primary_fallback();
    const int w = window_width(), h = window_height();
    move_window(recenter_position(to_screen(r), w, h, work), w, h);
}

void window_move_to_monitor(int n) {
    ShellState& s = shell();
    if (!s.window) return;
    MonitorList l = monitors_enumerate();
    // n counts from 1 in enumeration order. An out-of-range n is ignored.
    if (n < 1 || n > static_cast<int>(l.desc.size())) return;
    const int w = window_width(), h = window_height();
    // The position uses the size at the old DPI. window_fit_dpi then resizes the window and keeps
    // this top-left.
    move_window(placement_default(l.desc[n - 1].work, w, h), w, h);
    window_fit_dpi();
    window_repaint();
}

void window_move_begin(int client_x, int client_y) {
    ShellState& s = shell();
    ViewState& v = view_state();
    // No drag starts while a dialog, a menu or another capture is active.
    if (!s.window || v.dialog_open || v.menu.open || v.capture_active) return;
    s.grab_x = client_x;
    s.grab_y = client_y;
    s.moving = true;
    // The capture keeps mouse moves coming to window_move_track when the cursor leaves the window.
    SetCapture(s.window);
}

void window_move_track() {
    ShellState& s = shell();
    POINT pt;
    if (!s.moving || !GetCursorPos(&pt)) return;
    // The grab offset is subtracted from the cursor. A grab at (30,10) with the cursor at
    // (500,400) puts the window at (470,390).
    SetWindowPos(s.window, nullptr, pt.x - s.grab_x, pt.y - s.grab_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void window_move_end() {
    ShellState& s = shell();
    if (!s.moving) return;
    s.moving = false;
    POINT pt;
    RECT old;
    if (!GetCursorPos(&pt) || !GetWindowRect(s.window, &old)) return;
    HMONITOR mon = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    const int dpi = dpi_for_monitor(mon);
    // The monitor under the cursor, not the window, decides. With an unknown DPI, or the same DPI,
    // the window stays where the drag left it.
    if (dpi <= 0 || dpi == dpi_current()) return;
    // Updated before window_width and window_height are read, so that the new size is used.
    dpi_update(dpi);
    ScreenRect work;
    if (!work_area(mon, &work)) work = primary_fallback();
    const int w = window_width(), h = window_height();
    move_window(move_end_position(to_screen(old), ScreenPoint{pt.x, pt.y}, w, h, work), w, h);
    after_dpi_change();
    window_repaint();
}

// Skipped during a drag, which window_move_end handles on release. The window goes to the default
// spot on the monitor of the suggested rect. If that rect is null, or its work area is unreadable,
// the rect's top-left is used instead, or (0,0) when the rect is null.
void on_dpi_changed(int dpi, const void* suggested) {
    ShellState& s = shell();
    if (s.moving || !s.window) return;
    const RECT* r = static_cast<const RECT*>(suggested);
    dpi_update(dpi);
    const int w = window_width(), h = window_height();
    ScreenPoint p{r ? r->left : 0, r ? r->top : 0};
    ScreenRect work;
    // The suggested rect only selects the monitor here; its position is replaced.
    if (r && work_area(MonitorFromRect(r, MONITOR_DEFAULTTONEAREST), &work)) p = placement_default(work, w, h);
    after_dpi_change();
    SetWindowPos(s.window, nullptr, p.x, p.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    window_repaint();
}

void on_activate(int state, HWND other) {
    ShellState& s = shell();
    ViewState& v = view_state();
    s.suppressed_key = 0;
    const bool activation = state == WA_ACTIVE || state == WA_CLICKACTIVE;
    // On a deactivation, the foreground retry timer stops when foreground_deactivated returns
    // true.
    if (!activation && foreground_deactivated(s.fg)) KillTimer(s.window, kForegroundTimerId);
    if (activation) {
        if (!s.visible) return;
        if (!v.dialog_open && !v.capture_active) {
            v.req.focus_box = true;
            s.fg.activated_once = true;
        }
        set_alpha(kAlphaActive);
        if (!s.active) {
            s.active = true;
            window_repaint();
        }
        return;
    }
    hotkey_disarm(s.hotkey);
    // A message box or dialog of the launcher takes the focus before it is visible under some
    // window systems (wine): the window being activated counts as one of ours when we own it.
    const bool ours = other && GetWindow(other, GW_OWNER) == s.window;
    // focus_loss chooses among hiding, dimming and nothing. Its inputs are visibility, the
    // hide-on-focus option, whether a window the launcher owns took the focus, and the active
    // state.
    switch (focus_loss(s.visible, options_hide_on_focus(), s.visible && (ours || owned_popup_visible()), s.active)) {
        case FocusLoss::Hide: window_hide(); break;
        case FocusLoss::Dim:
            s.active = false;
            set_alpha(kAlphaInactive);
            window_repaint();
            break;
        case FocusLoss::Nothing: break;
    }
}

void on_foreground_timer() {
    ShellState& s = shell();
    LASTINPUTINFO li{};
    li.cbSize = sizeof li;
    const bool read = GetLastInputInfo(&li) != 0;
    // A failed read counts as idle, as does no input since start_input_time.
    const bool idle = !read || li.dwTime == s.start_input_time;
    const bool other = !window_is_foreground();
    if (foreground_tick(s.fg, s.visible, other, idle) == ForegroundTick::Retry) window_bring_forward();
    // The timer stops once foreground_tick leaves no retries.
    if (s.fg.retries <= 0) KillTimer(s.window, kForegroundTimerId);
}
