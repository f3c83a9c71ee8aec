/*
 * Builds rows for drive roots and folder contents and checks whether a folder's contents seem to
 * be known to the indexer. list_drives adds one row per logical drive, putting the system drive
 * first, with its label, file system and space usage. list_children lists one folder through the
 * file service and adds a row for each entry whose full path fits kChildPathCap. folder_is_indexed
 * asks the backend for one sample entry and reports 0 only when the backend answers without a real
 * result; every other failure reports 1.
 */
#include "sources/drives.h"

#include <optional>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/platform.h"
#include "platform/volumes.h"
#include "indexers/active_indexer.h"
#include "sources/folder_walk.h"

namespace {

struct DriveTypeName {
    uint32_t type;
    const char16_t* name;
};

// Drive types not listed here get the generic name from drive_type_name.
constexpr DriveTypeName kDriveTypeNames[] = {
    {win::kDriveRemovable, u"Removable"}, {win::kDriveFixed, u"Local Disk"}, {win::kDriveRemote, u"Network Drive"},
    {win::kDriveCdrom, u"CD-ROM"},        {win::kDriveRamdisk, u"RAM Disk"},
};

bool ends_with_sep(std::u16string_view s) { return !s.empty() && (s.back() == u'\\' || s.back() == u'/'); }

// Drops a row whose strings were half stored (heap lists own their strings).
void drop_row(RowList* out, Row* r) {
    // Strings copied into an arena go away with the arena, so only heap-owned rows need freeing.
    if (!out->arena) row_free(r);
}

void add_drive_row(RowList* out, char16_t letter) {
    Volumes* volumes = platform().volumes;
    const char16_t root[] = {letter, u':', u'\\', 0};
    VolumeInfo info;
    bool have_info = volumes->volume_info(root, info);
    const char16_t* type_name = drive_type_name(volumes->drive_type(root));

    char16_t label[kVolumeLabelCap];
    // The volume label wins; an unlabelled or unreadable volume shows its type name instead, as in
    // "Local Disk (C:)".
    text_copy_to(label, kVolumeLabelCap, (have_info && !info.label.empty()) ? std::u16string_view(info.label)
                                                                           : std::u16string_view(type_name));
    char16_t title[kDriveTitleCap + 1];
    text_format(title, kDriveTitleCap + 1, "%s (%c:)", label, static_cast<int>(letter));

    char16_t file_system[kVolumeFileSystemCap] = {};
    if (have_info) text_copy_to(file_system, kVolumeFileSystemCap, info.file_system);

    Row r{};
    char16_t usage[128] = {};
    VolumeSpace space;
    if (volumes->disk_space(root, space) && space.total != 0) {
        // For example, total 500 GB with 200 GB available gives 300 GB used; if available reaches
        // total, used is clamped to 0 instead of wrapping around.
        uint64_t used = space.available < space.total ? space.total - space.available : 0;
        format_usage(used, space.available, space.total, usage, sizeof usage / sizeof usage[0]);
        r.used_bytes = used;
        r.total_bytes = space.total;
        r.has_usage = 1;
    }
    char16_t subtitle[kVolumeFileSystemCap + 160];
    // Both parts are joined by a middle dot; with only one of them that part is shown alone, and
    // with neither the subtitle is empty.
    if (file_system[0] && usage[0])
        text_format(subtitle, sizeof subtitle / sizeof subtitle[0], "%s \xC2\xB7 %s", file_system, usage);
    else
        text_format(subtitle, sizeof subtitle / sizeof subtitle[0], "%s", file_system[0] ? file_system : usage);

    r.title = text_copy(title, out->arena);
    r.subtitle = text_copy(subtitle, out->arena);
    r.path = text_copy(root, out->arena);
    r.target = text_copy(root, out->arena);
    r.kind = kKindOpen;
    r.score = 100;
    r.is_folder = 1;
    r.tag = tag::kDrive;
    // Any failed copy drops the whole row, so a half-filled row is never added.
    if (!r.title || !r.subtitle || !r.path || !r.target) {
        drop_row(out, &r);
        return;
    }
    rowlist_add(out, &r);
}

// Placeholder or information rows do not show that the backend knows the file.
bool counts_as_result(const Row& r) { return r.kind != kKindInfo && r.tag != tag::kInfo; }

// The drive Windows runs from (0 for A:), from %SystemDrive% or else the letter of %SystemRoot%;
// -1 when neither names one.
int system_drive_index() {
    if (!platform().env) return -1;
    for (const char16_t* name : {u"SystemDrive", u"SystemRoot"}) {
        std::optional<std::u16string> v = os_env().get(name);
        // Skips values that do not start with a letter and colon; SystemRoot such as "C:\Windows"
        // still gives its drive.
        if (!v || v->size() < 2 || (*v)[1] != u':') continue;
        // The letter is folded first, so "C:" and "c:" both give index 2.
        const char16_t c = text_fold((*v)[0]);
        if (c >= u'a' && c <= u'z') return c - u'a';
    }
    return -1;
}

}  // namespace

const char16_t* drive_type_name(uint32_t type) {
    for (const auto& t : kDriveTypeNames)
        if (t.type == type) return t.name;
    return u"Drive";
}

void list_drives(RowList* out) {
    if (!out || !platform().volumes) return;
    uint32_t mask = platform().volumes->logical_drives();
    const int system = system_drive_index();
    if (system >= 0 && (mask & (1u << system))) {
        add_drive_row(out, static_cast<char16_t>(u'A' + system));
        // Clearing the bit keeps the loop below from adding the system drive a second time.
        mask &= ~(1u << system);
    }
    // Only the 26 letters A to Z are checked; any higher mask bits are ignored.
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) add_drive_row(out, static_cast<char16_t>(u'A' + i));
}

int child_row_add(RowList* out, const FileEntry& entry, std::u16string_view path, int32_t score) {
    Row r{};
    r.title = text_copy_view(entry.name, out->arena);
    r.subtitle = text_copy_view(path, out->arena);
    r.path = text_copy_view(path, out->arena);
    r.target = text_copy_view(path, out->arena);
    r.kind = kKindOpen;
    r.score = score;
    // Folders carry no size, so only files show one.
    r.is_folder = (entry.attributes & win::kAttrDirectory) ? 1 : 0;
    if (!r.is_folder) {
        r.size = entry.size;
        r.has_size = 1;
    }
    r.modified = entry.write_time;
    r.has_modified = 1;
    r.tag = tag::kFolder;
    if (!r.title || !r.subtitle || !r.path || !r.target) {
        drop_row(out, &r);
        return -1;
    }
    return rowlist_add(out, &r);
}

void list_children(const char16_t* folder, RowList* out) {
    if (!out || !folder || !folder[0]) return;
    std::u16string_view dir(folder);
    // The listing pattern is the folder and "*" in 267 units; a longer folder would list another.
    if (dir.size() + 1 > kChildPathCap) return;
    std::vector<FileEntry> entries;
    if (os_files().list(dir, entries) != 0) return;
    rowlist_reserve(out, static_cast<int32_t>(entries.size()));
    std::u16string path;
    // The separator is counted only when the folder lacks one: "C:\Users" (8 units) gives a base
    // of 9, and "a.txt" becomes "C:\Users\a.txt".
    const size_t base = dir.size() + (ends_with_sep(dir) ? 0 : 1);
    path.reserve(base + 64);
    path.assign(dir);
    if (!ends_with_sep(dir)) path += u'\\';
    for (const FileEntry& e : entries) {
        // An entry whose full path would exceed the cap is skipped instead of being cut short.
        if (base + e.name.size() > kChildPathCap) continue;
        // One buffer is reused: trimming to base removes the previous entry's name before the next
        // one is appended.
        path.resize(base);
        path += e.name;
        // Folders score 100 and files 90, so folders sort above files.
        child_row_add(out, e, path, (e.attributes & win::kAttrDirectory) ? 100 : 90);
    }
}

int folder_is_indexed(const char16_t* folder, const IndexerBackend* backend, int32_t generation) {
    // Any case where the check cannot be made counts as indexed (1), so only a real negative
    // answer returns 0.
    if (!folder || !folder[0]) return 1;
    std::vector<FileEntry> entries;
    if (os_files().list(folder, entries) != 0 || entries.empty()) return 1;
    // A hidden or system entry (desktop.ini is often first) is less likely to be indexed.
    const FileEntry* probe = &entries.front();
    // Falls back to the first entry when every entry is hidden or system.
    for (const FileEntry& e : entries) {
        if (!(e.attributes & (win::kAttrHidden | win::kAttrSystem))) {
            probe = &e;
            break;
        }
    }
    if (!backend || !backend->search_in_folder) return 1;
    // The answer lives in scratch memory: whatever appends to it takes its own scratch space from
    // the thread's other scratch arena, so no rewind there takes rows back.
    ScratchScope scratch;
    if (!scratch.arena()) return 1;
    RowList found;
    rowlist_init(&found, scratch.arena());
    std::u16string name = probe->name;
    // The probe's own name is both the query and the expected name, searched only inside this
    // folder.
    backend->search_in_folder(name.c_str(), folder, name.c_str(), &found, generation);
    int known = 0;
    for (int32_t i = 0; i < found.count && !known; ++i) known = counts_as_result(found.items[i]) ? 1 : 0;
    return known;
}
