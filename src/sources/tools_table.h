// The four built-in tools (password generator, uninstaller, system controls, window switcher): their texts. The
// words that open them from the search box are the query parser's (match/tool_words.h).
#pragma once
#include <cstdint>

#include "match/tool_words.h"

struct ToolDef {
    const char16_t* name;
    const char16_t* label;  // header of the tools view while the tool is open
    const char16_t* description;
    const char16_t* example;
    const char16_t* hint;   // footer of the tools view while the tool is open
};

int32_t tool_count();
const ToolDef* tool_def(int32_t index);  // null outside 0 to 3
// The table texts; an empty text for an index outside 0 to 3.
const char16_t* tool_name(int32_t index);
const char16_t* tool_label(int32_t index);
const char16_t* tool_hint(int32_t index);
const char16_t* tool_description(int32_t index);
const char16_t* tool_example(int32_t index);
