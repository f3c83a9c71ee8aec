// The help sheet (view 4): one row per view shortcut, its title built from the binding's keys, then
// the other keys and query forms worth knowing. Every row is information only (kind 0).
#pragma once

struct RowList;

void help_rows(RowList* out);
