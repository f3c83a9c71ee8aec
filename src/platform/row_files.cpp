#include "platform/row_files.h"

#include "core/row.h"
#include "platform/files.h"
#include "platform/platform.h"

int row_is_folder(const Row* row) {
    if (!row) return 0;
    if (row->is_folder) return 1;
    if (!row->path || !row->path[0] || !platform().files) return 0;
    uint32_t attrs = os_files().attributes(row->path);
    return attrs != win::kInvalidAttributes && (attrs & win::kAttrDirectory) ? 1 : 0;
}

void rowlist_keep_folders(RowList* list) {
    if (!list) return;
    int32_t out = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        if (!row_is_folder(&list->items[i])) {
            if (!list->arena) row_free(&list->items[i]);
            continue;
        }
        if (out != i) list->items[out] = list->items[i];
        ++out;
    }
    list->count = out;
}
