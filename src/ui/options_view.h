// The options view (view 5): one row per option with its current value in the title, the toggles,
// steppers and hotkey field at their right ends, and what Enter and the stepper buttons change.
// Every change is saved at once and the rows are rebuilt in place. Window thread only.
#pragma once
#include <cstdint>

struct Row;
struct RowList;

void options_rows(RowList* out);
// Enter (direction +1) or Shift+Enter (-1) on an options row.
void options_activate(const Row* row, int32_t direction);
// One step of monitor mode, theme, width or row count (kinds 38, 41, 42, 43), saved; width and
// rows resize the window around its centre, the theme refills the style.
void options_step_apply(int32_t kind, int32_t direction);
// Rebuilds and refilters the open options view, keeping the selected row and the scroll.
void options_view_refresh();
