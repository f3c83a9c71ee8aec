// The calculator's row in the search: when the whole text is an expression, one row with its value
// (Enter copies it) or, when it has none (a division by zero, an overflow), an information row that
// says why. Tab on the value row offers the value with digit groups and "expression = value".
#pragma once
#include <cstdint>

struct Row;
struct RowList;

// The calculator's row for text, if any, added to out (tag '='); returns how many rows were added.
int32_t calc_rows(const char16_t* text, RowList* out);

// Where a value row keeps its texts: target is the plain value, argument is "expression = value",
// and the first `number` units of the title are the grouped value (the rest is the unit).
bool calc_row_is_value(const Row* row);
