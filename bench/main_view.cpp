// The main view on the window thread: one keystroke (the character reaches the box, the change is
// detected and the search request stored; target 5 us or less), one whole frame with seven
// visible rows, highlights and the footer (target 40 us or less), a burst of twenty keys that
// waits for its list and is applied when it arrives, with the frame that follows (target 20 us or
// less), and the frame when every row is a file on a drive that answers only after two seconds
// (target under 5 ms: the frame must not wait for it).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/background.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "search/workers.h"
#include "ui/fake_text_measure.h"
#include "ui/file_facts.h"
#include "ui/icon_loader.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/renderer.h"
#include "ui/view_draw.h"

namespace {

struct ViewBench {
    ViewBench() : scope(world.platform()) {
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        renderer_init(ui_ctx());
        view_show_reset();
        frame();
    }
    ~ViewBench() { view_free_all(); }
    void frame() {
        ui_frame_begin(ui_ctx());
        view_frame(ui_ctx(), window_width(), window_height());
        ui_frame_end(ui_ctx());
    }
    FakeWorld world;
    PlatformScope scope;
    FakeTextScope text;
};

// One iteration is two keystrokes: a typed character and the Backspace that removes it, each
// carried through editing, change detection and search_request.
void BM_KeystrokeEditDetectRequest(benchmark::State& state) {
    ViewBench b;
    UiContext* ctx = ui_ctx();
    box_set_text(view_state().box, "visual stu", 10);
    view_text_changed();
    for (auto _ : state) {
        on_char(u'd');
        view_consume_typing(ctx, true);
        ctx->input_text[0] = 0;  // what the frame's end does
        view_text_changed();
        on_key_down(vk::kBack, 0);
        view_text_changed();
        benchmark::DoNotOptimize(search_generation_newest());
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["ns_per_keystroke"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeEditDetectRequest);

void BM_ViewFrame(benchmark::State& state) {
    ViewBench b;
    static const char16_t* const titles[] = {u"Visual Studio Code", u"Code Runner", u"Codec Settings", u"Decoder",
                                             u"Barcode Scanner",    u"Source code",  u"Encoding options", u"Codex"};
    box_set_text(view_state().box, "code", 4);
    view_text_changed();
    RowList* list = view_list_new();
    for (int i = 0; i < 40; ++i) {
        std::u16string sub(u"C:\\Users\\me\\AppData\\Local\\Programs\\Tools\\");
        sub.append(titles[i % 8]).append(u".exe");
        rowlist_add_fields(list, titles[i % 8], sub.c_str(), sub.c_str(), nullptr, kKindOpen, 100 - i);
    }
    on_results(search_generation_newest(), list);
    view_current_list().selection = 2;
    ui_input_mouse_move(ui_ctx(), 300, 62 + 4 * 52 + 10);
    b.frame();
    int commands = 0;
    for (auto _ : state) {
        b.frame();
        int n = 0;
        UiCommand* cmd = nullptr;
        while (ui_cmd_next(ui_ctx(), &cmd)) n++;
        commands = n;
    }
    state.counters["commands"] = commands;
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond);

// A macro tool's burst: "notepad", then thirteen keys that act on the list, all pressed before the
// list for "notepad" arrives. Measured: the characters and keys reaching the queue and the list's
// arrival applying the waiting keys in order; with argument 1 also the frame after it. The list
// (40 rows) is built outside the measurement.
void BM_BurstOfTwentyKeysAppliedOnArrival(benchmark::State& state) {
    ViewBench b;
    static const int kKeys[] = {vk::kDown,     vk::kDown, vk::kDown, vk::kDown, vk::kDown, vk::kUp,    vk::kUp,
                                vk::kPageDown, vk::kEnd,  vk::kHome, vk::kPageUp, vk::kDown, vk::kRight};
    int waited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RowList* list = view_list_new();
        for (int i = 0; i < 40; ++i)
            rowlist_add_fields(list, u"Notepad", u"C:\\Windows\\System32\\notepad.exe", u"C:\\Windows\\notepad.exe", nullptr,
                               kKindOpen, 100 - i);
        box_clear(view_state().box);
        box_change_handled(view_state().box);
        state.ResumeTiming();
        for (char16_t c : std::u16string_view(u"notepad")) on_char(c);
        for (int key : kKeys) {
            on_key_down(key, 0);
            on_key_up(key, 0);
        }
        waited = view_state().input.count;
        on_results(search_generation_newest(), list);
        if (state.range(0)) b.frame();
        benchmark::DoNotOptimize(view_current_list().selection);
    }
    state.counters["keys_waited"] = waited;
    state.counters["keys_left"] = view_state().input.count;
}
BENCHMARK(BM_BurstOfTwentyKeysAppliedOnArrival)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Icons as the launcher asks for them, with the existence check going to the (stalled) files.
class StalledIconShell : public IconShell {
public:
    bool path_exists(std::u16string_view path) override { return os_files().attributes(path) != win::kInvalidAttributes; }
    uint32_t drive_type(char16_t) override { return 3; }
    IconHandle load(std::u16string_view) override { return nullptr; }
    void destroy(IconHandle) override {}
    void invalidate() override {}
};

void BM_ViewFrameRowsOnASleepingDrive(benchmark::State& state) {
    ViewBench b;
    b.world.files.stall_path(u"E:\\", 2000);
    background_start(kBackgroundThreads, nullptr);
    StalledIconShell icons;
    icons_start(&icons);
    box_set_text(view_state().box, "report", 6);
    view_text_changed();
    RowList* list = view_list_new();
    for (int i = 0; i < 40; ++i) {
        std::u16string path(u"E:\\archive\\report ");
        path.append(1, static_cast<char16_t>(u'a' + i % 26)).append(u".docx");
        b.world.files.add_file(path, "content");
        rowlist_add_fields(list, u"report.docx", u"E:\\archive", path.c_str(), nullptr, kKindOpen, 100 - i);
    }
    on_results(search_generation_newest(), list);
    view_current_list().selection = 2;
    b.frame();  // asks for the footer's details and the icons: both wait on other threads
    for (auto _ : state) {
        b.frame();
        benchmark::DoNotOptimize(view_current_list().selection);
    }
    state.counters["stalled_calls_waiting"] = b.world.files.stalls_waiting();
    b.world.files.release_stalls();
    icons_stop();
    background_stop();
    file_facts_reset();
}
BENCHMARK(BM_ViewFrameRowsOnASleepingDrive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
