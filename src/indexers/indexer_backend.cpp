// The two indexer records the indexer option chooses between.
#include "indexers/indexer_backend.h"

#include "indexers/everything_client.h"
#include "indexers/windows_search.h"
#include "store/options.h"

const IndexerBackend kWindowsSearchBackend{kIndexerWindowsSearch, windows_search_search, windows_search_search_in_folder};
const IndexerBackend kEverythingBackend{kIndexerEverything, everything_backend_search,
                                        everything_backend_search_in_folder};
