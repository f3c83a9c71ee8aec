// Window captions and executable paths, which any program chooses, through the window switcher:
// the merged search, the switcher's page, the context menu of each row and the highlight ranges
// drawn on its title. No crash; every row's target names a listed window of its process, titles
// stay within their cap, and highlights stay inside the title.
//
// Input: byte 0 holds switches (bit 0: the page instead of the merged search; bit 1: the process
// table names the programs whose path cannot be read); then length-prefixed UTF-16 fields: the
// query, and up to eight windows (title, image path, a pid byte each).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/context_menu.h"
#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "fuzz_input.h"
#include "platform/fake/fake_world.h"
#include "match/fuzzy.h"
#include "sources/window_switcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FakeWorld* world = new FakeWorld;
    PlatformScope scope(world->platform());
    world->desktop_windows.clear();
    world->processes.clear();
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const uint8_t flags = p != end ? *p++ : 0;
    const std::u16string query = fuzz_take_utf16(p, end, 1, 256);
    struct Seeded {
        uint64_t id;
        uint32_t pid;
    };
    std::vector<Seeded> seeded;
    for (int i = 0; i < 8 && p != end; ++i) {
        const std::u16string title = fuzz_take_utf16(p, end, 8, 2048);
        const std::u16string image = fuzz_take_utf16(p, end, 4, 1024);
        const uint32_t pid = 100 + (p != end ? *p++ : 0);
        if (flags & 2) world->processes.add(pid, title.substr(0, 40), image);
        seeded.push_back({world->desktop_windows.add(pid, title, image), pid});
    }

    Arena* arena = arena_create(64 * 1024);
    RowList rows;
    rowlist_init(&rows, arena);
    if (flags & 1) window_switcher_rows(query.c_str(), &rows);
    else search_windows(query.c_str(), &rows);

    for (int32_t i = 0; i < rows.count; ++i) {
        const Row& r = rows.items[i];
        if (r.kind == kKindInfo) continue;
        if (r.kind != kKindSwitchWindow || !r.title || !r.subtitle) std::abort();
        if (text_len(r.title) > 300) std::abort();
        const uint64_t id = window_id_parse(r.target);
        bool listed = false;
        for (const Seeded& s : seeded) listed |= s.id == id && s.pid == static_cast<uint32_t>(r.number);
        if (!listed) std::abort();
        MatchRange ranges[32];
        const int32_t n = fuzzy_ranges(query.c_str(), r.title, ranges, 32);
        const int32_t len = static_cast<int32_t>(text_len(r.title));
        for (int32_t k = 0; k < n; ++k)
            if (ranges[k].start < 0 || ranges[k].length <= 0 || ranges[k].start + ranges[k].length > len) std::abort();
        RowList menu;
        rowlist_init(&menu, arena);
        menu_build(&r, &menu, false);
        if (menu.count < 2) std::abort();  // switch and close at least
    }
    arena_destroy(arena);
    return 0;
}
