/*
 * Keeps the launch history in one process-wide store guarded by history_lock: an array of entries
 * whose texts and array all come from one arena. The first operation that needs the store loads it
 * from history.dat, or imports it once from history.json. history_record and history_forget change
 * the array, drop the sorted index, rewrite the whole file and bump the cache generation;
 * history_boost and history_recents only read the entries. The next boost after a change rebuilds
 * the sorted index for a binary search by key, and falls back to a linear scan when memory runs
 * out. A failed read sets read_failed, which blocks every save until the store is unloaded and a
 * later load succeeds.
 */
#include "store/history.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "core/utf.h"
#include "platform/platform.h"
#include "core/generation.h"
#include "store/data_dir.h"
#include "store/data_file.h"
#include "store/json_scan.h"

namespace {

// Block size of the store's arena and of the temporary arena each load uses.
constexpr uint64_t kHistoryBlockSize = 64 * 1024;
constexpr int32_t kInitialCapacity = 64;
// Spans in FILETIME ticks of 100 ns: 864000000000 ticks are 86400 seconds.
constexpr uint64_t kOneDay = 864000000000ull;
constexpr uint64_t kSevenDays = 6048000000000ull;

// The single process store; it is only reached with history_lock held.
HistoryStore g_store{};

// Creates the arena on first need. False when creation failed, which callers treat as out of
// memory.
bool ensure_arena(HistoryStore* s) {
    if (!s->arena) s->arena = arena_create(kHistoryBlockSize);
    return s->arena != nullptr;
}

// Doubles the array (it lives in the arena, so the old one simply stays behind).
bool grow(HistoryStore* s) {
    if (!ensure_arena(s)) return false;
    // Example: capacity 0 becomes 64, and 64 becomes 128. The memcpy carries the first count
    // entries over, and the old array's memory comes back only when the arena is reset or
    // destroyed.
    int32_t cap = s->capacity ? s->capacity * 2 : kInitialCapacity;
    HistoryEntry* grown = arena_new_array<HistoryEntry>(s->arena, static_cast<uint64_t>(cap));
    if (!grown) return false;
    if (s->count) std::memcpy(grown, s->entries, sizeof(HistoryEntry) * static_cast<size_t>(s->count));
    s->entries = grown;
    s->capacity = cap;
    return true;
}

// A missing subtitle or parameter is stored as an empty text.
const char16_t* or_empty(const char16_t* s) { return s ? s : u""; }
bool empty(const char16_t* s) { return !s || !*s; }

// Callback of datafile_read for each section of history.dat. Only "hist" sections count, one entry
// each. A section without a key is dropped here, and history_add_loaded drops one whose parsed
// count is 0 or less.
void load_section(void* context, const char16_t* section, int32_t count, const KeyValue* pairs) {
    if (std::u16string_view(section) != u"hist") return;
    auto* store = static_cast<HistoryStore*>(context);
    const char16_t* key = datafile_value(pairs, count, "key");
    if (empty(key)) return;
    int32_t launches = datafile_parse_int(datafile_value(pairs, count, "count"));
    // A missing act defaults to 1, which history_add_loaded then passes through
    // history_normalize_act.
    const char16_t* act = datafile_value(pairs, count, "act");
    const char16_t* last = datafile_value(pairs, count, "last");
    // last is parsed only when it starts with a digit; anything else gives 0. Such an entry sorts
    // last in Recents, earns no recency boost and is the first replaced when the store is full.
    uint64_t when = (last && *last >= u'0' && *last <= u'9') ? datafile_parse_u64(last) : 0;
    history_add_loaded(store, key, datafile_value(pairs, count, "title"), datafile_value(pairs, count, "sub"),
                       datafile_value(pairs, count, "param"), act ? datafile_parse_int(act) : 1, launches, when);
}

// False when the path cannot be built; nothing is then read or saved.
bool history_path(char16_t (&path)[kDataPathCapacity]) {
    return data_file_path(u"history.dat", path, kDataPathCapacity) == 0;
}

// Fresh copies of the row's texts into an entry; false when the key or title copy failed.
bool fill_entry(HistoryStore* s, HistoryEntry* e, const char16_t* key, const Row* row, uint64_t now) {
    e->key = text_copy(key, s->arena);
    e->title = text_copy(empty(row->title) ? key : row->title, s->arena);
    e->sub = text_copy(or_empty(row->subtitle), s->arena);
    e->param = text_copy(or_empty(row->target), s->arena);
    // When the subtitle or target copy fails, the field holds an empty text instead of null. A
    // failed key or title copy is reported to the caller instead.
    if (!e->sub) e->sub = const_cast<char16_t*>(u"");
    if (!e->param) e->param = const_cast<char16_t*>(u"");
    e->act = row->kind;
    e->last = now;
    return e->key && e->title;
}

// Linear, case-insensitive search in store order. Of duplicate keys the first is returned; -1 when
// the key is absent.
int32_t find_key(const HistoryStore* s, const char16_t* key) {
    for (int32_t i = 0; i < s->count; ++i)
        if (text_compare_ci(s->entries[i].key, key) == 0) return i;
    return -1;
}

// The sorted key index of the store, built when missing; null when memory ran out.
const HistoryKey* sorted_index(HistoryStore* s) {
    // Returns the cached index. Returns null when the store is empty or has no arena yet. Every
    // change to the entries sets index to null, so a non-null index always matches the current
    // entries.
    if (s->index || s->count <= 0 || !s->arena) return s->index;
    HistoryKey* index = arena_new_array<HistoryKey>(s->arena, static_cast<uint64_t>(s->count));
    if (!index) return nullptr;
    // Each view points into the entry's key text in the arena. That text stays put until the entry
    // is rewritten, and a rewrite drops the index first.
    for (int32_t i = 0; i < s->count; ++i) index[i] = HistoryKey{text_view(s->entries[i].key), i};
    // Equal keys keep store order, so the first entry of a key is the one found.
    std::sort(index, index + s->count, [](const HistoryKey& a, const HistoryKey& b) {
        int c = text_compare_ci(a.key, b.key);
        return c != 0 ? c < 0 : a.entry < b.entry;
    });
    s->index = index;
    return index;
}

// Case-insensitive three-way comparison of a and b that knows their first `from` characters are
// equal; stores the length of the common prefix.
int compare_from(std::u16string_view a, std::u16string_view b, size_t from, size_t* common) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    size_t i = from;
    while (i < n && text_fold(a[i]) == text_fold(b[i])) ++i;
    *common = i;
    // The first differing folded character decides. When one text is a prefix of the other, the
    // shorter sorts first. Example: "C:\a" against "C:\ab" gives -1 with common = 4.
    if (i < n) return text_fold(a[i]) < text_fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Binary search for the first entry whose key equals key. Every key between two bounds shares the
// prefix that both bounds share with the key, so each step starts comparing after it: paths with a
// long common folder cost one pass over the key instead of one per step.
int32_t index_find(const HistoryKey* index, int32_t count, std::u16string_view key) {
    // Lower-bound search: lo ends at the first index key that is not less than key.
    int32_t lo = 0, hi = count;
    size_t common_lo = 0, common_hi = 0;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        size_t common;
        // Only the smaller of the two bounds' shared prefixes is known to match at mid. Example:
        // lower bound shares 9 characters with the key and upper bound 8, so mid is compared from
        // character 8.
        int c = compare_from(index[mid].key, key, common_lo < common_hi ? common_lo : common_hi, &common);
        if (c < 0) {
            lo = mid + 1;
            common_lo = common;
        } else {
            hi = mid;
            common_hi = common;
        }
    }
    // The lower bound may be past the end or hold a larger key, so equality is checked. Because of
    // the sort's tie break, the entry returned is the first in store order.
    if (lo < count && text_equal_ci(index[lo].key, key)) return index[lo].entry;
    return -1;
}

// Each launch adds 5, up to 40 (8 launches or more). A last launch within a day, or in the future,
// adds 15; within seven days it adds 8. Example: 3 launches, the last two days ago, give 15 + 8 =
// 23. The future test also keeps now - last from wrapping around.
int32_t boost_for(const HistoryEntry* e, uint64_t now) {
    // The product is computed in 64 bits, so 5 times a count near INT32_MAX cannot overflow before
    // the cap applies.
    int64_t boost = std::min<int64_t>(5 * static_cast<int64_t>(e->count), 40);
    if (e->last >= now || now - e->last < kOneDay) boost += 15;
    else if (now - e->last < kSevenDays) boost += 8;
    return static_cast<int32_t>(boost);
}

}  // namespace

// A function-local static, created on first call, so the lock exists before any caller touches the
// store.
std::mutex& history_lock() {
    static std::mutex lock;
    return lock;
}

HistoryStore& history_store() { return g_store; }

// If arena creation fails, arena stays null and grow tries again on the first add.
void history_store_init(HistoryStore* store) {
    *store = HistoryStore{};
    ensure_arena(store);
}

// Destroying the arena frees every entry text and the array at once.
void history_store_release(HistoryStore* store) {
    if (store->arena) arena_destroy(store->arena);
    *store = HistoryStore{};
}

// The listed kinds are stored as kKindOpen, so a Recents row built from such an entry carries
// kKindOpen.
int32_t history_normalize_act(int32_t act) {
    switch (act) {
        case kKindInfo:
        case kKindProcess:
        case kKindPinToggle:
        case kKindCopyText:
        case kKindCopyFile: return kKindOpen;
        default: return act;
    }
}

bool history_add_loaded(HistoryStore* store, const char16_t* key, const char16_t* title, const char16_t* sub,
                        const char16_t* param, int32_t act, int32_t count, uint64_t last) {
    // The 500-entry cap is checked before any memory is taken. Skipped entries are not failures
    // and leave read_failed alone.
    if (empty(key) || count <= 0 || store->count >= kHistoryMaxEntries) return false;
    HistoryEntry e{};
    // The array grows before the copies, so a failed growth is handled like a failed copy.
    bool copied = store->count < store->capacity || grow(store);
    if (copied) {
        e.key = text_copy(key, store->arena);
        e.title = text_copy(empty(title) ? key : title, store->arena);
        e.sub = text_copy(or_empty(sub), store->arena);
        e.param = text_copy(or_empty(param), store->arena);
        copied = e.key && e.title && e.sub && e.param;
    }
    if (!copied) {
        // Out of memory: the store lacks an entry of the file, so it must not be saved over it.
        store->read_failed = true;
        return false;
    }
    e.act = history_normalize_act(act);
    e.count = count;
    e.last = last;
    store->entries[store->count++] = e;
    // Any added entry makes the sorted index stale.
    store->index = nullptr;
    return true;
}

// A text over kDataFileMaxBytes is ignored as a whole. The key and count are read first, so an
// object without a key or a positive count is passed over before its other strings are parsed.
void history_import_json(std::string_view text, HistoryStore* store) {
    if (text.size() > kDataFileMaxBytes) return;
    std::u16string w = utf8_to_utf16(text);
    std::u16string_view all(w);
    size_t pos = 0;
    std::u16string_view obj;
    std::u16string key, title, sub, param;
    // Stops at 500 entries even when more objects follow.
    while (store->count < kHistoryMaxEntries && json_next_object(all, &pos, &obj)) {
        key.clear();
        json_string(obj, u"key", &key);
        int32_t count = 0;
        json_int(obj, u"count", &count);
        uint64_t last = 0;
        json_u64(obj, u"last", &last);
        if (key.empty() || count <= 0) continue;
        // act defaults to 1 when the object has none, as in history.dat.
        int32_t act = 1;
        json_int(obj, u"act", &act);
        title.clear(), sub.clear(), param.clear();
        json_string(obj, u"param", &param);
        json_string(obj, u"sub", &sub);
        json_string(obj, u"title", &title);
        history_add_loaded(store, key.c_str(), title.c_str(), sub.c_str(), param.c_str(), act, count, last);
    }
}

// loaded is set before the read, so a failed read is not retried on every call; only
// history_unload clears it.
void history_ensure_loaded_locked() {
    HistoryStore* s = &g_store;
    if (s->loaded) return;
    ensure_arena(s);
    s->loaded = true;
    char16_t path[kDataPathCapacity];
    if (!history_path(path)) return;
    // The reader's scratch memory is a separate arena, destroyed right after. Entry texts are
    // copied into the store's own arena by history_add_loaded.
    Arena* temp = arena_create(kHistoryBlockSize);
    // rc starts as out of memory, so a failed temporary arena is handled like a read that ran out
    // of memory.
    uint32_t rc = win::kErrNotEnoughMemory;
    if (temp) datafile_read(path, temp, s, load_section, &rc);
    if (temp) arena_destroy(temp);
    // Any outcome other than a missing file or folder stops here. The outcomes datafile_unreadable
    // flags also set read_failed.
    if (rc != win::kErrFileNotFound && rc != win::kErrPathNotFound) {
        if (datafile_unreadable(rc)) s->read_failed = true;
        return;
    }
    // No history.dat: import the legacy file once. While that file exists but cannot be read,
    // nothing is saved (a new history.dat would stop the import for good); the next load, after
    // the window hides or at the next start, tries again.
    char16_t json[kDataPathCapacity];
    if (data_file_path(u"history.json", json, kDataPathCapacity) != 0) return;
    std::string text;
    uint32_t jrc = os_files().read(json, text, kDataFileMaxBytes);
    if (jrc != win::kOk) {
        if (datafile_unreadable(jrc)) s->read_failed = true;
        return;
    }
    history_import_json(text, s);
    // The legacy file is retired only after history.dat was written. If the save fails, the import
    // runs again on the next load.
    if (history_save_locked()) legacy_file_retire(u"history.dat", u"history.json");
}

bool history_save_locked() {
    char16_t path[kDataPathCapacity];
    // Each entry becomes one "hist" section in store order, which is also the order a load adds
    // them back.
    if (g_store.read_failed || !history_path(path)) return false;
    DataFileWriter w;
    datafile_begin(&w, path);
    const HistoryStore* s = &g_store;
    for (int32_t i = 0; i < s->count; ++i) {
        const HistoryEntry& e = s->entries[i];
        datafile_section(&w, "hist");
        datafile_put_str(&w, "key", e.key);
        datafile_put_str(&w, "title", e.title);
        datafile_put_str(&w, "sub", e.sub);
        datafile_put_str(&w, "param", e.param);
        datafile_put_int(&w, "act", e.act);
        datafile_put_int(&w, "count", e.count);
        datafile_put_u64(&w, "last", e.last);
    }
    return datafile_end(&w);
}

// Records a launch under the row's target, or its title when there is no target. A known key gets
// its count raised by one and its texts and time refreshed. A new key is appended; at 500 entries
// it instead replaces the entry with the oldest last launch.
void history_record(const Row* row) {
    if (!row) return;
    // The row is copied so the folder rewrite below leaves the caller's row alone. Its pointers
    // then refer to local strings that live until the function returns, by which time their texts
    // have been copied into the arena.
    Row r = *row;
    std::u16string folder, folder_name;
    // "Open containing folder" on a file remembers the folder, which is what the user went to.
    if (r.kind == kKindContainingFolder && !empty(r.target)) {
        uint32_t a = os_files().attributes(r.target);
        if (a != win::kInvalidAttributes && !(a & win::kAttrDirectory)) {
            std::u16string_view t(r.target);
            size_t sep = t.find_last_of(u"\\/");
            if (sep != std::u16string_view::npos) {
                folder = std::u16string(t.substr(0, sep));
                // A file at a drive root gives "C:", which becomes "C:\" so the key names the root
                // folder.
                if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
                if (!folder.empty() && folder.size() < kDataPathCapacity) {
                    size_t name_sep = folder.find_last_of(u"\\/");
                    folder_name = name_sep == std::u16string::npos ? folder : folder.substr(name_sep + 1);
                    // For a root such as "C:\" the name after the last separator is empty, so the
                    // whole folder becomes the title.
                    if (folder_name.empty()) folder_name = folder;
                    r.subtitle = folder.data();
                    r.target = folder.data();
                    r.title = folder_name.data();
                }
            }
        }
    }
    const char16_t* key = !empty(r.target) ? r.target : r.title;
    if (empty(key)) return;
    {
        std::lock_guard<std::mutex> hold(history_lock());
        history_ensure_loaded_locked();
        HistoryStore* s = &g_store;
        // The index is dropped before any change, since keys may be replaced or added below.
        s->index = nullptr;
        uint64_t now = os_clock().now_filetime();
        int32_t at = find_key(s, key);
        // A known key is updated in place. A full store overwrites its least recently launched
        // entry, which starts again at a count of 1.
        if (at >= 0 || s->count >= kHistoryMaxEntries) {
            int32_t count = 1;
            if (at >= 0) {
                // The count stops at INT32_MAX instead of overflowing.
                count = s->entries[at].count >= INT32_MAX ? INT32_MAX : s->entries[at].count + 1;
            } else {
                at = 0;
                // On equal times the lowest index is kept, because only a strictly older entry
                // replaces the choice.
                for (int32_t i = 1; i < s->count; ++i)
                    if (s->entries[i].last < s->entries[at].last) at = i;
            }
            HistoryEntry* e = &s->entries[at];
            // When the key or title copy fails, the count becomes 0. history_add_loaded skips such
            // an entry when history.dat is next loaded.
            e->count = fill_entry(s, e, key, &r, now) ? count : 0;
            if (!e->key) e->key = const_cast<char16_t*>(u"");
            if (!e->title) e->title = e->key;
        } else if (ensure_arena(s) && (s->count < s->capacity || grow(s))) {
            HistoryEntry e{};
            if (fill_entry(s, &e, key, &r, now)) {
                e.count = 1;
                s->entries[s->count++] = e;
            }
        }
        // The save happens under the lock, so another record or forget cannot interleave its own
        // save.
        history_save_locked();
    }
    // The bump happens after the lock is released; results cached with the old history then stop
    // being current.
    cache_generation_bump();
}

bool history_forget(const char16_t* key, const char16_t* fallback) {
    const char16_t* k = !empty(key) ? key : fallback;
    if (empty(k)) return false;
    {
        std::lock_guard<std::mutex> hold(history_lock());
        history_ensure_loaded_locked();
        HistoryStore* s = &g_store;
        int32_t at = find_key(s, k);
        if (at < 0) return false;
        s->index = nullptr;
        // Shifts the later entries down one place, keeping store order. The removed entry's texts
        // stay in the arena until it is reset.
        std::memmove(s->entries + at, s->entries + at + 1, sizeof(HistoryEntry) * static_cast<size_t>(s->count - at - 1));
        --s->count;
        history_save_locked();
    }
    cache_generation_bump();
    return true;
}

void history_boost(RowList* rows, const char16_t* query) {
    if (!rows || rows->count <= 0) return;
    // Leading spaces and tabs of the query are skipped before the title prefix test.
    const char16_t* q = or_empty(query);
    while (*q == u' ' || *q == u'\t') ++q;
    {
        std::lock_guard<std::mutex> hold(history_lock());
        history_ensure_loaded_locked();
        const HistoryStore* s = &g_store;
        uint64_t now = os_clock().now_filetime();
        if (s->count > 0) {
            // Null when memory ran out; the loop then uses the linear search.
            const HistoryKey* index = sorted_index(&g_store);
            for (int32_t r = 0; r < rows->count; ++r) {
                Row& row = rows->items[r];
                const char16_t* key = !empty(row.target) ? row.target : row.title;
                if (empty(key)) continue;
                const HistoryEntry* found = nullptr;
                if (index) {
                    int32_t at = index_find(index, s->count, key);
                    if (at >= 0) found = &s->entries[at];
                } else {
                    int32_t at = find_key(s, key);  // no scratch memory: a linear scan does the same
                    if (at >= 0) found = &s->entries[at];
                }
                if (!found) continue;
                // A history hit adds its boost, plus 60 when the title starts with the query,
                // ignoring case. Example: a row scored 100, launched 3 times two days ago, with
                // title "Notes" and query "no", ends at 100 + 23 + 60 = 183.
                row.score += boost_for(found, now);
                if (*q && row.title && text_starts_with_ci(row.title, q)) row.score += 60;
            }
        }
    }
    // The list is re-sorted even when nothing matched, so a non-empty list always leaves in score
    // order.
    rowlist_sort_by_score(rows);
}

void history_recents(RowList* out) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(history_lock());
    history_ensure_loaded_locked();
    const HistoryStore* s = &g_store;
    if (s->count <= 0) return;
    // The order array is taken from a ScratchScope over the output's arena. When that gives no
    // memory, no rows are listed.
    ScratchScope scratch(out->arena);
    int32_t* order = scratch.arena() ? arena_new_array<int32_t>(scratch.arena(), static_cast<uint64_t>(s->count)) : nullptr;
    if (!order) return;
    for (int32_t i = 0; i < s->count; ++i) order[i] = i;
    // Newest last launch first. The sort is stable, so entries with equal times keep store order.
    std::stable_sort(order, order + s->count, [s](int32_t a, int32_t b) { return s->entries[a].last > s->entries[b].last; });
    int32_t appended = 0;
    Arena* a = out->arena;
    for (int32_t i = 0; i < s->count; ++i) {
        const HistoryEntry& e = s->entries[order[i]];
        bool has_param = !empty(e.param);
        // Open and settings entries without a parameter have nothing to open, so they are not
        // listed.
        if ((e.act == kKindOpen || e.act == kKindSettings) && !has_param) continue;
        // shell: locations are not files, so they are listed without an attribute check.
        if (e.act == kKindOpen && !text_starts_with_ci(e.param, u"shell:")) {
            // Gone unless the system merely refuses to look (the entry may still be there).
            uint32_t error = 0;
            if (os_files().attributes(e.param, &error) == win::kInvalidAttributes && error != win::kErrAccessDenied) continue;
        }
        Row row{};
        row.title = text_copy(empty(e.title) ? e.key : e.title, a);
        row.subtitle = text_copy(or_empty(e.sub), a);
        if (e.act == kKindSettings) {
            row.target = text_copy(e.param, a);
        } else if (has_param) {
            row.path = text_copy(e.param, a);
            row.target = text_copy(e.param, a);
        }
        row.kind = e.act;
        row.from_history = 1;
        // Scores fall by one per row added (100, 99, 98 and so on), so a later sort by score keeps
        // the recency order.
        row.score = 100 - appended;
        row.tag = tag::kRecent;
        // A row whose title copy failed, or whose target copy failed when it has a parameter, is
        // dropped. Rows copied without an arena are freed one by one.
        if (!row.title || (has_param && !row.target)) {
            if (!a) row_free(&row);
            continue;
        }
        // appended counts only rows the list accepted, so a refused row leaves no gap in the
        // scores.
        if (rowlist_add(out, &row) == 0) ++appended;
    }
}

// The arena is reset and kept, so the next load reuses its blocks. loaded and read_failed go back
// to false, so the next operation reads the file again.
void history_unload() {
    std::lock_guard<std::mutex> hold(history_lock());
    if (g_store.arena) arena_reset(g_store.arena);
    Arena* keep = g_store.arena;
    g_store = HistoryStore{};
    g_store.arena = keep;
}

// A later operation would load into a newly created arena.
void history_free() {
    std::lock_guard<std::mutex> hold(history_lock());
    if (g_store.arena) arena_destroy(g_store.arena);
    g_store = HistoryStore{};
}
