#include "ui/hotkey_capture.h"

#include "store/options.h"
#include "ui/fonts.h"
#include "ui/key_names.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/option_widgets.h"
#include "ui/options_view.h"
#include "ui/palette.h"
#include "ui/popup_frame.h"
#include "ui/text_measure.h"
#include "ui/view_shell.h"

namespace {

constexpr char kPopupName[] = "Hotkey";
constexpr int kCapH = 24;

CaptureKeys g_keys{};
bool g_popup_pending = false;

bool held(int vk) {
    for (int i = 0; i < g_keys.count; ++i)
        if (g_keys.keys[i] == vk) return true;
    return false;
}

int modifiers_held() {
    int m = 0;
    for (int i = 0; i < g_keys.count; ++i) m += key_modifier_flag(g_keys.keys[i]) != 0;
    return m;
}

void press_state_clear() {
    if (view_shell().hotkey_disarm) view_shell().hotkey_disarm();
}

// The held keys make a combination: the modifiers' flags and the first other key.
void complete() {
    int32_t mods = 0;
    int key = 0;
    for (int i = 0; i < g_keys.count; ++i) {
        const int32_t flag = key_modifier_flag(g_keys.keys[i]);
        mods |= flag;
        if (!flag && !key) key = g_keys.keys[i];
    }
    if (mods == 0 || key == 0) return;
    if (view_shell().suppress_key) view_shell().suppress_key(key);
    // The popup goes before the registration: a hotkey that is taken is reported in a message box,
    // which should not sit over a popup still asking for keys.
    capture_end();
    // Saved only once it is registered: a combination another program holds leaves the working
    // hotkey in place, in the file too.
    const bool took = !view_shell().hotkey_change || view_shell().hotkey_change(mods, key);
    if (took) {
        options_set_hotkey(mods, key);
        options_save();
    }
    options_view_refresh();
}

void add(int vk) {
    if (g_keys.count < kCaptureMaxKeys) g_keys.keys[g_keys.count++] = vk;
}

}  // namespace

void capture_begin() {
    ViewState& s = view_state();
    if (s.dialog_open) return;
    s.capture_active = true;
    g_keys = CaptureKeys{};
    press_state_clear();
    g_popup_pending = true;
}

void capture_key_down(int vk) {
    ViewState& s = view_state();
    if (!s.capture_active || vk == vk::kReturn || held(vk)) return;
    const int m = modifiers_held();
    if (vk == vk::kEscape) {
        if (m == 0) {
            capture_end();
        } else if (m <= 2) {
            add(vk);
            complete();
        }
        return;
    }
    if (key_modifier_flag(vk)) {
        if (g_keys.count <= 2) add(vk);
        return;
    }
    if (m == 1 || m == 2) {
        add(vk);
        complete();
    }
}

void capture_key_up(int vk) {
    for (int i = 0; i < g_keys.count; ++i) {
        if (g_keys.keys[i] != vk) continue;
        for (int k = i + 1; k < g_keys.count; ++k) g_keys.keys[k - 1] = g_keys.keys[k];
        --g_keys.count;
        return;
    }
}

void capture_end() {
    ViewState& s = view_state();
    s.capture_active = false;
    g_keys = CaptureKeys{};
    g_popup_pending = false;
    s.req.focus_box = true;  // a click on "Cancel" or outside the popup took the UI core's focus
    press_state_clear();
    if (view_shell().repaint) view_shell().repaint();
}

const CaptureKeys& capture_keys() { return g_keys; }

void capture_frame(UiContext* ctx) {
    ViewState& s = view_state();
    if (!s.capture_active) return;
    UiRect popup;
    if (!popup_begin(ctx, kPopupName, &g_popup_pending, &popup)) {
        capture_end();  // a press outside the popup closed it
        return;
    }
    const int width = -1;
    UiFont small = font_small();

    ui_row_set(ctx, 1, &width, scale(26));
    popup_text_centred(ctx, ui_cell_next(ctx), font_medium(), "Press the new hotkey", ctx->style->colors[UI_COLOR_TEXT]);

    ui_row_set(ctx, 1, &width, scale(24));
    const UiRect keys_row = ui_cell_next(ctx);
    if (g_keys.count == 0) {
        popup_text_centred(ctx, keys_row, small, "hold Alt, Ctrl, Shift, Win...", palette_color(kSlotDim));
    } else {
        KeyCaps caps;
        key_caps_of_keys(g_keys.keys, g_keys.count, &caps);
        const int h = scale(kCapH);
        key_caps_draw(ctx, caps, popup.x + (popup.w - key_caps_width(caps)) / 2, keys_row.y + (keys_row.h - h) / 2, h);
    }

    ui_row_set(ctx, 1, &width, scale(8));
    ui_cell_next(ctx);

    ui_row_set(ctx, 1, &width, scale(34));
    const PopupButtonColors colors{kSlotKeyCap, kSlotTile, kSlotKeyCap};
    const bool cancel = popup_button(ctx, "Cancel", colors);

    ui_row_set(ctx, 1, &width, scale(18));
    popup_text_centred(ctx, ui_cell_next(ctx), small, "a key completes the combo   Esc cancels", palette_color(kSlotDim));

    popup_end(ctx, popup);
    if (cancel) capture_end();
}
