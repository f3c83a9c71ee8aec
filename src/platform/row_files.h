// Rows whose item is a folder: flagged so by their source, or a folder on disk as the installed
// files capability sees it.
#pragma once

struct Row;
struct RowList;

// 1 when the row is flagged a folder or its path names a directory; 0 otherwise (no files backend
// installed: only the flag counts).
int row_is_folder(const Row* row);
// Keeps only the folder rows, in order; rows of a list without an arena are freed as they go.
void rowlist_keep_folders(RowList* list);
