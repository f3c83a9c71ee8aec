/*
 * Caches what file_facts_lookup reports for each path, so that callers on the window thread never
 * wait on the file system. file_facts_get returns a known answer, or creates an entry and has ask
 * post the lookup to a background thread; the completion stores the answer and calls the entry's
 * saved callback. g_epoch is moved on by file_facts_forget and file_facts_reset, and a completion
 * whose epoch no longer matches keeps nothing. make_room keeps the map near kMaxEntries by
 * evicting the oldest settled answer.
 */
#include "ui/file_facts.h"

#include <memory>
#include <unordered_map>

#include "core/background.h"
#include "core/text.h"
#include "platform/platform.h"

namespace {

// An answer older than this many milliseconds is still given, but it is also looked up again.
constexpr uint64_t kFreshMs = 2000;
// Only settled answers are evicted, so the map can grow past this cap while every entry is waiting
// on a lookup.
constexpr size_t kMaxEntries = 256;

struct Entry {
    FileFacts facts;
    uint64_t when = 0;  // tick of the answer
    bool known = false;
    bool pending = false;
    FileFactsThen then = nullptr;
};

// Keyed by the path with ASCII letters upper-cased: names compare as Windows compares them.
std::unordered_map<std::u16string, Entry> g_entries;
// Moves on with every forget, so that an answer asked for before it is not kept after it.
uint64_t g_epoch = 0;

// Example: u"c:\\Users" becomes u"C:\\USERS"; characters outside a to z are left as they are.
std::u16string key_of(std::u16string_view path) {
    std::u16string k(path);
    for (char16_t& c : k)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return k;
}

// Without a clock every answer gets tick 0, and 0 - 0 is never more than kFreshMs, so no answer
// ever goes stale.
uint64_t now_ms() { return platform().clock ? os_clock().tick_ms() : 0; }

// Room for one more: answers are dropped oldest first, lookups in flight are kept.
void make_room() {
    // A linear scan for the smallest tick among entries with no lookup in flight; when all are
    // pending, nothing is removed.
    if (g_entries.size() < kMaxEntries) return;
    auto oldest = g_entries.end();
    for (auto it = g_entries.begin(); it != g_entries.end(); ++it)
        if (!it->second.pending && (oldest == g_entries.end() || it->second.when < oldest->second.when)) oldest = it;
    if (oldest != g_entries.end()) g_entries.erase(oldest);
}

// e.pending takes background_post's result, so it stays false when nothing was queued. The
// completion looks the key up again because the entry may have been erased meanwhile; if it is
// gone, then is not called.
void ask(const std::u16string& key, std::u16string_view path, Entry& e) {
    auto answer = std::make_shared<FileFacts>();
    std::u16string p(path);
    const uint64_t epoch = g_epoch;
    e.pending = background_post([answer, p] { *answer = file_facts_lookup(p); },
                                [answer, key, epoch] {
                                    auto it = g_entries.find(key);
                                    if (it == g_entries.end()) return;
                                    Entry& got = it->second;
                                    got.pending = false;
                                    FileFactsThen then = got.then;
                                    got.then = nullptr;
                                    // An answer from before the latest forget is dropped, and the
                                    // entry is erased unless it already holds a known answer. The
                                    // callback runs either way.
                                    if (epoch == g_epoch) {
                                        got.facts = std::move(*answer);
                                        got.known = true;
                                        got.when = now_ms();
                                    } else if (!got.known) {
                                        g_entries.erase(it);
                                    }
                                    if (then) then();
                                });
}

}  // namespace

// The long form is asked for only for an existing folder whose path holds '~'; a long_path result
// of 0 counts as success.
FileFacts file_facts_lookup(std::u16string_view path) {
    FileFacts f;
    f.info = os_files().info(path);
    const bool folder = f.info.attributes != win::kInvalidAttributes && (f.info.attributes & win::kAttrDirectory);
    if (folder && path.find(u'~') != std::u16string_view::npos) {
        std::u16string long_form;
        if (os_files().long_path(path, long_form) == 0) f.long_form = std::move(long_form);
    }
    return f;
}

// Example: the first call creates the entry, queues ask and returns false; after the completion it
// returns true; 2.5 s later it returns the old facts and queues a new ask.
bool file_facts_get(std::u16string_view path, FileFacts* out, FileFactsThen then) {
    if (path.empty()) return false;
    if (!background_running()) {
        if (out) *out = file_facts_lookup(path);
        return true;
    }
    const std::u16string key = key_of(path);
    auto it = g_entries.find(key);
    if (it == g_entries.end()) {
        make_room();
        it = g_entries.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    // One callback per path: a newer then replaces an earlier one that has not run yet.
    if (then) e.then = then;
    const bool stale = e.known && now_ms() - e.when > kFreshMs;
    if (!e.pending && (!e.known || stale)) ask(key, path, e);
    if (!e.known) {
        if (!e.pending) g_entries.erase(it);  // nothing could be queued: asked again next time
        return false;
    }
    // With no lookup in flight no completion can come, so a stored callback is dropped rather than
    // kept for a later ask.
    if (!e.pending) e.then = nullptr;
    if (out) *out = e.facts;
    return true;
}

// Entries waiting on a lookup are kept but marked unknown; their completion then finds them, drops
// the old-epoch answer, erases them and still calls then.
void file_facts_forget() {
    ++g_epoch;
    for (auto it = g_entries.begin(); it != g_entries.end();) {
        if (it->second.pending) {
            it->second.known = false;
            ++it;
        } else {
            it = g_entries.erase(it);
        }
    }
}

// Unlike forget, this erases waiting entries too, so their completions find nothing and call no
// callback.
void file_facts_reset() {
    ++g_epoch;
    g_entries.clear();
}
