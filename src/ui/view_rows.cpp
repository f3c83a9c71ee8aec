/*
 * Fills the row list for the help, options, tools or terminal view from that view's builder; a
 * null list or any other view is left untouched.
 */
#include "ui/view_rows.h"

#include "sources/tools.h"
#include "ui/help_view.h"
#include "ui/options_view.h"
#include "ui/terminal_chooser.h"
#include "ui/view_state.h"

void view_rows_build(int32_t view, RowList* out) {
    if (!out) return;
    switch (view) {
    case kViewHelp: help_rows(out); break;
    case kViewOptions: options_rows(out); break;
    case kViewTools: tool_list_rows(out); break;
    case kViewTerminal: terminal_rows(out); break;
    default: break;
    }
}
