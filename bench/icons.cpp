// icons_queue_draw for a row whose icon is cached (target 20 us or less), with a full cache of
// 128 icons and the row's path compared last; the shell's existence check is a stub here (under
// wine it is one GetFileAttributesW). And what 128 cached picture icons cost, made from photos.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ui/icon_loader.h"
#include "ui/picture_icon.h"
#include "ui/metrics.h"

namespace {

class StubShell : public IconShell {
public:
    bool path_exists(std::u16string_view) override { return true; }
    uint32_t drive_type(char16_t) override { return 3; }
    IconHandle load(std::u16string_view) override { return reinterpret_cast<IconHandle>(++next); }
    void destroy(IconHandle) override {}
    void invalidate() override {}
    intptr_t next = 0;
};

std::u16string row_path(int i) {
    std::u16string p = u"C:\\Users\\me\\AppData\\Local\\Programs\\Some Application\\bin\\program";
    for (char c : std::to_string(i)) p += static_cast<char16_t>(c);
    return p + u".exe";
}

void BM_icons_queue_draw_cached(benchmark::State& state) {
    dpi_set(96);
    StubShell shell;
    icons_start(&shell);
    for (int i = 0; i < kIconCacheSize; ++i) {
        icon_queue_draw(row_path(i), 26, 100, 62, 426);
        while (!icons_idle()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    icons_draw(nullptr, nullptr);
    const std::u16string newest = row_path(kIconCacheSize - 1);  // last in insertion order
    for (auto _ : state) {
        benchmark::DoNotOptimize(icon_queue_draw(newest, 26, 100, 62, 426));
        icons_draw(nullptr, nullptr);
    }
    icons_stop();
}
BENCHMARK(BM_icons_queue_draw_cached);

// 128 picture icons, the most the cache keeps, made from 4000 x 3000 photos: the time to scale one
// photo into the icon square, and the bytes the 128 cached icons then hold (icon_bytes_128),
// against what they held as whole decoded pictures (unscaled_bytes_128).
void BM_picture_icons_128(benchmark::State& state) {
    const int w = 4000, h = 3000, size = static_cast<int>(state.range(0));
    std::vector<uint32_t> photo(size_t(w) * h);
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    std::vector<std::vector<uint32_t>> cache;
    size_t held = 0;
    for (auto _ : state) {
        if (cache.size() == size_t(kIconCacheSize)) cache.erase(cache.begin());  // the oldest gives way
        cache.push_back(picture_icon_pixels(photo.data(), w, h, size_t(w), size));
        benchmark::DoNotOptimize(cache.back().data());
    }
    for (const auto& icon : cache) held += icon.empty() ? 0 : picture_icon_bytes(size);
    const double icons = double(cache.size());
    state.counters["icon_bytes_128"] = double(held) * kIconCacheSize / (icons > 0 ? icons : 1);
    state.counters["unscaled_bytes_128"] = double(kIconCacheSize) * w * h * 4;
}
BENCHMARK(BM_picture_icons_128)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
