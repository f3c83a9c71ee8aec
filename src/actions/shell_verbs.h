// Explorer's own verbs for a file or folder: listing them (the item's IContextMenu, reached through
// shell_verb_system()), giving each an icon from the registry, and invoking one. The rules that
// decide (labels, duplicates, icon lookup order, value cleaning, the icon cache) live here and are
// portable; the COM, ExtractIconExW and AssocQueryStringW calls are the system's
// (shell_verbs_win32.cpp fills it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/shell_verb.h"

constexpr int32_t kShellVerbsMax = 64;
constexpr size_t kVerbLabelCap = 128;   // 127 characters
constexpr size_t kVerbNameCap = 128;    // 127 characters
constexpr size_t kVerbIconCap = 260;    // 259 characters
constexpr size_t kVerbIconValueMax = 520;
constexpr int32_t kVerbIconCacheSize = 96;
constexpr size_t kVerbIconExtMax = 23;
// Command ids handed to QueryContextMenu: 1 to 0x6FFF, so offsets 0 to 28670.
constexpr uint32_t kVerbFirstCommand = 1;
constexpr uint32_t kVerbLastCommand = 0x6FFF;
constexpr uint32_t kVerbMaxOffset = kVerbLastCommand - kVerbFirstCommand;

// What the system provides. An empty entry means the capability is not there (native builds):
// listing then finds nothing, invoking is not done, an icon check fails.
struct ShellVerbSystem {
    // The item's context-menu verbs in menu order: cleaned labels and verb names, no icons, no
    // duplicates removed yet; at most max.
    int32_t (*list)(const char16_t* path, ShellVerb* out, int32_t max) = nullptr;
    // Invokes the verb of the item; owner is the launcher window (may be null).
    bool (*invoke)(const char16_t* path, const char16_t* verb, void* owner) = nullptr;
    // ExtractIconExW yields an icon for that index of the file.
    bool (*icon_loads)(const char16_t* file, int32_t index) = nullptr;
    // AssocQueryStringW for the association (an extension or a class name such as "Directory"):
    // the executable, or with command set the command line. False when there is none.
    bool (*assoc_query)(const char16_t* association, const char16_t* verb, bool command, std::u16string* out) = nullptr;
    // The launcher window (an HWND), owner of whatever an invoked verb shows; null before it exists.
    void* owner = nullptr;
};
ShellVerbSystem& shell_verb_system();

// The verbs of one item, in menu order, without duplicates (same name, ASCII case ignored: the
// first stays), at most max; with_icons also gives each its icon (shell_verb_icon).
int32_t shell_verbs_list(const char16_t* path, ShellVerb* out, int32_t max, bool with_icons);
// The icon file for a verb of the item (may end with ",index"); empty when none. Cached.
std::u16string shell_verb_icon(const char16_t* path, const char16_t* verb, const char16_t* label);
// Invokes the verb on the item; false for an empty path or verb, or when the system refused.
bool shell_verb_invoke(const char16_t* path, const char16_t* verb, void* owner);

// --- the rules, exposed for the system part and for tests ---------------------------------------

// A menu item's text as a label: a single '&' (an accelerator mark) is dropped, "&&" becomes '&';
// cut to capacity - 1. Returns the length.
size_t shell_verb_label_clean(std::u16string_view text, char16_t* out, size_t capacity);
// Keeps the first of several verbs with the same name (ASCII case ignored); returns the new count.
int32_t shell_verbs_dedupe(ShellVerb* verbs, int32_t count);
// The icon-cache key: 'd' or 'f', '|', the lower-case extension of the last name (with its dot,
// at most 23 characters, empty when none), '|', the verb name.
std::u16string shell_verb_icon_key(std::u16string_view path, bool is_directory, std::u16string_view verb);
// A registry value naming a file: environment variables expanded when it holds '%', every double
// quote dropped, trailing spaces trimmed.
std::u16string shell_verb_clean_value(std::u16string_view raw);
// The first token of a command line: the text inside leading quotes, else up to the first space or
// tab (leading blanks skipped).
std::u16string_view shell_verb_first_token(std::u16string_view command);
// Splits an icon value into its file and an optional trailing ",index" (decimal, optionally
// negative, magnitude at most 65535). Without a valid index the whole value is the file.
void shell_verb_icon_split(std::u16string_view value, std::u16string_view* file, int32_t* index, bool* has_index);
// The folder a verb runs in: a file's folder (a drive root keeps its backslash, "C:" becomes
// "C:\"), a directory itself.
std::u16string shell_verb_work_dir(std::u16string_view path, bool is_directory);
// The icon lookup itself, uncached: registry classes, association fallbacks, the Notepad fallback.
std::u16string shell_verb_icon_lookup(std::u16string_view path, bool is_directory, std::u16string_view verb,
                                      std::u16string_view label);
// Empties the icon cache (tests).
void shell_verb_icon_cache_clear();
