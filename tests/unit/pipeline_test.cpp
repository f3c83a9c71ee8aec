// The search pipeline: which sources each form of query asks, in which order, with which shares
// and caps; the scoped search; the query cache; the pin search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "platform/fault/fault_files.h"
#include "core/generation.h"
#include "search/pipeline.h"
#include "search/query_cache.h"
#include "sources/commands.h"
#include "store/history.h"
#include "store/options.h"
#include "store/pins.h"
#include "support/u16.h"
#include "unit/search_test_sources.h"

namespace {

using Calls = std::vector<std::string>;

class Pipeline : public ::testing::Test {
protected:
    Pipeline() : scope_(world_.platform()) {
        options_reset();
        arena_ = arena_create(64 * 1024);
        rowlist_init(&out_, arena_);
    }
    ~Pipeline() override {
        options_reset();
        arena_destroy(arena_);
    }

    RowList& run(const char16_t* text, const char16_t* scope = nullptr) {
        rowlist_init(&out_, arena_);
        run_query(text, scope, &out_, 0);
        return out_;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (int32_t i = 0; i < out_.count; ++i) t.push_back(u8s(out_.items[i].title));
        return t;
    }
    // The rows' tags in list order.
    std::string tags() const {
        std::string t;
        for (int32_t i = 0; i < out_.count; ++i) t += out_.items[i].tag;
        return t;
    }
    int32_t count_tag(char tag) const {
        const std::string t = tags();
        return static_cast<int32_t>(std::count(t.begin(), t.end(), tag));
    }
    // Indexer rows.
    static std::vector<SeedRow> numbered(const char* prefix, int n, int base_score, char tag, int32_t kind = kKindOpen) {
        std::vector<SeedRow> rows;
        for (int i = 0; i < n; ++i) {
            std::u16string t = u16(cat8(prefix, std::to_string(i)));
            rows.push_back(SeedRow{t, u"", u"", cat16(u"target:", t), kind, base_score + i, tag});
        }
        return rows;
    }
    // Other programs' windows with these titles, each of its own process.
    void windows(const std::vector<std::u16string>& titles) {
        uint32_t pid = 500;
        for (const std::u16string& t : titles) {
            world_.processes.add(pid, u"app.exe", u"C:\\Apps\\app.exe");
            world_.desktop_windows.add(pid++, t, u"C:\\Apps\\app.exe");
        }
    }
    SearchTestWorld& w() { return sources_.world(); }
    void clear_calls() {
        std::lock_guard<std::mutex> lock(w().mutex);
        w().calls.clear();
    }

    FakeWorld world_;
    PlatformScope scope_;
    SearchTestSources sources_{world_, 0};
    Arena* arena_;
    RowList out_{};
};

TEST_F(Pipeline, CommandsAnswerAloneAndAreNotCached) {
    RowList& r = run(u"exit");
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(u8s(r.items[0].title), "Exit Kestrune");
    EXPECT_EQ(u8s(r.items[0].subtitle), "Quit the launcher");
    EXPECT_EQ(r.items[0].kind, kKindExit);
    EXPECT_EQ(r.items[0].score, 1000);
    EXPECT_EQ(r.items[0].tag, 'X');

    // "kill" lists the processes alone, by score; "gen" the password tool's rows alone.
    world_.processes.add(40, u"quills.exe", u"C:\\Apps\\quills.exe");
    world_.processes.add(41, u"quill.exe", u"C:\\Apps\\quill.exe");
    run(u"KILL  quill");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kill quill.exe", "Kill quills.exe"}));  // by score
    EXPECT_EQ(tags(), "KK");
    EXPECT_GE(out_.items[0].score, out_.items[1].score);
    run(u"gen 24");
    ASSERT_GE(out_.count, 1);
    for (int32_t i = 0; i < out_.count; ++i) EXPECT_EQ(out_.items[i].kind, kKindCopyText) << i;
    const std::string password = u8s(out_.items[0].title);
    // Neither is kept: a process started meanwhile shows, a fresh password is made.
    world_.processes.add(42, u"quillpad.exe", u"C:\\Apps\\quillpad.exe");
    run(u"KILL  quill");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kill quill.exe", "Kill quillpad.exe", "Kill quills.exe"}));
    run(u"gen 24");
    ASSERT_GE(out_.count, 1);
    EXPECT_NE(u8s(out_.items[0].title), password);
    EXPECT_EQ(search_test_calls(), Calls{});  // no file search for any of them
}

TEST_F(Pipeline, FullMergeAsksEverySourceWithItsShare) {
    sources_.apps(SearchTestSources::numbered(u"qqqx app ", 40));
    sources_.packaged(SearchTestSources::numbered(u"qqqx pkg ", 35));
    std::vector<std::u16string> wins = SearchTestSources::numbered(u"qqqx win ", 15);
    windows(wins);
    w().indexer = numbered("file", 5, 1, 'W');
    options_toggle_uncapped();
    run(u"qqqx ");
    EXPECT_EQ(search_test_calls(), Calls{"search:qqqx:0:0:qqqx"});
    EXPECT_EQ(count_tag('A'), 30);  // each source's share
    EXPECT_EQ(count_tag('T'), 30);
    EXPECT_EQ(count_tag('N'), 10);
    EXPECT_EQ(count_tag('W'), 5);
    ASSERT_EQ(out_.count, 76);
    EXPECT_EQ(u8s(out_.items[75].title), "Search the web");
    for (int32_t i = 1; i < 75; ++i) EXPECT_GE(out_.items[i - 1].score, out_.items[i].score);
    const std::vector<std::string> all = titles();

    // The merged list keeps its 50 best rows; the web search still ends it.
    options_toggle_uncapped();
    run(u"qqqx ");
    ASSERT_EQ(out_.count, 51);
    std::vector<std::string> best(all.begin(), all.begin() + 50);
    best.push_back("Search the web");
    EXPECT_EQ(titles(), best);

    // An extension query asks the indexer for many results and is not capped.
    w().indexer = numbered("f", 60, 1, 'W');
    run(u"*.qqqx");
    EXPECT_EQ(search_test_calls().back(), "search:*.qqqx:0:1:*.qqqx");
    EXPECT_EQ(count_tag('W'), 60);
}

TEST_F(Pipeline, SystemCommandsHaveAShareOfTen) {
    RowList all;
    rowlist_init(&all, arena_);
    search_commands(u"o", &all);
    ASSERT_GT(all.count, 10);  // more commands match than their share
    run(u"o");
    EXPECT_EQ(count_tag('C'), 10);
}

TEST_F(Pipeline, NoCapOptionKeepsEveryMergedRow) {
    sources_.apps(SearchTestSources::numbered(u"qqqx app ", 40));
    sources_.packaged(SearchTestSources::numbered(u"qqqx pkg ", 35));
    EXPECT_EQ(run(u"qqqx").count, 51);  // and the web search row
    options_toggle_uncapped();  // cached results are stale: the next run is computed afresh
    EXPECT_EQ(run(u"qqqx").count, 61);
}

TEST_F(Pipeline, EmptyTextAndDriveListing) {
    sources_.apps({u"app0", u"app1", u"app2"});
    world_.volumes.add(u'C', FakeDrive{.label = u"Zeta"});
    world_.volumes.add(u'D', FakeDrive{.label = u"Archive"});
    run(u"");
    EXPECT_EQ(titles(), (std::vector<std::string>{"app0", "app1", "app2", "Windows Settings"}));  // every app
    const std::vector<std::string> drives{"Zeta (C:)", "Archive (D:)"};  // the source's order, not by title
    run(u"\\");
    EXPECT_EQ(titles(), drives);
    run(u":");
    EXPECT_EQ(titles(), drives);
    EXPECT_EQ(search_test_calls(), Calls{});
    options_toggle_folders_only();
    run(u"");  // folders-only mode lists the drives instead of the apps
    EXPECT_EQ(titles(), drives);
}

TEST_F(Pipeline, DriveFilterScoresDrivesOrFallsBackToAPlainQuery) {
    world_.volumes.add(u'C', FakeDrive{.label = u"Cedar"});
    world_.volumes.add(u'D', FakeDrive{.label = u"Store", .file_system = u"FAT32"});
    run(u"\\ced");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(u8s(out_.items[0].title), "Cedar (C:)");
    EXPECT_EQ(out_.items[0].score, 100);
    run(u"/fat32");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(u8s(out_.items[0].title), "Store (D:)");
    EXPECT_EQ(out_.items[0].score, 90);  // matched through the subtitle
    EXPECT_EQ(search_test_calls(), Calls{});
    w().indexer = {SeedRow{u"zzz notes", u"", u"C:\\zzz notes", u"C:\\zzz notes", kKindOpen, 80, 'W'}};
    run(u"\\zzz\\");  // no drive matches: the filter is searched as a folder query
    EXPECT_EQ(search_test_calls(), Calls{"search:zzz:1:1:zzz"});  // the index is asked for folders
    EXPECT_EQ(count_tag('W'), 0);  // the indexer's row is not a folder all the same
}

TEST_F(Pipeline, FolderQueriesKeepFoldersOnly) {
    for (int i = 0; i < 60; ++i) {
        std::u16string name = u16(cat8("dir", std::to_string(i)));
        w().indexer.push_back(SeedRow{name, u"", cat16(u"C:\\", name), cat16(u"C:\\", name), kKindOpen, 80, 'W', true});
    }
    w().indexer.push_back(SeedRow{u"file.txt", u"", u"C:\\file.txt", u"C:\\file.txt", kKindOpen, 99, 'W'});
    run(u"docs\\");
    EXPECT_EQ(search_test_calls(), Calls{"search:docs:1:1:docs"});  // the index is asked for folders
    EXPECT_EQ(count_tag('W'), 60);  // folders only, no cap
    options_toggle_folders_only();
    run(u"docs");
    EXPECT_EQ(search_test_calls().back(), "search:docs:1:1:docs");
    EXPECT_EQ(out_.count, 50);
    EXPECT_EQ(count_tag('W'), 50);  // folders only, no answers to the text
}

TEST_F(Pipeline, ScopedSearchDropsWhatItFindsAgain) {
    const char16_t* scope = u"C:\\Work\\";
    world_.files.add_file(u"C:\\Work\\zzzshallow_a.txt", "");
    world_.files.add_file(u"C:\\Work\\other.txt", "");
    world_.files.add_file(u"C:\\Work\\sub\\zzzshallow_b.txt", "");
    // The indexer names a child again, in other case: it shows once, as the child.
    w().indexer = {SeedRow{u"zzzshallow_a.txt", u"", u"c:\\work\\ZZZSHALLOW_A.txt", u"", kKindOpen, 90, 'E'}};
    run(u"zzzshallow", scope);
    EXPECT_EQ(titles(), std::vector<std::string>{"zzzshallow_a.txt"});
    EXPECT_EQ(tags(), "F");
    EXPECT_EQ(search_test_calls(), Calls{"in_folder:C:\\Work\\:zzzshallow"});

    // The indexer knows nothing there: the walk finds the child again and the file below it.
    w().indexer.clear();
    clear_calls();
    run(u"zzzshallow", scope);
    EXPECT_EQ(titles(), (std::vector<std::string>{"zzzshallow_a.txt", "zzzshallow_b.txt"}));
    EXPECT_EQ(search_test_calls().front(), "in_folder:C:\\Work\\:zzzshallow");
    const size_t calls = search_test_calls().size();
    run(u"zzzshallow", scope);  // scoped results are not cached
    EXPECT_EQ(search_test_calls().size(), 2 * calls);

    RowList preview;
    rowlist_init(&preview, arena_);
    EXPECT_EQ(run_scoped_preview(u"zzzshallow", scope, &preview), 1);
    ASSERT_EQ(preview.count, 1);
    EXPECT_EQ(u8s(preview.items[0].title), "zzzshallow_a.txt");
    EXPECT_EQ(run_scoped_preview(u"", scope, &preview), 0);
    EXPECT_EQ(run_scoped_preview(u"zzzshallow", nullptr, &preview), 0);
    EXPECT_EQ(run_scoped_preview(u"\\", scope, &preview), 0);
}

TEST_F(Pipeline, ScopedSearchWithoutAnswerSaysSo) {
    world_.files.add_file(u"C:\\Work\\other.txt", "");
    world_.files.add_file(u"C:\\Work\\deep\\qqqq.txt", "");
    run(u"qqqq.doc", u"C:\\Work\\");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(out_.items[0].kind, kKindInfo);
    EXPECT_EQ(out_.items[0].tag, '?');
    EXPECT_EQ(out_.items[0].score, 1);
    EXPECT_EQ(u8s(out_.items[0].title), "No Everything results");
    EXPECT_EQ(u8s(out_.items[0].subtitle), "Filename: \"path:\"C:\\Work\\\" qqqq.doc\"");

    // A folder the indexer knows keeps what the indexer reported and is not walked (the walk
    // would find deep\qqqq.txt).
    w().indexer = {SeedRow{u"No results", u"", u"", u"", kKindInfo, 0, '?'},
                   SeedRow{u"deep", u"", u"C:\\Work\\deep", u"C:\\Work\\deep", kKindOpen, 100, 'E', true},
                   SeedRow{u"other.txt", u"", u"C:\\Work\\other.txt", u"C:\\Work\\other.txt", kKindOpen, 90, 'E'}};
    run(u"qqqq", u"C:\\Work\\");
    EXPECT_EQ(titles(), std::vector<std::string>{"No results"});
}

TEST_F(Pipeline, ScopeListingIsInShortestPathOrderAndFoldersOnlyWithASlash) {
    const char16_t* scope = u"C:\\zzzscope\\";
    world_.files.add_file(u"C:\\zzzscope\\zzzscope_b.txt", "");
    world_.files.add_file(u"C:\\zzzscope\\zzzscope_a.txt", "");
    world_.files.add_folder(u"C:\\zzzscope\\zzzscope_d");
    run(u"", scope);
    EXPECT_EQ(titles(), (std::vector<std::string>{"zzzscope_d", "zzzscope_a.txt", "zzzscope_b.txt"}));
    run(u"\\", scope);
    EXPECT_EQ(titles(), std::vector<std::string>{"zzzscope_d"});
}

TEST_F(Pipeline, CacheAnswersRepeatsUntilTheGenerationMoves) {
    sources_.apps({u"qqqx app0", u"qqqx app1", u"qqqx app2"});
    run(u"qqqx");
    std::vector<std::string> first = titles();
    run(u"qqqx");
    EXPECT_EQ(titles(), first);
    EXPECT_EQ(search_test_calls().size(), 1u);  // the second run asked nobody
    cache_invalidate();
    run(u"qqqx");
    EXPECT_EQ(search_test_calls().size(), 2u);

    // A result computed while something changed is never answered from the cache.
    w().invalidate_in_search = true;
    run(u"qqqy");
    w().invalidate_in_search = false;
    run(u"qqqy");
    EXPECT_EQ(search_test_calls().size(), 4u);
}

// An answer the indexer cut short (its request went stale) holds part of the files: it is never
// served for its text again, whichever form of query asked.
TEST_F(Pipeline, AListTheIndexerCutShortIsNotCached) {
    w().indexer = numbered("part", 2, 100, 'W', kKindOpen);
    for (const char16_t* text : {u"quar", u"quar\\", u"*.quar"}) {
        SCOPED_TRACE(u8s(text));
        clear_calls();
        w().cut_short = true;
        run(text);
        w().cut_short = false;
        run(text);
        run(text);
        size_t searches = 0;
        for (const std::string& c : search_test_calls()) searches += c.rfind("search:", 0) == 0;
        EXPECT_EQ(searches, 2u);  // the cut answer was not kept; the complete one was
    }
    options_toggle_folders_only();
    clear_calls();
    w().cut_short = true;
    run(u"quar");
    w().cut_short = false;
    run(u"quar");
    EXPECT_EQ(search_test_calls().size(), 2u);
}

// Information and guidance rows rank below every real match, whatever their score and whatever
// the history adds to them; the web search row still ends the list.
TEST_F(Pipeline, GuidanceRowsSitBelowEveryRealMatch) {
    sources_.apps({u"Kestrune Marker Probe"});
    w().indexer = {SeedRow{u"Windows Search is off", u"", u"", u"", kKindIndexingOptions, 1000, '?'},
                   SeedRow{u"Get Everything", u"", u"", u"https://www.voidtools.com/downloads/", kKindSettings, 900, '?'}};
    Row launched{};
    launched.title = const_cast<char16_t*>(u"Windows Search is off");
    launched.kind = kKindIndexingOptions;
    for (int i = 0; i < 10; ++i) history_record(&launched);
    run(u"kestrune marker");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kestrune Marker Probe", "Windows Search is off", "Get Everything",
                                                  "Search the web"}));
}

TEST_F(Pipeline, AfterAnInvalidationTheKeysStaleSlotIsReused) {
    sources_.apps({u"qqqs app0", u"qqqs app1", u"qqqs app2"});
    cache_flush();
    run(u"qqqs");
    const std::vector<std::string> first = titles();
    cache_invalidate();
    clear_calls();
    for (int i = 0; i < 3; ++i) run(u"qqqs");
    // The first repeat asks the sources again; the two after it are answered from the cache.
    EXPECT_EQ(search_test_calls(), Calls{"search:qqqs:0:0:qqqs"});
    // The fresh result went into the stale slot of its key: one slot in all.
    EXPECT_EQ(cache_used_slots(), 1);
    EXPECT_EQ(titles(), first);
    EXPECT_EQ(count_tag('A'), 3);

    // A current result is never replaced by one computed under an older generation.
    uint32_t old_generation = cache_generation();
    cache_invalidate();
    run(u"qqqs");
    cache_store_as(u"qqqs", &out_, old_generation);
    clear_calls();
    run(u"qqqs");
    EXPECT_EQ(search_test_calls(), Calls{});
    EXPECT_EQ(cache_used_slots(), 1);
}

TEST_F(Pipeline, CacheKeysUpTo128UnitsAndResultsUpTo5000Rows) {
    struct Case {
        std::u16string text;
        int indexer_rows;  // the web search row ends each list
        bool cached;
    };
    const Case cases[] = {
        {std::u16string(128, u'q'), 1, true},
        {std::u16string(129, u'q'), 1, false},
        {u"*.qq", 4999, true},  // an extension query keeps every row
        {u"*.qr", 5000, false},
    };
    for (const Case& c : cases) {
        w().indexer = numbered("f", c.indexer_rows, 1, 'W');
        clear_calls();
        run(c.text.c_str());
        size_t once = search_test_calls().size();
        run(c.text.c_str());
        EXPECT_EQ(search_test_calls().size(), c.cached ? once : 2 * once) << u8(c.text).size();
    }
}

TEST_F(Pipeline, CacheEvictsTheLeastRecentlyUsedSlot) {
    Arena* a = arena_create(4096);
    RowList rows;
    rowlist_init(&rows, a);
    rowlist_add_fields(&rows, u"row", nullptr, nullptr, nullptr, kKindOpen, 1);
    auto key = [](int i) { return u16(cat8("key", std::to_string(i))); };
    for (int i = 0; i < kCacheSlots; ++i) cache_store(key(i).c_str(), &rows);
    EXPECT_EQ(cache_used_slots(), kCacheSlots);
    RowList got;
    rowlist_init(&got, a);
    EXPECT_EQ(cache_lookup(key(0).c_str(), &got), 1);  // key0 is now the most recent
    cache_store(u"new", &rows);                          // evicts key1
    EXPECT_EQ(cache_lookup(key(1).c_str(), &got), 0);
    EXPECT_EQ(cache_lookup(key(0).c_str(), &got), 1);
    EXPECT_EQ(cache_lookup(u"new", &got), 1);
    EXPECT_EQ(cache_lookup(u"NEW", &got), 0);  // keys are exact
    EXPECT_EQ(got.count, 3);
    // The flush at every hide gives the slots' blocks back: an idle launcher holds none of them.
    ArenaStats full = arena_stats();
    cache_flush();
    ArenaStats flushed = arena_stats();
    EXPECT_EQ(cache_used_slots(), 0);
    EXPECT_LE(flushed.arenas, full.arenas - kCacheSlots);
    EXPECT_LE(flushed.reserved, full.reserved - kCacheSlots * 64 * 1024);
    EXPECT_EQ(cache_lookup(key(0).c_str(), &got), 0);
    cache_store(u"again", &rows);  // the slots work again after the flush
    EXPECT_EQ(cache_lookup(u"again", &got), 1);
    arena_destroy(a);
}

TEST_F(Pipeline, CacheFreeReleasesEverySlotAndTheHistory) {
    sources_.apps(SearchTestSources::numbered(u"q app ", 20));
    for (int i = 0; i < 10; ++i) run(u16(cat8("q", std::to_string(i))).c_str());
    ArenaStats before = arena_stats();
    cache_free();
    ArenaStats after = arena_stats();
    EXPECT_LT(after.blocks, before.blocks);
    EXPECT_EQ(cache_used_slots(), 0);
    run(u"q app");  // usable again afterwards
    EXPECT_EQ(count_tag('A'), 20);
}

class PinSearch : public Pipeline {
protected:
    void pin(const char16_t* path, const char16_t* param, const char16_t* title, const char16_t* sub, int32_t kind) {
        ASSERT_EQ(pin_toggle(path, param, title, sub, kind), 1);
    }
    RowList& pins(const char16_t* q) {
        rowlist_init(&out_, arena_);
        search_pins(q, &out_);
        return out_;
    }
};

TEST_F(PinSearch, ScoresKindsAndSubtitles) {
    world_.files.add_file(u"C:\\Apps\\brave.exe", "x");
    world_.files.add_file(u"C:\\Apps\\raddbg.exe", "x");
    world_.files.add_file(u"C:\\Links\\Notes.LNK", "x");
    pin(u"C:\\Apps\\brave.exe", nullptr, u"Brave", nullptr, kKindOpen);
    pin(u"C:\\Apps\\raddbg.exe", nullptr, u"raddbg", nullptr, kKindOpen);
    pin(u"C:\\Apps\\gone-ra.exe", nullptr, u"gone ra", nullptr, kKindOpen);
    pin(nullptr, u"ms-settings:bluetooth", u"Bluetooth", u"Devices", kKindSettings);
    pin(u"C:\\Links\\Notes.LNK", nullptr, u"Notes", nullptr, kKindOpen);
    pin(nullptr, nullptr, u"Lock", u"Lock the computer", kKindLock);

    pins(u"ra");
    ASSERT_EQ(out_.count, 2);  // the pin whose file is gone is left out; pin order is kept
    EXPECT_EQ(u8s(out_.items[0].title), "raddbg");
    EXPECT_EQ(out_.items[0].score, 660);
    EXPECT_EQ(u8s(out_.items[1].title), "Brave");
    EXPECT_EQ(out_.items[1].score, 588);
    EXPECT_EQ(u8s(out_.items[1].subtitle), "C:\\Apps\\brave.exe");
    EXPECT_EQ(out_.items[1].tag, 'P');

    pins(u"  bluetooth");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(out_.items[0].kind, kKindSettings);
    EXPECT_EQ(u8s(out_.items[0].target), "ms-settings:bluetooth");
    EXPECT_EQ(out_.items[0].path, nullptr);

    pins(u"notes");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(u8s(out_.items[0].subtitle), "Application");
    pins(u"lock");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(out_.items[0].kind, kKindLock);
    EXPECT_EQ(out_.items[0].target, nullptr);
    EXPECT_EQ(pins(u"").count, 0);
    EXPECT_EQ(pins(u"   ").count, 0);
}

TEST_F(PinSearch, PinsTheSystemRefusesToLookAtStay) {
    world_.files.add_file(u"C:\\Locked\\raddbg.exe", "x");
    world_.files.set_access_denied(u"C:\\Locked\\raddbg.exe");
    pin(u"C:\\Locked\\raddbg.exe", nullptr, u"raddbg", nullptr, kKindOpen);
    pin(u"C:\\Gone\\radgone.exe", nullptr, u"radgone", nullptr, kKindOpen);
    pins(u"rad");
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(u8s(out_.items[0].title), "raddbg");
}

// Queries of 3, 7, 11... units fill their folded copy to an 8-byte boundary: the unit after it
// belongs to the next allocation and must stay untouched.
TEST_F(PinSearch, FoldedQueryStaysInsideItsCopy) {
    pin(nullptr, nullptr, u"ABCDEFGHIJK lock", u"", kKindLock);
    constexpr char16_t kCanary = 0xBEEF;
    for (const char16_t* q : {u"ABC", u"ABCDEFG", u"ABCDEFGHIJK"}) {
        size_t n = std::char_traits<char16_t>::length(q);
        Arena* scratch = scratch_arena();
        ArenaMark mark = arena_mark(scratch);
        char16_t* probe = arena_new_array<char16_t>(scratch, 32);
        ASSERT_NE(probe, nullptr);
        std::fill(probe, probe + 32, kCanary);
        arena_rewind(scratch, mark);  // the folded copy is the next allocation: it lands on probe
        pins(q);
        EXPECT_EQ(out_.count, 1) << u8s(q);
        EXPECT_EQ(probe[n], 0) << u8s(q);
        EXPECT_EQ(probe[n + 1], kCanary) << u8s(q);
    }
}

TEST_F(PinSearch, PinsAreReadAgainOnlyWhenTheyChange) {
    world_.files.add_file(u"C:\\Apps\\brave.exe", "x");
    pin(u"C:\\Apps\\brave.exe", nullptr, u"Brave", nullptr, kKindOpen);
    FaultFiles counting(&world_.files);
    Platform p = world_.platform();
    p.files = &counting;
    PlatformScope installed(p);
    auto reads_after = [&](const char16_t* q) {
        counting.reads = 0;
        pins(q);
        return counting.reads;
    };
    EXPECT_EQ(reads_after(u"bra"), 1);
    EXPECT_EQ(reads_after(u"brav"), 0);
    EXPECT_EQ(out_.count, 1);
    // A pin added here is seen by the next search.
    pin(nullptr, u"ms-settings:bluetooth", u"Bravo settings", u"", kKindSettings);
    EXPECT_EQ(reads_after(u"bra"), 1);
    EXPECT_EQ(out_.count, 2);
    EXPECT_EQ(reads_after(u"bra"), 0);
    // So is a file another process rewrote (another size), and one written back at another time.
    std::u16string dat = world_.files.known_folder(KnownFolder::RoamingAppData) + u"\\Kestrune\\quick_access.dat";
    std::string bytes = *world_.files.contents(dat);
    world_.files.add_file(dat, "[pin]\nact=15\ntitle=Brave lock\n");
    EXPECT_EQ(reads_after(u"bra"), 1);
    ASSERT_EQ(out_.count, 1);
    EXPECT_EQ(out_.items[0].kind, kKindLock);
    world_.clock.advance_ms(1000);
    ASSERT_EQ(world_.files.write(dat, "[pin]\nact=12\ntitle=Brave lock\n"), 0u);  // same size
    EXPECT_EQ(reads_after(u"bra"), 1);
    EXPECT_EQ(out_.items[0].kind, 12);
    // The cache flush (the window hides) reads them again.
    cache_flush();
    EXPECT_EQ(reads_after(u"bra"), 1);
}

TEST_F(PinSearch, PinnedAppShowsOnceAsThePin) {
    sources_.apps({u"Brave"});
    const std::u16string shortcut = world_.files.known_folder(KnownFolder::Programs) + u"\\Brave.lnk";
    pin(shortcut.c_str(), nullptr, u"Brave", nullptr, kKindOpen);
    run(u"brave");
    int found = 0;
    for (int32_t i = 0; i < out_.count; ++i) {
        if (u8s(out_.items[i].title) == "Brave") {
            ++found;
            EXPECT_EQ(out_.items[i].tag, 'P');
        }
    }
    EXPECT_EQ(found, 1);
}

TEST_F(Pipeline, HistoryBoostLiftsALaunchedRow) {
    Row launched{};
    launched.title = const_cast<char16_t*>(u"Advanced display settings");
    launched.target = const_cast<char16_t*>(u"ms-settings:display-advanced");
    launched.kind = kKindSettings;
    history_record(&launched);
    run(u"display");
    ASSERT_GT(out_.count, 1);
    EXPECT_EQ(u8s(out_.items[0].title), "Advanced display settings");
}

TEST_F(Pipeline, LocalPreviewUsesOnlyLocalSources) {
    RowList preview;
    rowlist_init(&preview, arena_);
    for (const char16_t* t : {u"", u"kill note", u"exit", u":", u"\\c", u"docs\\", u"  "}) {
        EXPECT_EQ(run_local_preview(t, nullptr, &preview), 0) << u8s(t);
    }
    EXPECT_EQ(run_local_preview(u"terminal", u"C:\\", &preview), 0);
    sources_.apps({u"Windows Terminal"});
    windows({u"Terminal - build"});
    EXPECT_EQ(run_local_preview(u"terminal", nullptr, &preview), 1);
    std::string preview_tags;
    for (int32_t i = 0; i < preview.count; ++i) preview_tags += preview.items[i].tag;
    // Settings, apps, the windows and the web search; the file indexer is not asked.
    for (char t : preview_tags) EXPECT_NE(std::string("SACPTNB=").find(t), std::string::npos) << preview_tags;
    EXPECT_NE(preview_tags.find('A'), std::string::npos) << preview_tags;
    EXPECT_NE(preview_tags.find('N'), std::string::npos) << preview_tags;
    for (const std::string& c : search_test_calls()) EXPECT_NE(c.rfind("search:", 0), 0u) << c;
    options_toggle_folders_only();
    rowlist_init(&preview, arena_);
    EXPECT_EQ(run_local_preview(u"terminal", nullptr, &preview), 0);
}

}  // namespace

namespace {

TEST(IndexerBackendSwitch, FollowsTheIndexerOption) {
    const IndexerBackend* saved = indexer_backend_install(nullptr);
    EXPECT_EQ(indexer_backend()->id, kIndexerWindowsSearch);
    uint32_t g = cache_generation();
    options_set_indexer(kIndexerEverything);
    EXPECT_EQ(indexer_backend(), &kEverythingBackend);
    EXPECT_NE(cache_generation(), g);
    options_set_indexer(kIndexerWindowsSearch);
    EXPECT_EQ(indexer_backend(), &kWindowsSearchBackend);
    options_reset();
    indexer_backend_install(saved);
}

}  // namespace
