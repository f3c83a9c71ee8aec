// The window switcher over a busy desktop: 100 windows of 40 programs (a few with many windows,
// a few whose path cannot be read and are named from the process table), listed and scored as the
// search worker does for each text, in the merged search and on the switcher's page.
#include <benchmark/benchmark.h>

#include <string>

#include "core/arena.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "sources/window_switcher.h"

namespace {

struct Desktop {
    Desktop() {
        world.processes.clear();
        world.desktop_windows.clear();
        const char* words[] = {"Report", "Budget 2027", "Inbox", "main.cpp", "Design review", "Notes",
                               "Pull request #4812", "Quarterly plan", "Untitled", "Invoice"};
        for (uint32_t i = 0; i < 100; ++i) {
            const uint32_t program = i < 40 ? i % 4 : 4 + i % 36;  // 4 busy programs, 36 others
            const std::string exe = "program" + std::to_string(program) + ".exe";
            const std::u16string exe16(exe.begin(), exe.end());
            const uint32_t pid = 1000 + 4 * program;
            const bool readable = program % 9 != 0;
            const std::u16string image = readable ? u"C:\\Program Files\\Vendor " + exe16 + u"\\" + exe16 : u"";
            world.processes.add(pid, exe16, image, readable);
            const std::string title = std::string(words[i % 10]) + " - " + std::to_string(i) + " - Program " +
                                      std::to_string(program);
            world.desktop_windows.add(pid, std::u16string(title.begin(), title.end()), image);
        }
    }
    FakeWorld world;
};

template <typename Fn>
void run(benchmark::State& state, Fn fn) {
    static Desktop desktop;
    PlatformScope scope(desktop.world.platform());
    Arena* arena = arena_create(256 * 1024);
    RowList rows;
    int64_t found = 0;
    for (auto _ : state) {
        rowlist_init(&rows, arena);
        fn(&rows);
        found += rows.count;
        benchmark::DoNotOptimize(rows.items);
        arena_reset(arena);
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    arena_destroy(arena);
}

// What every merged search pays for the windows (goal: at most 2 ms).
void BM_Windows100Merged(benchmark::State& state) { run(state, [](RowList* r) { search_windows(u"report", r); }); }
BENCHMARK(BM_Windows100Merged)->Unit(benchmark::kMicrosecond);

void BM_Windows100MergedNoMatch(benchmark::State& state) { run(state, [](RowList* r) { search_windows(u"zqxj", r); }); }
BENCHMARK(BM_Windows100MergedNoMatch)->Unit(benchmark::kMicrosecond);

// "switch" alone: every window, front to back.
void BM_Windows100Page(benchmark::State& state) { run(state, [](RowList* r) { window_switcher_rows(u"", r); }); }
BENCHMARK(BM_Windows100Page)->Unit(benchmark::kMicrosecond);

void BM_Windows100PageFiltered(benchmark::State& state) {
    run(state, [](RowList* r) { window_switcher_rows(u"prog 7", r); });
}
BENCHMARK(BM_Windows100PageFiltered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
