/*
 * Tests the show-time counters and the one-line diagnostics record. show_times_hotkey marks when
 * the hotkey arrived, show_times_shown counts a show, and show_times_painted reports only the
 * first paint after a show. The fields helper splits a formatted line into key/value pairs so
 * every counter can be checked by name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "app/diagnostics.h"

namespace {

// Expects the first word to be "kestrune-diag"; later words split at their first '=', words
// without '=' are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "kestrune-diag");
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

TEST(Diagnostics, ShowTimesCountPaintedShowsAndTheHotkeyLatency) {
    ShowTimes t = show_times_new();
    // No show is pending, so the paint is not counted.
    EXPECT_FALSE(show_times_painted(t, 5.0));  // a repaint while nothing was shown
    show_times_hotkey(t, 100.0);
    show_times_shown(t);
    // The hotkey came at 100.0, so this paint gives 142.5 - 100.0 = 42.5 ms.
    EXPECT_TRUE(show_times_painted(t, 142.5));
    EXPECT_FALSE(show_times_painted(t, 150.0));  // later frames of the same show
    EXPECT_EQ(t.shows, 1);
    EXPECT_EQ(t.painted, 1);
    EXPECT_DOUBLE_EQ(t.last_hotkey_paint_ms, 42.5);

    // A show from the tray keeps the last hotkey figure; a show that never paints stays visible
    // as shows running ahead of painted.
    show_times_shown(t);
    EXPECT_TRUE(show_times_painted(t, 300.0));
    EXPECT_DOUBLE_EQ(t.last_hotkey_paint_ms, 42.5);
    show_times_shown(t);
    show_times_shown(t);
    // Two shows before one paint count as two shows and one paint, so shows ends at 4 and painted
    // at 3.
    EXPECT_TRUE(show_times_painted(t, 400.0));
    EXPECT_EQ(t.shows, 4);
    EXPECT_EQ(t.painted, 3);
}

TEST(Diagnostics, LineCarriesEveryCounter) {
    DiagSample s{};
    s.event = "hide";
    s.uptime_ms = 1234;
    s.arena = ArenaStats{1 << 20, 5000, 90000, 77, 3, 9};
    s.gdi_objects = 31;
    s.user_objects = 12;
    s.handles = 140;
    s.private_bytes = 9'000'000'000LL;  // past 32 bits
    s.working_set = 28'500'000;
    s.peak_working_set = 30'000'000;
    s.icons_cached = 17;
    // Made 1000 and deleted 990 should print gdi_held as 10.
    s.gdi = GdiTally{1000, 990};
    s.show = show_times_new();
    s.show.shows = 6;
    s.show.painted = 6;
    s.show.last_hotkey_paint_ms = 48.3;
    s.start_paint_ms = 812.0;
    char line[1024];
    // Returns the number of characters written, the last of which is the newline.
    const size_t n = diag_format(s, line, sizeof line);
    ASSERT_GT(n, 0u);
    ASSERT_EQ(line[n - 1], '\n');
    auto f = fields(std::string(line, n));
    const std::map<std::string, std::string> want = {
        {"event", "hide"},           {"uptime_ms", "1234"},          {"arena_used", "5000"},
        {"arena_peak", "90000"},     {"arena_reserved", "1048576"},  {"arena_blocks", "3"},
        {"arenas", "9"},             {"gdi_objects", "31"},          {"user_objects", "12"},
        {"handles", "140"},          {"private_bytes", "9000000000"}, {"working_set", "28500000"},
        {"peak_working_set", "30000000"}, {"icons_cached", "17"},    {"gdi_made", "1000"},
        {"gdi_deleted", "990"},      {"gdi_held", "10"},             {"shows", "6"},
        {"painted", "6"},            {"hotkey_paint_ms", "48.3"},    {"start_paint_ms", "812.0"}};
    for (const auto& [key, value] : want) EXPECT_EQ(f[key], value) << key;
    // The counts match, so the line carries no key beyond those listed.
    EXPECT_EQ(f.size(), want.size());

    // Too small a buffer gives nothing rather than half a line.
    char small[40];
    // 40 bytes cannot hold the line, so the result is 0 and the buffer is left as an empty string.
    EXPECT_EQ(diag_format(s, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
}

}  // namespace
