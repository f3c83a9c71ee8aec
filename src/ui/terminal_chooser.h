// The terminal chooser (view 8): every shell and Windows Terminal profile found, to open a folder in
// ("Choose shell..." in a folder's context menu) or, without a folder, to pick the default shell
// from the options view. Window thread only.
#pragma once

struct Row;
struct RowList;

constexpr int kChooserFolderCap = 260;  // 259 units and the terminator

// Opens the chooser for a folder; an empty or null folder picks the default shell.
void terminal_chooser_open(const char16_t* folder);
// The folder the chooser opens in ("" when picking the default).
const char16_t* terminal_chooser_folder();
void terminal_rows(RowList* out);
// Enter on a chooser row: with a folder, the shell opens there; without one, the shell becomes the
// default terminal and the options view opens again.
void terminal_chooser_activate(const Row* row);
