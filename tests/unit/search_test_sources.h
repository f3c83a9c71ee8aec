// The search tests' machine: the real sources over a FakeWorld the test seeds (Start Menu
// shortcuts, packaged apps, files, drives, processes, windows), and a file indexer of the test's
// own in place of Everything or Windows Search that logs each call and answers from rows the
// test seeds.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/row.h"
#include "core/text.h"
#include "indexers/active_indexer.h"

class FakeWorld;

struct SeedRow {
    std::u16string title;
    std::u16string subtitle;
    std::u16string path;
    std::u16string target;
    int32_t kind = kKindOpen;
    int32_t score = 100;
    char tag = 'A';
    bool is_folder = false;
};

// The test indexer's side.
struct SearchTestWorld {
    std::mutex mutex;
    // "search:<query>:<folders_only>:<many>:<highlight>" and "in_folder:<folder>:<name>".
    std::vector<std::string> calls;
    // What search answers; search_in_folder answers the rows whose title holds the name and the
    // information rows (tag '?').
    std::vector<SeedRow> indexer;
    bool echo_search = false;  // search answers one row titled with the query (subtitle "echo")
    bool echo_folder = false;  // search_in_folder answers one row titled with the name (subtitle "scoped")
    bool invalidate_in_search = false;  // search moves the cache generation on
    // search blocks until the generation goes stale (or release is set).
    std::atomic<bool> block_search{false};
    std::atomic<bool> block_ignores_stale{false};
    std::atomic<bool> release{false};
    std::atomic<bool> cut_short{false};  // search reports its answer as cut short
    std::atomic<int> searches_running{0};
};

SearchTestWorld& search_test_world();

// Installs the test indexer with the given id; the destructor puts the previous indexer back,
// empties the apps index and the query cache. machine: the installed FakeWorld that apps and
// packaged seed (none: nothing to seed).
class SearchTestSources {
public:
    explicit SearchTestSources(FakeWorld& machine, int32_t indexer_id = 0);
    explicit SearchTestSources(int32_t indexer_id);
    ~SearchTestSources();
    SearchTestSources(const SearchTestSources&) = delete;
    SearchTestSources& operator=(const SearchTestSources&) = delete;
    SearchTestWorld& world() { return search_test_world(); }

    // Start Menu shortcuts of these names (the apps' titles) and packaged apps; the index is
    // built again with everything seeded so far.
    void apps(const std::vector<std::u16string>& names);
    void packaged(const std::vector<std::u16string>& names);
    // Numbered names: "<prefix>0", "<prefix>1", ...
    static std::vector<std::u16string> numbered(const std::u16string& prefix, int n);

private:
    FakeWorld* machine_;
    const IndexerBackend* saved_indexer_;
    IndexerBackend backend_;
};

// The test indexer's calls, oldest first.
std::vector<std::string> search_test_calls();

// Joins texts by appending (operator+ on temporaries trips a false -Wrestrict in mingw g++ 12 -O3).
template <typename... Parts>
std::string cat8(const Parts&... parts) {
    std::string s;
    (s.append(parts), ...);
    return s;
}
template <typename... Parts>
std::u16string cat16(const Parts&... parts) {
    std::u16string s;
    (s.append(parts), ...);
    return s;
}
std::string u8s(const char16_t* s);
