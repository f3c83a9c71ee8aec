// The shells a folder can be opened in: Windows Terminal and Windows Terminal Preview with each of
// their profiles, Windows PowerShell and Command Prompt; their icons; the user's default shell; and
// starting a shell in a folder. A shell choice is kept as a key: the executable's file name, and
// "|" and the profile name when there is one ("wt.exe|Ubuntu", "cmd.exe").
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "actions/terminal_json.h"

constexpr size_t kTerminalDisplayCap = 64;
constexpr size_t kTerminalPathCap = 260;

struct TerminalEntry {
    char16_t display[kTerminalDisplayCap];  // "Windows Terminal", "Terminal - Ubuntu", ...
    char16_t path[kTerminalPathCap];        // the executable's full path
    char16_t profile[kProfileNameCap];      // empty for a plain entry
    char16_t icon[kProfileIconCap];         // the profile's "icon" setting as written
    char16_t guid[kProfileGuidCap];
};

constexpr int kTerminalMaxEntries = 40;
constexpr size_t kTerminalIconCap = kTerminalPathCap + kProfileIconCap;

// The shells found on this machine, in the order they are offered; at most capacity (the launcher
// passes 40). Looks at the disk, the PATH and settings.json.
int terminal_entries(TerminalEntry* entries, int capacity);

// The shells as the launcher offers them, with the icon source of each, from one look-up.
struct TerminalCatalog {
    int count = 0;
    TerminalEntry entries[kTerminalMaxEntries];
    char16_t icons[kTerminalMaxEntries][kTerminalIconCap];
};
// Looks the shells and their icons up now.
std::shared_ptr<const TerminalCatalog> terminal_catalog_build();
// The shells as last looked up, never null. With background threads running, the window thread
// never waits for them: the first call and terminal_catalog_refresh look them up there, and until
// the first answer the catalog is empty (then, when given, runs on the window thread once it has
// arrived). Without background threads every call looks them up inline.
std::shared_ptr<const TerminalCatalog> terminal_catalog(void (*then)() = nullptr);
// Looks the shells up again in the background (the window is shown: a profile may have been added).
void terminal_catalog_refresh();
// Forgets the catalog (tests).
void terminal_catalog_clear();
// The profiles of a Windows Terminal executable from the first settings.json that has any.
int terminal_profiles(const char16_t* exe_name, const char16_t* exe_path, TerminalProfile* profiles, int capacity);
// The icon source of an entry: a file path or a "shell:AppsFolder\..." target.
void terminal_entry_icon(const TerminalEntry& entry, char16_t* out, size_t capacity);
void terminal_entry_key(const TerminalEntry& entry, char16_t* out, size_t capacity);
// The file-name part of the entry's path; empty when it has none.
std::u16string_view terminal_entry_exe_name(const TerminalEntry& entry);
bool terminal_key_parse(const char16_t* key, char16_t* exe, size_t exe_capacity, char16_t* profile, size_t profile_capacity);

// The default shell: the options' "terminal" text, which this module reads when it needs it and
// sets (without saving) when the user chooses a shell or when none is set and one is found.
void terminal_default_set(const char16_t* key);
// The default's key, taking the first shell found as the default when none is set.
bool terminal_default_key(char16_t* out, size_t capacity);
// The default shell's entry from the catalog, with its icon source when icon is given (then is
// passed on to terminal_catalog).
bool terminal_default_entry(TerminalEntry* out, char16_t* icon = nullptr, size_t icon_capacity = 0,
                            void (*then)() = nullptr);
// Forgets the default.
void terminal_default_clear();

// Starts the shell of the key in the folder; true when it was started.
bool terminal_open(const char16_t* key, const char16_t* folder);
// The install folder of the Windows Terminal package that holds the executable.
bool package_path(const char16_t* exe_name, char16_t* out, size_t capacity);
