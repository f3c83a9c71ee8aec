// What a file indexer offers the search: one record of operations per indexer, Windows Search (id 1)
// and Everything (id 0, the OptionsIndexer numbers). The search layer picks the active one from the
// indexer option (indexers/active_indexer.h).
#pragma once
#include <cstdint>

struct RowList;

// How an indexer search ended. A search cut short because its request went stale holds only part
// of the answer (and no explanatory row): nobody may keep it as the answer to its text.
enum IndexerStatus : int32_t {
    kIndexerDone = 0,
    kIndexerCutShort = 1,
    // The indexer failed: the list holds what it had and rows that say so. Shown, never kept as
    // the answer, so the same text asks again once the indexer is back.
    kIndexerFailed = 2,
};

struct IndexerBackend {
    int32_t id;
    // Appends result rows, or information and guidance rows (tag '?') when nothing was found or
    // the indexer failed. folders_only asks the index for folders alone; many asks for up to 2000
    // results instead of 50.
    IndexerStatus (*search)(const char16_t* query, int folders_only, const char16_t* extension_filter,
                            const char16_t* highlight_query, RowList* out, int32_t generation, int many);
    // Looks for name below folder and reports the same way.
    IndexerStatus (*search_in_folder)(const char16_t* name, const char16_t* folder, const char16_t* highlight_query,
                                      RowList* out, int32_t generation);
};

extern const IndexerBackend kWindowsSearchBackend;
extern const IndexerBackend kEverythingBackend;
