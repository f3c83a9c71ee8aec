/*
 * Keeps two process-wide relaxed atomic counters that callers bump; gdi_tally reads each one
 * separately, so the pair is not one atomic snapshot.
 */
#include "ui/gdi_tally.h"

#include <atomic>

namespace {
std::atomic<int64_t> g_made{0};
std::atomic<int64_t> g_deleted{0};
}  // namespace

void gdi_tally_made(int64_t n) { g_made.fetch_add(n, std::memory_order_relaxed); }
void gdi_tally_deleted(int64_t n) { g_deleted.fetch_add(n, std::memory_order_relaxed); }

GdiTally gdi_tally() { return GdiTally{g_made.load(std::memory_order_relaxed), g_deleted.load(std::memory_order_relaxed)}; }
