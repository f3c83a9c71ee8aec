// The Everything client: its query records, the reading of both reply lists, and a whole query
// against a stand-in transport that answers, refuses, times out or answers late.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "indexers/everything_client.h"
#include "indexers/everything_wire.h"
#include "platform/fake/fake_world.h"
#include "search/workers.h"
#include "store/options.h"
#include "support/rows.h"
#include "support/u16.h"
#include "unit/everything_reply.h"

namespace {


std::string s8(const char16_t* s) { return s ? u8(s) : std::string("(null)"); }

// ---- query records -------------------------------------------------------------------------------

uint32_t at32(const EverythingRecord& r, size_t at) {
    return uint32_t(r.data[at]) | uint32_t(r.data[at + 1]) << 8 | uint32_t(r.data[at + 2]) << 16 |
           uint32_t(r.data[at + 3]) << 24;
}

TEST(EverythingRecords, QueryRecordsCarryTheFieldsInOrder) {
    Arena* arena = arena_create(4096);
    EverythingRecord v2 = everything_build_query_v2(arena, 0xABCD, 0x4B455354, u"r\u00e9p", 7, 0);
    ASSERT_NE(v2.data, nullptr);
    ASSERT_EQ(v2.size, 28u + 2 * 4);
    const uint32_t want2[] = {0xABCD, 0x4B455354, 0, 7, 50, 0x153, 1};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(at32(v2, 4 * i), want2[i]) << "field " << i;
    const uint8_t text2[] = {'r', 0, 0xE9, 0, 'p', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(v2.data + 28, v2.data + 36), std::vector<uint8_t>(text2, text2 + 8));

    EverythingRecord v1 = everything_build_query_v1(arena, 0xABCD, 77, u"ab", 0, 2000);
    ASSERT_NE(v1.data, nullptr);
    ASSERT_EQ(v1.size, 20u + 2 * 3);
    const uint32_t want1[] = {0xABCD, 77, 0, 0, 2000};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(at32(v1, 4 * i), want1[i]) << "field " << i;
    EXPECT_EQ(v1.data[20], 'a');
    EXPECT_EQ(v1.data[24] | v1.data[25], 0);
    arena_destroy(arena);
}

// ---- reply lists ---------------------------------------------------------------------------------

TEST(EverythingReplies, ListV2BecomesFileAndFolderRows) {
    const std::u16string long_name(4097, u'x');
    std::vector<EvItem> items = {
        {u"report.txt", u"C:\\Docs", 0, 1234, 0x01D9000000000001ull, 0x20},
        {u"Docs", u"C:\\", 1, 4096, 0x01D9000000000002ull, 0x10},  // a folder's size is not kept
        {u".", u"C:\\Docs", 1, 0, 0, 0x10},
        {u"..", u"C:\\Docs", 1, 0, 0, 0x10},
        {long_name, u"C:\\Docs", 0, 1, 1, 0x20},  // longer than a name may be: skipped
        {u"bare.txt", u"", 0, 5, 6, 0x20},
        {u"C:", u"", 1, 0, 7, 0x10},
    };
    std::vector<uint8_t> reply = ev_list_v2(items);
    Rows rows;
    EXPECT_EQ(everything_parse_list_v2(reply.data(), reply.size(), u"rep", &rows.list), 4);
    ASSERT_EQ(rows.count(), 4);
    struct Want {
        const char* title;
        const char* path;
        int is_folder, has_size;
        uint64_t size, modified;
    } want[] = {
        {"report.txt", "C:\\Docs\\report.txt", 0, 1, 1234, 0x01D9000000000001ull},
        {"Docs", "C:\\Docs", 1, 0, 0, 0x01D9000000000002ull},
        {"bare.txt", "bare.txt", 0, 1, 5, 6},
        {"C:", "C:\\", 1, 0, 0, 7},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].title);
        const Row& r = rows[i];
        EXPECT_EQ(s8(r.title), want[i].title);
        EXPECT_EQ(s8(r.subtitle), want[i].path);
        EXPECT_EQ(s8(r.path), want[i].path);
        EXPECT_EQ(s8(r.target), want[i].path);
        EXPECT_EQ(r.kind, kKindOpen);
        EXPECT_EQ(r.tag, 'E');
        EXPECT_EQ(r.is_folder, want[i].is_folder);
        EXPECT_EQ(r.has_size, want[i].has_size);
        EXPECT_EQ(r.size, want[i].size);
        EXPECT_EQ(r.has_modified, 1);
        EXPECT_EQ(r.modified, want[i].modified);
    }
    EXPECT_GT(rows[0].score, 55);   // "rep" starts "report.txt"
    EXPECT_EQ(rows[1].score, 55);   // no match still scores
}

TEST(EverythingReplies, ListV2ReadsOnlyThePropertiesItDeclares) {
    std::vector<EvItem> items = {{u"a.txt", u"C:\\x", 0, 9, 9, 0}};
    struct Case {
        uint32_t flags;
        int rows;
        const char* path;
    } cases[] = {
        {0x152, 0, ""},               // no name: nothing is read
        {0x1, 1, "a.txt"},            // the name alone: the bare name is the path
        {0x3, 1, "C:\\x\\a.txt"},
        {0xFFFFFFFF & ~0x1u, 0, ""},  // unknown bits are masked off, the name still missing
        {0xFFFFFFFF, 1, "C:\\x\\a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<uint8_t> reply = ev_list_v2(items, c.flags & 0x153);
        ev_set32(reply, 12, c.flags);
        Rows rows;
        everything_parse_list_v2(reply.data(), reply.size(), nullptr, &rows.list);
        ASSERT_EQ(rows.count(), c.rows);
        if (c.rows) {
            EXPECT_EQ(s8(rows[0].path), c.path);
            EXPECT_EQ(rows[0].has_size, (c.flags & 0x10) ? 1 : 0);
            EXPECT_EQ(rows[0].score, 0);  // no scoring text
        }
    }
}

TEST(EverythingReplies, MalformedListsSkipItemsAndNeverReadPastTheEnd) {
    std::vector<EvItem> items = {{u"one", u"C:\\a"}, {u"two", u"C:\\a"}, {u"three", u"C:\\a"}};
    const std::vector<uint8_t> good = ev_list_v2(items);
    const size_t second = good[32] | good[33] << 8;  // data offset of item 2 (its entry is at 28)
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        std::vector<std::string> titles;
    } cases[] = {
        {"count overstates the table", [](auto& b) { ev_set32(b, 4, 1000000); }, {"one", "two", "three"}},
        {"data offset past the end", [](auto& b) { ev_set32(b, 32, uint32_t(b.size())); }, {"one", "three"}},
        {"name longer than the reply", [&](auto& b) { ev_set32(b, second, 0x7FFFFFFF); }, {"one", "three"}},
        {"path length above 32768", [&](auto& b) { ev_set32(b, second + 4 + 8, 32769); }, {"one", "three"}},
        {"reply cut inside the last item", [](auto& b) { b.resize(b.size() - 3); }, {"one", "two"}},
        {"reply cut inside the table", [](auto& b) { b.resize(20 + 8 + 4); }, {}},
        {"header only", [](auto& b) { b.resize(20); }, {}},
        {"shorter than a header", [](auto& b) { b.resize(19); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        // An exact-size heap copy, so that any read past the end is caught by the sanitizers.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        Rows rows;
        everything_parse_list_v2(exact.get(), bytes.size(), nullptr, &rows.list);
        std::vector<std::string> titles;
        for (int32_t i = 0; i < rows.count(); ++i) titles.push_back(s8(rows[i].title));
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(EverythingReplies, ListV1NamesAndPathsAtTheirOffsets) {
    std::vector<EvItem> items = {{u"b.exe", u"C:\\Tools", 1}, {u"..", u"C:\\"}, {u"loose", u""}, {u"last", u"C:\\Z"}};
    std::vector<uint8_t> reply = ev_list_v1(items);
    Rows rows;
    EXPECT_EQ(everything_parse_list_v1(reply.data(), reply.size(), u"b", &rows.list), 3);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(s8(rows[0].path), "C:\\Tools\\b.exe");
    EXPECT_EQ(rows[0].is_folder, 0);  // the old list carries no folder flag, size or date
    EXPECT_EQ(rows[0].has_size, 0);
    EXPECT_EQ(rows[0].has_modified, 0);
    EXPECT_GT(rows[0].score, 55);
    EXPECT_EQ(s8(rows[1].path), "loose");
    EXPECT_EQ(s8(rows[2].path), "C:\\Z\\last");

    // A path offset past the end gives an empty path; a name that runs to the end without its
    // zero unit ends there; a name offset past the end is an empty name, which is skipped.
    std::vector<uint8_t> odd = ev_list_v1({{u"x", u"C:\\"}, {u"y", u"C:\\"}, {u"tail", u"D:\\"}});
    ev_set32(odd, 28 + 8, 0xFFFFFFF0);
    ev_set32(odd, 28 + 12 + 4, uint32_t(odd.size()));
    ev_set32(odd, 28 + 24 + 8, 0);  // the path at offset 0 reads header bytes: whatever they spell
    odd.resize(odd.size() - 2 - 8);  // drop D:\ and the end of "tail"
    Rows rows2;
    everything_parse_list_v1(odd.data(), odd.size(), nullptr, &rows2.list);
    ASSERT_EQ(rows2.count(), 2);
    EXPECT_EQ(s8(rows2[0].path), "x");
    EXPECT_EQ(s8(rows2[1].title).substr(0, 2), "ta");
}

// ---- whole queries against a stand-in transport ------------------------------------------------

struct Sent {
    uint32_t code;
    std::u16string text;
    uint32_t max;
    uint32_t offset;
    uint32_t reply_id;  // the copy-data code Everything answers with
};

// What the stand-in Everything does with each record it is sent.
struct Peer {
    bool running = true;
    std::function<EverythingSend(const Sent&)> on_send;
    std::mutex mutex;
    std::vector<Sent> sent;
};
Peer* g_peer = nullptr;

Sent decode(uint32_t code, const uint8_t* p, uint32_t size) {
    const uint32_t header = code == kEverythingCodeQueryV2 ? 28 : 20;
    auto at = [p](size_t i) { return uint32_t(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | uint32_t(p[i + 3]) << 24); };
    Sent s{code, {}, at(16), at(12), at(4)};
    for (uint32_t at = header; at + 1 < size && (p[at] | p[at + 1]); at += 2) s.text += char16_t(p[at] | p[at + 1] << 8);
    return s;
}

const EverythingTransport kStandIn{
    [] { return 0; },
    [] {},
    [] { return uint32_t(0x1234); },
    [] { return uintptr_t(g_peer && g_peer->running ? 0x5678 : 0); },
    [](uintptr_t, uint32_t code, const void* record, uint32_t size, uint32_t) {
        Sent s = decode(code, static_cast<const uint8_t*>(record), size);
        {
            std::lock_guard<std::mutex> lock(g_peer->mutex);
            g_peer->sent.push_back(s);
        }
        return g_peer->on_send ? g_peer->on_send(s) : kEverythingSendRefused;
    },
    nullptr,
};

std::vector<uint8_t> reply_for(const std::u16string& text) { return ev_list_v2({{text + u".txt", u"C:\\q", 0, 1, 2, 0}}); }

// Everything answers a record with the copy-data code the record names.
void deliver(const Sent& to, const std::vector<uint8_t>& bytes) {
    everything_client_deliver(to.reply_id, bytes.data(), bytes.size());
}

class EverythingQuery : public ::testing::Test {
protected:
    void SetUp() override {
        g_peer = &peer_;
        saved_ = everything_transport_install(&kStandIn);
        everything_set_reply_wait_ms(300);
        ASSERT_EQ(everything_ipc_init(), 0);
    }
    void TearDown() override {
        for (auto& t : threads_) t.join();
        everything_ipc_shutdown();
        everything_set_reply_wait_ms(1500);
        everything_transport_install(saved_);
        g_peer = nullptr;
    }
    std::vector<uint32_t> codes() {
        std::lock_guard<std::mutex> lock(peer_.mutex);
        std::vector<uint32_t> out;
        for (auto& s : peer_.sent) out.push_back(s.code);
        return out;
    }
    Sent last_sent() {
        std::lock_guard<std::mutex> lock(peer_.mutex);
        return peer_.sent.empty() ? Sent{} : peer_.sent.back();
    }
    // Answers from another thread after ms with the copy-data code, as Everything's reply reaches
    // the reply window.
    void answer_later(uintptr_t code, std::vector<uint8_t> bytes, int ms) {
        threads_.emplace_back([bytes, ms, code] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            everything_client_deliver(code, bytes.data(), bytes.size());
        });
    }

    Peer peer_;
    const EverythingTransport* saved_ = nullptr;
    std::vector<std::thread> threads_;
};

TEST_F(EverythingQuery, ResultsForEachWayEverythingAnswers) {
    const auto v2_rows = [](const Sent& s) {
        if (s.code != kEverythingCodeQueryV2) return kEverythingSendRefused;
        deliver(s, reply_for(s.text));  // answered while the send is still running
        return kEverythingSendAccepted;
    };
    const auto v1_only = [](const Sent& s) {
        if (s.code != kEverythingCodeQueryV1) return kEverythingSendRefused;
        deliver(s, ev_list_v1({{s.text + u".v1", u"C:\\old"}}));
        return kEverythingSendAccepted;
    };
    struct Case {
        const char* what;
        bool running;
        std::function<EverythingSend(const Sent&)> peer;
        int32_t result;
        std::vector<uint32_t> codes;
        const char* first_path;
    } cases[] = {
        {"V2 answered", true, v2_rows, 0, {18}, "C:\\q\\alpha.txt"},
        {"V2 refused, V1 answered", true, v1_only, 0, {18, 2}, "C:\\old\\alpha.v1"},
        {"both refused", true, [](const Sent&) { return kEverythingSendRefused; }, 3, {18, 2}, nullptr},
        // A send that times out is a busy Everything, not a refusal: no second record.
        {"V2 send timed out", true, [](const Sent&) { return kEverythingSendFailed; }, 2, {18}, nullptr},
        {"V2 accepted, never answered", true, [](const Sent&) { return kEverythingSendAccepted; }, 2, {18}, nullptr},
        {"V1 accepted, never answered", true,
         [](const Sent& s) { return s.code == 2 ? kEverythingSendAccepted : kEverythingSendRefused; }, 2, {18, 2}, nullptr},
        {"Everything not running", false, v2_rows, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer_.sent.clear();
        peer_.running = c.running;
        peer_.on_send = c.peer;
        Rows rows;
        EXPECT_EQ(everything_query(u"alpha", &rows.list, 0, 0, u"alpha"), c.result);
        EXPECT_EQ(codes(), c.codes);
        if (c.first_path) {
            ASSERT_EQ(rows.count(), 1);
            EXPECT_EQ(s8(rows[0].path), c.first_path);
            EXPECT_EQ(rows[0].score, 100);  // "alpha" is a prefix of the name
            EXPECT_EQ(peer_.sent[0].max, 50u);  // 0 asks for 50
        } else {
            EXPECT_EQ(rows.count(), 0);
        }
    }
    Rows rows;
    EXPECT_EQ(everything_query(u"", &rows.list, 0, 0, nullptr), 0);  // nothing is sent for no text
    EXPECT_EQ(rows.count(), 0);
}

TEST_F(EverythingQuery, RepliesThatAreNotForTheWaitingQueryAreIgnored) {
    peer_.on_send = [this](const Sent& s) {
        answer_later(s.reply_id + 1, reply_for(u"otherid"), 30);  // a code no query waits for
        answer_later(s.reply_id, {}, 60);                          // an empty copy
        return kEverythingSendAccepted;
    };
    Rows rows;
    EXPECT_EQ(everything_query(u"alpha", &rows.list, 0, 0, nullptr), 2);
    EXPECT_EQ(rows.count(), 0);
    // Nobody waits now: the query's own reply is dropped, not kept for later.
    std::vector<uint8_t> stray = reply_for(u"stray");
    EXPECT_EQ(everything_client_deliver(last_sent().reply_id, stray.data(), stray.size()), 0);
}

// Every record carries its own reply code, and a reply is taken only with the code of the record
// that is waiting for it.
TEST_F(EverythingQuery, EveryRecordHasItsOwnReplyCode) {
    peer_.on_send = [](const Sent& s) {
        if (s.code == kEverythingCodeQueryV1) deliver(s, ev_list_v1({{s.text + u".v1", u"C:\\old"}}));
        return s.code == kEverythingCodeQueryV2 ? kEverythingSendRefused : kEverythingSendAccepted;
    };
    Rows a, b;
    ASSERT_EQ(everything_query(u"one", &a.list, 0, 0, nullptr), 0);
    ASSERT_EQ(everything_query(u"two", &b.list, 0, 0, nullptr), 0);
    std::lock_guard<std::mutex> lock(peer_.mutex);
    ASSERT_EQ(peer_.sent.size(), 4u);  // V2 refused then V1, twice
    for (size_t i = 0; i < peer_.sent.size(); ++i)
        for (size_t j = i + 1; j < peer_.sent.size(); ++j) EXPECT_NE(peer_.sent[i].reply_id, peer_.sent[j].reply_id);
}

// A reply that comes after its query gave up, whether the reply wait or the send itself timed out,
// never becomes a later query's answer, even when it arrives while that query waits.
TEST_F(EverythingQuery, LateReplyNeverReachesALaterQuery) {
    struct Case {
        const char* what;
        EverythingSend first_send;
    } cases[] = {
        {"the reply wait timed out", kEverythingSendAccepted},
        {"the send timed out", kEverythingSendFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EverythingSend first = c.first_send;
        peer_.on_send = [first](const Sent&) { return first; };
        Rows beta;
        EXPECT_EQ(everything_query(u"beta", &beta.list, 0, 0, nullptr), 2);
        const Sent beta_sent = last_sent();
        deliver(beta_sent, reply_for(u"beta"));  // after beta stopped waiting

        peer_.on_send = [this, beta_sent](const Sent& s) {
            answer_later(beta_sent.reply_id, reply_for(u"beta"), 5);  // beta's answer, late, during this wait
            answer_later(s.reply_id, reply_for(s.text), 60);           // then this query's own
            return kEverythingSendAccepted;
        };
        for (const char16_t* text : {u"gamma", u"delta"}) {
            Rows rows;
            ASSERT_EQ(everything_query(text, &rows.list, 0, 0, nullptr), 0) << s8(text);
            ASSERT_EQ(rows.count(), 1);
            EXPECT_EQ(s8(rows[0].title), s8(text) + ".txt");
        }
        for (auto& t : threads_) t.join();
        threads_.clear();
    }
}

TEST_F(EverythingQuery, ShutdownLeavesARunningQueryItsMemory) {
    everything_set_reply_wait_ms(1200);
    peer_.on_send = [](const Sent&) { return kEverythingSendAccepted; };
    std::atomic<int32_t> result{-1};
    std::thread worker([&] {
        Rows rows;
        result = everything_query(u"slow", &rows.list, 0, 0, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t0 = std::chrono::steady_clock::now();
    everything_ipc_shutdown();
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::milliseconds(1000));  // shutdown does not wait the query out
    // The query's reply still lands in memory it owns (the sanitizers see any use after free).
    deliver(last_sent(), reply_for(u"slow"));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    Rows after;
    EXPECT_EQ(everything_query(u"slow", &after.list, 0, 0, nullptr), 1);  // closed: unavailable
    ASSERT_EQ(everything_ipc_init(), 0);
}

TEST_F(EverythingQuery, ExplanatoryRowsForEachOutcome) {
    struct Case {
        const char* what;
        EverythingSend send;
        const char16_t* text;
        const char* title;
        const char* subtitle;
        IndexerStatus status;  // a failure is shown but never kept as the answer
    } cases[] = {
        {"no reply", kEverythingSendAccepted, u"x", "Everything IPC error",
         "Everything did not reply before the query timed out", kIndexerFailed},
        {"refused", kEverythingSendRefused, u"x", "Everything IPC error", "Everything rejected the IPC query",
         kIndexerFailed},
        {"empty text", kEverythingSendAccepted, u"", "No Everything results", "Filename: \"\"", kIndexerDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EverythingSend send = c.send;
        peer_.on_send = [send](const Sent&) { return send; };
        for (int paged = 0; paged < 2; ++paged) {
            Rows rows;
            const IndexerStatus status = paged ? everything_search_paged(c.text, nullptr, c.text, &rows.list, 0, 2000)
                                               : everything_search_capped(c.text, nullptr, &rows.list, 0);
            EXPECT_EQ(status, c.status);
            if (!paged && !*c.text) {
                EXPECT_EQ(rows.count(), 0);  // the capped search says nothing for no text
                continue;
            }
            ASSERT_EQ(rows.count(), 1);
            EXPECT_EQ(s8(rows[0].title), c.title);
            EXPECT_EQ(s8(rows[0].subtitle), c.subtitle);
            EXPECT_EQ(rows[0].kind, kKindInfo);
            EXPECT_EQ(rows[0].tag, '?');
            EXPECT_EQ(rows[0].score, 1);  // below any real result
            EXPECT_EQ(rows[0].path, nullptr);
        }
    }
    // A matching query that finds nothing quotes it, cut to 259 characters.
    peer_.on_send = [](const Sent& s) {
        deliver(s, ev_list_v2({}));
        return kEverythingSendAccepted;
    };
    const std::u16string very_long(300, u'q');
    Rows rows;
    everything_search_paged(very_long.c_str(), nullptr, nullptr, &rows.list, 0, 2000);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(s8(rows[0].subtitle), "Filename: \"" + std::string(259, 'q') + "\"");
}

// Everything chosen but not running: a way forward instead of an error, to start it when it is
// installed (found the way its installer leaves it) or to get it, and to switch to Windows Search.
TEST_F(EverythingQuery, NotRunningLeadsOnToStartItOrToWindowsSearch) {
    const std::u16string kKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Everything";
    struct Case {
        const char* what;
        std::function<void(FakeWorld&)> install;
        const char* program;  // null: not installed
    } cases[] = {
        {"not installed", [](FakeWorld&) {}, nullptr},
        {"the machine's entry names its folder",
         [&](FakeWorld& w) {
             w.registry.set_string(RegistryRoot::LocalMachine, kKey, u"InstallLocation", u"D:\\Tools\\Everything\\",
                                   win::kRegSz, RegistryView::Bits64);
             w.files.add_file(u"D:\\Tools\\Everything\\Everything.exe", "");
         },
         "D:\\Tools\\Everything\\Everything.exe"},
        {"the user's 32-bit entry names its icon",
         [&](FakeWorld& w) {
             w.registry.set_string(RegistryRoot::CurrentUser, kKey, u"DisplayIcon",
                                   u"\"C:\\Users\\user\\Apps\\Everything\\Everything.exe\",0", win::kRegSz,
                                   RegistryView::Bits32);
             w.files.add_file(u"C:\\Users\\user\\Apps\\Everything\\Everything.exe", "");
         },
         "C:\\Users\\user\\Apps\\Everything\\Everything.exe"},
        {"an entry whose program is gone, the usual folder",
         [&](FakeWorld& w) {
             w.registry.set_string(RegistryRoot::LocalMachine, kKey, u"InstallLocation", u"D:\\Gone", win::kRegSz,
                                   RegistryView::Bits64);
             w.files.add_file(u"C:\\Program Files\\Everything\\Everything.exe", "");
         },
         "C:\\Program Files\\Everything\\Everything.exe"},
        {"a folder named like the program", [](FakeWorld& w) { w.files.add_folder(u"C:\\Program Files\\Everything\\Everything.exe"); },
         nullptr},
    };
    peer_.running = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWorld world;
        PlatformScope scope(world.platform());
        c.install(world);
        Rows rows;
        EXPECT_EQ(everything_backend_search(u"report", 0, nullptr, u"report", &rows.list, 0, 0), kIndexerFailed);
        ASSERT_EQ(rows.count(), 2);
        const Row& first = rows[0];
        if (c.program) {
            EXPECT_EQ(s8(first.title), "Start Everything");
            EXPECT_EQ(s8(first.subtitle), "Everything is not running - start it in the background");
            EXPECT_EQ(s8(first.target), "\"" + std::string(c.program) + "\" -startup");
        } else {
            EXPECT_EQ(s8(first.title), "Get Everything");
            EXPECT_EQ(s8(first.subtitle), "Everything is not installed - get it at www.voidtools.com/downloads/");
            EXPECT_EQ(s8(first.target), "https://www.voidtools.com/downloads/");
        }
        EXPECT_EQ(first.kind, kKindSettings);
        EXPECT_EQ(first.score, 2);
        const Row& other = rows[1];
        EXPECT_EQ(s8(other.title), "Use Windows Search");
        EXPECT_EQ(other.kind, kKindOptIndexer);
        EXPECT_EQ(other.number, kIndexerWindowsSearch);
        EXPECT_EQ(other.score, 1);
        for (int32_t i = 0; i < rows.count(); ++i) EXPECT_EQ(rows[i].tag, '?');
    }
    EXPECT_TRUE(codes().empty());
}

TEST_F(EverythingQuery, ReceiverMissingIsSaidApart) {
    everything_ipc_shutdown();
    Rows rows;
    everything_search_paged(u"x", nullptr, nullptr, &rows.list, 0, 2000);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(s8(rows[0].subtitle), "Kestrune IPC receiver is unavailable");
    EXPECT_TRUE(codes().empty());
    ASSERT_EQ(everything_ipc_init(), 0);
}

TEST_F(EverythingQuery, BackendSendsEverythingsOwnSyntax) {
    peer_.on_send = [](const Sent& s) {
        deliver(s, reply_for(s.text));
        return kEverythingSendAccepted;
    };
    using Texts = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(RowList*)> call;
        Texts texts;  // the names that start with the query first, then the rest
        uint32_t max;
    } cases[] = {
        {"plain, capped", [](RowList* r) { everything_backend_search(u"abc def", 0, nullptr, u"abc", r, 0, 0); },
         {"startwith:abc def", "abc def"}, 50},
        {"folders only with extensions, many",
         [](RowList* r) { everything_backend_search(u"abc", 1, u"exe;lnk;appref-ms", u"abc", r, 0, 1); },
         {"folder: startwith:abc ext:exe;lnk;appref-ms", "folder: abc ext:exe;lnk;appref-ms"}, 2000},
        {"inside a folder", [](RowList* r) { everything_backend_search_in_folder(u"notes", u"C:\\Work\\", u"notes", r, 0); },
         {"path:\"C:\\Work\\\" startwith:notes", "path:\"C:\\Work\\\" notes"}, 2000},
        // A first word that is Everything's own syntax, a pattern or a path takes no "startwith:".
        {"a pattern", [](RowList* r) { everything_backend_search(u"*.pdf", 0, nullptr, u"*.pdf", r, 0, 1); }, {"*.pdf"}, 2000},
        {"a function", [](RowList* r) { everything_backend_search(u"ext:pdf tax", 0, nullptr, u"", r, 0, 0); },
         {"ext:pdf tax"}, 50},
        {"a path", [](RowList* r) { everything_backend_search(u"docs\\tax", 0, nullptr, u"", r, 0, 0); }, {"docs\\tax"}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer_.sent.clear();
        Rows rows;
        c.call(&rows.list);
        Texts texts;
        for (const Sent& sent : peer_.sent) {
            texts.push_back(u8(sent.text));
            EXPECT_EQ(sent.max, c.max);
            EXPECT_EQ(sent.offset, 0u);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(rows.count(), static_cast<int32_t>(c.texts.size()));
    }
    // The text sent stops at 2047 characters.
    peer_.sent.clear();
    const std::u16string huge(5000, u'h');
    Rows rows;
    everything_backend_search(huge.c_str(), 1, u"exe", nullptr, &rows.list, 0, 0);
    ASSERT_EQ(peer_.sent.size(), 2u);
    for (const Sent& sent : peer_.sent) EXPECT_EQ(sent.text.size(), 2047u);
}

// What Everything itself answers for a search text: the matching names sorted by name, the
// "startwith:" names alone when asked, max from offset.
std::vector<EvItem> everything_answer(const std::vector<EvItem>& items, const Sent& s) {
    std::u16string text = s.text;
    const bool prefix = text.rfind(u"startwith:", 0) == 0;
    if (prefix) text = text.substr(10);
    std::vector<EvItem> found;
    for (const EvItem& it : items) {
        const size_t at = it.name.find(text);
        if (prefix ? at == 0 : at != std::u16string::npos) found.push_back(it);
    }
    std::sort(found.begin(), found.end(), [](const EvItem& a, const EvItem& b) { return a.name < b.name; });
    found.erase(found.begin(), found.begin() + std::min<size_t>(s.offset, found.size()));
    if (found.size() > s.max) found.resize(s.max);
    return found;
}

// The best candidates reach the ranking: with thousands of names that sort before it, the name
// that starts with the query still comes back, once.
TEST_F(EverythingQuery, NamesThatStartWithTheQueryComeFirst) {
    std::vector<EvItem> items;
    for (int i = 0; i < 3000; ++i) items.push_back(EvItem{u"a report " + u16(std::to_string(10000 + i)) + u".txt", u"C:\\d"});
    items.push_back(EvItem{u"report.docx", u"C:\\d"});
    items.push_back(EvItem{u"reports", u"C:\\d", 1});
    peer_.on_send = [&items](const Sent& s) {
        deliver(s, ev_list_v2(everything_answer(items, s)));
        return kEverythingSendAccepted;
    };
    for (int many = 0; many < 2; ++many) {
        SCOPED_TRACE(many ? "many" : "capped");
        Rows rows;
        everything_backend_search(u"report", 0, nullptr, u"report", &rows.list, 0, many);
        std::vector<std::string> titles;
        for (int32_t i = 0; i < rows.count(); ++i) titles.push_back(s8(rows[i].title));
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "report.docx"), 1);
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "reports"), 1);
        EXPECT_EQ(rows.count(), many ? 2002 : 52);  // the two names, then a full page of the rest
    }
}

// A search cut short by a newer request says so, adds no explanatory row and asks nothing more.
TEST_F(EverythingQuery, ASearchCutShortSaysSoAndAsksNoMore) {
    workers_fail_thread_start(3);  // requests are live while the lanes are up; no lane thread needed
    workers_start();
    struct Case {
        const char* what;
        int many;
        int stale_at_send;  // the user types on while this send is answered; -1: before the search
        size_t sends;
    } cases[] = {
        {"capped, stale before", 0, -1, 0},
        {"capped, stale during the first request", 0, 0, 1},
        {"many, stale during the first request", 1, 0, 1},
        {"many, stale during the first full page", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer_.sent.clear();
        const int32_t generation = search_generation_next();
        if (c.stale_at_send < 0) search_generation_next();
        const int at = c.stale_at_send;
        peer_.on_send = [this, at](const Sent& s) {
            if (static_cast<int>(peer_.sent.size()) - 1 == at) search_generation_next();
            // A few names start with the query, a full page of others contain it.
            std::vector<EvItem> page(s.text.rfind(u"startwith:", 0) == 0 ? 3 : s.max, EvItem{u"f", u"C:\\p"});
            for (size_t i = 0; i < page.size(); ++i) page[i].name = u"f" + u16(std::to_string(s.offset + i));
            deliver(s, ev_list_v2(page));
            return kEverythingSendAccepted;
        };
        Rows rows;
        EXPECT_EQ(everything_backend_search(u"f", 0, nullptr, u"f", &rows.list, generation, c.many), kIndexerCutShort);
        EXPECT_EQ(peer_.sent.size(), c.sends);
        for (int32_t i = 0; i < rows.count(); ++i) EXPECT_NE(rows[i].tag, '?');
    }
}

TEST_F(EverythingQuery, PagedSearchAsksForTheNextPageOnlyWithoutALimit) {
    peer_.on_send = [](const Sent& s) {
        std::vector<EvItem> page(s.offset == 0 ? 2000 : 3, EvItem{u"f", u"C:\\p"});
        for (size_t i = 0; i < page.size(); ++i) page[i].name = u"f" + u16(std::to_string(s.offset + i));
        deliver(s, ev_list_v2(page));
        return kEverythingSendAccepted;
    };
    Rows limited;
    everything_search_paged(u"f", nullptr, nullptr, &limited.list, 0, 2000);
    EXPECT_EQ(limited.count(), 2000);
    ASSERT_EQ(peer_.sent.size(), 1u);

    peer_.sent.clear();
    Rows all;
    everything_search_paged(u"f", nullptr, nullptr, &all.list, 0, 0);
    EXPECT_EQ(all.count(), 2003);
    ASSERT_EQ(peer_.sent.size(), 2u);
    EXPECT_EQ(peer_.sent[1].offset, 2000u);
}

}  // namespace
