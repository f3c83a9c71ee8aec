/*
 * Holds the active indexer record in an atomic pointer, so search workers can read it while
 * another thread switches it. Every switch, whether from the indexer option or from a test, also
 * moves the cache generation on, which makes cached lists built with the previous indexer stale.
 * The options store reaches this file through a hook that is installed during static
 * initialisation.
 */
#include "query/indexer_backend.h"

#include <atomic>

#include "indexers/windows_search.h"
#include "core/generation.h"
#include "store/options.h"

// The Everything record is defined by its client (src/indexers/everything_backend.cpp).
const IndexerBackend kWindowsSearchBackend{kIndexerWindowsSearch, windows_search_search, windows_search_search_in_folder};

namespace {
// Starts at Windows Search, so indexer_backend() has a record to return before any option is read.
std::atomic<const IndexerBackend*> g_active{&kWindowsSearchBackend};

void select_from_options(int32_t indexer) { indexer_backend_select(indexer); }

// The options store switches the backend whenever the indexer option changes.
struct SelectHookInstaller {
    // Runs before main through the global below; the release store publishes the function pointer
    // to whichever thread later reads the hook.
    SelectHookInstaller() { options_indexer_select_hook.store(select_from_options, std::memory_order_release); }
} g_select_hook_installer;
}  // namespace

const IndexerBackend* indexer_backend() { return g_active.load(std::memory_order_acquire); }

void indexer_backend_select(int32_t id) {
    // Any id other than kIndexerEverything, including unknown ones, falls back to Windows Search.
    g_active.store(id == kIndexerEverything ? &kEverythingBackend : &kWindowsSearchBackend, std::memory_order_release);
    cache_generation_bump();
}

const IndexerBackend* indexer_backend_install(const IndexerBackend* backend) {
    // The exchange hands back the previous record in the same atomic step, so two installs cannot
    // both see the same old value.
    const IndexerBackend* old = g_active.exchange(backend ? backend : &kWindowsSearchBackend, std::memory_order_acq_rel);
    cache_generation_bump();
    return old;
}
