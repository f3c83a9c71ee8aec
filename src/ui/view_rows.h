// The rows of the secondary views (help, options, tools, terminal chooser): one dispatcher behind
// ViewHooks::build_rows calls the builder of the view being opened.
#pragma once
#include <cstdint>

#include "ui/main_view.h"

// The rows of the view, from its module; nothing for view 0 or an unknown view.
void view_rows_build(int32_t view, RowList* out);
// Installs the dispatcher as view_hooks().build_rows.
void view_rows_install();
