/*
 * Builds the rows of the tools view and opens each tool's page. run_tool passes a tool index and
 * its argument text to the module that fills that tool's page. tool_list_rows makes one row per
 * entry of the tools table, reading its texts through the tools_table accessors.
 */
#include "sources/tools.h"

#include "core/format.h"
#include "core/row.h"
#include "sources/commands.h"
#include "sources/password.h"
#include "sources/tools_table.h"
#include "sources/uninstall.h"
#include "sources/window_switcher.h"

namespace {

constexpr size_t kToolSubtitleCap = 256;  // 255 units

}  // namespace

void run_tool(int32_t tool, const char16_t* argument, RowList* out) {
    // An index outside the table returns before the switch, and a null argument reaches the tool
    // as an empty text.
    if (!out || tool < 0 || tool >= tool_count()) return;
    const char16_t* arg = argument ? argument : u"";
    switch (tool) {
    case kToolPassword: password_rows(arg, out); break;
    case kToolUninstall: uninstall_rows(arg, out); break;
    case kToolSystem: system_rows(arg, out); break;
    case kToolWindows: window_switcher_rows(arg, out); break;
    default: break;
    }
}

void tool_list_rows(RowList* out) {
    if (!out) return;
    char16_t subtitle[kToolSubtitleCap];
    for (int32_t i = 0; i < tool_count(); ++i) {
        text_format(subtitle, kToolSubtitleCap, "%s \u00b7 %s", tool_example(i), tool_description(i));
        // A score of 100 - i keeps table order: tool 0 scores 100 and tool 3 scores 97. A failed
        // add skips the field setup, so items[count - 1] is never an earlier row.
        if (rowlist_add_fields(out, tool_name(i), subtitle, nullptr, nullptr, kKindToolPage, 100 - i) != 0) continue;
        Row& r = out->items[out->count - 1];
        // The row's number holds the table index of its tool.
        r.number = i;
        r.tag = tag::kUtility;
    }
}
