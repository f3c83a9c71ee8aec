// The rows of the secondary views (help, options, tools, terminal chooser): the main view asks here
// for the rows of the view being opened, and this calls the view's builder.
#pragma once
#include <cstdint>

struct RowList;

// The rows of the view, from its module; nothing for view 0 or an unknown view.
void view_rows_build(int32_t view, RowList* out);
