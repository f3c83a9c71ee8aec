// The launcher's own counters, written as one text line per sample when KESTRUNE_DIAG_FILE names a
// file: one line after the first paint and one at every hide. Long runs (tests/soak/) read these
// lines to see whether anything grows. The counters are gathered in diagnostics_win32.cpp; this
// part keeps the show/paint bookkeeping and formats the line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arena.h"
#include "ui/gdi_tally.h"

constexpr char kDiagFileVariable[] = "KESTRUNE_DIAG_FILE";

// Shows and the paints that followed them, and how long the last hotkey press took to become a
// painted window. Times are milliseconds of one monotonic clock.
struct ShowTimes {
    int64_t shows;
    int64_t painted;          // shows whose window has painted since
    bool awaiting_paint;      // shown, not painted yet
    bool hotkey_pending;      // the hotkey asked for the show now awaiting its paint
    double hotkey_at;
    double last_hotkey_paint_ms;  // -1 until a hotkey show has painted
};

ShowTimes show_times_new();
void show_times_hotkey(ShowTimes& t, double now_ms);  // the hotkey press that is about to show
void show_times_shown(ShowTimes& t);
// A frame reached the screen; true when it was the first one after a show.
bool show_times_painted(ShowTimes& t, double now_ms);

struct DiagSample {
    const char* event;  // "start" or "hide"
    int64_t uptime_ms;
    ArenaStats arena;
    // Windows' own view of the process; 0 where the system does not count (stubs under wine).
    int64_t gdi_objects;
    int64_t user_objects;
    int64_t handles;
    int64_t private_bytes;
    int64_t working_set;
    int64_t peak_working_set;
    int32_t icons_cached;
    GdiTally gdi;
    ShowTimes show;
    double start_paint_ms;  // process creation to the first painted frame; -1 before it
};

// "kestrune-diag" followed by space-separated key=value pairs and a line feed; returns the length
// written (0 when the buffer is too small for the whole line).
size_t diag_format(const DiagSample& s, char* out, size_t capacity);
