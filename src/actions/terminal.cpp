/*
 * Finds the shells a folder can be opened in, works out an icon source for each, keeps the user's
 * default shell key in the options, and starts a chosen shell in a folder. terminal_entries probes
 * a fixed list of executables. The two Terminal executables are looked for through the WindowsApps
 * alias and then PATH, the others through PATH alone. Each Terminal executable also adds one entry
 * per profile from the first settings.json that yields any. terminal_catalog_build pairs those
 * entries with terminal_entry_icon results, and terminal_catalog serves the last built catalog
 * under g_catalog_lock, rebuilding it through background_post when background threads run. Keys
 * ("exe" or "exe|profile") are made by terminal_entry_key, normalized by terminal_key_parse and
 * turned back into a path and wt.exe arguments by terminal_open.
 */
#include "actions/terminal.h"

#include <mutex>
#include <string>

#include "actions/actions.h"
#include "core/background.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/options.h"

namespace {

// A shell that terminal_entries probes for: the name shown on its plain entry and the executable
// file name it looks for.
struct Candidate {
    const char16_t* display;
    const char16_t* exe;
};
// Probe order is offer order: entries come out in this order, with each Terminal's profile entries
// right after its plain entry. Catalog entry 0 becomes the default when none is set.
constexpr Candidate kCandidates[] = {
    {u"Windows Terminal", u"wt.exe"},
    {u"Windows Terminal Preview", u"wtp.exe"},
    {u"Windows PowerShell", u"powershell.exe"},
    {u"Command Prompt", u"cmd.exe"},
};
// Package family names used both to find the package's LocalState settings.json and to ask for the
// install folder; is_preview chooses between them.
constexpr const char16_t* kTerminalFamily = u"Microsoft.WindowsTerminal_8wekyb3d8bbwe";
constexpr const char16_t* kPreviewFamily = u"Microsoft.WindowsTerminalPreview_8wekyb3d8bbwe";
// A settings file larger than this is skipped whole by profiles_from_file before any read, not
// parsed in part.
constexpr uint64_t kSettingsMaxBytes = 524288;
// Longest path, in characters, built for settings.json and packaged-icon look-ups; longer ones are
// skipped.
constexpr size_t kBuildCap = 356;

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Text after the last backslash or slash, or the whole text when there is none. For example,
// C:\x\wt.exe gives wt.exe, and a path ending in a separator gives empty.
std::u16string_view file_name_part(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// wtp.exe counts as Windows Terminal too: both get the alias probe, the profile entries and the
// -p/-d arguments.
bool is_wt(std::u16string_view exe) { return text_equal_ci(exe, u"wt.exe") || text_equal_ci(exe, u"wtp.exe"); }
bool is_preview(std::u16string_view exe) { return text_equal_ci(exe, u"wtp.exe"); }

// Passes cap - 1 to text_copy_to so one slot is left for the terminator; a zero cap writes nothing
// rather than underflowing cap - 1.
void copy(char16_t* out, size_t cap, std::u16string_view s) {
    if (cap) text_copy_to(out, cap - 1, s);
}

std::u16string local_app_data() {
    std::optional<std::u16string> v = os_env().get(u"LOCALAPPDATA");
    // An unset, empty or over-long LOCALAPPDATA yields empty, which callers take as no per-user
    // folders to probe.
    if (!v || v->empty() || v->size() > 259) return {};
    return *v;
}

// Present as a file, or there but unreadable to us (app execution aliases answer access denied).
bool exists_or_denied(std::u16string_view path) {
    uint32_t error = 0;
    // attributes reports failure through error, which keeps access denied apart from not found.
    uint32_t a = os_files().attributes(path, &error);
    return a != win::kInvalidAttributes || error == win::kErrAccessDenied;
}

bool is_file(std::u16string_view path) {
    uint32_t a = os_files().attributes(path);
    return a != win::kInvalidAttributes && !(a & win::kAttrDirectory);
}

bool is_folder_or_denied(std::u16string_view path) {
    uint32_t error = 0;
    uint32_t a = os_files().attributes(path, &error);
    // An unreadable folder (access denied) still counts as a folder, so terminal_open goes on to
    // start the shell there.
    if (a == win::kInvalidAttributes) return error == win::kErrAccessDenied;
    return (a & win::kAttrDirectory) != 0;
}

// Returns how many profiles were parsed into profiles. It returns 0 for an over-long path, a
// directory, an empty or oversized file, or a failed read, and a 0 makes terminal_profiles try its
// next candidate.
int profiles_from_file(const std::u16string& path, TerminalProfile* profiles, int capacity) {
    if (path.size() >= kBuildCap) return 0;
    FileInfo info = os_files().info(path);
    if (info.attributes == win::kInvalidAttributes || (info.attributes & win::kAttrDirectory)) return 0;
    if (info.size < 1 || info.size > kSettingsMaxBytes) return 0;
    std::string text;
    if (os_files().read(path, text, kSettingsMaxBytes) != win::kOk) return 0;
    return terminal_json_profiles(text, profiles, capacity);
}

// Appends one entry and writes every text field of it. A null profile gives empty profile, icon
// and guid, which is what marks a plain entry. False only when the array is full.
bool add_entry(TerminalEntry* entries, int capacity, int& n, std::u16string_view display, std::u16string_view path,
               const TerminalProfile* profile) {
    if (n >= capacity) return false;
    TerminalEntry& e = entries[n++];
    copy(e.display, kTerminalDisplayCap, display);
    copy(e.path, kTerminalPathCap, path);
    copy(e.profile, kProfileNameCap, profile ? text_view(profile->name) : std::u16string_view());
    copy(e.icon, kProfileIconCap, profile ? text_view(profile->icon) : std::u16string_view());
    copy(e.guid, kProfileGuidCap, profile ? text_view(profile->guid) : std::u16string_view());
    return true;
}

bool find_on_path(std::u16string_view exe, std::u16string& out) {
    // Zero from search_path means found; the path must also fit kTerminalPathCap together with its
    // terminator.
    return os_shell().search_path(exe, out) == 0 && !out.empty() && out.size() < kTerminalPathCap;
}

// The packaged profile icon for a name: ProfileIcons\<name>.scale-NNN.png inside the package.
bool packaged_profile_icon(const TerminalEntry& e, std::u16string_view name, char16_t* out, size_t cap) {
    char16_t pkg[kTerminalPathCap];
    std::u16string_view exe = terminal_entry_exe_name(e);
    if (!package_path(std::u16string(exe).c_str(), pkg, kTerminalPathCap)) return false;
    // Tries the largest scale first and stops at the first file that exists and fits cap. For
    // example, name N looks for ProfileIcons\N.scale-200.png before ProfileIcons\N.scale-150.png.
    for (const char16_t* scale : {u".scale-200.png", u".scale-150.png", u".scale-125.png", u".scale-100.png"}) {
        std::u16string path = std::u16string(text_view(pkg)) + u"\\ProfileIcons\\" + std::u16string(name) + scale;
        if (path.size() >= kBuildCap) continue;
        if (is_file(path) && path.size() < cap) {
            copy(out, cap, path);
            return true;
        }
    }
    return false;
}

// Slides a window of needle's length across hay and compares each window with text_equal_ci.
bool contains_ci(std::u16string_view hay, std::u16string_view needle) {
    if (needle.size() > hay.size()) return false;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (text_equal_ci(hay.substr(i, needle.size()), needle)) return true;
    return false;
}

// The icon class of a well-known profile name, or null.
const char16_t* profile_class(std::u16string_view name) {
    // Visual Studio names are classed by their shell, and " vs " must have a space on both sides.
    // For example, "Developer Command Prompt for VS Build" gives vs-cmd. A Visual Studio name with
    // no known shell gives null without the preview check.
    if (contains_ci(name, u"visual studio") || contains_ci(name, u" vs ")) {
        if (contains_ci(name, u"powershell")) return u"vs-powershell";
        if (contains_ci(name, u"pwsh")) return u"vs-pwsh";
        if (contains_ci(name, u"command") || contains_ci(name, u"cmd")) return u"vs-cmd";
        return nullptr;
    }
    // Outside Visual Studio, only a preview PowerShell gets a class: "PowerShell Preview" gives
    // pwsh-preview, while a plain "PowerShell" gives null.
    if (contains_ci(name, u"preview") && (contains_ci(name, u"pwsh") || contains_ci(name, u"powershell")))
        return u"pwsh-preview";
    return nullptr;
}

// wt.exe splits its command line into several commands at every ";", inside quotes too; "\;" is
// its escape for a literal one. A ";" right after a backslash would read as "\;" plus a stray
// backslash, so such a text is refused.
bool wt_escape(std::u16string_view in, std::u16string& out) {
    // Puts a backslash before each ';', so a;b becomes a\;b. On refusal it returns false and
    // leaves out partly built.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u';') {
            if (i > 0 && in[i - 1] == u'\\') return false;
            out += u'\\';
        }
        out += in[i];
    }
    return true;
}

}  // namespace

std::u16string_view terminal_entry_exe_name(const TerminalEntry& entry) { return file_name_part(text_view(entry.path)); }

// Tries the package's LocalState settings, then the unpackaged per-user folder, then the
// executable's own folder, and returns the count from the first that parses any. It returns 0 when
// LOCALAPPDATA is unusable, without looking beside the executable.
int terminal_profiles(const char16_t* exe_name, const char16_t* exe_path, TerminalProfile* profiles, int capacity) {
    if (!profiles || capacity <= 0) return 0;
    const std::u16string local = local_app_data();
    if (local.empty()) return 0;
    const bool preview = is_preview(text_view(exe_name));
    std::u16string candidates[3];
    candidates[0] = local + u"\\Packages\\" + (preview ? kPreviewFamily : kTerminalFamily) + u"\\LocalState\\settings.json";
    candidates[1] = local + u"\\Microsoft\\Windows Terminal\\settings.json";
    // Portable mode keeps the settings beside the executable.
    std::u16string_view path = text_view(exe_path);
    size_t cut = path.find_last_of(u'\\');
    // Left empty, and skipped below, when exe_path has no backslash or its folder part is too
    // long.
    if (cut != std::u16string_view::npos && cut < 340) candidates[2] = std::u16string(path.substr(0, cut)) + u"\\settings.json";
    for (const std::u16string& c : candidates) {
        if (c.empty()) continue;
        int n = profiles_from_file(c, profiles, capacity);
        if (n > 0) return n;
    }
    return 0;
}

// n counts the filled entries. A candidate that is not found is skipped, and profile entries stop
// being added once capacity is reached.
int terminal_entries(TerminalEntry* entries, int capacity) {
    if (!entries || capacity <= 0) return 0;
    int n = 0;
    const std::u16string local = local_app_data();
    for (const Candidate& c : kCandidates) {
        if (n >= capacity) break;
        std::u16string path;
        const bool wt = is_wt(c.exe);
        if (wt) {
            if (!local.empty()) {
                std::u16string alias = local + u"\\Microsoft\\WindowsApps\\" + c.exe;
                // For the Terminal executables the WindowsApps execution alias is tried before
                // PATH, and the alias path must fit kTerminalPathCap.
                if (exists_or_denied(alias) && alias.size() < kTerminalPathCap) path = alias;
            }
            if (path.empty() && !find_on_path(c.exe, path)) continue;
        } else if (!find_on_path(c.exe, path)) {
            continue;
        }
        // The plain entry comes first. The profile entries that follow share its path and differ
        // only in profile, icon and guid.
        add_entry(entries, capacity, n, c.display, path, nullptr);
        if (!wt) continue;
        // At most 32 profiles are read per Terminal executable, and fewer are added when capacity
        // runs out.
        TerminalProfile profiles[32];
        int count = terminal_profiles(c.exe, path.c_str(), profiles, 32);
        const char16_t* prefix = is_preview(c.exe) ? u"Terminal Preview - " : u"Terminal - ";
        for (int i = 0; i < count && n < capacity; ++i) {
            // Profile names are cut to 63 characters, so Ubuntu under wt.exe shows as "Terminal -
            // Ubuntu". add_entry's copy then cuts the whole text to fit display.
            std::u16string display = std::u16string(prefix) + std::u16string(text_view(profiles[i].name).substr(0, 63));
            add_entry(entries, capacity, n, display, path, &profiles[i]);
        }
    }
    return n;
}

// out is emptied first, so a failure leaves an empty string. A non-zero result from the
// apps-folder call, an empty folder, or one that does not fit capacity with its terminator all
// fail.
bool package_path(const char16_t* exe_name, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return false;
    out[0] = 0;
    const char16_t* family = is_preview(text_view(exe_name)) ? kPreviewFamily : kTerminalFamily;
    std::u16string folder;
    if (os_apps_folder().package_path(family, folder) != 0 || folder.empty() || folder.size() >= capacity) return false;
    copy(out, capacity, folder);
    return true;
}

// Uses the first source that resolves. The order is the profile's icon setting (an ms-appx: URI
// inside the package, or a path with environment variables), then a packaged icon named by the
// guid, then one named by the profile class, then the app's AppsFolder target, else the executable
// path.
void terminal_entry_icon(const TerminalEntry& e, char16_t* out, size_t cap) {
    if (!out || cap == 0) return;
    out[0] = 0;
    std::u16string_view icon = text_view(e.icon);
    while (!icon.empty() && blank(icon.front())) icon.remove_prefix(1);
    if (!icon.empty()) {
        if (icon.size() >= 8 && text_equal_ci(icon.substr(0, 8), u"ms-appx:")) {
            std::u16string_view rest = icon.substr(8);
            while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
            char16_t pkg[kTerminalPathCap];
            if (package_path(std::u16string(terminal_entry_exe_name(e)).c_str(), pkg, kTerminalPathCap)) {
                std::u16string path = std::u16string(text_view(pkg)) + u"\\" + std::u16string(rest);
                for (char16_t& c : path)
                    if (c == u'/') c = u'\\';
                if (path.size() < kTerminalPathCap && path.size() < cap && exists_or_denied(path)) {
                    copy(out, cap, path);
                    return;
                }
            }
        } else {
            // Any other value is taken as a file path after environment expansion, and it must
            // name an existing file, not a folder.
            std::u16string expanded = os_env().expand(icon);
            if (!expanded.empty() && expanded.size() < kTerminalPathCap && expanded.size() < cap && is_file(expanded)) {
                copy(out, cap, expanded);
                return;
            }
        }
    }
    if (e.guid[0] && packaged_profile_icon(e, text_view(e.guid), out, cap)) return;
    if (e.profile[0]) {
        if (const char16_t* cls = profile_class(text_view(e.profile)); cls && packaged_profile_icon(e, cls, out, cap)) return;
    }
    std::u16string_view exe = terminal_entry_exe_name(e);
    // Terminal executables fall back to their app's AppsFolder target; any other shell falls back
    // to its own executable path.
    if (text_equal_ci(exe, u"wt.exe")) copy(out, cap, u"shell:AppsFolder\\Microsoft.WindowsTerminal_8wekyb3d8bbwe!App");
    else if (text_equal_ci(exe, u"wtp.exe")) copy(out, cap, u"shell:AppsFolder\\Microsoft.WindowsTerminalPreview_8wekyb3d8bbwe!App");
    else copy(out, cap, text_view(e.path));
}

void terminal_entry_key(const TerminalEntry& e, char16_t* out, size_t cap) {
    std::u16string key(terminal_entry_exe_name(e));
    if (e.profile[0]) key += u"|" + std::u16string(text_view(e.profile));
    copy(out, cap, key);
}

// Splits at the last '|', trims blanks around both parts and keeps only the executable's file
// name: " C:\x\wt.exe | Ubuntu " gives wt.exe and Ubuntu. The buffers that are given are emptied
// first, and it returns false when the executable part ends up empty.
bool terminal_key_parse(const char16_t* key, char16_t* exe, size_t exe_cap, char16_t* profile, size_t profile_cap) {
    if (exe && exe_cap) exe[0] = 0;
    if (profile && profile_cap) profile[0] = 0;
    std::u16string_view k = text_view(key);
    while (!k.empty() && blank(k.front())) k.remove_prefix(1);
    if (k.empty()) return false;
    std::u16string_view e = k, p;
    size_t bar = k.rfind(u'|');
    if (bar != std::u16string_view::npos) {
        e = k.substr(0, bar);
        while (!e.empty() && blank(e.back())) e.remove_suffix(1);
        // The executable part is cut to 259 characters before its file name is taken.
        e = e.substr(0, 259);
        p = k.substr(bar + 1);
        while (!p.empty() && blank(p.front())) p.remove_prefix(1);
        while (!p.empty() && blank(p.back())) p.remove_suffix(1);
    }
    while (!e.empty() && blank(e.back())) e.remove_suffix(1);
    e = file_name_part(e);
    if (exe) copy(exe, exe_cap, e);
    if (profile) copy(profile, profile_cap, p);
    return !e.empty();
}

namespace {

// The default shell is the options' "terminal" text (as stored, or as the launcher set it): its
// executable's name and its profile name, empty when none is set.
void default_read(std::u16string& exe, std::u16string& profile) {
    char16_t e[kTerminalPathCap], p[kProfileNameCap];
    // An unset or blank option parses as false, with both buffers emptied by terminal_key_parse,
    // which gives an empty exe and profile here.
    terminal_key_parse(options_terminal(), e, kTerminalPathCap, p, kProfileNameCap);
    exe = text_view(e);
    profile = text_view(p);
}

}  // namespace

// Stores the normalized key, so a full path or stray blanks are saved as plain "exe|profile". A
// key that does not parse leaves the option unchanged.
void terminal_default_set(const char16_t* key) {
    char16_t exe[kTerminalPathCap], profile[kProfileNameCap];
    if (!terminal_key_parse(key, exe, kTerminalPathCap, profile, kProfileNameCap)) return;
    std::u16string normal(text_view(exe));
    if (profile[0]) normal.append(u"|").append(text_view(profile));
    options_set_terminal(normal.c_str());
}

void terminal_default_clear() { options_set_terminal(u""); }

namespace {

// The catalog the window thread reads; replaced whole by each look-up (any thread may read it).
std::mutex g_catalog_lock;
// Null until the first look-up finishes, and again after terminal_catalog_clear; in both cases
// terminal_catalog hands out empty_catalog instead.
std::shared_ptr<const TerminalCatalog> g_catalog;
bool g_catalog_asked = false;  // a background look-up is out
// Set by terminal_catalog while no catalog exists, where a later caller overwrites an earlier one.
// It is taken and cleared when the look-up completes, so it runs once.
void (*g_catalog_then)() = nullptr;

// Built once on first use and shared, so callers can always dereference what terminal_catalog
// returns.
std::shared_ptr<const TerminalCatalog> empty_catalog() {
    static const std::shared_ptr<const TerminalCatalog> empty = std::make_shared<TerminalCatalog>();
    return empty;
}

void ensure_default(const TerminalCatalog& catalog);

// Only one look-up is out at a time. Asking again while one runs returns without queueing, so a
// refresh that arrives mid-look-up adds no second pass.
void catalog_ask() {
    {
        std::lock_guard<std::mutex> lock(g_catalog_lock);
        if (g_catalog_asked) return;
        g_catalog_asked = true;
    }
    const bool queued = background_post(
        [] {
            // Built outside the lock, so readers are not held while the disk and PATH are probed.
            std::shared_ptr<const TerminalCatalog> built = terminal_catalog_build();
            std::lock_guard<std::mutex> lock(g_catalog_lock);
            g_catalog = std::move(built);
        },
        [] {
            // then and the catalog are taken under the lock, but the callback runs after the lock
            // is released. std::mutex is not recursive, so a callback that reads the catalog would
            // otherwise deadlock.
            void (*then)() = nullptr;
            std::shared_ptr<const TerminalCatalog> known;
            {
                std::lock_guard<std::mutex> lock(g_catalog_lock);
                g_catalog_asked = false;
                std::swap(then, g_catalog_then);
                known = g_catalog;
            }
            // Once the shells are known, the first one becomes the default when none is set, so the
            // next save of the options writes the shell the menus offer.
            if (known) ensure_default(*known);
            if (then) then();
        });
    // If the post fails, the flag is cleared so a later call can ask again; g_catalog_then stays
    // set.
    if (!queued) {
        std::lock_guard<std::mutex> lock(g_catalog_lock);
        g_catalog_asked = false;
    }
}

// Takes the first shell as the default when none is set.
void ensure_default(const TerminalCatalog& catalog) {
    std::u16string exe, profile;
    default_read(exe, profile);
    if (!exe.empty()) return;
    // With no shell found nothing is stored, so the option stays empty and the check repeats on
    // the next call.
    if (catalog.count < 1) return;
    // Sized for the longest key, an executable path plus a profile name.
    char16_t key[kTerminalPathCap + kProfileNameCap];
    terminal_entry_key(catalog.entries[0], key, sizeof key / sizeof key[0]);
    terminal_default_set(key);
}

}  // namespace

// Runs on whichever thread calls it. icons[i] belongs to entries[i], and slots past count are left
// unset.
std::shared_ptr<const TerminalCatalog> terminal_catalog_build() {
    auto c = std::make_shared<TerminalCatalog>();
    c->count = terminal_entries(c->entries, kTerminalMaxEntries);
    for (int i = 0; i < c->count; ++i) terminal_entry_icon(c->entries[i], c->icons[i], kTerminalIconCap);
    return c;
}

std::shared_ptr<const TerminalCatalog> terminal_catalog(void (*then)()) {
    // Without background threads, every call looks the shells up inline, and neither the cached
    // catalog nor then is used.
    if (!background_running()) return terminal_catalog_build();
    std::shared_ptr<const TerminalCatalog> c;
    {
        std::lock_guard<std::mutex> lock(g_catalog_lock);
        c = g_catalog;
        // then is kept only while no catalog exists; when one is cached it is dropped, because the
        // answer is already returned.
        if (!c && then) g_catalog_then = then;
    }
    if (c) return c;
    catalog_ask();
    return empty_catalog();
}

void terminal_catalog_refresh() { catalog_ask(); }

void terminal_catalog_clear() {
    std::lock_guard<std::mutex> lock(g_catalog_lock);
    g_catalog.reset();
    g_catalog_asked = false;
    g_catalog_then = nullptr;
}

bool terminal_default_key(char16_t* out, size_t cap) {
    if (!out || cap == 0) return false;
    out[0] = 0;
    // Called without a callback. Before the first background look-up arrives, the empty catalog
    // leaves an unset default unset, and the function returns false.
    ensure_default(*terminal_catalog());
    std::u16string key, profile;
    default_read(key, profile);
    if (key.empty()) return false;
    if (!profile.empty()) key += u"|" + profile;
    copy(out, cap, key);
    return true;
}

// Picks the entry matching both the default's exe and its profile, else the first entry with that
// exe, else entry 0. For example, a default of wt.exe|Gone picks the plain wt.exe entry. False
// only when the catalog is empty.
bool terminal_default_entry(TerminalEntry* out, char16_t* icon, size_t icon_capacity, void (*then)()) {
    if (!out) return false;
    if (icon && icon_capacity) icon[0] = 0;
    const std::shared_ptr<const TerminalCatalog> catalog = terminal_catalog(then);
    const TerminalEntry* entries = catalog->entries;
    const int n = catalog->count;
    if (n == 0) return false;
    ensure_default(*catalog);
    std::u16string exe, profile;
    default_read(exe, profile);
    int pick = -1;
    for (int i = 0; i < n && pick < 0; ++i)
        if (text_equal_ci(terminal_entry_exe_name(entries[i]), exe) && text_equal_ci(text_view(entries[i].profile), profile))
            pick = i;
    for (int i = 0; i < n && pick < 0; ++i)
        if (text_equal_ci(terminal_entry_exe_name(entries[i]), exe)) pick = i;
    if (pick < 0) pick = 0;
    *out = entries[pick];
    if (icon && icon_capacity) copy(icon, icon_capacity, text_view(catalog->icons[pick]));
    return true;
}

// Resolves the key to an executable through the catalog: the first entry with the same file name
// and, when a profile is given, the same profile. Fails for an empty key or folder, or a folder
// that is neither present nor access-denied.
bool terminal_open(const char16_t* key, const char16_t* folder) {
    std::u16string_view dir = text_view(folder);
    if (text_view(key).empty() || dir.empty()) return false;
    char16_t exe_name[kTerminalPathCap], profile[kProfileNameCap];
    if (!terminal_key_parse(key, exe_name, kTerminalPathCap, profile, kProfileNameCap)) return false;
    // While the first background look-up is out this may be the empty catalog, and then only a key
    // that holds a path can start a shell.
    const std::shared_ptr<const TerminalCatalog> catalog = terminal_catalog();
    const TerminalEntry* entries = catalog->entries;
    const int n = catalog->count;
    std::u16string exe;
    for (int i = 0; i < n && exe.empty(); ++i) {
        if (!text_equal_ci(terminal_entry_exe_name(entries[i]), text_view(exe_name))) continue;
        if (profile[0] && !text_equal_ci(text_view(entries[i].profile), text_view(profile))) continue;
        exe = text_view(entries[i].path);
    }
    if (exe.empty()) {
        std::u16string_view k = text_view(key);
        if (k.find_first_of(u"\\/") == std::u16string_view::npos) return false;
        exe = k.substr(0, 259);  // a key written by hand as a full path
    }
    if (!is_folder_or_denied(dir)) return false;

    std::u16string parameters;
    // Only Terminal executables get arguments; other shells start in the folder through the
    // request's directory alone. Profile Ubuntu with folder C:\a gives -p "Ubuntu" -d "C:\a".
    if (is_wt(file_name_part(exe))) {
        std::u16string d(dir.substr(0, 267));
        // A trailing backslash would escape the closing quote of the argument.
        if (d.back() == u'\\') d += u'\\';
        std::u16string d_escaped, p_escaped;
        if (!wt_escape(d, d_escaped)) return false;
        std::u16string prefix;
        if (profile[0]) {
            std::u16string_view p = text_view(profile);
            // A quote in the profile name would end the argument early, so such names are refused,
            // as are names over 70 characters.
            if (p.find(u'"') != std::u16string_view::npos || p.size() > 70) return false;
            if (!wt_escape(p, p_escaped)) return false;
            prefix = u"-p \"" + p_escaped + u"\" ";
        }
        parameters = prefix + u"-d \"" + d_escaped + u"\"";
    }
    // A zero result from execute_ex is taken as started.
    ShellExRequest request;
    request.verb = u"open";
    request.file = exe;
    request.parameters = parameters;
    request.directory = dir;
    request.show = win::kSwShowNormal;
    return os_shell().execute_ex(request) == 0;
}
