// Moving through the list (with wrap-around, by pages, to either end), keeping the selection in
// view, the Escape layers, and Forward and Back.
#include <algorithm>

#include "core/text.h"
#include "core/generation.h"
#include "search/query_cache.h"
#include "store/options.h"
#include "ui/confirm_dialog.h"
#include "ui/main_view.h"
#include "ui/menu_layer.h"
#include "ui/metrics.h"
#include "ui/scope.h"

namespace {

// Every row has the same height, so an empty list has zero height.
int32_t content_height(int32_t n) { return n * row_height(); }

}  // namespace

void view_scroll_clamp() {
    ShownList& l = view_current_list();
    const int32_t n = l.rows ? l.rows->count : 0;
    // The largest scroll puts the last row at the bottom edge: with 20 rows, 8 visible and a row
    // height of 30, it is (20 - 8) * 30 = 360. A list shorter than the view gives a negative
    // value, which becomes 0.
    const int32_t max_scroll = std::max(0, (n - metrics_rows()) * row_height());
    l.scroll = std::clamp(l.scroll, 0, max_scroll);
}

void view_scroll_into_view() {
    ShownList& l = view_current_list();
    if (l.selection >= 0) {
        const int32_t rh = row_height();
        const int32_t top = l.selection * rh, bottom = top + rh;
        // Scrolls only as far as needed, either up to the row's top or down to its bottom, then
        // clamps.
        if (top < l.scroll)
            l.scroll = top;
        else if (bottom > l.scroll + list_height())
            l.scroll = bottom - list_height();
    }
    view_scroll_clamp();
}

void view_apply_navigation() {
    ViewState& s = view_state();
    FrameRequests& q = s.req;
    ShownList& l = view_current_list();
    const int32_t n = l.rows ? l.rows->count : 0;
    const bool any = q.move || q.page || q.jump;
    if (q.move && n > 0) {
        // With no valid selection, Up lands on the last row and Down on the first.
        if (l.selection < 0 || l.selection >= n) {
            l.selection = q.move < 0 ? n - 1 : 0;
        } else {
            const int32_t rh = row_height();
            // first and last are the rows at least partly in view. With a row height of 30, a
            // scroll of 45 and a list height of 240, first is 1 and last is (240 + 44) / 30 = 9.
            const int32_t first = l.scroll / rh;
            const int32_t last = (list_height() + l.scroll - 1) / rh;
            // A selection scrolled out of view comes back to the nearest visible edge before it
            // steps. Otherwise it steps and wraps, and adding n keeps Up from row 0 non-negative,
            // giving n - 1.
            if (l.selection < first)
                l.selection = first;
            else if (l.selection > last)
                l.selection = std::min(n - 1, last);
            else
                l.selection = (l.selection + q.move + n) % n;
        }
    }
    if (q.page && n > 0) {
        if (l.selection < 0 || l.selection >= n) {
            l.selection = q.page < 0 ? n - 1 : 0;
        } else {
            const int64_t r = metrics_rows();
            // r * (n + page) equals r * page modulo n but stays non-negative. With n = 10, r = 4,
            // selection 2 and page -1: (2 + 36) % 10 = 8.
            l.selection = static_cast<int32_t>((l.selection + r * (n + q.page)) % n);
        }
    }
    // A negative jump goes to the first row, a positive one to the last.
    if (q.jump) l.selection = n > 0 ? (q.jump < 0 ? 0 : n - 1) : -1;
    q.move = q.page = q.jump = 0;
    if (any) view_scroll_into_view();
}

// True when something would take an Escape press before the window may hide.
bool view_escape_layer_active() {
    const ViewState& s = view_state();
    return s.dialog_open || s.menu.open || s.view != kViewSearch || box_has_selection(s.box) || s.scope_folder[0] ||
           s.folders_only;
}

void view_apply_escape() {
    ViewState& s = view_state();
    if (!s.req.escape_pressed) return;
    s.req.escape_pressed = false;
    // Each press closes only the innermost layer, in the same order view_escape_layer_active
    // checks them. escape_armed is set only when no layer is left.
    if (s.dialog_open) {
        confirm_close();
    } else if (s.menu.open) {
        view_menu_close();
    } else if (s.view == kViewTools && s.tool_page >= 0) {
        s.tool_page = -1;
        box_clear(s.box);
        view_refilter();
    } else if (s.view != kViewSearch) {
        view_close();
    } else if (box_has_selection(s.box)) {
        // Moving the anchor onto the caret drops the selection and keeps the text.
        s.box.anchor = s.box.caret;
    } else if (s.scope_folder[0]) {
        scope_up();
    } else if (s.folders_only) {
        s.folders_only = false;
        options_set_folders_only(false);
        cache_invalidate();
        view_search_rerun();
    } else {
        s.escape_armed = true;
    }
}

void view_apply_forward_back() {
    ViewState& s = view_state();
    FrameRequests& q = s.req;
    const bool forward = q.forward, back = q.back;
    // The requests are cleared before the capture check, so they are dropped rather than replayed
    // after capture.
    q.forward = q.back = false;
    if (s.capture_active) return;
    // Forward opens the menu for the selected row, except in the Options view or on an empty list.
    if (forward && !s.menu.open && view_row_count() > 0 && s.view != kViewOptions) {
        const Row* row = view_selected_row();
        if (row) menu_open(row);
    }
    if (back) {
        if (s.menu.open)
            view_menu_close();
        else if (s.view != kViewSearch)
            view_close();
    }
}

int32_t view_content_height() { return content_height(view_row_count()); }
