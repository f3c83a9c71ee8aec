/*
 * Asks the user to confirm a kind that ends the session or uninstalls before it runs. confirm_open
 * clones the row into the dialog's own arena and sets the view's dialog_open flag. confirm_key and
 * confirm_press_request only move the highlight or note Enter, and confirm_frame draws the popup
 * each frame and acts on what was pressed. A press queues the row through action_queue marked as
 * coming from the dialog, settles whether the window stays, then confirm_close frees the arena and
 * clears everything. All state sits in one file-level dialog, so opening a second confirmation
 * closes the first.
 */
#include "ui/confirm_dialog.h"

#include "core/arena.h"
#include "core/row.h"
#include "store/options.h"
#include "ui/activation.h"
#include "ui/fonts.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/popup_frame.h"
#include "ui/view_shell.h"

namespace {

constexpr char kPopupName[] = "Confirm";

struct ConfirmText {
    int32_t kind;
    const char* question;
    const char* detail;
};

// Looked up by kind; a kind missing from the table gives null question and detail, and the frame
// then draws empty text in their place.
constexpr ConfirmText kTexts[] = {
    {kKindShutdown, "Shut down this computer?",
     "All open apps will close and the PC will power off. Unsaved work may be lost."},
    {kKindRestart, "Restart this computer?", "All open apps will close and the PC will restart. Unsaved work may be lost."},
    {kKindRestartAdvanced, "Restart into Advanced Boot?",
     "The PC will restart into recovery and Safe Mode options. Unsaved work may be lost."},
    {kKindLogOff, "Log off now?", "Your session will sign out and open apps will close. Unsaved work may be lost."},
    {kKindSleep, "Put this computer to sleep?", "The PC will sleep now. Press the power button to wake it."},
    {kKindHibernate, "Hibernate this computer?", "The PC will save its state and power off. Press the power button to resume."},
    {kKindUninstall, "Uninstall this program?", "The program's own uninstaller will run."},
    {kKindQuietUninstall, "Quietly uninstall this program?", "Runs without prompts; the program is removed silently."},
};

struct Dialog {
    Row row;  // strings in arena
    Arena* arena;
    // Enter noted before this is set is dropped, and the pointer cannot move the highlight yet, so
    // the keystroke or hover that opened the dialog cannot confirm it.
    bool shown_once;   // its first frame has been drawn
    bool show_popup;   // the popup opens in the next frame
    bool enter;        // Enter was pressed since the last frame
    ConfirmButton highlight;
    // Lets the highlight follow the pointer only when it enters a different button, not on every
    // frame it rests there.
    int last_over;     // the button under the pointer in the last frame, -1 for none
    UiRect bounds;     // the popup and its buttons in the last frame
    UiRect buttons[2];
};

Dialog g_dialog{};

const ConfirmText* text_of(int32_t kind) {
    for (const ConfirmText& t : kTexts)
        if (t.kind == kind) return &t;
    return nullptr;
}

// Half-open on the right and bottom: with r.x 10 and r.w 20, x 29 is inside and x 30 is outside.
bool contains(UiRect r, UiVec p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// After "Confirm" or "No": the window stays (box focused) when it is to stay open after this kind.
void keep_or_hide(bool stays) {
    ViewState& s = view_state();
    if (stays) {
        s.req.focus_box = true;
        if (view_shell().repaint) view_shell().repaint();
    } else if (s.visible) {
        s.hide_requested = true;
    }
}

// Confirm queues the dialog's copy with from_dialog set, so after_action leaves hiding to this
// function; the window then stays per the kind's own option, while "No" follows the general
// stay-open option. Closing last is allowed because action_queue has already cloned the row.
void press(ConfirmButton button) {
    const int32_t kind = g_dialog.row.kind;
    if (button == kConfirmYes) {
        Row queued = g_dialog.row;
        queued.record_launch = 1;
        action_queue(&queued, false, true, 0);  // copies the row before the dialog lets it go
        keep_or_hide(options_stays_open_after(kind));
    } else {
        keep_or_hide(options_stay_open());
    }
    confirm_close();
}

}  // namespace

const char* confirm_question(int32_t kind) {
    const ConfirmText* t = text_of(kind);
    return t ? t->question : nullptr;
}

const char* confirm_detail(int32_t kind) {
    const ConfirmText* t = text_of(kind);
    return t ? t->detail : nullptr;
}

// Does nothing for a null row or while a capture is active; an arena or clone failure leaves no
// dialog open, since the earlier one was already closed.
void confirm_open(const Row* row) {
    ViewState& s = view_state();
    if (!row || s.capture_active) return;
    confirm_close();
    Arena* arena = arena_create(4096);
    if (!arena) return;
    Row copy;
    if (row_clone(row, &copy, arena) != 0) {
        arena_destroy(arena);
        return;
    }
    g_dialog = Dialog{};
    g_dialog.row = copy;
    g_dialog.arena = arena;
    // The safe answer starts highlighted, so a bare Enter cancels.
    g_dialog.highlight = kConfirmNo;
    g_dialog.show_popup = true;
    g_dialog.last_over = -1;
    s.dialog_open = true;
}

void confirm_close() {
    if (g_dialog.arena) arena_destroy(g_dialog.arena);
    g_dialog = Dialog{};
    view_state().dialog_open = false;
}

ConfirmButton confirm_highlight() { return g_dialog.highlight; }

int32_t confirm_current_kind() { return view_state().dialog_open ? g_dialog.row.kind : -1; }
UiRect confirm_bounds() { return g_dialog.bounds; }
// Any value other than kConfirmYes maps to the "No" cell.
UiRect confirm_button_bounds(ConfirmButton button) { return g_dialog.buttons[button == kConfirmYes ? 0 : 1]; }
void confirm_press_request(ConfirmButton button) {
    if (!view_state().dialog_open) return;
    g_dialog.highlight = button;
    g_dialog.enter = true;
}

// Returns true for each key it consumed, so the caller stops routing it; other keys fall through
// to the list.
bool confirm_key(int vk, int mods) {
    if (!view_state().dialog_open) return false;
    ConfirmButton& h = g_dialog.highlight;
    switch (vk) {
        case vk::kLeft: case vk::kUp: case vk::kPageUp: case vk::kHome:
            h = kConfirmYes;
            return true;
        case vk::kRight: case vk::kDown: case vk::kPageDown: case vk::kEnd:
            h = kConfirmNo;
            return true;
        case vk::kTab:
            // Shift+Tab always lands on Confirm rather than stepping back, while plain Tab toggles
            // between the two.
            if (mods & kModShift)
                h = kConfirmYes;
            else
                h = h == kConfirmYes ? kConfirmNo : kConfirmYes;
            return true;
        case vk::kReturn:
            g_dialog.enter = true;
            return true;
        default:
            return false;
    }
}

void confirm_frame(UiContext* ctx) {
    ViewState& s = view_state();
    if (!s.dialog_open) return;
    UiRect popup;
    if (!popup_begin(ctx, kPopupName, &g_dialog.show_popup, &popup)) {
        // A press outside the popup closed it: back to the list, typing into the box.
        confirm_close();
        s.req.focus_box = true;
        return;
    }
    const bool first = !g_dialog.shown_once;
    const int width = -1;
    UiFont small = font_small();
    const ConfirmText* t = text_of(g_dialog.row.kind);

    ui_row_set(ctx, 1, &width, scale(18));
    popup_text_centred(ctx, ui_cell_next(ctx), small, "Confirmation required", palette_color(kSlotDim));
    ui_row_set(ctx, 1, &width, scale(26));
    popup_text_centred(ctx, ui_cell_next(ctx), font_medium(), t ? t->question : "", ctx->style->colors[UI_COLOR_TEXT]);

    // The detail wraps in the small font and the dim colour.
    UiStyle* style = ctx->style;
    const UiFont saved_font = style->font;
    const UiColor saved_text = style->colors[UI_COLOR_TEXT];
    style->font = small;
    style->colors[UI_COLOR_TEXT] = palette_color(kSlotDim);
    ui_row_set(ctx, 1, &width, 0);
    ui_wrapped_text(ctx, t ? t->detail : "");
    style->font = saved_font;
    style->colors[UI_COLOR_TEXT] = saved_text;

    ui_row_set(ctx, 1, &width, scale(8));
    ui_cell_next(ctx);

    // Two equal columns fill the popup's inner width minus one gap: a scaled width of 400, padding
    // 10 and spacing 4 give (400 - 20 - 4) / 2 = 188 each.
    const int column = (scale(kPopupWidth) - 2 * style->padding - style->spacing) / 2;
    const int widths[2] = {column, column};
    ui_row_set(ctx, 2, widths, scale(34));
    const UiRect cells[2] = {ui_cell_next(ctx), ui_cell_next(ctx)};
    g_dialog.bounds = popup;
    g_dialog.buttons[0] = cells[0], g_dialog.buttons[1] = cells[1];
    // The pointer highlights the button it moves onto; a key moves the highlight away again.
    int over = -1;
    for (int i = 0; i < 2; ++i)
        if (contains(cells[i], ctx->mouse_pos)) over = i;
    if (!first && over >= 0 && over != g_dialog.last_over) g_dialog.highlight = static_cast<ConfirmButton>(over);
    g_dialog.last_over = over;
    // Overrides any earlier highlight change so the first drawn frame always shows "No".
    if (first) g_dialog.highlight = kConfirmNo;

    bool clicked[2] = {false, false};
    const char* labels[2] = {"Confirm", "No"};
    for (int i = 0; i < 2; ++i) {
        // The highlighted button gets the tile colour; the other looks like a key cap.
        const int slot = g_dialog.highlight == i ? kSlotTile : kSlotKeyCap;
        ui_layout_set_next(ctx, cells[i], 0);
        clicked[i] = popup_button(ctx, labels[i], PopupButtonColors{slot, slot, slot});
    }

    ui_row_set(ctx, 1, &width, scale(18));
    popup_text_centred(ctx, ui_cell_next(ctx), small, "\u2190/\u2192 switch   Enter selects   Esc cancels",
                       palette_color(kSlotDim));
    popup_end(ctx, popup);

    // Enter is consumed every frame so it cannot carry over; a click wins over Enter and presses
    // its own button whatever the highlight is.
    const bool enter = g_dialog.enter;
    g_dialog.enter = false;
    g_dialog.shown_once = true;
    if (clicked[0] || clicked[1]) {
        press(clicked[0] ? kConfirmYes : kConfirmNo);
    } else if (enter && !first) {
        press(g_dialog.highlight);
    }
}
