#include "sources/folder_walk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/row.h"
#include "platform/platform.h"
#include "match/fuzzy.h"
#include "core/generation.h"
#include "sources/drives.h"

namespace {

constexpr int32_t kExactTier = 110;

// A match the walk keeps until it ends: the rows are made once the walk knows which ones stay.
struct Found {
    int32_t score;
    uint32_t seq;  // the order the walk found it in
    std::u16string path;
    FileEntry entry;
};

// The kept matches form a heap ordered by this, so that its top is the one to give way first: the
// lowest score, and of equal scores the one found last.
bool stronger(const Found& a, const Found& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.seq < b.seq;
}

struct Walk {
    const char16_t* name;
    int32_t generation;
    WalkState state;
    std::u16string path;                         // the folder being listed, with its trailing backslash
    std::vector<std::vector<FileEntry>> levels;  // one listing buffer per depth, reused
    std::vector<Found> kept;                     // a heap by stronger once full
    uint32_t seq = 0;
};

bool out_of_time(const WalkState& s) { return os_clock().tick_ms() - s.started_at > kWalkMaxMs; }

// Keeps a match; at the row limit it takes the place of the weakest kept one, if it beats it.
void keep(Walk& w, int32_t score, const FileEntry& e) {
    WalkState& s = w.state;
    const uint32_t seq = w.seq++;
    if (w.kept.size() < kWalkMaxRows) {
        w.kept.push_back(Found{score, seq, w.path, e});
        if (w.kept.size() == kWalkMaxRows) std::make_heap(w.kept.begin(), w.kept.end(), stronger);
        return;
    }
    s.capped = 1;
    if (score > w.kept.front().score) {
        std::pop_heap(w.kept.begin(), w.kept.end(), stronger);
        Found& slot = w.kept.back();
        slot.score = score;
        slot.seq = seq;
        slot.path = w.path;
        slot.entry = e;
        std::push_heap(w.kept.begin(), w.kept.end(), stronger);
    }
    // Every kept row is an exact match: nothing further down can take a place.
    if (w.kept.front().score >= kExactTier) s.stopped = 1;
}

void visit(Walk& w, size_t depth) {
    WalkState& s = w.state;
    if (s.stopped || is_stale(w.generation)) return;
    if (++s.dirs_visited > kWalkMaxFolders) {
        s.stopped = 1;
        return;
    }
    // The clock is cheap to read: every folder looks, so one slow folder ends the walk at once.
    if (out_of_time(s)) {
        s.stopped = 1;
        return;
    }
    if (w.levels.size() <= depth) w.levels.resize(depth + 1);
    // The buffer is taken out while this level works: deeper levels may grow the vector of levels.
    std::vector<FileEntry> entries = std::move(w.levels[depth]);
    if (os_files().list(w.path, entries) == 0) {
        const size_t base = w.path.size();
        for (const FileEntry& e : entries) {
            if (s.stopped || is_stale(w.generation)) break;
            int32_t score = fuzzy_score(w.name, e.name.c_str(), kExactTier, 100, 85);
            // Room for the path, a trailing backslash and the terminator, or no row and no descent.
            if (base + e.name.size() + 2 >= kWalkPathCap) continue;
            w.path.resize(base);
            w.path += e.name;
            if (score >= 0) keep(w, score, e);
            if ((e.attributes & win::kAttrDirectory) && !(e.attributes & win::kAttrReparsePoint) && !s.stopped) {
                w.path += u'\\';
                visit(w, depth + 1);
            }
        }
        w.path.resize(base);
    }
    entries.clear();
    w.levels[depth] = std::move(entries);
}

}  // namespace

WalkState walk_folder_state(const char16_t* folder, const char16_t* name, RowList* out, int32_t generation) {
    Walk w{name, generation, WalkState{}, {}, {}, {}};
    if (!out || !folder || !folder[0] || !name || !name[0]) return w.state;
    w.path = folder;
    if (w.path.back() != u'\\' && w.path.back() != u'/') w.path += u'\\';
    if (w.path.size() + 1 >= kWalkPathCap) return w.state;
    w.state.started_at = os_clock().tick_ms();
    visit(w, 0);
    // What was kept, in the order it was found (a stopped or stale walk keeps what it found).
    std::sort(w.kept.begin(), w.kept.end(), [](const Found& a, const Found& b) { return a.seq < b.seq; });
    rowlist_reserve(out, static_cast<int32_t>(w.kept.size()));
    for (const Found& f : w.kept)
        if (child_row_add(out, f.entry, f.path, f.score) == 0) ++w.state.rows_found;
    return w.state;
}

void walk_folder(const char16_t* folder, const char16_t* name, RowList* out, int32_t generation) {
    walk_folder_state(folder, name, out, generation);
}
