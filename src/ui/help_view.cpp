/*
 * Builds the rows of the help sheet. The shortcut rows come first, each title rebuilt from its
 * binding's current keys, and then the fixed rows follow. Scores start at 100 for the eight
 * shortcut rows (100 down to 93) and at 80 for the thirteen others (80 down to 68), so each
 * shortcut row outranks every fixed row. Each row goes in as an information row and gets the help
 * tag.
 */
#include "ui/help_view.h"

#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "ui/key_names.h"
#include "ui/main_view.h"

namespace {

// One line of the sheet. The title's text before " - " names the default keys, and shortcut_title
// swaps that part for the binding's own keys.
struct HelpLine {
    const char16_t* title;
    const char16_t* subtitle;
    int binding;  // index into kShortcuts, -1 for a fixed title
};

// The titles name the default keys; a shortcut's row shows the binding's own keys before " - ".
constexpr HelpLine kShortcutLines[] = {
    {u"Ctrl+X - This help", u"Toggle this cheat sheet - Esc goes back", 3},
    {u"Ctrl+R - Recent launches", u"Most recent first - type to narrow - Esc back", 0},
    {u"Ctrl+A - All apps", u"Empty box selects all text - otherwise every Start Menu app", 1},
    {u"Ctrl+S - All settings", u"Every settings page - type to filter - Esc back", 2},
    {u"Ctrl+O - Options", u"Settings list - Enter toggles, -/+ steps, Esc back", 4},
    {u"Ctrl+P - Quick access pins", u"Every pinned item - type to narrow - Esc back", 5},
    {u"Ctrl+T - Tools", u"Utilities with live rows - Enter opens, Esc back", 6},
    {u"Ctrl+F - Folders only", u"Everything folder filter - Ctrl+F again for everything", 7},
};

// Rows whose titles are shown exactly as written. Their binding of -1 is never read, because only
// kShortcutLines goes through shortcut_title.
constexpr HelpLine kOtherLines[] = {
    {u": - Scope to a drive", u"Lists every drive with used + free space - type its letter and it becomes a path block", -1},
    {u"Tab - Context menu", u"Opens actions for the selection, like Right arrow", -1},
    {u"Drag footer - Move window", u"Hold the bottom bar to drag the borderless window", -1},
    {u"Enter - Open / dive", u"Files open, folders dive; Ctrl+Enter opens location, Ctrl+Shift+Enter runs elevated", -1},
    {u"kill - Kill a process",
     u"Type kill to list processes, plus a name or PID to narrow - one row ends one, Kill all ends them all", -1},
    {u"gen / uninstall / sys - Tools", u"Type gen, uninstall or sys for generator, uninstaller and system controls", -1},
    {u"switch - Switch windows",
     u"Type switch to list open windows, plus a title or program to narrow - Enter brings it to the front", -1},
    {u"ext:pdf / *.pdf - Filter by type", u"Narrows files by extension on either indexer", -1},
    {u"2*(3+4) / 15% of 80 / sqrt(2) - Calculator",
     u"The value comes first - Enter copies it, Tab copies it grouped or as expression = value", -1},
    {u"5 km in mi / 72 f to c / 255 in hex - Conversions",
     u"Length, area, volume, mass, temperature, speed, time, data sizes and number bases", -1},
    {u"github.com / localhost:8080 - Open an address", u"A typed web address opens in the browser", -1},
    {u"Search the web - Last row", u"Any text of two or more characters - the search engine is in Options", -1},
    {u"cafe / parametres - Accents optional", u"Plain letters find \u00e9, \u00fc, \u00e7, \u00f1, \u00f8, \u00e6, \u00df and the like", -1},
};

// The array holds four units counting the terminator, so sizeof kSeparator / sizeof kSeparator[0]
// - 1 is the separator's three visible units.
constexpr char16_t kSeparator[] = u" - ";

// Turns the binding's four booleans into the modifier flag set that hotkey_text expects.
int32_t binding_mods(const ShortcutBinding& b) {
    return (b.ctrl ? kKeyModCtrl : 0) | (b.alt ? kKeyModAlt : 0) | (b.shift ? kKeyModShift : 0) | (b.win ? kKeyModWin : 0);
}

// "<binding's keys> - <the static title's words after its own keys>"; the static title when the
// binding has no keys.
void shortcut_title(const HelpLine& line, char16_t* out, size_t capacity) {
    // line.binding must be a valid index into kShortcuts. Every kShortcutLines entry supplies one,
    // from 0 to 7.
    const ShortcutBinding& b = kShortcuts[line.binding];
    char16_t keys[96];
    hotkey_text(binding_mods(b), b.key, keys, 96);
    const std::u16string_view title(line.title);
    const size_t cut = title.find(kSeparator);
    // Three cases keep the static title: the keys render empty, they read "none" in any case, or
    // the title has no " - " to cut at.
    if (keys[0] == 0 || text_equal_ci(keys, u"none") || cut == std::u16string_view::npos) {
        text_copy_to(out, capacity, title);
        return;
    }
    // Example: for "Ctrl+R - Recent launches" the cut is 6, so rest starts at 9 and is "Recent
    // launches". If the keys render as K, the title becomes "K - Recent launches".
    const std::u16string_view rest = title.substr(cut + (sizeof kSeparator / sizeof kSeparator[0] - 1));
    // The tail is copied into its own 160-unit buffer, and that buffer is what the %s in
    // text_format receives.
    char16_t tail[160];
    text_copy_to(tail, 160, rest);
    text_format(out, capacity, "%s - %s", keys, tail);
}

void add(RowList* out, const char16_t* title, const char16_t* subtitle, int32_t score) {
    // The tag is set on the last row only when the add returns 0. A failed add therefore tags no
    // earlier row.
    if (rowlist_add_fields(out, title, subtitle, nullptr, nullptr, kKindInfo, score) == 0)
        out->items[out->count - 1].tag = tag::kHelp;
}

}  // namespace

void help_rows(RowList* out) {
    // A null list adds nothing.
    if (!out) return;
    int32_t score = 100;
    for (const HelpLine& line : kShortcutLines) {
        char16_t title[192];
        shortcut_title(line, title, 192);
        add(out, title, line.subtitle, score--);
    }
    // The fixed rows restart at 80, below the lowest shortcut score of 93.
    score = 80;
    for (const HelpLine& line : kOtherLines) add(out, line.title, line.subtitle, score--);
}
