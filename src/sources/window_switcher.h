// The window switcher: rows for other programs' open windows, matched by title or program name,
// for the merged search and for the switcher's own page ("switch" and a filter); and what Enter
// and the context menu do with such a row. The windows are listed on the search workers.
//
// A window row (kind kKindSwitchWindow, tag N): title = the caption; subtitle = the program's
// executable path (its file name, or "PID n", when that cannot be read); target = the window
// handle as hex text ("0x1A2B"), which keeps two windows of one title apart; number = the process
// id; argument = the executable's file name (what ending the process checks); icon_source = the
// executable.
#pragma once
#include <cstdint>
#include <string>

struct Row;
struct RowList;

constexpr int32_t kWindowMergeMinScore = 61;  // the merged search leaves scattered-letter matches out
constexpr int32_t kWindowPageCap = 200;       // rows of the switcher's page

// Merged search: the windows whose title or program name matches, each one point below what the
// same match scores for an app (so an app of equal match stays above); unsorted.
void search_windows(const char16_t* query, RowList* out);
// The switcher's page: with no filter every window front to back (most recently used first);
// with one the matching windows by score, front to back among equals. A note on an end of one of
// their processes refused in the last minute comes first.
void window_switcher_rows(const char16_t* filter, RowList* out);

// The handle text of a row's target, and back (0 for text that is not one).
std::u16string window_id_text(uint64_t id);
uint64_t window_id_parse(const char16_t* text);

// Enter on a window row: brings the window to the front, restored when minimised. False when the
// window has gone (or its handle now names another program's window) or the system refused.
bool window_switch_to(const Row& row);
// Posts the window a close request; false when it has gone.
bool window_close(const Row& row);
