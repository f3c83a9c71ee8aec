// The tools hub: the rows of the tools view and the pages of the four tools (the password
// generator, the uninstaller, the system controls and the window switcher, each built by its own module).
#pragma once
#include <cstdint>

struct RowList;

// The page of the tool for the argument ("" for none); an index outside 0 to 3 adds nothing.
void run_tool(int32_t tool, const char16_t* argument, RowList* out);
// The tool rows of the tools view (kind 32, scores 100, 99, 98, 97, number = tool, tag U).
void tool_list_rows(RowList* out);
