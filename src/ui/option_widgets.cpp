/*
 * Draws the right-hand widget of each options row and reports the width it takes. widget_of maps a
 * row kind to a toggle, a stepper or key caps, and both option_widget_width and option_widget_draw
 * dispatch on that. A toggle reads the stored option, except Run at log on, which reads the row's
 * number. A stepper click records the row kind and direction in the view state's request instead
 * of changing the option here. Key caps are rebuilt from the stored hotkey on each call, and the
 * same KeyCaps helpers serve any list of keys.
 */
#include "ui/option_widgets.h"

#include "core/row.h"
#include "core/utf.h"
#include "store/options.h"
#include "ui/fonts.h"
#include "ui/key_names.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/text_measure.h"

namespace {

// Toggle: a 44 x 22 track 12 px from the right edge with a 16 x 16 knob 3 px inside it.
constexpr int kTrackW = 44, kTrackH = 22, kKnobInset = 3, kEdge = 12, kGap = 8;
// Stepper: two 28 x 24 buttons, "+" ending 12 px from the right edge, "-" 6 px before it.
constexpr int kButtonW = 28, kButtonH = 24, kButtonGap = 6;
// Key caps on the hotkey row.
constexpr int kRowCapH = 22;
// Cap layout: each cap is its text width plus kCapPad on both sides, and kCapJoin is the gap
// between two caps that holds the dim "+".
constexpr int kCapPad = 6, kCapTextTop = 4, kCapJoin = 18;

enum class Widget { None, Toggle, Stepper, Caps };

// Kinds not listed get Widget::None, so they reserve no width and draw nothing.
Widget widget_of(int32_t kind) {
    switch (kind) {
        case kKindOptStayOpen: case kKindOptHideOnFocus: case kKindOptRunAtLogon: case kKindOptNoCap:
        case kKindOptClearClipboard:
            return Widget::Toggle;
        case kKindOptMonitor: case kKindOptTheme: case kKindOptWidth: case kKindOptRows: case kKindOptWebSearch:
            return Widget::Stepper;
        case kKindOptHotkey:
            return Widget::Caps;
        default:
            return Widget::None;
    }
}

// Reads the stored hotkey on every call, so the caps follow a change without any cache.
void hotkey_caps(KeyCaps* caps) { key_caps_of_hotkey(options_hotkey_mod(), options_hotkey_vk(), caps); }

// A fifth name is ignored because a KeyCaps holds at most kKeyCapsMax names; the UTF-16 key name
// is converted to UTF-8 into the fixed kKeyCapTextCap-byte slot.
void add_cap(KeyCaps* out, int vk) {
    if (out->count >= kKeyCapsMax) return;
    char16_t name[kKeyNameCap];
    key_name(vk, name, kKeyNameCap);
    utf16_to_utf8(name, out->names[out->count], kKeyCapTextCap);
    ++out->count;
}

// The track is centred vertically in r and ends kEdge from its right side. Unscaled, the knob is
// 22 - 2 * 3 = 16 px. It sits at track.x + 3 when off and at track.x + 44 - 3 - 16 = track.x + 25
// when on.
void draw_toggle(UiContext* ctx, bool on, UiRect r) {
    const int w = scale(kTrackW), h = scale(kTrackH), inset = scale(kKnobInset);
    const UiRect track = ui_rect(r.x + r.w - w - scale(kEdge), r.y + (r.h - h) / 2, w, h);
    ui_fill_rect(ctx, track, palette_color(on ? kSlotToggleOn : kSlotToggleOff));
    const int knob = h - 2 * inset;
    const int kx = on ? track.x + track.w - inset - knob : track.x + inset;
    ui_fill_rect(ctx, ui_rect(kx, track.y + inset, knob, knob), palette_color(kSlotKnob));
}

// Both buttons are laid out from the right edge: "+" ends kEdge from it, and "-" ends kButtonGap
// before "+". Their ids come from option_stepper_id, so row index 3 uses 10006 for "-" and 10007
// for "+".
void draw_stepper(UiContext* ctx, const Row& row, int index, UiRect r) {
    ViewState& s = view_state();
    const int w = scale(kButtonW), h = scale(kButtonH);
    const int plus_x = r.x + r.w - scale(kEdge) - w;
    const int minus_x = plus_x - scale(kButtonGap) - w;
    const int y = r.y + (r.h - h) / 2;
    // While a dialog or the hotkey capture is open, the buttons take no input and never show as
    // hovered.
    const int opt = (s.dialog_open || s.capture_active) ? OPT_NO_INTERACT : 0;
    for (int direction : {-1, +1}) {
        const UiRect b = ui_rect(direction < 0 ? minus_x : plus_x, y, w, h);
        const UiId id = option_stepper_id(index, direction);
        ui_control_update(ctx, id, b, opt);
        const bool hovered = ctx->hover == id && !opt;
        // Only a left press on the hovered button counts, and not during a text drag. The step is
        // left in s.req for options_step_apply to carry out later.
        if (hovered && (ctx->mouse_pressed & UI_MOUSE_LEFT) && !s.text_drag) {
            s.req.option_step = direction;
            s.req.option_step_kind = row.kind;
        }
        // The button never keeps the keyboard: typing goes on in the box after a click.
        if (ctx->focus == id) ui_focus_set(ctx, s.box_has_focus ? view_box_id(ctx) : 0);
        ui_fill_rect(ctx, b, palette_color(hovered ? kSlotAccent : kSlotTile));
        const char* glyph = direction < 0 ? "-" : "+";
        UiFont small = font_small();
        const UiVec at = ui_vec(b.x + (b.w - text_width(small, glyph, 1)) / 2, b.y + (b.h - text_height(small)) / 2);
        ui_text_at(ctx, small, glyph, 1, at, palette_color(hovered ? kSlotBackground : kSlotText));
    }
}

}  // namespace

// A null row or a kind that is not a toggle reads as off.
bool option_toggle_on(const Row* row) {
    if (!row) return false;
    switch (row->kind) {
        case kKindOptStayOpen: return options_stay_open();
        case kKindOptHideOnFocus: return options_hide_on_focus();
        case kKindOptNoCap: return options_uncapped();
        case kKindOptClearClipboard: return options_clear_clipboard();
        case kKindOptRunAtLogon: return row->number != 0;  // the task's state when the rows were built
        default: return false;
    }
}

// Unscaled, a toggle takes 44 + 12 + 8 = 64 px and a stepper 12 + 8 + 6 + 2 * 28 = 82 px. These
// are the same sums the draw functions lay out, plus kGap to the row's text.
int option_widget_width(const Row* row) {
    if (!row) return 0;
    switch (widget_of(row->kind)) {
        case Widget::Toggle: return scale(kTrackW) + scale(kEdge) + scale(kGap);
        case Widget::Stepper: return scale(kEdge) + scale(kGap) + scale(kButtonGap) + 2 * scale(kButtonW);
        case Widget::Caps: {
            KeyCaps caps;
            hotkey_caps(&caps);
            return key_caps_width(caps) + scale(kEdge);
        }
        default: return 0;
    }
}

// The caps are right-aligned kEdge from the rect's edge, using the same key_caps_width that
// option_widget_width reserves, so the drawing fits the reserved space.
void option_widget_draw(UiContext* ctx, const Row* row, int index, UiRect r) {
    if (!ctx || !row) return;
    switch (widget_of(row->kind)) {
        case Widget::Toggle: draw_toggle(ctx, option_toggle_on(row), r); break;
        case Widget::Stepper: draw_stepper(ctx, *row, index, r); break;
        case Widget::Caps: {
            KeyCaps caps;
            hotkey_caps(&caps);
            const int h = scale(kRowCapH);
            key_caps_draw(ctx, caps, r.x + r.w - scale(kEdge) - key_caps_width(caps), r.y + (r.h - h) / 2, h);
            break;
        }
        default: break;
    }
}

// Clears out first, so caps from an earlier call never remain.
void key_caps_of_hotkey(int32_t mods, int vk, KeyCaps* out) {
    out->count = 0;
    if (mods & kKeyModCtrl) add_cap(out, 0x11);
    if (mods & kKeyModAlt) add_cap(out, 0x12);
    if (mods & kKeyModShift) add_cap(out, 0x10);
    if (mods & kKeyModWin) add_cap(out, 0x5B);
    if (vk != 0) add_cap(out, vk);  // dropped when four names are there already
}

// A null keys pointer gives zero caps, and keys beyond the fourth are dropped by add_cap.
void key_caps_of_keys(const int* keys, int count, KeyCaps* out) {
    out->count = 0;
    for (int i = 0; keys && i < count; ++i) add_cap(out, keys[i]);
}

// With unscaled pads and names measuring 30 and 10 px, the width is (30 + 12) + (10 + 12) + 18 =
// 82. It must match the advance in key_caps_draw, or right-aligned caps would overrun.
int key_caps_width(const KeyCaps& caps) {
    int w = 0;
    for (int i = 0; i < caps.count; ++i) w += text_width(font_small(), caps.names[i], -1) + 2 * scale(kCapPad);
    if (caps.count > 1) w += scale(kCapJoin) * (caps.count - 1);
    return w;
}

// Text always starts kCapTextTop below y, whatever height is given. Each cap advances x by its own
// width, and every cap except the last also advances by kCapJoin.
void key_caps_draw(UiContext* ctx, const KeyCaps& caps, int x, int y, int height) {
    UiFont small = font_small();
    const int text_y = y + scale(kCapTextTop);
    for (int i = 0; i < caps.count; ++i) {
        const int w = text_width(small, caps.names[i], -1) + 2 * scale(kCapPad);
        ui_fill_rect(ctx, ui_rect(x, y, w, height), palette_color(kSlotKeyCap));
        ui_text_at(ctx, small, caps.names[i], -1, ui_vec(x + scale(kCapPad), text_y), palette_color(kSlotText));
        x += w;
        if (i + 1 < caps.count) {
            ui_text_at(ctx, small, "+", 1, ui_vec(x + scale(kCapPad), text_y), palette_color(kSlotDim));
            x += scale(kCapJoin);
        }
    }
}
