/*
 * Holds the constant table of tool texts and gives bounds-checked access to it. tool_def returns
 * null outside the table, and each text accessor falls back to an empty text, so a caller may pass
 * any index.
 */
#include "sources/tools_table.h"

namespace {

// An entry's position is its tool index, which is also the number and score order that
// tool_list_rows gives its row. Fields follow ToolDef's order: name, label, description, example,
// hint.
constexpr ToolDef kTools[kToolCount] = {
    {u"Password generator", u"PASSWORD", u"Readable memorable passwords, copied on Enter", u"gen 24 symbols",
     u"Esc back | Enter copy"},
    {u"Uninstaller", u"UNINSTALL", u"Find and uninstall desktop programs", u"uninstall chrome",
     u"Esc back | Enter uninstall"},
    {u"System Controls", u"SYSTEM", u"Power, recycle bin and app data", u"sys shutdown", u"Esc back | Enter run"},
    {u"Window switcher", u"WINDOWS", u"Switch to, close or end the open windows of other programs", u"switch notepad",
     u"Esc back | Enter switch | Tab more"},
};

}  // namespace

int32_t tool_count() { return kToolCount; }

const ToolDef* tool_def(int32_t index) { return (index >= 0 && index < kToolCount) ? &kTools[index] : nullptr; }

// Each accessor uses tool_def only for the bounds check, then reads the array directly.
const char16_t* tool_name(int32_t index) { return tool_def(index) ? kTools[index].name : u""; }
const char16_t* tool_label(int32_t index) { return tool_def(index) ? kTools[index].label : u""; }
const char16_t* tool_hint(int32_t index) { return tool_def(index) ? kTools[index].hint : u""; }
const char16_t* tool_description(int32_t index) { return tool_def(index) ? kTools[index].description : u""; }
const char16_t* tool_example(int32_t index) { return tool_def(index) ? kTools[index].example : u""; }
