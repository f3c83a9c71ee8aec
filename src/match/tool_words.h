// The words that open the four built-in tools from the search box ("gen", "pw", "uninstall",
// "sys", "switch") and the tools' numbers, which the tools table (sources/tools_table.h) shares.
#pragma once
#include <cstdint>

constexpr int32_t kToolPassword = 0;
constexpr int32_t kToolUninstall = 1;
constexpr int32_t kToolSystem = 2;
constexpr int32_t kToolWindows = 3;
constexpr int32_t kToolCount = 4;

// The first tool whose prefix word opens the text (leading spaces and tabs skipped; the word must be
// followed by the end, a space or a tab), or -1. rest, when given, receives what follows the word
// after spaces and tabs (a pointer into text; "" when there is no match).
int32_t tool_match(const char16_t* text, const char16_t** rest);
