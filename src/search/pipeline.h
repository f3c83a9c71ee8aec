// The search pipeline: one request (search-box text, scope folder, generation) becomes the ranked
// RowList the window shows. Rows are written into out, whose arena belongs to the request.
#pragma once
#include <cstdint>

struct OptionsSnapshot;
struct RowList;

// text: the search-box text (null counts as ""); scope_folder: the folder the user dived into,
// ending with a backslash, or null/"" for none; generation: the request's number (0 outside the
// search lanes), handed to sources that stop early when it goes stale.
// options: the options the request took when it started (the forms without it take them now).
void run_query(const char16_t* text, const char16_t* scope_folder, RowList* out, int32_t generation);
void run_query(const char16_t* text, const char16_t* scope_folder, RowList* out, int32_t generation,
               const OptionsSnapshot& options);
// The quick answer without the file indexer; 1 when it produced rows.
int run_local_preview(const char16_t* text, const char16_t* scope_folder, RowList* out);
int run_local_preview(const char16_t* text, const char16_t* scope_folder, RowList* out, const OptionsSnapshot& options);
// The folder's children that match the scope name; 1 when the request is scoped.
int run_scoped_preview(const char16_t* text, const char16_t* scope_folder, RowList* out);
int run_scoped_preview(const char16_t* text, const char16_t* scope_folder, RowList* out, const OptionsSnapshot& options);
// Quick Access pins that match the query (tag P, scores 580 to 670), in pin order.
void search_pins(const char16_t* query, RowList* out);
