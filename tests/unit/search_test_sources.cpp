/*
 * Fakes a file indexer for the search tests: a backend whose two callbacks log each call into one
 * shared world and answer from rows the test seeds there. SearchTestSources installs that backend
 * in place of the current one and its destructor puts the saved one back. The constructor empties
 * the call log and seeded rows, turns every switch off, clears the apps index and flushes the
 * query cache, so each test starts from nothing. apps and packaged seed the FakeWorld and rebuild
 * the index.
 */
#include "unit/search_test_sources.h"

#include <chrono>
#include <thread>

#include "core/generation.h"
#include "core/utf.h"
#include "platform/fake/fake_world.h"
#include "search/query_cache.h"
#include "sources/app_index.h"

namespace {

// Allocated once and never deleted in this file, so a search callback still running on another
// thread after a test ends still has a world to touch.
SearchTestWorld* g_world = new SearchTestWorld;  // lives as long as any lane that may use it

void log_call(const std::string& what) {
    std::lock_guard<std::mutex> lock(g_world->mutex);
    g_world->calls.push_back(what);
}

// Copies each seed's texts into the list's arena. An empty path or target becomes null rather than
// an empty string, and is_folder is stored as 0 or 1.
void add_rows(RowList* out, const std::vector<SeedRow>& rows) {
    for (const SeedRow& s : rows) {
        Row r{};
        r.title = text_copy(s.title.c_str(), out->arena);
        r.subtitle = text_copy(s.subtitle.c_str(), out->arena);
        r.path = s.path.empty() ? nullptr : text_copy(s.path.c_str(), out->arena);
        r.target = s.target.empty() ? nullptr : text_copy(s.target.c_str(), out->arena);
        r.kind = s.kind;
        r.score = s.score;
        r.tag = s.tag;
        r.is_folder = s.is_folder ? 1 : 0;
        rowlist_add(out, &r);
    }
}

// The copy is taken under the same mutex that guards the call log, so a callback never reads the
// vector while the test thread changes it under that lock.
std::vector<SeedRow> snapshot(const std::vector<SeedRow>& rows) {
    std::lock_guard<std::mutex> lock(g_world->mutex);
    return rows;
}

IndexerStatus search(const char16_t* q, int folders_only, const char16_t*, const char16_t* highlight, RowList* out,
                     int32_t generation, int many) {
    log_call("search:" + u8s(q) + ":" + std::to_string(folders_only) + ":" + std::to_string(many) + ":" + u8s(highlight));
    if (g_world->invalidate_in_search) cache_invalidate();
    if (g_world->block_search.load()) {
        g_world->searches_running.fetch_add(1);
        // Polls every 1 ms until release is set or, unless block_ignores_stale is set, until the
        // caller's generation goes stale. searches_running lets a test see that a search is parked
        // here.
        while (!g_world->release.load() && (g_world->block_ignores_stale.load() || !is_stale(generation))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_world->searches_running.fetch_sub(1);
    }
    if (g_world->echo_search) add_rows(out, {SeedRow{q, u"echo", u"", u"", kKindOpen, 100, 'E'}});
    else add_rows(out, snapshot(g_world->indexer));
    return g_world->cut_short.load() ? kIndexerCutShort : kIndexerDone;
}
IndexerStatus search_in_folder(const char16_t* name, const char16_t* folder, const char16_t*, RowList* out, int32_t) {
    log_call("in_folder:" + u8s(folder) + ":" + u8s(name));
    if (g_world->echo_folder) {
        add_rows(out, {SeedRow{name, u"scoped", u"", u"", kKindOpen, 100, 'E'}});
        return kIndexerDone;
    }
    // The seeded rows whose title holds the name, and every information row.
    std::vector<SeedRow> rows;
    for (const SeedRow& r : snapshot(g_world->indexer))
        if (r.tag == '?' || text_contains_ci(r.title.c_str(), name)) rows.push_back(r);
    add_rows(out, rows);
    return kIndexerDone;
}

}  // namespace

SearchTestWorld& search_test_world() { return *g_world; }

std::string u8s(const char16_t* s) { return utf16_to_utf8(text_view(s)); }

SearchTestSources::SearchTestSources(FakeWorld& machine, int32_t indexer_id) : SearchTestSources(indexer_id) {
    machine_ = &machine;
}

SearchTestSources::SearchTestSources(int32_t indexer_id) : machine_(nullptr) {
    SearchTestWorld& w = *g_world;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.calls.clear();
        w.indexer.clear();
    }
    w.echo_search = w.echo_folder = w.invalidate_in_search = false;
    w.block_search = false;
    w.block_ignores_stale = false;
    w.release = false;
    w.cut_short = false;
    app_index_clear();
    backend_ = IndexerBackend{indexer_id, search, search_in_folder};
    // The previous backend is kept so the destructor can reinstall it.
    saved_indexer_ = indexer_backend_install(&backend_);
    // Flushed so answers cached under an earlier backend are not served to this test.
    cache_flush();
}

SearchTestSources::~SearchTestSources() {
    cache_flush();
    app_index_clear();
    indexer_backend_install(saved_indexer_);
}

void SearchTestSources::apps(const std::vector<std::u16string>& names) {
    // apps and packaged dereference machine_, which only the FakeWorld constructor sets; the
    // id-only constructor leaves it null.
    const std::u16string programs = machine_->files.known_folder(KnownFolder::Programs);
    for (const std::u16string& n : names) machine_->files.add_file(cat16(programs, u"\\", n, u".lnk"), "L");
    app_index_build();
    cache_flush();
}

void SearchTestSources::packaged(const std::vector<std::u16string>& names) {
    for (const std::u16string& n : names) machine_->apps_folder.add(n, cat16(n, u"!App"));
    app_index_build();
    cache_flush();
}

std::vector<std::u16string> SearchTestSources::numbered(const std::u16string& prefix, int n) {
    std::vector<std::u16string> names;
    // For prefix "App" and n 3 this gives App0, App1, App2; n of zero or less gives an empty list.
    for (int i = 0; i < n; ++i) names.push_back(cat16(prefix, utf8_to_utf16(std::to_string(i))));
    return names;
}

std::vector<std::string> search_test_calls() {
    std::lock_guard<std::mutex> lock(g_world->mutex);
    return g_world->calls;
}
