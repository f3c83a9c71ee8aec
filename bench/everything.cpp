// Reading Everything's replies: a 2000-item code 18 list (about 375 KB) into an arena row list,
// every row scored; and a whole paged search through an in-process stand-in for Everything: the
// names that start with the query (500), then a page of the rest (2000, 250 of them repeats).
#include <benchmark/benchmark.h>

#include <string>

#include "core/arena.h"
#include "core/row.h"
#include "indexers/everything_client.h"
#include "indexers/everything_wire.h"
#include "tests/unit/everything_reply.h"

namespace {

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<uint8_t> reply_2000() {
    std::vector<EvItem> items;
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        EvItem it;
        it.name = u16("quarterly_report_" + n + (i % 7 == 0 ? "" : ".docx"));
        it.path = u16("C:\\Users\\someone\\Documents\\Finance\\Reports " + std::to_string(i % 40) +
                      "\\Archive");
        it.flags = i % 7 == 0 ? 1 : 0;
        it.size = 1000u + i;
        it.modified = 0x01D9000000000000ull + i;
        it.attributes = i % 7 == 0 ? 0x10 : 0x20;
        items.push_back(it);
    }
    return ev_list_v2(items);
}

void BM_EverythingParseListV2_2000(benchmark::State& state) {
    const std::vector<uint8_t> reply = reply_2000();
    Arena* arena = arena_create(65536);
    for (auto _ : state) {
        arena_reset(arena);
        RowList rows;
        rowlist_init(&rows, arena);
        everything_parse_list_v2(reply.data(), reply.size(), u"report", &rows);
        if (rows.count != 2000) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.items);
    }
    state.counters["reply_KB"] = double(reply.size()) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
    arena_destroy(arena);
}
BENCHMARK(BM_EverythingParseListV2_2000)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> g_prefix_reply, g_page_reply;

// Answers inside the send, as a local Everything does, with the copy-data code the record names.
EverythingSend stand_in_send(uintptr_t, uint32_t, const void* record, uint32_t, uint32_t) {
    const auto* p = static_cast<const uint8_t*>(record);
    const uint32_t reply_id = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    const bool prefix = p[28] == 's';  // "startwith:..."
    const std::vector<uint8_t>& reply = prefix ? g_prefix_reply : g_page_reply;
    everything_client_deliver(reply_id, reply.data(), reply.size());
    return kEverythingSendAccepted;
}

const EverythingTransport kStandIn{
    [] { return 0; }, [] {}, [] { return uint32_t(0x1234); }, [] { return uintptr_t(0x5678); }, stand_in_send, nullptr,
};

void BM_EverythingSearchPaged_PrefixThenPage(benchmark::State& state) {
    std::vector<EvItem> prefix, page;
    for (int i = 0; i < 500; ++i)
        prefix.push_back(EvItem{u16("report " + std::to_string(i) + ".docx"), u"C:\\Users\\someone\\Documents", 0, 1, 1, 0x20});
    // Every eighth name of the page is one the first request already brought.
    for (int i = 0; i < 2000; ++i)
        page.push_back(i % 8 == 0 ? prefix[size_t(i / 8)] : EvItem{u16("a report " + std::to_string(i) + ".docx"),
                                                                   u"C:\\Users\\someone\\Documents", 0, 1, 1, 0x20});
    g_prefix_reply = ev_list_v2(prefix);
    g_page_reply = ev_list_v2(page);
    const EverythingTransport* saved = everything_transport_install(&kStandIn);
    everything_ipc_init();
    Arena* arena = arena_create(65536);
    for (auto _ : state) {
        arena_reset(arena);
        RowList rows;
        rowlist_init(&rows, arena);
        everything_search_paged(u"report", u"startwith:report", u"report", &rows, 0, 2000);
        if (rows.count != 2250) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(rows.items);
    }
    arena_destroy(arena);
    everything_ipc_shutdown();
    everything_transport_install(saved);
}
BENCHMARK(BM_EverythingSearchPaged_PrefixThenPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
