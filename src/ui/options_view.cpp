/*
 * Builds the rows of the options view and carries out what Enter and the stepper buttons do on
 * them. options_rows adds one row per option and puts the current value in the title or subtitle.
 * options_activate and options_step_apply change an option, and then options_view_refresh rebuilds
 * the rows in place while keeping the selection and scroll. The log-on task status and the
 * terminal lookup answer in the background and call options_view_refresh when they are ready.
 * g_rebuilding tells add_logon_row whether that rebuild should ask Task Scheduler again.
 */
#include "ui/options_view.h"

#include "actions/logon_task.h"
#include "actions/terminal.h"
#include "ui/monitor_mode.h"
#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "indexers/windows_search.h"
#include "sources/web.h"
#include "store/options.h"
#include "ui/hotkey_capture.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/renderer.h"
#include "ui/terminal_chooser.h"
#include "store/theme_names.h"
#include "ui/view_shell.h"

namespace {

constexpr size_t kTitleCap = 160;
constexpr size_t kSubtitleCap = 160;

// Returns null when the row list cannot take another row, so callers set row fields only through
// the returned pointer.
Row* add(RowList* out, const char16_t* title, const char16_t* subtitle, int32_t kind, int32_t score) {
    if (rowlist_add_fields(out, title, subtitle, nullptr, nullptr, kind, score) != 0) return nullptr;
    Row* r = &out->items[out->count - 1];
    r->tag = tag::kOption;
    return r;
}

// Set while the open view's rows are rebuilt after a change: the task's state is asked again only
// when the view opens (and after a change of the task itself).
bool g_rebuilding = false;

// Four subtitles are possible: still asking, the task exists but is outdated, the task exists, or
// off. number carries the toggle state and state carries the outdated flag.
void add_logon_row(RowList* out) {
    // schtasks.exe answers in the background; the row is built again when it has.
    const LogonTaskStatus st = logon_task_status_cached(!g_rebuilding, options_view_refresh);
    const char16_t* title = u"Run at log on (Task Scheduler)";
    const char16_t* subtitle = u"Off - Enter creates the scheduled task";
    if (!st.known) {
        subtitle = u"Asking Task Scheduler...";
    } else if (st.exists && st.outdated) {
        title = u"Run at log on (Task Scheduler) - update needed";
        subtitle = u"Task Scheduler still launches the old version - Enter fixes it now";
    } else if (st.exists) {
        subtitle = u"Task Scheduler starts this version at log on";
    }
    if (Row* r = add(out, title, subtitle, kKindOptRunAtLogon, 95)) {
        r->number = st.exists ? 1 : 0;  // the toggle's state
        r->state = st.outdated ? 1 : 0;
    }
}

// The indexer's status code from indexer_status_text is stored in the row's state next to its
// status text.
void add_indexer_row(RowList* out) {
    char16_t title[kTitleCap], status[kSubtitleCap];
    text_format(title, kTitleCap, "Indexer: %s", options_indexer() == kIndexerEverything ? u"Everything" : u"Windows");
    int32_t code = 0;
    indexer_status_text(status, kSubtitleCap, &code);
    if (Row* r = add(out, title, status, kKindOptIndexer, 97)) r->state = code;
}

// The icon is kept only when a terminal was found and its icon path is non-empty, and it is copied
// into the row list's arena.
void add_terminal_row(RowList* out) {
    char16_t title[kTitleCap];
    TerminalEntry entry;
    char16_t icon[kTerminalIconCap];
    // The shells are looked up in the background: the row is built again once they are known.
    const bool found = terminal_default_entry(&entry, icon, kTerminalIconCap, options_view_refresh);
    if (found)
        text_format(title, kTitleCap, "Default terminal: %s", entry.display);
    else
        text_copy_to(title, kTitleCap, u"Default terminal: none found");
    Row* r = add(out, title, u"Enter to choose the shell for folders", kKindChooseShell, 94);
    if (!r || !found) return;
    if (icon[0]) r->icon_source = text_copy(icon, out->arena);
}

// The search engine of the "Search the web" row; - / + step through the known ones. An address of
// the user's own (set in settings.dat) shows as its host until a step replaces it.
void add_web_search_row(RowList* out) {
    // An address that is not valid is not shown as the subtitle; the first known engine's address
    // is shown instead.
    char16_t title[kTitleCap];
    const std::u16string address = options_web_search();
    const std::u16string name = web_engine_name(address);
    text_format(title, kTitleCap, "Web search: %s", name.c_str());
    const std::u16string shown = web_search_address_valid(address) ? address : std::u16string(kWebEngines[0].address);
    add(out, title, shown.c_str(), kKindOptWebSearch, 88);
}

// An address that is not one of the known engines steps to the first engine on + and to the last
// on -. Otherwise the index wraps; with 5 engines, index 0 and a step of -1 give (0 - 1 + 5) % 5 =
// 4.
int32_t web_engine_step(int32_t direction) {
    const int32_t at = web_engine_of(options_web_search());
    if (at < 0) return direction > 0 ? 0 : kWebEngineCount - 1;
    return (at + direction + kWebEngineCount) % kWebEngineCount;
}

// After a width or row-count change, the window is re-centred if the shell provides that hook, and
// the scroll is clamped and moved so the selected row stays visible at the new size.
void after_resize() {
    options_save();
    if (view_shell().window_recenter) view_shell().window_recenter();
    view_scroll_clamp();
    view_scroll_into_view();
}

}  // namespace

void options_rows(RowList* out) {
    if (!out) return;
    add(out, u"Stay open after launch", options_stay_open() ? u"Window stays up after Enter" : u"Window hides after Enter",
        kKindOptStayOpen, 100);
    add(out, u"No cap on results",
        options_uncapped() ? u"Every search runs to completion" : u"Vague searches stop at 50 rows", kKindOptNoCap, 99);
    add(out, u"Hide on focus loss",
        options_hide_on_focus() ? u"Clicking away hides the window" : u"Window stays until Esc or hotkey",
        kKindOptHideOnFocus, 96);
    add_logon_row(out);
    add(out, u"Hotkey", u"Select to change the global hotkey", kKindOptHotkey, 98);
    add_indexer_row(out);
    add_terminal_row(out);

    // value holds the width or row-count text for the two titles that use it.
    char16_t title[kTitleCap], value[32];
    text_format(title, kTitleCap, "Monitor: %s", monitor_mode_display_name(options_monitor()));
    add(out, title, monitor_mode_description(options_monitor()), kKindOptMonitor, 93);
    text_format(title, kTitleCap, "Theme: %s", theme_display_name(options_theme()));
    add(out, title, u"- / + steps Dark, Light, High contrast", kKindOptTheme, 92);
    width_display_text(options_ui_width(), value, 32);
    text_format(title, kTitleCap, "Width: %s", value);
    add(out, title, u"- / + steps window width", kKindOptWidth, 91);
    rows_display_text(options_ui_rows(), value, 32);
    text_format(title, kTitleCap, "Rows: %s", value);
    add(out, title, u"- / + steps visible row count", kKindOptRows, 90);
    add(out, u"Clear copied passwords",
        options_clear_clipboard() ? u"Taken off the clipboard after 30 seconds" : u"Copied passwords stay on the clipboard",
        kKindOptClearClipboard, 89);
    add_web_search_row(out);
}

// Does nothing unless the options view is showing with no menu open. The old selection is clamped
// to the new rows: with 10 rows, 12 becomes 9 and -1 becomes 0, and with no rows it becomes -1.
void options_view_refresh() {
    ViewState& s = view_state();
    if (s.view != kViewOptions || s.menu.open) return;
    const int32_t selection = s.shown.selection, scroll = s.shown.scroll;
    // The flag is set only around the rebuild, so add_logon_row skips asking Task Scheduler again.
    g_rebuilding = true;
    view_rebuild_source();
    g_rebuilding = false;
    const int32_t n = s.shown.rows ? s.shown.rows->count : 0;
    s.shown.selection = n == 0 ? -1 : (selection < 0 ? 0 : (selection < n ? selection : n - 1));
    s.shown.scroll = scroll;
    view_scroll_into_view();
}

void options_step_apply(int32_t kind, int32_t direction) {
    // Any non-negative direction, including 0, counts as +1.
    direction = direction < 0 ? -1 : 1;
    switch (kind) {
        case kKindOptMonitor:
            options_set_monitor(monitor_mode_step(options_monitor(), direction));
            options_save();
            break;
        case kKindOptTheme:
            options_set_theme(theme_cycle(options_theme(), direction));
            // Applies the new palette before style_apply copies the colours into the UI core
            // style.
            theme_set(options_theme());
            options_save();
            style_apply(ui_ctx());
            break;
        case kKindOptWidth:
            options_set_ui_width(width_step(options_ui_width(), direction));
            metrics_width_set(options_ui_width());
            after_resize();
            break;
        case kKindOptRows:
            options_set_ui_rows(rows_step(options_ui_rows(), direction));
            metrics_rows_set(options_ui_rows());
            after_resize();
            break;
        case kKindOptWebSearch:
            options_set_web_search(kWebEngines[web_engine_step(direction)].address);
            options_save();
            break;
        default:
            // An unknown kind returns before the refresh and repaint, so nothing changes.
            return;
    }
    options_view_refresh();
    if (view_shell().repaint) view_shell().repaint();
}

// Toggle kinds break out to the refresh at the end. Stepper kinds return, because
// options_step_apply already refreshes and repaints. The hotkey and shell rows open their popups
// without a refresh.
void options_activate(const Row* row, int32_t direction) {
    if (!row) return;
    switch (row->kind) {
        case kKindOptStayOpen: options_toggle_stay_open(); break;
        case kKindOptHideOnFocus: options_toggle_hide_on_focus(); break;
        case kKindOptClearClipboard: options_toggle_clear_clipboard(); break;
        case kKindOptNoCap: options_toggle_uncapped(); break;
        // The log-on task change is passed options_view_refresh, so the row can be rebuilt again
        // once the task reports back.
        case kKindOptRunAtLogon: logon_task_toggle(options_view_refresh); break;
        case kKindOptIndexer: options_toggle_indexer(); break;
        case kKindOptMonitor:
        case kKindOptTheme:
        case kKindOptWidth:
        case kKindOptRows:
        case kKindOptWebSearch:
            options_step_apply(row->kind, direction);
            return;
        case kKindOptHotkey:
            capture_begin();
            return;
        case kKindChooseShell:
            terminal_chooser_open(u"");
            return;
        default:
            return;
    }
    options_view_refresh();
}
