/*
 * Provides the shared frame of the modal popups. popup_begin opens the popup on request, places it
 * in the centre of the window each frame and settles which container takes the pointer. popup_end
 * draws the border and closes the window. Between those two calls, popup_text_centred and
 * popup_button draw the popup's contents, and popup_button borrows palette slots for the button
 * colours only for the length of one call.
 */
#include "ui/popup_frame.h"

#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/text_measure.h"

namespace {

// The rect is half-open: a point on the right or bottom edge is outside.
bool contains(UiRect r, UiVec p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// With a scale of 1 in an 800 x 600 window, the popup is at x 160 and y 204.
UiRect centred_rect() {
    const ViewState& s = view_state();
    const int w = scale(kPopupWidth), h = scale(kPopupHeight);
    return ui_rect((s.window_w - w) / 2, (s.window_h - h) / 2, w, h);
}

}  // namespace

// The show flag is cleared after one use, so the popup is opened only once per request.
bool popup_begin(UiContext* ctx, const char* name, bool* show, UiRect* out_rect) {
    if (show && *show) {
        ui_popup_show(ctx, name);
        *show = false;
    }
    UiContainer* cnt = ui_container_find(ctx, name);
    if (!cnt || !cnt->open) return false;
    const UiRect rect = centred_rect();
    // The rect is set every frame, so the popup stays centred when the window is resized.
    cnt->rect = rect;
    if (out_rect) *out_rect = rect;
    // The popup is modal: the pointer's place now, not in the last frame, says whether a press
    // lands inside it (a click can arrive before any frame saw the pointer move there).
    if (contains(rect, ctx->mouse_pos))
        ctx->hover_root = cnt;
    else if (ctx->hover_root == cnt)
        ctx->hover_root = nullptr;
    // The container can close inside ui_window_begin when a press lands outside it. In that case
    // the window that was begun is ended and false is returned, so no contents are drawn.
    if (!ui_window_begin(ctx, name, rect, kPopupOptions)) return false;
    if (!cnt->open) {
        ui_window_end(ctx);
        return false;
    }
    return true;
}

// The second outline is 1 px inside the first, which gives a two-pixel border.
void popup_end(UiContext* ctx, UiRect r) {
    const UiColor border = palette_color(kSlotBorder);
    ui_outline_rect(ctx, r, border);
    ui_outline_rect(ctx, ui_rect_expand(r, -1), border);
    ui_window_end(ctx);
}

void popup_text_centred(UiContext* ctx, UiRect cell, UiFont font, const char* text, UiColor color) {
    const int w = text_width(font, text, -1), h = text_height(font);
    ui_text_at(ctx, font, text, -1, ui_vec(cell.x + (cell.w - w) / 2, cell.y + (cell.h - h) / 2), color);
}

// The style's three button colours are saved, replaced for this one button and then restored, so
// buttons drawn afterwards keep their usual colours.
bool popup_button(UiContext* ctx, const char* label, PopupButtonColors colors) {
    UiColor* c = ctx->style->colors;
    const UiColor saved[3] = {c[UI_COLOR_BUTTON], c[UI_COLOR_BUTTONHOVER], c[UI_COLOR_BUTTONFOCUS]};
    c[UI_COLOR_BUTTON] = palette_color(colors.normal);
    c[UI_COLOR_BUTTONHOVER] = palette_color(colors.hover);
    c[UI_COLOR_BUTTONFOCUS] = palette_color(colors.focus);
    const bool clicked = (ui_button(ctx, label, 0, OPT_ALIGN_CENTER) & UI_RES_SUBMIT) != 0;
    c[UI_COLOR_BUTTON] = saved[0];
    c[UI_COLOR_BUTTONHOVER] = saved[1];
    c[UI_COLOR_BUTTONFOCUS] = saved[2];
    return clicked;
}
