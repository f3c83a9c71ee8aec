// The rows that lead the user on when a file indexer cannot answer: start or get Everything, switch
// to the other indexer, open Indexing Options. All are tagged '?' and carry the lowest scores, so
// that they rank below every real result wherever rows are sorted (the search pipeline also puts
// them after every other row).
#pragma once
#include <cstdint>
#include <string>

struct RowList;

constexpr const char16_t* kEverythingDownloadUrl = u"https://www.voidtools.com/downloads/";

// Appends one row tagged '?'; number is kept for rows whose kind needs it.
void guidance_row_add(RowList* rows, const char16_t* title, const char16_t* subtitle, const char16_t* target,
                      int32_t kind, int32_t score, int32_t number = 0);
// "Get Everything", opening the download page; its subtitle is lead followed by the page's address
// (null: "Instant search by voidtools - ").
void guidance_get_everything(RowList* rows, int32_t score, const char16_t* lead = nullptr);

// Everything.exe as installed: the program named by its uninstall entry (64-bit and 32-bit views of
// the machine's and the user's entries), else the usual install folders. Empty when none exists.
std::u16string everything_install_path();
// The rows for Everything chosen but not running: "Start Everything" when it is installed (else
// "Get Everything"), then "Use Windows Search".
void everything_missing_rows(RowList* rows);
