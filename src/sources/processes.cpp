#include "sources/processes.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/command_split.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "match/fuzzy.h"

namespace {

constexpr size_t kTitleCap = 300;      // "Kill %s": 299 units
constexpr size_t kSubtitleCap = 384;   // "PID %lu - %s": 383 units
constexpr size_t kProtectedNameCap = 63;
constexpr size_t kServiceKeyCap = 191;
constexpr size_t kImageValueCap = 511;   // a 1024-byte value buffer
constexpr size_t kExpandedCap = 511;     // a 512-unit expansion buffer
constexpr size_t kPathMax = 259;          // icon sources and service image paths
constexpr size_t kWindowTitleCap = 100;   // units of a main window's title shown in a row
constexpr int32_t kPidExactScore = 120;   // "kill 1234": that process before every name match
constexpr int32_t kNoteScore = 1000;      // why an end was refused: above every row
constexpr uint64_t kNoteMs = 60000;       // how long that note is shown

// Win32 errors a refused end reports.
constexpr uint32_t kErrAccessDenied = 5;
constexpr uint32_t kErrInvalidParameter = 87;  // no process has the id (any more)

constexpr std::u16string_view kProtected[] = {
    u"system",   u"idle",  u"system idle process", u"registry", u"memory compression", u"secure system",
    u"conhost",  u"svchost", u"rundll32",           u"csrss",    u"lsass",              u"lsm",
    u"smss",     u"wininit", u"winlogon",           u"services", u"spoolsv",            u"explorer",
};

bool protected_name(std::u16string_view name) {
    if (name.size() > kProtectedNameCap) name = name.substr(0, kProtectedNameCap);
    if (name.size() >= 5 && text_ends_with_ci(name, u".exe")) name.remove_suffix(4);
    for (std::u16string_view p : kProtected)
        if (text_equal_ci(name, p)) return true;
    return false;
}

bool is_protected(uint32_t pid, std::u16string_view exe, uint32_t self) {
    return pid == 0 || pid == 4 || pid == self || exe.empty() || protected_name(exe);
}

// Executable names as keys that ignore ASCII case, without folded copies.
struct FoldedHash {
    size_t operator()(std::u16string_view s) const {
        uint64_t h = 1469598103934665603ull;
        for (char16_t c : s) h = (h ^ text_fold(c)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct FoldedEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const { return text_equal_ci(a, b); }
};

// Adds a row and gives it the process fields; null when it could not be added.
Row* add_process_row(RowList* out, const char16_t* title, const char16_t* subtitle, const char16_t* exe,
                     const char16_t* icon, int32_t number, int32_t score) {
    if (rowlist_add_fields(out, title, subtitle, nullptr, nullptr, kKindProcess, score) != 0) return nullptr;
    Row* r = &out->items[out->count - 1];
    r->argument = text_copy(exe, out->arena);
    if (icon && *icon) r->icon_source = text_copy(icon, out->arena);
    r->number = number;
    r->tag = tag::kProcess;
    return r;
}

struct NameGroup;

struct Candidate {
    uint32_t pid;
    const ProcessEntry* entry;
    std::u16string path;  // empty when unknown
    int32_t score;
    bool by_name;  // the filter matched the name (not only the id)
    NameGroup* group;
    uint64_t head;  // name_head of the name
};

struct NameGroup {
    int32_t total = 0;   // unprotected processes of the name in the whole snapshot
    int32_t listed = 0;  // of them, the ones whose name the filter matched
    bool emitted = false;
    bool common = true;  // every such member has the same non-empty path
    const std::u16string* path = nullptr;
};

// Why an end was refused, kept for a minute so that the list shown after the refusal says so.
enum class Refused { kNone, kAccessDenied, kReplaced, kUnchecked, kTerminateFailed, kProtected };

struct Refusal {
    Refused why = Refused::kNone;
    uint32_t error = 0;   // the Win32 error of a failed TerminateProcess
    bool all = false;     // from "Kill all": exe names the group
    uint32_t pid = 0;
    std::u16string exe;
    int32_t ended = 0, refused = 0;  // of a "Kill all"
    uint64_t tick = 0;
};

std::mutex g_refusal_lock;
Refusal g_refusal;

void refusal_set(Refusal r) {
    r.tick = platform().clock ? os_clock().tick_ms() : 0;
    std::lock_guard<std::mutex> hold(g_refusal_lock);
    g_refusal = std::move(r);
}

// A later success for the same process or name takes the note away.
void refusal_clear_for(uint32_t pid, std::u16string_view exe) {
    std::lock_guard<std::mutex> hold(g_refusal_lock);
    if (g_refusal.why == Refused::kNone) return;
    if ((!g_refusal.all && g_refusal.pid == pid) || (g_refusal.all && text_equal_ci(g_refusal.exe, exe))) g_refusal = Refusal{};
}

// The reason as a subtitle: what happened and, where there is one, the way out.
void refusal_reason(const Refusal& r, char16_t* out, size_t cap) {
    const int32_t n = r.all ? r.refused : 1;
    switch (r.why) {
        case Refused::kAccessDenied:
            if (n == 1)
                text_format(out, cap, "Access denied - it runs with higher rights than Kestrune (as administrator or another user)");
            else
                text_format(out, cap, "Access denied to %d - they run with higher rights than Kestrune (as administrator or another user)", n);
            return;
        case Refused::kReplaced:
            text_format(out, cap, "Its process ID now belongs to another program - nothing was ended");
            return;
        case Refused::kUnchecked:
            text_format(out, cap, "Kestrune could not read which program it runs, so it did not end it");
            return;
        case Refused::kTerminateFailed:
            text_format(out, cap, "Windows refused to end it (error %lu)", static_cast<unsigned long>(r.error));
            return;
        case Refused::kProtected:
            text_format(out, cap, "Kestrune never ends the processes Windows itself needs");
            return;
        case Refused::kNone: break;
    }
    if (cap) out[0] = 0;
}

// Ends one process after checking, on the handle that ends it, that it still runs exe.
bool end_one(uint32_t pid, const char16_t* exe, Refusal& why) {
    if (process_is_protected(pid, exe)) {
        why.why = Refused::kProtected;
        return false;
    }
    uint32_t error = 0;
    std::unique_ptr<ProcessHandle> h = os_processes().open(pid, &error);
    if (!h) {
        // An id no process has means it ended by itself (the next list shows it gone): no note.
        switch (error) {
            case kErrInvalidParameter: why.why = Refused::kNone; break;
            case kErrAccessDenied: why.why = Refused::kAccessDenied; break;
            default: why.why = Refused::kUnchecked; break;
        }
        return false;
    }
    // Checked on the handle that ends it: the id cannot pass to another process while it is open.
    std::u16string path;
    if (!h->image_path(path) || path.empty()) {
        why.why = Refused::kUnchecked;
        return false;
    }
    if (!text_equal_ci(text_view(path_name_part(path.c_str())), text_view(exe))) {
        why.why = Refused::kReplaced;
        return false;
    }
    if (h->terminate(1, &error)) return true;
    why.why = error == kErrAccessDenied ? Refused::kAccessDenied : Refused::kTerminateFailed;
    why.error = error;
    return false;
}

// Every unprotected process of the name ended; refused counts those that would not end.
int32_t end_all(const char16_t* exe, int32_t* refused_out) {
    if (refused_out) *refused_out = 0;
    if (!exe || !*exe || !platform().processes) return 0;
    std::vector<ProcessEntry> snap;
    if (!os_processes().snapshot(snap)) return 0;
    const uint32_t self = os_processes().current_pid();
    int32_t ended = 0, refused = 0;
    Refusal first;
    for (const auto& e : snap) {
        if (!text_equal_ci(e.exe, text_view(exe)) || is_protected(e.pid, e.exe, self)) continue;
        Refusal why;
        if (end_one(e.pid, e.exe.c_str(), why)) {
            ++ended;
        } else if (why.why != Refused::kNone) {
            if (refused++ == 0) first = why;
        }
    }
    if (refused > 0) {
        first.all = true;
        first.exe = exe;
        first.ended = ended;
        first.refused = refused;
        refusal_set(std::move(first));
    } else if (ended > 0) {
        refusal_clear_for(0, text_view(exe));
    }
    if (refused_out) *refused_out = refused;
    return ended;
}

// A text built piece by piece into a fixed buffer and cut to fit, as the formatter does; kill
// rows are made hundreds at a time, so they skip the formatter's parsing.
struct TextOut {
    char16_t* buf;
    size_t cap;
    size_t n = 0;
    TextOut(char16_t* b, size_t c) : buf(b), cap(c) { buf[0] = 0; }
    TextOut& put(std::u16string_view s) {
        const size_t k = std::min(cap - 1 - n, s.size());
        for (size_t i = 0; i < k; ++i) buf[n + i] = s[i];
        n += k;
        buf[n] = 0;
        return *this;
    }
    TextOut& num(uint64_t v) {  // decimal, as %lu / %zu print it
        char16_t d[24];
        size_t i = sizeof d / sizeof d[0];
        do d[--i] = static_cast<char16_t>(u'0' + v % 10), v /= 10;
        while (v);
        return put(std::u16string_view(d + i, sizeof d / sizeof d[0] - i));
    }
    std::u16string_view view() const { return std::u16string_view(buf, n); }
};

// The decimal id contains the filter as typed (case matters, nothing is folded).
bool pid_contains(uint32_t pid, std::u16string_view filter) {
    char16_t digits[16];
    return TextOut(digits, 16).num(pid).view().find(filter) != std::u16string_view::npos;
}

// The filter is the decimal id itself.
bool pid_equals(uint32_t pid, std::u16string_view filter) {
    char16_t digits[16];
    return TextOut(digits, 16).num(pid).view() == filter;
}

// The first four units of a name, folded and packed so that most comparisons end on one integer.
uint64_t name_head(std::u16string_view s) {
    uint64_t h = 0;
    for (size_t i = 0; i < 4; ++i) h = (h << 16) | (i < s.size() ? text_fold(s[i]) : 0);
    return h;
}

void fill_service_paths(std::vector<Candidate>& cands) {
    std::vector<ServicePid> services(kServiceListCap);
    int32_t n = service_pids(services.data(), kServiceListCap);
    if (n <= 0) return;
    for (auto& c : cands) {
        if (!c.path.empty()) continue;
        for (int32_t i = 0; i < n; ++i) {
            if (services[i].pid != c.pid) continue;
            if (services[i].name[0]) service_image_path(services[i].name, c.path);
            break;  // the first record of the id decides
        }
    }
}

// The refusal while it is recent; why is kNone otherwise.
Refusal recent_refusal() {
    Refusal r;
    {
        std::lock_guard<std::mutex> hold(g_refusal_lock);
        r = g_refusal;
    }
    if (r.why != Refused::kNone && platform().clock && os_clock().tick_ms() - r.tick >= kNoteMs) return Refusal{};
    return r;
}

// The note's row: what was refused and why, above every other row.
void add_note_row(const Refusal& r, RowList* out) {
    char16_t title[kTitleCap], reason[kSubtitleCap];
    if (!r.all)
        TextOut(title, kTitleCap).put(u"Could not end ").put(r.exe).put(u" (PID ").num(r.pid).put(u")");
    else if (r.ended > 0)
        TextOut(title, kTitleCap).put(u"Ended ").num(uint64_t(r.ended)).put(u" of ").num(uint64_t(r.ended + r.refused)).put(u" ").put(r.exe).put(u" processes");
    else
        TextOut(title, kTitleCap).put(u"Could not end ").put(r.exe);
    refusal_reason(r, reason, kSubtitleCap);
    const int32_t at = out->count;
    if (rowlist_add_fields(out, title, reason, nullptr, nullptr, kKindInfo, kNoteScore) == 0) rowlist_set_tag(out, at, tag::kInfo);
}

// Adds the note on a refused end while it is recent and its process (or name) is still listed.
void add_refusal_note(const std::vector<Candidate>& cands, RowList* out) {
    const Refusal r = recent_refusal();
    if (r.why == Refused::kNone) return;
    const bool listed = std::any_of(cands.begin(), cands.end(), [&](const Candidate& c) {
        return r.all ? text_equal_ci(c.entry->exe, r.exe) : c.pid == r.pid;
    });
    if (listed) add_note_row(r, out);
}

}  // namespace

void kill_refusal_note(const uint32_t* pids, int32_t count, RowList* out) {
    if (!out || !pids) return;
    const Refusal r = recent_refusal();
    if (r.why == Refused::kNone || r.all) return;
    if (std::find(pids, pids + count, r.pid) != pids + count) add_note_row(r, out);
}

bool process_is_protected(uint32_t pid, const char16_t* exe) {
    uint32_t self = platform().processes ? os_processes().current_pid() : 0;
    return is_protected(pid, text_view(exe), self);
}

bool image_path_executable(std::u16string_view value, std::u16string& out) {
    out.clear();
    std::u16string args;
    if (!command_split(value, out, args)) return false;
    if (out.empty() || out.size() > kPathMax) {
        out.clear();
        return false;
    }
    return true;
}

bool service_image_path(const char16_t* service, std::u16string& out) {
    out.clear();
    if (!service || !*service || !platform().registry) return false;
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Services\\";
    key += service;
    if (key.size() > kServiceKeyCap) key.resize(kServiceKeyCap);
    std::u16string value;
    if (os_registry().read_string(RegistryRoot::LocalMachine, key, u"ImagePath", value) != 0) return false;
    if (value.size() > kImageValueCap) value.resize(kImageValueCap);
    // A value holding only its terminator (or a NUL first) names nothing.
    value = std::u16string(text_view(value.c_str()));
    if (value.empty()) return false;
    std::u16string expanded = platform().env ? os_env().expand(value) : value;
    if (expanded.size() > kExpandedCap) expanded.resize(kExpandedCap);
    return image_path_executable(expanded, out);
}

int32_t service_pids(ServicePid* buf, int32_t capacity) {
    if (!buf || capacity <= 0 || !platform().processes) return 0;
    std::vector<ServiceEntry> list;
    if (!os_processes().services(list)) return 0;
    int32_t n = 0;
    for (const auto& s : list) {
        if (n >= capacity) break;
        if (s.pid == 0) continue;
        buf[n].pid = s.pid;
        text_copy_to(buf[n].name, kServiceNameCap, s.name);
        ++n;
    }
    return n;
}

void kill_rows(const char16_t* filter_text, RowList* out) {
    if (!out || !platform().processes) return;
    Processes& procs = os_processes();
    std::u16string_view filter = text_view(skip_blanks(filter_text ? filter_text : u""));
    std::u16string filter_z(filter);
    std::vector<ProcessEntry> snap;
    if (!procs.snapshot(snap)) return;
    const uint32_t self = procs.current_pid();

    std::vector<Candidate> cands;
    cands.reserve(snap.size());
    // Elements of an unordered_map keep their address when it grows, so candidates point at theirs.
    std::unordered_map<std::u16string_view, NameGroup, FoldedHash, FoldedEqual> groups;
    groups.reserve(snap.size());
    for (const auto& e : snap) {
        if (is_protected(e.pid, e.exe, self)) continue;
        NameGroup& g = groups[e.exe];
        ++g.total;
        int32_t score = 50;
        bool by_name = true;
        if (!filter.empty()) {
            score = fuzzy_score(filter_z.c_str(), e.exe.c_str(), 100, 90, -1);
            by_name = score >= 0;
            if (pid_equals(e.pid, filter)) score = kPidExactScore;
            else if (score < 0 && pid_contains(e.pid, filter)) score = 90;
            if (score < 0) continue;
        }
        Candidate c{e.pid, &e, {}, score, by_name, &g, name_head(e.exe)};
        if (!procs.image_path(e.pid, c.path)) c.path.clear();
        cands.push_back(std::move(c));
    }
    if (std::any_of(cands.begin(), cands.end(), [](const Candidate& c) { return c.path.empty(); }))
        fill_service_paths(cands);

    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.head != b.head) return a.head < b.head;
        return text_compare_ci(a.entry->exe, b.entry->exe) < 0;
    });

    // Which listed members share a name the filter matched, and whether they share one image path.
    // A member listed for its id alone makes no group: "kill 1234" ends process 1234, not its
    // namesakes.
    for (size_t i = 0; i < cands.size(); ++i) {
        if (!cands[i].by_name) continue;
        NameGroup& g = *cands[i].group;
        ++g.listed;
        if (cands[i].path.empty()) g.common = false;
        else if (!g.path) g.path = &cands[i].path;
        else if (!text_equal_ci(*g.path, cands[i].path)) g.common = false;
    }

    add_refusal_note(cands, out);
    const int32_t first = out->count;
    char16_t title[kTitleCap], subtitle[kSubtitleCap];
    for (size_t i = 0; i < cands.size(); ++i) {
        if (!cands[i].by_name) continue;
        NameGroup& g = *cands[i].group;
        if (g.emitted) continue;
        g.emitted = true;
        if (g.listed < 2) continue;
        // The count is every process kill_all_named would end, not only the ones the filter let through.
        const size_t count = static_cast<size_t>(g.total);
        const char16_t* exe = cands[i].entry->exe.c_str();
        const bool named = g.common && g.path;
        TextOut(title, kTitleCap).put(u"Kill all ").put(cands[i].entry->exe).put(u" (").num(count).put(u")");
        TextOut sub(subtitle, kSubtitleCap);
        sub.put(u"End all ").num(count).put(u" processes at once");
        if (named) sub.put(u" - ").put(*g.path);
        add_process_row(out, title, subtitle, exe, named && g.path->size() <= kPathMax ? g.path->c_str() : nullptr, 0,
                        cands[i].score + 1);
    }
    // The main windows' titles tell apart processes of one program (ten chrome.exe rows).
    std::vector<ProcessWindow> windows;
    const size_t keep = std::min(cands.size(), static_cast<size_t>(kKillRowCap));
    if (keep > 0) procs.main_windows(windows);
    for (size_t i = 0; i < keep; ++i) {
        const Candidate& c = cands[i];
        TextOut t(title, kTitleCap);
        t.put(u"Kill ").put(c.entry->exe);
        for (const ProcessWindow& w : windows) {
            if (w.pid != c.pid) continue;
            t.put(u" \u00B7 ").put(std::u16string_view(w.title).substr(0, kWindowTitleCap));
            break;
        }
        TextOut(subtitle, kSubtitleCap).put(u"PID ").num(c.pid).put(u" - ").put(c.path.empty() ? u"End process" : c.path);
        // The icon loader takes paths of MAX_PATH: a longer one keeps the row's tile.
        const char16_t* icon = c.path.size() <= kPathMax ? c.path.c_str() : nullptr;
        add_process_row(out, title, subtitle, c.entry->exe.c_str(), icon, static_cast<int32_t>(c.pid), c.score);
    }
    rowlist_set_tag(out, first, tag::kProcess);
}

bool kill_process(uint32_t pid, const char16_t* exe) {
    if (!platform().processes) return false;
    Refusal why;
    if (end_one(pid, exe, why)) {
        refusal_clear_for(pid, text_view(exe));
        return true;
    }
    if (why.why != Refused::kNone) {
        why.pid = pid;
        why.exe = exe ? exe : u"";
        refusal_set(std::move(why));
    }
    return false;
}

int32_t kill_all_named(const char16_t* exe) { return end_all(exe, nullptr); }

bool kill_all_ended(const char16_t* exe) {
    int32_t refused = 0;
    return end_all(exe, &refused) > 0 && refused == 0;
}
