// The accessibility model on the window thread: building the tree of a frame with fifteen rows
// (window, box, list, rows with names, help texts, bounds and positions; target 20 us or less),
// and what a frame costs it while no client listens (target: nothing measurable).
#include <benchmark/benchmark.h>

#include <string>

#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "search/workers.h"
#include "ui/a11y_model.h"
#include "ui/fake_text_measure.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/renderer.h"

namespace {

struct A11yBench {
    A11yBench() : scope(world.platform()) {
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(15);
        renderer_init(ui_ctx());
        view_show_reset();
        frame();
        box_set_text(view_state().box, "code", 4);
        frame();
        RowList* list = view_list_new();
        for (int i = 0; i < 15; ++i) {
            std::u16string title(u"Visual Studio Code ");
            title += static_cast<char16_t>(u'a' + i);
            std::u16string sub(u"C:\\Users\\me\\AppData\\Local\\Programs\\Microsoft VS Code\\Code.exe");
            rowlist_add_fields(list, title.c_str(), sub.c_str(), sub.c_str(), nullptr, kKindOpen, 100 - i);
        }
        on_results(search_generation_newest(), list);
        frame();
    }
    ~A11yBench() {
        a11y_listening_set(false);
        a11y_reset();
        view_free_all();
    }
    void frame() {
        ui_frame_begin(ui_ctx());
        view_frame(ui_ctx(), window_width(), window_height());
        ui_frame_end(ui_ctx());
    }
    FakeWorld world;
    PlatformScope scope;
    FakeTextScope text;
};

void BM_A11yBuild15Rows(benchmark::State& state) {
    A11yBench b;
    static A11yTree tree;
    for (auto _ : state) {
        a11y_build(&tree);
        benchmark::DoNotOptimize(tree.count);
    }
    state.counters["nodes"] = tree.count;
}
BENCHMARK(BM_A11yBuild15Rows);

// A listening client: the tree and the comparison with the last frame, as after every paint.
void BM_A11yAfterFrameListening(benchmark::State& state) {
    A11yBench b;
    a11y_listening_set(true);
    A11yEvents ev;
    for (auto _ : state) {
        a11y_after_frame(&ev);
        benchmark::DoNotOptimize(ev.count);
    }
}
BENCHMARK(BM_A11yAfterFrameListening);

// No client: what every paint pays.
void BM_A11yAfterFrameNoClient(benchmark::State& state) {
    A11yBench b;
    a11y_listening_set(false);
    A11yEvents ev;
    for (auto _ : state) {
        a11y_after_frame(&ev);
        benchmark::DoNotOptimize(ev.count);
    }
}
BENCHMARK(BM_A11yAfterFrameNoClient);

}  // namespace

BENCHMARK_MAIN();
