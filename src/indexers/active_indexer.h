// The active file indexer: the record the indexer option names. The search workers read it while
// the window thread may switch the option; a change of the option moves the cache generation on.
#pragma once
#include <cstdint>

#include "indexers/indexer_backend.h"

// Never null.
const IndexerBackend* indexer_backend();
// The backend an indexer option value names (a test's indexer, when one is installed, wins); a
// search asks this with the value it took when it started. Never null.
const IndexerBackend* indexer_backend_for(int32_t indexer);
// Puts an indexer of a test's own in place of the option's (null: the option's again) and returns
// the one installed before; moves the cache generation on.
const IndexerBackend* indexer_backend_install(const IndexerBackend* backend);
