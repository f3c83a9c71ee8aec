#include "sources/window_switcher.h"

#include <algorithm>
#include <vector>

#include "core/row.h"
#include "core/text.h"
#include "platform/desktop_windows.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "core/generation.h"
#include "match/fuzzy.h"
#include "sources/processes.h"
#include "sources/tools_table.h"

namespace {

constexpr size_t kTitleShown = 300;  // units of a caption in a row
constexpr size_t kIconPathMax = 259;  // the icon loader takes paths of MAX_PATH

// One listed window with what its row shows.
struct Listed {
    DesktopWindow w;
    std::u16string exe;  // the executable's file name; empty when unknown
    int32_t score = 0;
};

std::u16string_view file_name_of(std::u16string_view path) {
    const size_t at = path.find_last_of(u"\\/");
    return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

// The program's name as a user calls it: the file name without ".exe".
std::u16string program_name(std::u16string_view exe) {
    if (exe.size() > 4 && text_equal_ci(exe.substr(exe.size() - 4), u".exe")) exe.remove_suffix(4);
    return std::u16string(exe);
}

// The windows, each with its executable's file name: from its image path, else from a process
// snapshot (a program running with higher rights keeps its path to itself but not its name).
bool list_windows(std::vector<Listed>& out) {
    out.clear();
    if (!platform().desktop_windows) return false;
    std::vector<DesktopWindow> windows;
    if (!os_desktop_windows().list(windows)) return false;
    out.reserve(windows.size());
    bool unnamed = false;
    for (DesktopWindow& w : windows) {
        Listed l;
        l.exe.assign(file_name_of(w.image));
        unnamed |= l.exe.empty();
        l.w = std::move(w);
        out.push_back(std::move(l));
    }
    std::vector<ProcessEntry> snap;
    if (unnamed && platform().processes && os_processes().snapshot(snap)) {
        for (Listed& l : out) {
            if (!l.exe.empty()) continue;
            for (const ProcessEntry& e : snap)
                if (e.pid == l.w.pid) {
                    l.exe = e.exe;
                    break;
                }
        }
    }
    return true;
}

std::u16string decimal(uint32_t v) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + v % 10));
        v /= 10;
    } while (v);
    return digits;
}

// The best of the caption's and the program name's match, or -1.
int32_t match_score(const char16_t* query, const Listed& l) {
    const std::u16string title = l.w.title.substr(0, kTitleShown);
    const std::u16string name = program_name(l.exe);
    int32_t s = fuzzy_score(query, title.c_str(), 110, 100, 85);
    if (!name.empty()) s = std::max(s, fuzzy_score(query, name.c_str(), 110, 100, 85));
    return s;
}

void add_window_row(RowList* out, const Listed& l, int32_t score) {
    std::u16string subtitle = l.w.image;
    if (subtitle.empty()) subtitle = l.exe;
    if (subtitle.empty()) subtitle = u"PID " + decimal(l.w.pid);
    const std::u16string title = l.w.title.substr(0, kTitleShown);
    const std::u16string target = window_id_text(l.w.id);
    if (rowlist_add_fields(out, title.c_str(), subtitle.c_str(), nullptr, target.c_str(), kKindSwitchWindow, score) != 0)
        return;
    Row* r = &out->items[out->count - 1];
    if (!l.exe.empty()) r->argument = text_copy_view(l.exe, out->arena);
    if (!l.w.image.empty() && l.w.image.size() <= kIconPathMax) r->icon_source = text_copy_view(l.w.image, out->arena);
    r->number = static_cast<int32_t>(l.w.pid);
    r->tag = tag::kWindow;
}

// The note on an end refused lately, when it names one of the listed windows' processes.
void add_refusal_note(const std::vector<Listed>& listed, RowList* out) {
    std::vector<uint32_t> pids;
    pids.reserve(listed.size());
    for (const Listed& l : listed) pids.push_back(l.w.pid);
    kill_refusal_note(pids.data(), static_cast<int32_t>(pids.size()), out);
}

bool check_window(const Row& row, uint64_t* id) {
    *id = window_id_parse(row.target);
    if (!*id || !platform().desktop_windows) return false;
    if (os_desktop_windows().exists(*id, static_cast<uint32_t>(row.number))) return true;
    // The list that showed it is out of date: the next search lists the windows again.
    cache_generation_bump();
    return false;
}

}  // namespace

std::u16string window_id_text(uint64_t id) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
        digits.insert(digits.begin(), kHex[id & 0xF]);
        id >>= 4;
    } while (id);
    return u"0x" + digits;
}

uint64_t window_id_parse(const char16_t* text) {
    const std::u16string_view t = text_view(text);
    if (t.size() < 3 || t.size() > 18 || t[0] != u'0' || (t[1] != u'x' && t[1] != u'X')) return 0;
    uint64_t v = 0;
    for (char16_t c : t.substr(2)) {
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else return 0;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    return v;
}

void search_windows(const char16_t* query, RowList* out) {
    if (!out || !query) return;
    query = skip_blanks(query);
    if (!query[0]) return;
    std::vector<Listed> listed;
    if (!list_windows(listed)) return;
    std::vector<Listed> matched;
    for (Listed& l : listed) {
        const int32_t s = match_score(query, l);
        if (s < kWindowMergeMinScore) continue;
        add_window_row(out, l, s - 1);
        matched.push_back(std::move(l));
    }
    add_refusal_note(matched, out);
}

void window_switcher_rows(const char16_t* filter, RowList* out) {
    if (!out) return;
    const char16_t* f = skip_blanks(filter ? filter : u"");
    std::vector<Listed> listed;
    if (!list_windows(listed)) return;
    std::vector<Listed> shown;
    for (size_t i = 0; i < listed.size(); ++i) {
        Listed& l = listed[i];
        // Front to back: the window used last comes first.
        l.score = f[0] ? match_score(f, l) : std::max<int32_t>(100 - static_cast<int32_t>(i), 1);
        if (l.score >= 0) shown.push_back(std::move(l));
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Listed& a, const Listed& b) { return a.score > b.score; });
    if (shown.size() > static_cast<size_t>(kWindowPageCap)) shown.resize(kWindowPageCap);
    add_refusal_note(shown, out);
    for (const Listed& l : shown) add_window_row(out, l, l.score);
    if (out->count == 0) {
        const int32_t at = out->count;
        const char16_t* title = f[0] ? u"No open window matches" : u"No other program has a window open";
        if (rowlist_add_fields(out, title, u"Windows of other programs show here - Esc goes back", nullptr, nullptr,
                               kKindInfo, 1) == 0)
            rowlist_set_tag(out, at, tag::kInfo);
    }
}

bool window_switch_to(const Row& row) {
    uint64_t id = 0;
    if (!check_window(row, &id)) return false;
    return os_desktop_windows().bring_to_front(id);
}

bool window_close(const Row& row) {
    uint64_t id = 0;
    if (!check_window(row, &id)) return false;
    if (!os_desktop_windows().close(id)) return false;
    // The window is on its way out: lists shown from now on are asked again.
    cache_generation_bump();
    return true;
}
