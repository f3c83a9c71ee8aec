// The main view's lists: who owns which rows, opening and closing views, filtering a view's rows,
// what a change of the search text means, and adopting the lists the search workers post.
#include <cstring>
#include <string_view>

#include "core/arena.h"
#include "core/text.h"
#include "core/utf.h"
#include "platform/platform.h"
#include "core/generation.h"
#include "search/query_cache.h"
#include "match/fuzzy.h"
#include "search/workers.h"
#include "sources/app_index.h"
#include "sources/settings_catalog.h"
#include "sources/tools.h"
#include "store/history.h"
#include "store/options.h"
#include "store/pins.h"
#include "ui/confirm_dialog.h"
#include "ui/main_view.h"
#include "ui/scope.h"
#include "ui/search_box_input.h"
#include "ui/view_rows.h"

namespace {

constexpr uint64_t kListArenaBlock = 16 * 1024;

ViewState g_state{};

void list_free(ShownList& l) {
    view_list_free(l.rows);
    l = ShownList{nullptr, -1, 0};
}

// The box text as UTF-16 (up to 1023 units).
void box_text16(char16_t* out, size_t cap) {
    const SearchBox& b = g_state.box;
    utf8_to_utf16(std::string_view(b.text, static_cast<size_t>(b.length)), out, cap);
}

std::string_view box_view() { return std::string_view(g_state.box.text, static_cast<size_t>(g_state.box.length)); }

void set_folders_only(bool on) {
    g_state.folders_only = on;
    options_set_folders_only(on);
}

// The source rows of a view, freshly built; null when the list could not be created.
RowList* build_source(int32_t view) {
    RowList* out = view_list_new();
    if (!out) return nullptr;
    out->view = view;
    switch (view) {
    case kViewRecents: history_recents(out); break;
    case kViewAllApps:
        list_all_apps(out);
        break;
    case kViewPins: pins_view(out); break;
    case kViewSettings: break;  // filtered straight from the catalog
    default: view_rows_build(view, out); break;
    }
    return out;
}

bool clone_into(RowList* out, const Row* row) {
    Row copy;
    if (row_clone(row, &copy, out->arena) != 0) return false;
    return rowlist_add(out, &copy) == 0;
}

}  // namespace

ViewState& view_state() { return g_state; }

RowList* view_list_new() {
    Arena* arena = arena_create(kListArenaBlock);
    if (!arena) return nullptr;
    RowList* list = arena_new_array<RowList>(arena, 1);
    if (!list) {
        arena_destroy(arena);
        return nullptr;
    }
    rowlist_init(list, arena);
    return list;
}

void view_list_free(RowList* list) {
    if (!list) return;
    if (list->arena) {
        result_destroy(list);
    } else {
        rowlist_free(list);
        delete list;
    }
}

void rows_adopt(RowList* list) {
    ShownList& s = g_state.shown;
    if (s.rows != list) view_list_free(s.rows);
    s.rows = list;
    s.scroll = 0;
    s.selection = (list && list->count > 0) ? 0 : -1;
}

ShownList& view_current_list() { return g_state.menu.open ? g_state.menu.list : g_state.shown; }

int32_t view_row_count() {
    const ShownList& l = view_current_list();
    return l.rows ? l.rows->count : 0;
}

const Row* view_selected_row() {
    const ShownList& l = view_current_list();
    if (!l.rows || l.selection < 0 || l.selection >= l.rows->count) return nullptr;
    return &l.rows->items[l.selection];
}

void view_free_all() {
    list_free(g_state.shown);
    view_list_free(g_state.source);
    g_state.source = nullptr;
    view_menu_close();
    if (g_state.action_arena) arena_destroy(g_state.action_arena);
    if (g_state.running_arena) arena_destroy(g_state.running_arena);
    g_state.action_arena = nullptr;
    g_state.running_arena = nullptr;
    g_state.pending = PendingAction{};
    g_state.running = PendingAction{};
    g_state.action_running = false;
    input_clear(g_state.input);
    g_state.hide_requested = g_state.exit_requested = g_state.move_window_requested = false;
}

// --- menu ---------------------------------------------------------------------------------------

namespace {

// The entries that pass the box text; the selected entry stays selected when it passes.
void menu_filter() {
    ViewMenu& m = g_state.menu;
    if (!m.entries) return;
    char16_t text[kBoxTextSize];
    box_text16(text, kBoxTextSize);
    const Row* was = nullptr;
    if (m.list.rows && m.list.selection >= 0 && m.list.selection < m.list.rows->count) was = &m.list.rows->items[m.list.selection];
    RowList* out = view_list_new();
    if (!out) return;
    int32_t keep = -1;
    for (int32_t i = 0; i < m.entries->count; ++i) {
        const Row& r = m.entries->items[i];
        if (text[0] != 0 && !text_contains_ci(r.title, text) && !text_contains_ci(r.subtitle, text)) continue;
        if (!clone_into(out, &r)) continue;
        if (keep < 0 && was && was->kind == r.kind && text_compare_ci(was->title, r.title) == 0 &&
            text_compare_ci(was->argument, r.argument) == 0)
            keep = out->count - 1;
    }
    view_list_free(m.list.rows);
    m.list = ShownList{out, keep >= 0 ? keep : (out->count > 0 ? 0 : -1), 0};
    view_scroll_into_view();
}

void menu_target_free(ViewMenu& m) {
    if (m.target_arena) arena_destroy(m.target_arena);
    m.target_arena = nullptr;
    m.target = Row{};
    m.has_target = false;
}

}  // namespace

void view_menu_open_for(RowList* entries, const Row* target) {
    ViewMenu& m = g_state.menu;
    if (m.open) view_menu_close();
    if (!entries) return;
    // Late results for the query under the menu are of no use any more.
    search_generation_next();
    ++m.generation;
    m.open = true;
    m.entries = entries;
    m.title[0] = 0;
    menu_target_free(m);
    if (target) {
        m.target_arena = arena_create(4096);
        if (m.target_arena && row_clone(target, &m.target, m.target_arena) == 0) {
            m.has_target = true;
            if (m.target.title) text_copy_to(m.title, kMenuTitleCap, text_view(m.target.title));
        }
    }
    std::memcpy(m.saved_text, g_state.box.text, static_cast<size_t>(g_state.box.length) + 1);
    m.list = ShownList{nullptr, -1, 0};
    // The box filters the entries while the menu is open; it starts empty.
    box_clear(g_state.box);
    box_change_handled(g_state.box);
    RowList* all = view_list_new();
    if (all) {
        for (int32_t i = 0; i < entries->count; ++i) clone_into(all, &entries->items[i]);
        m.list.rows = all;
        m.list.selection = all->count > 0 ? 0 : -1;
    }
    g_state.req.focus_box = true;
}

void view_menu_open(RowList* entries, const char16_t* title) {
    Row target{};
    char16_t copy[kMenuTitleCap];
    text_copy_to(copy, kMenuTitleCap, text_view(title));
    target.title = copy;
    view_menu_open_for(entries, title ? &target : nullptr);
}

void view_menu_replace(RowList* entries) {
    ViewMenu& m = g_state.menu;
    if (!m.open || !entries) {
        view_list_free(entries);
        return;
    }
    view_list_free(m.entries);
    m.entries = entries;
    menu_filter();
}

void view_menu_close() {
    ViewMenu& m = g_state.menu;
    if (!m.open && !m.entries && !m.list.rows) return;
    bool was_open = m.open;
    view_list_free(m.entries);
    m.entries = nullptr;
    list_free(m.list);
    m.open = false;
    m.title[0] = 0;
    m.verb_target[0] = 0;
    m.type_key[0] = 0;
    m.verbs_merged = false;
    menu_target_free(m);
    if (was_open) {
        ++m.generation;
        // Back to the text the list was shown for, without treating it as an edit; no undo
        // steps from the menu's filter survive.
        box_clear(g_state.box);
        box_set_text(g_state.box, m.saved_text, std::strlen(m.saved_text));
        box_change_handled(g_state.box);
        // The saved selection when it is still valid, else the first row.
        ShownList& l = g_state.shown;
        const int32_t n = l.rows ? l.rows->count : 0;
        if (l.selection < 0 || l.selection >= n) l.selection = n > 0 ? 0 : -1;
        // The list under the menu never got its text's final rows (opening the menu made them
        // stale): ask again, or the box would show a text over another text's list.
        if (g_state.view == kViewSearch && g_state.visible && !view_list_final()) view_search_rerun();
        else if (g_state.view != kViewSearch && g_state.view_awaited != 0) view_refilter();
    }
}

// --- views --------------------------------------------------------------------------------------

void view_search_rerun() {
    search_request(box_view(), g_state.scope_folder[0] ? g_state.scope_folder : nullptr);
    g_state.last_request = search_generation_newest();
    g_state.last_request_ms = platform().clock ? os_clock().tick_ms() : 0;
}

void view_refilter() {
    ViewState& s = g_state;
    if (s.menu.open || s.view == kViewSearch) return;
    char16_t text[kBoxTextSize];
    box_text16(text, kBoxTextSize);

    if (s.view == kViewAllApps && text[0] != 0) {
        apps_filter_request(box_view());
        s.view_awaited = search_generation_newest();
        s.view_awaited_ms = platform().clock ? os_clock().tick_ms() : 0;
        return;
    }
    RowList* out = view_list_new();
    if (!out) return;  // the previous rows stay
    out->view = s.view;
    // Filtered here: rows still coming for an earlier text of this view are of no use.
    s.view_awaited = 0;
    if (s.view == kViewSettings) {
        search_settings(text, out, kSettingsNoCap);
        rowlist_sort_by_score(out);
        history_boost(out, text);
    } else if (s.view == kViewTools && s.tool_page >= 0) {
        s.tool_page_unselected = false;
        if (workers_fast_lane_running()) {
            // A tool may scan the system (installed programs): its rows come from the fast lane.
            view_list_free(out);
            tool_rows_request(s.tool_page, box_view());
            s.view_awaited = search_generation_newest();
            s.view_awaited_ms = platform().clock ? os_clock().tick_ms() : 0;
            return;
        } else {
            run_tool(s.tool_page, text, out);
        }
    } else if (s.source) {
        for (int32_t i = 0; i < s.source->count; ++i) {
            const Row& r = s.source->items[i];
            if (text[0] == 0 || (r.title && fuzzy_score(text, r.title, 110, 100, 85) >= 0)) clone_into(out, &r);
        }
    }
    rows_adopt(out);
}

void view_open(int32_t view) {
    ViewState& s = g_state;
    if (s.menu.open || view <= kViewSearch || view >= kViewCount) return;
    search_generation_next();
    RowList* source = build_source(view);
    if (!source) return;
    view_list_free(s.source);
    s.source = source;
    s.scope_folder[0] = 0;
    if (s.folders_only) set_folders_only(false);
    box_clear(s.box);
    s.view = view;
    s.tool_page = -1;
    s.last_adopted = 0;
    view_refilter();
    s.shown.scroll = 0;
    s.req.focus_box = true;
}

void view_close() {
    ViewState& s = g_state;
    s.view = kViewSearch;
    s.tool_page = -1;
    s.view_awaited = 0;
    view_list_free(s.source);
    s.source = nullptr;
    s.last_adopted = 0;
    view_search_rerun();
}

void view_toggle_folders_only() {
    ViewState& s = g_state;
    if (s.view != kViewSearch) {
        s.view = kViewSearch;
        s.tool_page = -1;
        s.view_awaited = 0;
        view_list_free(s.source);
        s.source = nullptr;
        s.last_adopted = 0;
    }
    set_folders_only(!s.folders_only);
    cache_invalidate();
    view_search_rerun();
}

void view_show_reset() {
    ViewState& s = g_state;
    view_menu_close();
    input_clear(s.input);
    s.view = kViewSearch;
    s.tool_page = -1;
    s.view_awaited = 0;
    view_list_free(s.source);
    s.source = nullptr;
    list_free(s.shown);
    s.last_adopted = 0;
    if (s.dialog_open) confirm_close();
    s.dialog_open = false;
    s.capture_active = false;
    s.scope_folder[0] = 0;
    if (s.folders_only) set_folders_only(false);
    box_clear(s.box);
    s.req = FrameRequests{};
    s.escape_armed = false;
    s.hide_requested = false;
    s.thumb_drag = false;
    s.text_drag = false;
    s.visible = true;
    view_search_rerun();
    s.req.focus_box = true;
}

void view_hidden() {
    // Keys still waiting were aimed at a window that is gone.
    input_clear(g_state.input);
    g_state.visible = false;
    g_state.escape_armed = false;
    g_state.thumb_drag = false;
    g_state.text_drag = false;
}

// --- text changes ---------------------------------------------------------------------------------

bool view_text_changed() {
    ViewState& s = g_state;
    SearchBox& b = s.box;
    if (!box_text_changed(b)) return false;
    if (s.view == kViewSearch && !s.menu.open && !s.dialog_open && b.length == 2 && b.text[0] == ':') {
        char c = b.text[1];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char drive[2] = {c, ':'};
            box_set_text(b, drive, 2);
        }
    }
    box_change_handled(b);
    if (s.menu.open) {
        menu_filter();
    } else if (s.view == kViewSearch) {
        if (!scope_check_text(b.text)) view_search_rerun();
    } else {
        view_refilter();
    }
    return true;
}

void view_consume_typing(UiContext* ctx, bool box_focused) {
    box_frame_input(g_state.box, ctx, box_focused);
}

// --- worker messages ------------------------------------------------------------------------------

namespace {

bool search_list_wanted(int32_t generation) {
    return generation == search_generation_newest() && !g_state.menu.open && g_state.view == kViewSearch;
}

}  // namespace

void on_results(int32_t generation, RowList* list) {
    ViewState& s = g_state;
    if (!search_list_wanted(generation)) {
        view_list_free(list);
        return;
    }
    s.last_final = generation;
    if (!list) {
        list_free(s.shown);
        s.last_adopted = 0;
        view_input_pump();
        return;
    }
    if (generation == s.last_adopted && s.shown.rows) {
        // Its preview is on screen: keep the row the user moved to when it is still there.
        const int32_t sel = s.shown.selection, scroll = s.shown.scroll;
        rows_adopt(list);
        if (sel >= 0 && sel < list->count) {
            s.shown.selection = sel;
            s.shown.scroll = scroll;
        }
    } else {
        rows_adopt(list);
    }
    s.last_adopted = generation;
    view_input_pump();
}

void on_preview(int32_t generation, RowList* list) {
    if (!search_list_wanted(generation) || !list) {
        view_list_free(list);
        return;
    }
    // Shown, but keys aimed at this text still wait for its final list.
    rows_adopt(list);
    g_state.last_adopted = generation;
}

void on_view_rows(int32_t generation, RowList* list) {
    ViewState& s = g_state;
    // Only the rows of the filter the view waits for: a filter made in place since then (an
    // emptied box) shows what the user sees now.
    if (!list || generation != search_generation_newest() || generation != s.view_awaited || s.menu.open ||
        list->view != s.view || (s.view == kViewTools && s.tool_page < 0)) {
        view_list_free(list);
        return;
    }
    s.view_awaited = 0;
    rows_adopt(list);
    if (s.view == kViewTools && s.tool_page_unselected) {
        s.tool_page_unselected = false;
        s.shown.selection = -1;
    }
    view_input_pump();
}

void on_apps_changed() {
    ViewState& s = g_state;
    cache_invalidate();
    if (!s.visible || s.menu.open) return;
    if (s.view == kViewAllApps) {
        RowList* source = build_source(kViewAllApps);
        if (!source) return;
        view_list_free(s.source);
        s.source = source;
        view_refilter();
    } else if (s.view == kViewSearch) {
        view_search_rerun();
    }
}

bool view_take_pending(Row* out, int32_t* mods) {
    ViewState& s = g_state;
    // An action that runs a modal loop (a message box) must not see another start inside it: that
    // would free the running row's strings before its history entry is written.
    if (!s.pending.set || s.action_running) return false;
    s.action_running = true;
    if (s.running_arena) arena_destroy(s.running_arena);
    s.running_arena = s.action_arena;
    s.action_arena = nullptr;
    s.running = s.pending;
    s.pending = PendingAction{};
    if (out) *out = s.running.row;
    if (mods) *mods = s.running.mods;
    return true;
}

void view_rebuild_source() {
    ViewState& s = g_state;
    if (s.view == kViewSearch) {
        view_search_rerun();
        return;
    }
    if (s.view == kViewSettings || (s.view == kViewTools && s.tool_page >= 0)) {
        view_refilter();
        return;
    }
    RowList* source = build_source(s.view);
    if (!source) return;  // the rows shown stay
    view_list_free(s.source);
    s.source = source;
    view_refilter();
}

void view_open_tool(int32_t n) {
    ViewState& s = g_state;
    if (s.view != kViewTools || n < 0 || n > 2) return;
    search_generation_next();
    s.tool_page = n;
    box_clear(s.box);
    box_change_handled(s.box);
    view_refilter();
    s.tool_page_unselected = true;
    s.shown.selection = -1;
    s.shown.scroll = 0;
    s.req.focus_box = true;
}
