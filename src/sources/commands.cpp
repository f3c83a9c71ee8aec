/*
 * Builds the launcher's command rows: a fixed table of system commands plus one "Move to monitor
 * N" row per display, each added to a RowList with the command tag. system_rows trims leading
 * blanks and then either lists everything at score 100 or keeps only rows whose title or subtitle
 * fuzzy-matches the query. Each listing pass makes its own ControlIcon, so the control.exe lookup
 * runs at most once per pass and only if the Indexing Options row is actually added. Monitor rows
 * always follow the command rows.
 */
#include "sources/commands.h"

#include <vector>

#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "match/fuzzy.h"

namespace {

// The order here is the order rows are added when the query is empty; system_commands hands out
// this same array and command_subtitle searches it by kind.
constexpr SystemCommand kCommands[kSystemCommandCount] = {
    {u"Shutdown", u"Shut down this computer", kKindShutdown},
    {u"Restart", u"Restart this computer", kKindRestart},
    {u"Restart With Advanced Boot Options", u"Restart into Safe Mode and recovery options", kKindRestartAdvanced},
    {u"Log Off", u"Log off / sign out", kKindLogOff},
    {u"Lock", u"Lock this computer", kKindLock},
    {u"Sleep", u"Put the computer to sleep", kKindSleep},
    {u"Hibernate", u"Hibernate this computer", kKindHibernate},
    {u"Indexing Options", u"Windows Search indexing options", kKindIndexingOptions},
    {u"Empty Recycle Bin", u"Empty the Recycle Bin", kKindEmptyRecycleBin},
    {u"Open Recycle Bin", u"Open the Recycle Bin", kKindOpenRecycleBin},
    {u"Exit", u"Close Kestrune", kKindExit},
    {u"Restart Kestrune", u"Restart Kestrune", kKindRestartLauncher},
    {u"Reload Plugin Data", u"Re-index Start Menu apps", kKindReloadApps},
    {u"Kestrune Data Folder", u"Open where pins are stored", kKindOpenDataFolder},
};

constexpr size_t kIconCap = 261;      // 260 units
constexpr size_t kSubtitleCap = 256;  // 255 units

// The title tiers, else the subtitle tiers; -1 when neither matches.
int32_t title_or_subtitle(const char16_t* query, const char16_t* title, const char16_t* subtitle) {
    // A title match gets tiers 110/100/85 and a subtitle match only 100/90/80, so at the same tier
    // a title hit outranks a subtitle hit; the subtitle is tried only when the title gives -1.
    int32_t s = fuzzy_score(query, title, 110, 100, 85);
    if (s < 0) s = fuzzy_score(query, subtitle, 100, 90, 80);
    return s;
}

// control.exe under the system root, once per call and only when the row is added.
struct ControlIcon {
    // Set before the lookup, so a failed lookup is not retried and get keeps returning nullptr.
    bool done = false;
    char16_t path[kIconCap] = {};
    const char16_t* get() {
        if (!done) {
            done = true;
            if (platform().env && platform().files) {
                char16_t pattern[kIconCap];
                text_format(pattern, kIconCap, "%%SystemRoot%%\\%s", u"System32\\control.exe");
                std::u16string expanded = os_env().expand(pattern);
                // An expansion that would not fit the buffer is treated as missing rather than
                // truncated.
                uint32_t a = expanded.size() < kIconCap ? os_files().attributes(expanded) : win::kInvalidAttributes;
                // A directory at that path does not count; path stays empty and get returns
                // nullptr.
                if (a != win::kInvalidAttributes && !(a & win::kAttrDirectory)) text_copy_to(path, kIconCap, expanded);
            }
        }
        return path[0] ? path : nullptr;
    }
};

void add_command(RowList* out, const SystemCommand& c, int32_t score, ControlIcon& icon) {
    // A nonzero result means the row was not added, so the last item is not ours to tag.
    if (rowlist_add_fields(out, c.title, c.subtitle, nullptr, nullptr, c.kind, score) != 0) return;
    Row& r = out->items[out->count - 1];
    r.tag = tag::kCommand;
    if (c.kind == kKindIndexingOptions) {
        if (const char16_t* p = icon.get()) r.icon_source = text_copy(p, out->arena);
    }
}

// Keeps an inverted work rectangle from printing a negative size.
int32_t clamp0(int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

const SystemCommand* system_commands() { return kCommands; }

const char16_t* command_subtitle(int32_t kind) {
    for (const auto& c : kCommands)
        if (c.kind == kind) return c.subtitle;
    return nullptr;
}

void monitor_rows(const char16_t* query, RowList* out) {
    if (!out || !platform().display) return;
    std::vector<DisplayMonitor> monitors;
    os_display().monitors(monitors);
    const bool scored = query && *query;
    // At most kMonitorRowCap monitors are looked at; later ones get no row.
    const size_t n = monitors.size() < size_t(kMonitorRowCap) ? monitors.size() : size_t(kMonitorRowCap);
    char16_t title[64], subtitle[kSubtitleCap], name[kMonitorDeviceCap];
    for (size_t i = 0; i < n; ++i) {
        const DisplayMonitor& m = monitors[i];
        if (!m.info_ok) continue;
        monitor_device_clean(m.device, name, kMonitorDeviceCap);
        // The number follows enumeration order, so skipping a monitor without info leaves a gap
        // (monitors 1 and 3, for example).
        const int32_t number = static_cast<int32_t>(i + 1);
        text_format(title, sizeof title / sizeof title[0], "Move to monitor %d", number);
        text_format(subtitle, kSubtitleCap, "%s \u00b7 %dx%d work area", name[0] ? name : u"display",
                    clamp0(m.work.right - m.work.left), clamp0(m.work.bottom - m.work.top));
        // With no query every monitor row gets the same score as the unfiltered commands.
        int32_t score = 100;
        if (scored) {
            score = title_or_subtitle(query, title, subtitle);
            if (score < 0) continue;
        }
        if (rowlist_add_fields(out, title, subtitle, nullptr, nullptr, kKindMoveToMonitor, score) != 0) continue;
        Row& r = out->items[out->count - 1];
        r.number = number;
        r.tag = tag::kCommand;
    }
}

void list_commands(RowList* out) {
    if (!out) return;
    ControlIcon icon;
    for (const auto& c : kCommands) add_command(out, c, 100, icon);
    monitor_rows(nullptr, out);
}

void search_commands(const char16_t* query, RowList* out) {
    if (!out || !query) return;
    ControlIcon icon;
    for (const auto& c : kCommands) {
        int32_t s = title_or_subtitle(query, c.title, c.subtitle);
        if (s >= 0) add_command(out, c, s, icon);
    }
    monitor_rows(query, out);
}

void system_rows(const char16_t* text, RowList* out) {
    // Null is read as empty, and only spaces and tabs are skipped, so "  " lists everything while
    // "x" is searched.
    const char16_t* t = text ? text : u"";
    while (*t == u' ' || *t == u'\t') ++t;
    if (!*t) list_commands(out);
    else search_commands(t, out);
}
