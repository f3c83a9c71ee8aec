/*
 * Keeps the show-to-paint bookkeeping in a ShowTimes value and turns a DiagSample into one text
 * line. A hotkey press stamps its time, a show marks a paint as awaited, and the first paint after
 * that show counts it and, when a hotkey asked for the show, records how long the press took to
 * reach the screen. diag_format writes every counter as key=value and derives gdi_held from made
 * minus deleted.
 */
#include "app/diagnostics.h"

#include <cstdio>

ShowTimes show_times_new() { return ShowTimes{0, 0, false, false, 0.0, -1.0}; }

void show_times_hotkey(ShowTimes& t, double now_ms) {
    t.hotkey_pending = true;
    t.hotkey_at = now_ms;
}

void show_times_shown(ShowTimes& t) {
    // A show that never painted stays counted as such: shows runs ahead of painted for good.
    ++t.shows;
    t.awaiting_paint = true;
}

bool show_times_painted(ShowTimes& t, double now_ms) {
    // Only the first paint after a show counts; later frames return false and change nothing.
    if (!t.awaiting_paint) return false;
    t.awaiting_paint = false;
    ++t.painted;
    if (t.hotkey_pending) {
        // For example, a press at 1000.0 and the paint at 1042.5 give 42.5; a show that came
        // without a hotkey leaves the last value in place.
        t.last_hotkey_paint_ms = now_ms - t.hotkey_at;
        t.hotkey_pending = false;
    }
    return true;
}

size_t diag_format(const DiagSample& s, char* out, size_t capacity) {
    const GdiTally& g = s.gdi;
    const int n = std::snprintf(
        out, capacity,
        "kestrune-diag event=%s uptime_ms=%lld arena_used=%lld arena_peak=%lld arena_reserved=%lld arena_blocks=%lld "
        "arenas=%lld gdi_objects=%lld user_objects=%lld handles=%lld private_bytes=%lld working_set=%lld "
        "peak_working_set=%lld icons_cached=%d gdi_made=%lld gdi_deleted=%lld gdi_held=%lld shows=%lld painted=%lld "
        "hotkey_paint_ms=%.1f start_paint_ms=%.1f\n",
        s.event ? s.event : "?", static_cast<long long>(s.uptime_ms), static_cast<long long>(s.arena.used),
        static_cast<long long>(s.arena.peak), static_cast<long long>(s.arena.reserved),
        static_cast<long long>(s.arena.blocks), static_cast<long long>(s.arena.arenas),
        static_cast<long long>(s.gdi_objects), static_cast<long long>(s.user_objects),
        static_cast<long long>(s.handles), static_cast<long long>(s.private_bytes),
        static_cast<long long>(s.working_set), static_cast<long long>(s.peak_working_set), s.icons_cached,
        static_cast<long long>(g.made), static_cast<long long>(g.deleted), static_cast<long long>(g.made - g.deleted),
        static_cast<long long>(s.show.shows), static_cast<long long>(s.show.painted), s.show.last_hotkey_paint_ms,
        s.start_paint_ms);
    // snprintf returns the length the whole line needs, so n >= capacity means it was cut short; a
    // partial line is never handed out.
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        if (capacity) out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}
