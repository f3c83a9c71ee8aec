#include "core/generation.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_cache_generation{0};
std::atomic<int32_t> g_search_generation{0};
std::atomic<bool> g_closed{false};
}  // namespace

uint32_t cache_generation() { return g_cache_generation.load(std::memory_order_acquire); }

void cache_generation_bump() { g_cache_generation.fetch_add(1, std::memory_order_acq_rel); }

int32_t search_generation_newest() { return g_search_generation.load(std::memory_order_acquire); }

int32_t search_generation_next() { return g_search_generation.fetch_add(1, std::memory_order_acq_rel) + 1; }

int is_stale(int32_t generation) {
    if (generation == 0) return 0;
    return (search_generation_newest() != generation || g_closed.load(std::memory_order_acquire)) ? 1 : 0;
}

void search_generations_close() { g_closed.store(true, std::memory_order_release); }

void search_generations_open() { g_closed.store(false, std::memory_order_release); }
