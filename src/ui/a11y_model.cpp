/*
 * Builds an accessibility tree from view_state() as a flat node array. The window is the root,
 * with children in this order: the breadcrumbs, the search box, then either the context menu or
 * the view's list with one node per row, then the confirm dialog. All text is copied into one pool
 * that nodes reference by offset and length. a11y_after_frame rebuilds the shared tree and
 * compares a Watch snapshot of the previous frame with the current one to queue announcements. The
 * actions map an element key back to a row, crumb or dialog button and drive the view as user
 * input would. Keys, not node indexes, identify an element across rebuilds.
 */
#include "ui/a11y_model.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "core/utf.h"
#include "sources/tools_table.h"
#include "ui/confirm_dialog.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/option_widgets.h"
#include "ui/scope.h"

namespace {

// Fixed names copied into the pool on each build; the window name is also the root node's name.
constexpr char16_t kWindowName[] = u"Kestrune";
constexpr char16_t kBoxName[] = u"Search";
constexpr char16_t kMenuName[] = u"Context menu";
constexpr char16_t kDialogName[] = u"Confirm";
constexpr char16_t kCrumbsName[] = u"Folder";

// The list's name in each view; it is also what is said when the view opens.
constexpr const char16_t* kViewNames[kViewCount] = {
    u"Results", u"Recents", u"All apps", u"Settings", u"Help", u"Options", u"Pins", u"Tools", u"Terminal",
};

// g_listening gates a11y_after_frame. g_tree is the one tree that a11y_after_frame and
// a11y_current share. g_built records whether g_tree holds a build made since the last a11y_reset.
bool g_listening = false;
A11yTree g_tree;
bool g_built = false;

// What the last frame showed, to tell what changed.
struct Watch {
    // False only in the zero-initialised Watch after a reset or when listening starts; the next
    // frame then records the screen without announcing anything.
    bool seeded;
    bool visible;
    int32_t view;
    int32_t tool_page;
    bool menu_open;
    // Compared while the menu stays open, so a change in generation is announced as a newly opened
    // menu.
    int32_t menu_generation;
    bool dialog_open;
    // Compared by pointer identity: the selection is announced only when it moves inside the same
    // list, and a new list is announced through its own events.
    const RowList* list;   // the list drawn
    int32_t selection;
    int32_t announced_final;  // generation of the last final list whose count was said
};
Watch g_watch{};

// Copies s into the pool, cutting it to the room left, and returns its offset and copied length.
// For example, with 3 units left and a 10-unit string, 3 units are copied. With no room, the text
// is empty at pool_used. Because n never exceeds room, pool_used never passes kA11yPoolCap.
A11yText put(A11yTree* t, std::u16string_view s) {
    const int32_t room = kA11yPoolCap - t->pool_used;
    const int32_t n = std::min<int32_t>(room, static_cast<int32_t>(s.size()));
    if (n > 0) std::memcpy(t->pool + t->pool_used, s.data(), static_cast<size_t>(n) * sizeof(char16_t));
    A11yText r{t->pool_used, std::max(0, n)};
    t->pool_used += r.length;
    return r;
}

// Converts UTF-8 straight into the pool. With fewer than two units of room, or no bytes, it
// returns empty text. Otherwise the length is the count that utf8_to_utf16 returns for the room it
// was given.
A11yText put_utf8(A11yTree* t, const char* s, int32_t bytes) {
    const int32_t room = kA11yPoolCap - t->pool_used;
    if (room <= 1 || bytes <= 0) return A11yText{t->pool_used, 0};
    const size_t n = utf8_to_utf16(std::string_view(s, static_cast<size_t>(bytes)), t->pool + t->pool_used,
                                   static_cast<size_t>(room));
    A11yText r{t->pool_used, static_cast<int32_t>(n)};
    t->pool_used += r.length;
    return r;
}

// Appends a node under parent (-1 for the root); -1 when the tree is full.
int32_t add(A11yTree* t, int32_t parent, A11yRole role, uint32_t key, UiRect bounds) {
    // Once the node array is full, the tree is marked truncated and -1 tells the caller to stop
    // adding nodes.
    if (t->count >= kA11yNodeCap) {
        t->truncated = true;
        return -1;
    }
    const int32_t i = t->count++;
    A11yNode& n = t->nodes[i];
    // The slot is reset because it may still hold a node from an earlier build.
    n = A11yNode{};
    n.key = key;
    n.role = role;
    n.parent = static_cast<int16_t>(parent);
    n.first_child = n.last_child = n.next = n.prev = -1;
    n.row = -1;
    n.bounds = bounds;
    n.name = n.value = n.help = A11yText{0, 0};
    // Children are appended through last_child in constant time, with siblings linked both ways.
    // The order of add calls is therefore the navigation order, and a11y_hit uses the same order
    // to pick the topmost element.
    if (parent >= 0) {
        A11yNode& p = t->nodes[parent];
        if (p.last_child >= 0) {
            t->nodes[p.last_child].next = static_cast<int16_t>(i);
            n.prev = p.last_child;
        } else {
            p.first_child = static_cast<int16_t>(i);
        }
        p.last_child = static_cast<int16_t>(i);
    }
    return i;
}

// An open menu overrides the view, so every menu row is a menu item. Help rows are plain text. In
// the options view, a row's kind picks toggle or stepper. Every other row is a list item.
A11yRole row_role(const ViewState& s, const Row& row) {
    if (s.menu.open) return kA11yMenuItem;
    if (s.view == kViewHelp) return kA11yText;
    if (s.view == kViewOptions) {
        switch (row.kind) {
            case kKindOptStayOpen: case kKindOptHideOnFocus: case kKindOptRunAtLogon: case kKindOptNoCap:
            case kKindOptClearClipboard:
                return kA11yToggle;
            case kKindOptMonitor: case kKindOptTheme: case kKindOptWidth: case kKindOptRows:
                return kA11yStepper;
            default: break;
        }
    }
    return kA11yListItem;
}

// Adds one node per row under parent and stops as soon as the tree is full. Keys are the row base
// plus the row index. Each node's bounds are inset by scale(14) on both sides.
void add_rows(A11yTree* t, const ViewState& s, int32_t parent, const ShownList& list) {
    const int32_t n = list.rows ? list.rows->count : 0;
    const int32_t rh = row_height(), top = list_top(), bottom = list_bottom();
    const int32_t w = s.window_w > 0 ? s.window_w : window_width();
    for (int32_t i = 0; i < n; ++i) {
        const Row& row = list.rows->items[i];
        // The row's position on screen: with top 100, row height 40 and scroll 60, row 0 lands at
        // y = 40 and row 1 at y = 80.
        const int32_t y = top + i * rh - list.scroll;
        const A11yRole role = row_role(s, row);
        const int32_t k = add(t, parent, role, kA11yKeyRowBase + static_cast<uint32_t>(i), ui_rect(scale(14), y, w - scale(28), rh));
        if (k < 0) return;
        A11yNode& node = t->nodes[k];
        node.row = i;
        node.position = i + 1;
        node.set_size = n;
        node.flags = kA11ySelectable;
        if (i == list.selection) node.flags |= kA11ySelected;
        // A row is offscreen only when it lies wholly outside the band. Row 0 in the example ends
        // at 80 ≤ 100, so it is offscreen. Row 1 ends at 120, so it is partly visible and stays on
        // screen.
        if (y + rh <= top || y >= bottom) node.flags |= kA11yOffscreen;
        const std::u16string_view title = text_view(row.title);
        if (role == kA11yStepper) {
            // "Width: 768px": the name before the colon, the value after it.
            const size_t colon = title.find(u": ");
            // With no ": " in the title, the whole title becomes the name and the value stays
            // empty.
            node.name = put(t, colon == std::u16string_view::npos ? title : title.substr(0, colon));
            if (colon != std::u16string_view::npos) node.value = put(t, title.substr(colon + 2));
        } else {
            node.name = put(t, title);
        }
        if (role == kA11yToggle && option_toggle_on(&row)) node.flags |= kA11yToggledOn;
        node.help = put(t, text_view(row.subtitle));
    }
}

// The dialog is added after the list, so it is the root's last child and hit testing reaches it
// first. The question and detail nodes share the dialog's bounds. The button whose ConfirmButton
// matches confirm_highlight() carries the focus flag.
void add_dialog(A11yTree* t, int32_t root) {
    const int32_t kind = confirm_current_kind();
    const int32_t d = add(t, root, kA11yDialog, kA11yKeyDialog, confirm_bounds());
    if (d < 0) return;
    t->nodes[d].name = put(t, kDialogName);
    const char* question = confirm_question(kind);
    const char* detail = confirm_detail(kind);
    const int32_t q = add(t, d, kA11yText, kA11yKeyQuestion, confirm_bounds());
    if (q >= 0 && question) t->nodes[q].name = put_utf8(t, question, static_cast<int32_t>(std::strlen(question)));
    const int32_t e = add(t, d, kA11yText, kA11yKeyDetail, confirm_bounds());
    if (e >= 0 && detail) t->nodes[e].name = put_utf8(t, detail, static_cast<int32_t>(std::strlen(detail)));
    // Confirm maps to kConfirmYes and No to kConfirmNo; a11y_invoke uses the same pairing.
    const struct {
        uint32_t key;
        ConfirmButton button;
        const char16_t* name;
    } buttons[] = {{kA11yKeyConfirm, kConfirmYes, u"Confirm"}, {kA11yKeyNo, kConfirmNo, u"No"}};
    for (const auto& b : buttons) {
        const int32_t i = add(t, d, kA11yButton, b.key, confirm_button_bounds(b.button));
        if (i < 0) return;
        t->nodes[i].name = put(t, b.name);
        t->nodes[i].flags = kA11yFocusable;
        if (confirm_highlight() == b.button) t->nodes[i].flags |= kA11yFocused;
    }
}

// Adds nothing unless a scope folder is set and at least one chip exists. The group runs from
// box_x to the last chip's right edge, with its width clamped at 0. Its value is the whole folder.
// Each chip's key is the crumb base plus its segment, which is the number a11y_invoke hands to
// scope_to_segment.
void add_crumbs(A11yTree* t, int32_t root, const ViewState& s) {
    const Breadcrumbs& bc = breadcrumbs();
    if (!s.scope_folder[0] || bc.count <= 0) return;
    const int32_t g = add(t, root, kA11yGroup, kA11yKeyCrumbs,
                          ui_rect(s.box_x, bc.band_top, std::max(0, bc.chips[bc.count - 1].right - s.box_x), bc.band_bottom - bc.band_top));
    if (g < 0) return;
    t->nodes[g].name = put(t, kCrumbsName);
    t->nodes[g].value = put(t, text_view(s.scope_folder));
    for (int32_t i = 0; i < bc.count; ++i) {
        const BreadcrumbChip& c = bc.chips[i];
        const int32_t k = add(t, g, kA11yCrumb, kA11yKeyCrumbBase + static_cast<uint32_t>(c.segment),
                              ui_rect(c.left, bc.band_top, c.right - c.left, bc.band_bottom - bc.band_top));
        if (k < 0) return;
        t->nodes[k].name = put_utf8(t, c.text, static_cast<int32_t>(std::strlen(c.text)));
        t->nodes[k].position = i + 1;
        t->nodes[k].set_size = bc.count;
    }
}

// On a tools page, a non-empty tool label takes the place of the view name. A view number outside
// the table falls back to the search view's name.
const char16_t* view_name(const ViewState& s) {
    if (s.view == kViewTools && s.tool_page >= 0) {
        const char16_t* label = tool_label(s.tool_page);
        if (label && label[0]) return label;
    }
    return kViewNames[s.view >= 0 && s.view < kViewCount ? s.view : kViewSearch];
}

// The menu's name: "Context menu: <target title>".
void menu_name(const ViewState& s, char16_t* out, int32_t cap) {
    // With an empty menu title, the name is just the fixed menu name.
    if (s.menu.title[0])
        text_format(out, static_cast<size_t>(cap), "%s: %s", kMenuName, s.menu.title);
    else
        text_copy_to(out, static_cast<size_t>(cap), kMenuName);
}

// Events past kA11yEventCap are dropped without notice, and the text is copied into the event's
// fixed buffer.
void push(A11yEvents* out, A11yEventKind kind, uint32_t key, std::u16string_view text = {}) {
    if (out->count >= kA11yEventCap) return;
    A11yEvent& e = out->items[out->count++];
    e.kind = kind;
    e.key = key;
    text_copy_to(e.text, kA11yEventTextCap, text);
}

// The rows of a final list that are matches: information and guidance rows do not count.
int32_t match_count(const RowList* rows) {
    // A null list counts as no matches.
    int32_t n = 0;
    for (int32_t i = 0; rows && i < rows->count; ++i)
        if (rows->items[i].tag != '?') ++n;
    return n;
}

// Takes the menu's list while the menu is open, so selection changes in the menu are tracked too.
// announced_final stays 0 here; a11y_after_frame carries it over from the previous Watch.
Watch watch_now(const ViewState& s) {
    const ShownList& list = s.menu.open ? s.menu.list : s.shown;
    Watch w{};
    w.seeded = true;
    w.visible = s.visible;
    w.view = s.view;
    w.tool_page = s.tool_page;
    w.menu_open = s.menu.open;
    w.menu_generation = s.menu.generation;
    w.dialog_open = s.dialog_open;
    w.list = list.rows;
    w.selection = list.selection;
    return w;
}

// Keys below the row base are never rows. A row key is accepted only while its index is below the
// current list's count, so a key from a list that has since shrunk is refused.
ShownList* list_of_key(uint32_t key) {
    if (key < kA11yKeyRowBase) return nullptr;
    ShownList& list = view_current_list();
    const int32_t i = static_cast<int32_t>(key - kA11yKeyRowBase);
    return list.rows && i < list.rows->count ? &list : nullptr;
}

}  // namespace

// The count, pool and truncation flag are reset first, so the root always lands at index 0. The
// order of the steps below fixes the sibling order.
void a11y_build(A11yTree* t) {
    const ViewState& s = view_state();
    t->count = 0;
    t->pool_used = 0;
    t->truncated = false;
    // A window size of 0 or less in the view state falls back to the window metrics.
    const int32_t w = s.window_w > 0 ? s.window_w : window_width();
    const int32_t h = s.window_h > 0 ? s.window_h : window_height();
    const int32_t root = add(t, -1, kA11yWindow, kA11yKeyWindow, ui_rect(0, 0, w, h));
    t->nodes[root].name = put(t, kWindowName);

    add_crumbs(t, root, s);

    const int32_t box = add(t, root, kA11yEdit, kA11yKeyEdit, ui_rect(s.box_x, s.box_y, s.box_w, s.box_h));
    t->nodes[box].name = put(t, kBoxName);
    t->nodes[box].value = put_utf8(t, s.box.text, s.box.length);
    // The box holds the focus unless the confirm dialog is open; the dialog's highlighted button
    // then holds it.
    t->nodes[box].flags = kA11yFocusable | (s.dialog_open ? 0 : kA11yFocused);

    // The list or menu node spans the full window width, from list_top down by list_height.
    const UiRect list_rect = ui_rect(0, list_top(), w, list_height());
    if (s.menu.open) {
        const int32_t m = add(t, root, kA11yMenu, kA11yKeyMenu, list_rect);
        // The extra 32 units leave room for the menu name and the separator in front of the title.
        char16_t name[kMenuTitleCap + 32];
        menu_name(s, name, static_cast<int32_t>(std::size(name)));
        t->nodes[m].name = put(t, text_view(name));
        add_rows(t, s, m, s.menu.list);
    } else {
        const int32_t l = add(t, root, kA11yList, kA11yKeyList, list_rect);
        t->nodes[l].name = put(t, text_view(view_name(s)));
        add_rows(t, s, l, s.shown);
    }
    if (s.dialog_open) add_dialog(t, root);
}

// A linear scan that returns the first node with the key, or -1 when no node has it.
int32_t a11y_find(const A11yTree& t, uint32_t key) {
    for (int32_t i = 0; i < t.count; ++i)
        if (t.nodes[i].key == key) return i;
    return -1;
}

// Starts at the root and walks down. At each level it tries the children from last to first and
// enters the first one whose bounds hold the point and that is not offscreen. It stops when no
// child matches. A point outside every child returns the root.
int32_t a11y_hit(const A11yTree& t, int32_t x, int32_t y) {
    auto inside = [&](const A11yNode& n) {
        const UiRect r = n.bounds;
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h && !(n.flags & kA11yOffscreen);
    };
    int32_t at = 0;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // The last child drawn is on top: the dialog over the list.
        for (int32_t c = t.count > 0 ? t.nodes[at].last_child : -1; c >= 0; c = t.nodes[c].prev) {
            if (inside(t.nodes[c])) {
                at = c;
                deeper = true;
                break;
            }
        }
    }
    return at;
}

// Returns the first node carrying the focus flag, or 0 (the root) when no node carries it.
int32_t a11y_focus(const A11yTree& t) {
    for (int32_t i = 0; i < t.count; ++i)
        if (t.nodes[i].flags & kA11yFocused) return i;
    return 0;
}

// For example, 0 or a negative count gives "No results", 1 gives "1 result", and 12 gives "12
// results".
void a11y_count_text(int32_t count, char16_t* out, int32_t cap) {
    if (count <= 0)
        text_copy_to(out, static_cast<size_t>(cap), u"No results");
    else if (count == 1)
        text_copy_to(out, static_cast<size_t>(cap), u"1 result");
    else
        text_format(out, static_cast<size_t>(cap), "%d results", count);
}

// Only the switch from off to on clears the Watch, so that the next frame seeds instead of
// announcing; turning it on again while already on keeps the Watch.
void a11y_listening_set(bool on) {
    if (on && !g_listening) g_watch = Watch{};
    g_listening = on;
}
bool a11y_listening() { return g_listening; }

// Listening is left as it is; only the last frame's Watch and the built flag are forgotten.
void a11y_reset() {
    g_watch = Watch{};
    g_built = false;
}

// Builds once after a reset. Otherwise it returns the tree from the last a11y_after_frame, which
// can lag the screen until the next frame is drawn.
const A11yTree& a11y_current() {
    if (!g_built) {
        a11y_build(&g_tree);
        g_built = true;
    }
    return g_tree;
}

// Rebuilds the tree on every frame while listening, even when nothing is announced, so that
// element queries see the current frame.
bool a11y_after_frame(A11yEvents* out) {
    out->count = 0;
    if (!g_listening) return false;
    const ViewState& s = view_state();
    a11y_build(&g_tree);
    g_built = true;
    const Watch now = watch_now(s);
    const Watch was = g_watch;
    g_watch = now;
    // watch_now leaves announced_final at 0, so the previous value is carried over here.
    g_watch.announced_final = was.announced_final;
    if (!was.seeded) {
        // On the seeding frame, the final list already on screen is marked as announced, so it is
        // not counted aloud when listening starts.
        g_watch.announced_final = s.last_final;
        return true;
    }
    // While the window is hidden, the snapshot is recorded but nothing is said. When it shows
    // again, was.visible is false and the box gets a focus event.
    if (!now.visible) return true;

    if (!was.visible) push(out, kA11yEventFocus, kA11yKeyEdit);
    // An opened dialog queues three events: the dialog opened, the question spoken (or the dialog
    // name when there is no question), and focus on the highlighted button. A closed dialog
    // returns the focus to the box.
    if (now.dialog_open && !was.dialog_open) {
        push(out, kA11yEventDialogOpened, kA11yKeyDialog);
        const char* q = confirm_question(confirm_current_kind());
        push(out, kA11yEventNotify, kA11yKeyDialog, q ? utf8_to_utf16(q) : std::u16string(kDialogName));
        push(out, kA11yEventFocus, confirm_highlight() == kConfirmYes ? kA11yKeyConfirm : kA11yKeyNo);
    } else if (!now.dialog_open && was.dialog_open) {
        push(out, kA11yEventFocus, kA11yKeyEdit);
    }
    // A menu counts as newly opened when it was closed before or its generation changed; the menu
    // closing is raised on the list's key.
    if (now.menu_open && (!was.menu_open || now.menu_generation != was.menu_generation)) {
        char16_t name[kMenuTitleCap + 32];
        menu_name(s, name, static_cast<int32_t>(std::size(name)));
        push(out, kA11yEventMenuOpened, kA11yKeyMenu);
        push(out, kA11yEventNotify, kA11yKeyMenu, text_view(name));
    } else if (!now.menu_open && was.menu_open) {
        push(out, kA11yEventMenuClosed, kA11yKeyList);
    }
    // A view or tools-page change is named only when the window was already visible; on the
    // showing frame, the focus event alone is queued.
    if (!now.menu_open && was.visible && (now.view != was.view || now.tool_page != was.tool_page))
        push(out, kA11yEventNotify, kA11yKeyList, text_view(view_name(s)));

    // The count of a search's final list, once per list: previews and each key say nothing.
    if (s.view == kViewSearch && !s.menu.open && s.last_final != 0 && s.last_final == s.last_request &&
        s.last_final != was.announced_final) {
        // last_final must equal last_request, so a final list for an older request says nothing,
        // and 0 means no final list exists. For example, with request 7 pending and final list 6
        // shown, nothing is said. When final list 7 arrives, its count is said once and 7 is
        // stored.
        g_watch.announced_final = s.last_final;
        char16_t text[32];
        a11y_count_text(match_count(s.shown.rows), text, 32);
        push(out, kA11yEventNotify, kA11yKeyList, text_view(text));
    }

    // The selection moved inside the same list (a new list or menu is announced as such).
    if (now.list && now.list == was.list && now.menu_open == was.menu_open && now.selection != was.selection &&
        now.selection >= 0)
        push(out, kA11yEventSelected, kA11yKeyRowBase + static_cast<uint32_t>(now.selection));
    return true;
}

// Refused for any key but the box, and while the dialog is open, a capture is active or the view's
// input is busy. A null text is treated as empty. The UTF-8 conversion is bounded by the box's
// buffer. Select-all followed by typing replaces the whole text, and empty input deletes the
// selection, which clears the box.
bool a11y_set_value(uint32_t key, const char16_t* text, int32_t length) {
    ViewState& s = view_state();
    if (key != kA11yKeyEdit || s.dialog_open || s.capture_active || view_input_busy()) return false;
    char utf8[kBoxTextSize];
    const size_t n = utf16_to_utf8(std::u16string_view(text ? text : u"", text ? static_cast<size_t>(length) : 0), utf8, sizeof utf8);
    box_select_all(s.box);
    if (n > 0)
        box_type(s.box, utf8, n);
    else
        box_delete_selection(s.box);
    return true;
}

// Refused while the dialog is open or when the key is not a row of the current list. The selection
// index is set directly, then the view scrolls it into view.
bool a11y_select(uint32_t key) {
    ShownList* list = list_of_key(key);
    if (!list || view_state().dialog_open) return false;
    list->selection = static_cast<int32_t>(key - kA11yKeyRowBase);
    view_scroll_into_view();
    return true;
}

// Dialog buttons act only while the dialog is open. Keys between the crumb base and the row base
// name a breadcrumb segment. Any other key must select a row, and then an Enter press and release
// is fed to the view, so the row runs as it would from the keyboard.
bool a11y_invoke(uint32_t key) {
    ViewState& s = view_state();
    if (key == kA11yKeyConfirm || key == kA11yKeyNo) {
        if (!s.dialog_open) return false;
        confirm_press_request(key == kA11yKeyConfirm ? kConfirmYes : kConfirmNo);
        return true;
    }
    if (key > kA11yKeyCrumbBase && key < kA11yKeyRowBase) {
        const int32_t k = static_cast<int32_t>(key - kA11yKeyCrumbBase);
        if (!s.scope_folder[0] || k > breadcrumbs().count) return false;
        scope_to_segment(k);
        return true;
    }
    if (!a11y_select(key)) return false;
    on_key_down(vk::kReturn, 0);
    on_key_up(vk::kReturn, 0);
    return true;
}

// Accepted only in the options view with no menu open, and only for toggle rows. The toggle then
// goes through a11y_invoke, which selects the row and presses Enter.
bool a11y_toggle(uint32_t key) {
    const ShownList* list = list_of_key(key);
    if (!list || view_state().view != kViewOptions || view_state().menu.open) return false;
    if (row_role(view_state(), list->rows->items[key - kA11yKeyRowBase]) != kA11yToggle) return false;
    return a11y_invoke(key);
}
