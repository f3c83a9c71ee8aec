/*
 * Builds the guidance rows shown when a file indexer cannot answer, and locates an installed
 * Everything.exe. The lookup reads the uninstall entry under four registry root and view pairs.
 * For each entry it tries the install folder joined with the program name, then the path in the
 * icon value. After that it falls back to an Everything folder under each program-folder
 * environment variable. A candidate counts only when its attributes can be read and it is not a
 * directory. Every row goes through guidance_row_add, which tags it as information.
 */
#include "indexers/guidance_rows.h"

#include <optional>
#include <string_view>

#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/options.h"

namespace {

constexpr char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Everything";
constexpr char16_t kProgram[] = u"Everything.exe";
// Where the installer puts it when no uninstall entry says otherwise.
constexpr const char16_t* kProgramFolders[] = {u"ProgramFiles", u"ProgramW6432", u"ProgramFiles(x86)"};

bool is_program(const std::u16string& path) {
    if (path.empty()) return false;
    const uint32_t attributes = os_files().attributes(path);
    return attributes != win::kInvalidAttributes && !(attributes & win::kAttrDirectory);
}

// Strips every trailing slash or backslash, then adds exactly one. An empty or separator-only
// folder yields an empty path, so no root-relative path is built.
std::u16string joined(std::u16string folder, std::u16string_view name) {
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    if (folder.empty()) return {};
    folder += u'\\';
    folder += name;
    return folder;
}

// A DisplayIcon value is a path, perhaps in quotes, perhaps followed by ",index".
std::u16string icon_program(std::u16string value) {
    // A quoted value keeps the text between the quotes, and the rest when there is no closing
    // quote. An unquoted value loses everything from its last comma, so "C:\x\Everything.exe,0"
    // gives "C:\x\Everything.exe".
    if (!value.empty() && value.front() == u'"') {
        const size_t close = value.find(u'"', 1);
        return value.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
    }
    const size_t comma = value.rfind(u',');
    if (comma != std::u16string::npos) value.resize(comma);
    return value;
}

// The program an uninstall entry names: its install folder's Everything.exe, else its icon.
std::u16string from_uninstall_entry(RegistryRoot root, RegistryView view) {
    RegistryRead reads[] = {{u"InstallLocation"}, {u"DisplayIcon"}};
    // A failed read of the key ends this entry. A single missing value only skips that value,
    // since each read carries its own err.
    if (os_registry().read_values(root, kUninstallKey, reads, 2, view) != 0) return {};
    if (reads[0].err == 0) {
        std::u16string p = joined(os_env().expand(reads[0].text), kProgram);
        if (is_program(p)) return p;
    }
    if (reads[1].err == 0) {
        std::u16string p = icon_program(os_env().expand(reads[1].text));
        // The icon path is accepted only when its file part is Everything.exe, ignoring case. An
        // entry whose icon points at another program gives nothing.
        if (text_equal_ci(path_name_part(p.c_str()), kProgram) && is_program(p)) return p;
    }
    return {};
}

}  // namespace

void guidance_row_add(RowList* rows, const char16_t* title, const char16_t* subtitle, const char16_t* target,
                      int32_t kind, int32_t score, int32_t number) {
    if (!rows) return;
    const int32_t from = rows->count;
    // When the row cannot be added, nothing is numbered or tagged. On success the new row sits at
    // the old count.
    if (rowlist_add_fields(rows, title, subtitle, nullptr, target, kind, score) != 0) return;
    rows->items[from].number = number;
    rowlist_set_tag(rows, from, tag::kInfo);
}

void guidance_get_everything(RowList* rows, int32_t score, const char16_t* lead) {
    std::u16string_view url(kEverythingDownloadUrl);
    // The shown address drops the scheme and keeps everything after the first "://".
    const std::u16string shown(url.substr(url.find(u"://") + 3));
    char16_t subtitle[160];
    text_format(subtitle, sizeof subtitle / sizeof subtitle[0], "%s%s", lead ? lead : u"Instant search by voidtools - ",
                shown.c_str());
    guidance_row_add(rows, u"Get Everything", subtitle, kEverythingDownloadUrl, kKindSettings, score);
}

std::u16string everything_install_path() {
    if (!platform().registry || !platform().files || !platform().env) return {};
    // Machine entries are tried before the user's, and the 64-bit view before the 32-bit one. The
    // first usable program wins.
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
        for (RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
            std::u16string p = from_uninstall_entry(root, view);
            if (!p.empty()) return p;
        }
    for (const char16_t* variable : kProgramFolders) {
        std::optional<std::u16string> folder = os_env().get(variable);
        if (!folder) continue;
        // Joining twice builds <folder>\Everything\Everything.exe. An empty variable value gives
        // an empty path, which is_program rejects.
        std::u16string p = joined(joined(*folder, u"Everything"), kProgram);
        if (is_program(p)) return p;
    }
    return {};
}

void everything_missing_rows(RowList* rows) {
    const std::u16string program = everything_install_path();
    if (!program.empty()) {
        // In the background: the user goes on searching here, not in Everything's own window.
        const std::u16string command = u"\"" + program + u"\" -startup";
        guidance_row_add(rows, u"Start Everything", u"Everything is not running - start it in the background",
                         command.c_str(), kKindSettings, 2);
    } else {
        guidance_get_everything(rows, 2, u"Everything is not installed - get it at ");
    }
    // Added after either the start row or the get row, with the lowest score and the Windows
    // Search indexer number that the opt-indexer kind carries.
    guidance_row_add(rows, u"Use Windows Search", u"Search files with Windows Search instead of Everything", nullptr,
                     kKindOptIndexer, 1, kIndexerWindowsSearch);
}
