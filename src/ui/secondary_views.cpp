// Joins the help sheet, the options view, the terminal chooser, hotkey capture and the
// confirmation dialog to the main view.
#include "ui/confirm_dialog.h"
#include "ui/help_view.h"
#include "ui/hotkey_capture.h"
#include "ui/main_view.h"
#include "ui/option_widgets.h"
#include "ui/options_view.h"
#include "ui/terminal_chooser.h"
#include "ui/view_draw.h"
#include "ui/view_rows.h"
#include "ui/view_shell.h"

// Built on first call and kept for the process.
ViewShell& view_shell() {
    static ViewShell shell{};
    return shell;
}

// Fills the main view's hook tables with the secondary views' handlers.
void secondary_views_join() {
    ViewHooks& h = view_hooks();
    // Activation is routed by the current view: chooser rows in the terminal view, everything else
    // to the options view.
    h.view_activate = [](const Row* row, int32_t direction) {
        if (view_state().view == kViewTerminal)
            terminal_chooser_activate(row);
        else
            options_activate(row, direction);
    };
    h.option_step = options_step_apply;
    h.terminal_chooser = terminal_chooser_open;
    h.confirm_open = confirm_open;
    h.dialog_close = confirm_close;
    h.dialog_key = confirm_key;
    // One hook for both key edges, split here into down and up.
    h.capture_key = [](int vk, bool down) {
        if (down)
            capture_key_down(vk);
        else
            capture_key_up(vk);
    };
    // The capture overlay is drawn before the confirmation dialog, so the dialog paints over it.
    h.draw_dialogs = [](UiContext* ctx) {
        capture_frame(ctx);
        confirm_frame(ctx);
    };

    ViewDrawHooks& d = view_draw_hooks();
    d.option_widget_width = option_widget_width;
    d.draw_option_widget = option_widget_draw;
}
