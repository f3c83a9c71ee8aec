#include "indexers/active_indexer.h"

#include <atomic>

#include "core/generation.h"
#include "store/options.h"

namespace {
// An indexer put in place by a test; null: the one the indexer option names.
std::atomic<const IndexerBackend*> g_installed{nullptr};
}  // namespace

const IndexerBackend* indexer_backend() { return indexer_backend_for(options_indexer()); }

const IndexerBackend* indexer_backend_for(int32_t indexer) {
    if (const IndexerBackend* b = g_installed.load(std::memory_order_acquire)) return b;
    return indexer == kIndexerEverything ? &kEverythingBackend : &kWindowsSearchBackend;
}

const IndexerBackend* indexer_backend_install(const IndexerBackend* backend) {
    const IndexerBackend* old = g_installed.exchange(backend, std::memory_order_acq_rel);
    cache_generation_bump();
    return old;
}
