/*
 * Lists a file's or folder's Explorer verbs, finds each verb an icon, and invokes a verb. The
 * Windows calls behind these go through the function pointers in shell_verb_system(), which stay
 * null until something installs them. shell_verbs_list asks the system for the verbs, drops
 * repeated names, then fills missing icons through shell_verb_icon. shell_verb_icon builds a key
 * from the item kind, extension and verb, checks a process-wide fixed cache under a mutex, and on
 * a miss runs shell_verb_icon_lookup: registry classes first, then associations, then a Notepad
 * fallback.
 */
#include "actions/shell_verbs.h"

#include <cstring>
#include <mutex>

#include "core/text.h"
#include "platform/platform.h"

namespace {

// Where a verb's icon is looked for: the registry classes that carry verbs for every item of that
// sort, in order (all under HKEY_CLASSES_ROOT).
constexpr std::u16string_view kDirectoryClasses[] = {u"Directory", u"Folder", u"AllFilesystemObjects", u"Drive"};
constexpr std::u16string_view kFileClasses[] = {u"*", u"AllFilesystemObjects"};
constexpr std::u16string_view kDirectoryAssociations[] = {u"Directory", u"Folder"};
constexpr std::u16string_view kNotepadLabel = u"Edit in Notepad";
constexpr std::u16string_view kNotepad = u"%SystemRoot%\\System32\\notepad.exe";

// Sized for the longest key that shell_verb_icon_key builds: 'd' or 'f', '|', up to 23 extension
// units, '|', up to 127 verb units and a terminator, so 1+1+23+1+128 = 154 and a stored key is
// never cut.
constexpr size_t kIconKeyCap = 1 + 1 + kVerbIconExtMax + 1 + kVerbNameCap;

// Process-wide: verbs of the same kind of item on the same verb share an icon. When every slot is
// used, new entries overwrite the slots in turn.
struct IconCache {
    // An empty icon is stored as well, so a lookup that found nothing is not repeated for the same
    // key.
    struct Slot {
        char16_t key[kIconKeyCap];
        char16_t icon[kVerbIconCap];
    };
    std::mutex lock;
    Slot slots[kVerbIconCacheSize];
    int32_t used = 0;
    // next stays at 0 until all 96 slots are used; entry 97 then overwrites slot 0, entry 98 slot
    // 1, and so on round the ring.
    int32_t next = 0;  // the slot the next entry overwrites once all are used
};

IconCache& icon_cache() {
    static IconCache cache;
    return cache;
}

// A linear scan of the filled slots with an exact, case-sensitive key match; the caller must hold
// c.lock. On a hit the stored icon, possibly empty, is copied out.
bool find_cached(IconCache& c, std::u16string_view key, std::u16string* icon) {
    for (int32_t i = 0; i < c.used; ++i)
        if (std::u16string_view(c.slots[i].key) == key) {
            icon->assign(c.slots[i].icon);
            return true;
        }
    return false;
}

bool is_file(std::u16string_view path) {
    if (path.empty()) return false;
    const uint32_t a = os_files().attributes(path);
    return a != win::kInvalidAttributes && (a & win::kAttrDirectory) == 0;
}

// Accepts at most five digits after an optional '-', which keeps v far inside int32 before the
// 65535 check. "-16" gives -16; "70000", "123456", "-", "" and "1a" fail.
bool trailing_index(std::u16string_view digits, int32_t* index) {
    bool negative = false;
    if (!digits.empty() && digits[0] == u'-') {
        negative = true;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 5) return false;
    int32_t v = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    if (v > 65535) return false;
    *index = negative ? -v : v;
    return true;
}

// An "Icon" value is usable when its file exists and, with an index, that icon can be extracted.
bool icon_value_usable(std::u16string_view value) {
    std::u16string_view file;
    int32_t index = 0;
    bool has_index = false;
    shell_verb_icon_split(value, &file, &index, &has_index);
    if (!is_file(file)) return false;
    if (!has_index) return true;
    const ShellVerbSystem& s = shell_verb_system();
    return s.icon_loads && s.icon_loads(std::u16string(file).c_str(), index);
}

// A value read from the registry, cut as the launcher reads it; empty when missing.
std::u16string read_value(std::u16string_view key, std::u16string_view name) {
    // Empty when no registry is installed or the read reports anything but 0; longer values are
    // cut to 520 units.
    if (!platform().registry) return {};
    std::u16string out;
    if (os_registry().read_string(RegistryRoot::ClassesRoot, key, name, out) != 0) return {};
    if (out.size() > kVerbIconValueMax) out.resize(kVerbIconValueMax);
    return out;
}

// The icon a registry class gives the verb: its Icon value, else the executable of its command.
std::u16string class_icon(std::u16string_view cls, std::u16string_view verb) {
    // Class "Directory" with verb "open" reads Directory\shell\open; the fallback is the default
    // value of its command subkey.
    std::u16string key(cls);
    key.append(u"\\shell\\").append(verb);
    std::u16string icon = shell_verb_clean_value(read_value(key, u"Icon"));
    if (!icon.empty() && icon_value_usable(icon)) return icon;
    const std::u16string command = read_value(key + u"\\command", u"");
    std::u16string exe = shell_verb_clean_value(shell_verb_first_token(command));
    if (is_file(exe)) return exe;
    return {};
}

// The association's executable for the verb, else the first token of its command.
std::u16string association_icon(std::u16string_view association, std::u16string_view verb) {
    // Makes two queries. The executable is kept only if it is an existing file; otherwise the
    // command line's first token is used, expanded when it holds '%', and kept only if it names a
    // file. An empty association, such as a file with no extension, gives empty.
    const ShellVerbSystem& s = shell_verb_system();
    if (!s.assoc_query || association.empty()) return {};
    const std::u16string assoc(association), name(verb);
    std::u16string out;
    if (s.assoc_query(assoc.c_str(), name.c_str(), false, &out) && is_file(out)) return out;
    out.clear();
    if (!s.assoc_query(assoc.c_str(), name.c_str(), true, &out)) return {};
    std::u16string exe(shell_verb_first_token(out));
    if (exe.find(u'%') != std::u16string::npos && platform().env) exe = os_env().expand(exe);
    return is_file(exe) ? exe : std::u16string();
}

// The extension of the last name, dot included; empty when it has none.
std::u16string_view last_extension(std::u16string_view path) {
    // Only the part after the last '\' or '/' is searched, so "C:\a.b\readme" gives empty,
    // "x\Report.TXT" gives ".TXT" and "a.tar.gz" gives ".gz".
    const size_t slash = path.find_last_of(u"\\/");
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

}  // namespace

ShellVerbSystem& shell_verb_system() {
    static ShellVerbSystem system;
    return system;
}

// Always terminates when capacity > 0. "&Open" becomes "Open", "Save && Exit" becomes "Save &
// Exit", and a lone trailing '&' is dropped. A label made only of single '&' marks returns 0.
size_t shell_verb_label_clean(std::u16string_view text, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    size_t n = 0;
    for (size_t i = 0; i < text.size() && n + 1 < capacity; ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out[n++] = u'&';
                ++i;
            }
            continue;
        }
        out[n++] = text[i];
    }
    out[n] = 0;
    return n;
}

// Stable and in place: each verb is compared with those already kept, and survivors move down over
// the gaps. "open", "Open", "edit" leaves "open", "edit" and returns 2.
int32_t shell_verbs_dedupe(ShellVerb* verbs, int32_t count) {
    if (!verbs || count <= 0) return 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool seen = false;
        for (int32_t k = 0; k < kept && !seen; ++k) seen = text_compare_ci(verbs[k].verb, verbs[i].verb) == 0;
        if (seen) continue;
        if (kept != i) std::memcpy(&verbs[kept], &verbs[i], sizeof(ShellVerb));
        ++kept;
    }
    return kept;
}

// C:\docs\Report.TXT with verb "open" gives "f|.txt|open"; a folder C:\Windows gives "d||open".
std::u16string shell_verb_icon_key(std::u16string_view path, bool is_directory, std::u16string_view verb) {
    std::u16string key(1, is_directory ? u'd' : u'f');
    key += u'|';
    const std::u16string_view ext = last_extension(path).substr(0, kVerbIconExtMax);
    for (char16_t c : ext) key += text_fold(c);
    key += u'|';
    key.append(verb.substr(0, kVerbNameCap - 1));
    return key;
}

std::u16string shell_verb_clean_value(std::u16string_view raw) {
    std::u16string text(raw);
    // Expansion runs before quotes are dropped and is skipped when no environment is installed;
    // "\"%SystemRoot%\x.exe\" " comes out as the expanded path with no quotes and no trailing
    // space.
    if (text.find(u'%') != std::u16string::npos && platform().env) text = os_env().expand(text);
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'"') out += c;
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// "  \"C:\A B\app.exe\" /x" gives C:\A B\app.exe, an unclosed quote gives everything after it, and
// "notepad.exe %1" gives notepad.exe; the result views into command.
std::u16string_view shell_verb_first_token(std::u16string_view command) {
    size_t i = 0;
    while (i < command.size() && (command[i] == u' ' || command[i] == u'\t')) ++i;
    command.remove_prefix(i);
    if (!command.empty() && command[0] == u'"') {
        const size_t close = command.find(u'"', 1);
        return close == std::u16string_view::npos ? command.substr(1) : command.substr(1, close - 1);
    }
    const size_t end = command.find_first_of(u" \t");
    return end == std::u16string_view::npos ? command : command.substr(0, end);
}

// Splits at the last comma, so "x,y.dll,3" gives "x,y.dll" and 3. Spaces after the comma are
// skipped, but spaces before it stay in the file. When the digits fail, the whole value stays the
// file with no index.
void shell_verb_icon_split(std::u16string_view value, std::u16string_view* file, int32_t* index, bool* has_index) {
    *file = value;
    *index = 0;
    *has_index = false;
    const size_t comma = value.rfind(u',');
    if (comma == std::u16string_view::npos) return;
    std::u16string_view digits = value.substr(comma + 1);
    while (!digits.empty() && digits[0] == u' ') digits.remove_prefix(1);
    int32_t v = 0;
    if (!trailing_index(digits, &v)) return;
    *file = value.substr(0, comma);
    *index = v;
    *has_index = true;
}

// Only '\' separates. "C:\a.txt" gives "C:\", "C:\dir\a.txt" gives "C:\dir", and a file path with
// no backslash gives empty; a directory "C:" becomes "C:\".
std::u16string shell_verb_work_dir(std::u16string_view path, bool is_directory) {
    std::u16string dir;
    if (is_directory) {
        dir.assign(path);
    } else {
        const size_t slash = path.rfind(u'\\');
        if (slash == std::u16string_view::npos) return {};
        // "C:\name" keeps the root's backslash; deeper folders lose theirs.
        dir.assign(path.substr(0, slash == 2 && path[1] == u':' ? slash + 1 : slash));
    }
    if (dir.size() == 2 && dir[1] == u':') dir += u'\\';
    return dir;
}

std::u16string shell_verb_icon_lookup(std::u16string_view path, bool is_directory, std::u16string_view verb,
                                      std::u16string_view label) {
    if (verb.empty()) return {};
    // A name with a backslash would reach into other keys.
    if (verb.find(u'\\') == std::u16string_view::npos) {
        if (is_directory) {
            for (std::u16string_view cls : kDirectoryClasses)
                if (std::u16string icon = class_icon(cls, verb); !icon.empty()) return icon;
            for (std::u16string_view assoc : kDirectoryAssociations)
                if (std::u16string icon = association_icon(assoc, verb); !icon.empty()) return icon;
        } else {
            for (std::u16string_view cls : kFileClasses)
                if (std::u16string icon = class_icon(cls, verb); !icon.empty()) return icon;
            // AssocQueryStringW takes an extension or a class, not a path (a path fails with
            // 0x80070483).
            if (std::u16string icon = association_icon(last_extension(path), verb); !icon.empty()) return icon;
        }
    }
    // Reached when nothing above matched, and directly for verbs holding a backslash: a label of
    // "Edit in Notepad", case ignored, falls back to Notepad if that file exists.
    if (text_equal_ci(label, kNotepadLabel) && platform().env) {
        std::u16string notepad = os_env().expand(kNotepad);
        if (is_file(notepad)) return notepad;
    }
    return {};
}

std::u16string shell_verb_icon(const char16_t* path, const char16_t* verb, const char16_t* label) {
    if (!path || !path[0] || !verb || !verb[0] || !platform().files) return {};
    const uint32_t a = os_files().attributes(text_view(path));
    // Unreadable attributes count as a file, so a missing path is keyed and looked up as one.
    const bool is_directory = a != win::kInvalidAttributes && (a & win::kAttrDirectory) != 0;
    const std::u16string key = shell_verb_icon_key(text_view(path), is_directory, text_view(verb));
    IconCache& c = icon_cache();
    std::u16string icon;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        if (find_cached(c, key, &icon)) return icon;
    }
    icon = shell_verb_icon_lookup(text_view(path), is_directory, text_view(verb), text_view(label));
    if (icon.size() >= kVerbIconCap) icon.clear();  // a cut file name would name another file
    std::lock_guard<std::mutex> hold(c.lock);
    std::u16string known;
    if (find_cached(c, key, &known)) return known;  // another thread stored it meanwhile
    int32_t slot;
    if (c.used < kVerbIconCacheSize) {
        slot = c.used++;
    } else {
        slot = c.next;
        c.next = (c.next + 1) % kVerbIconCacheSize;
    }
    text_copy_to(c.slots[slot].key, kIconKeyCap, key);
    text_copy_to(c.slots[slot].icon, kVerbIconCap, icon);
    return icon;
}

// Only the counters reset; old slot contents remain, but find_cached never reads past used.
void shell_verb_icon_cache_clear() {
    IconCache& c = icon_cache();
    std::lock_guard<std::mutex> hold(c.lock);
    c.used = 0;
    c.next = 0;
}

// Returns 0 for bad arguments or when no list function is installed; a count the system reports
// beyond the capped max is cut back to it.
int32_t shell_verbs_list(const char16_t* path, ShellVerb* out, int32_t max, bool with_icons) {
    const ShellVerbSystem& s = shell_verb_system();
    if (!path || !path[0] || !out || max <= 0 || !s.list) return 0;
    if (max > kShellVerbsMax) max = kShellVerbsMax;
    int32_t n = s.list(path, out, max);
    if (n <= 0) return 0;
    if (n > max) n = max;
    // Duplicates are removed before icons are looked up, so no lookup is spent on a dropped verb.
    n = shell_verbs_dedupe(out, n);
    if (with_icons)
        for (int32_t i = 0; i < n; ++i)
            if (!out[i].icon[0]) text_copy_to(out[i].icon, kVerbIconCap, shell_verb_icon(path, out[i].verb, out[i].label));
    return n;
}

bool shell_verb_invoke(const char16_t* path, const char16_t* verb, void* owner) {
    const ShellVerbSystem& s = shell_verb_system();
    if (!path || !path[0] || !verb || !verb[0] || !s.invoke) return false;
    return s.invoke(path, verb, owner);
}
