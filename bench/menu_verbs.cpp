// Explorer verbs reaching an open context menu on the window thread (target 0.1 ms or less):
// opening a file row's menu with the verbs cached for its type merged at once, and the verb
// thread's answer merged into the open menu while the user filters it. Argument: verbs in the
// answer (16 is typical for a document, 64 is the most there can be).
#include <benchmark/benchmark.h>

#include <string>

#include "actions/context_menu.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "store/menu_usage.h"
#include "store/verb_cache.h"
#include "ui/fake_text_measure.h"
#include "ui/main_view.h"
#include "ui/menu_layer.h"
#include "ui/metrics.h"
#include "ui/renderer.h"

namespace {

constexpr const char16_t* kFile = u"C:\\Users\\user\\Documents\\Projects\\report-final.docx";

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct MenuBench {
    explicit MenuBench(int verb_count) : scope(world.platform()), count(verb_count) {
        world.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
        world.files.add_folder(u"C:\\KData");
        world.files.add_file(kFile, "PK");
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        renderer_init(ui_ctx());
        menu_usage_reset();
        verb_cache_reset();
        view_free_all();
        view_show_reset();
        for (int i = 0; i < count; ++i) {
            u16("ExtensionVerb" + std::to_string(i)).copy(verbs[i].verb, 127);
            u16("Extension action number " + std::to_string(i)).copy(verbs[i].label, 127);
            u16("C:\\Program Files\\Extension\\ext" + std::to_string(i) + ".exe").copy(verbs[i].icon, 259);
            if (i % 3 == 0) menu_usage_record(kKindShellVerb, verbs[i].label, verbs[i].verb);
        }
        verb_cache_load();
        verb_cache_store(u"file:.docx", verbs, count);
        row.kind = kKindOpen;
        row.title = const_cast<char16_t*>(u"report-final.docx");
        row.subtitle = const_cast<char16_t*>(u"C:\\Users\\user\\Documents\\Projects");
        row.path = const_cast<char16_t*>(kFile);
        row.target = const_cast<char16_t*>(kFile);
    }
    ~MenuBench() {
        view_free_all();
        verb_cache_reset();
        menu_usage_reset();
    }
    FakeWorld world;
    PlatformScope scope;
    FakeTextScope text;
    int count;
    ShellVerb verbs[kMenuMaxVerbs]{};
    Row row{};
};

// Tab on a file row: the entries are built and the cached verbs merged before the first frame.
void BM_MenuOpenWithCachedVerbs(benchmark::State& state) {
    MenuBench b(static_cast<int>(state.range(0)));
    int32_t shown = 0;
    for (auto _ : state) {
        menu_open(&b.row);
        shown = view_row_count();
        view_menu_close();
    }
    state.counters["entries"] = shown;
}
BENCHMARK(BM_MenuOpenWithCachedVerbs)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The verb thread's answer (the same verbs as cached, so the file is not rewritten) merged into
// the open menu, with a filter typed and an entry selected.
void BM_FreshVerbsMergedIntoOpenMenu(benchmark::State& state) {
    MenuBench b(static_cast<int>(state.range(0)));
    menu_open(&b.row);
    box_set_text(view_state().box, "e", 1);
    view_text_changed();
    const int32_t generation = view_state().menu.generation;
    for (auto _ : state) {
        menu_on_verbs(generation, kFile, b.verbs, b.count, false);
        benchmark::DoNotOptimize(view_row_count());
    }
    state.counters["entries"] = view_state().menu.entries ? view_state().menu.entries->count : 0;
}
BENCHMARK(BM_FreshVerbsMergedIntoOpenMenu)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
