/*
 * Builds and handles the rows of the terminal chooser. terminal_chooser_open keeps the folder in
 * g_folder and opens the view; terminal_rows turns the terminal catalog into rows, marking the
 * current default and storing each entry's key as the row's argument; terminal_chooser_activate
 * either queues opening the shell in g_folder or, with no folder, makes the key the default and
 * saves the options. refresh_open_chooser, run when the background catalog lookup finishes,
 * rebuilds the list only while the chooser is showing with no menu open.
 */
#include "ui/terminal_chooser.h"

#include "actions/terminal.h"
#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "store/options.h"
#include "ui/activation.h"
#include "ui/main_view.h"

namespace {

// At most 40 catalog entries become rows.
constexpr int kMaxEntries = 40;
// Empty means the chooser picks the default shell rather than opening a folder.
char16_t g_folder[kChooserFolderCap];

void refresh_open_chooser() {
    const ViewState& s = view_state();
    if (s.view == kViewTerminal && !s.menu.open) view_rebuild_source();
}

}  // namespace

void terminal_chooser_open(const char16_t* folder) {
    text_copy_to(g_folder, kChooserFolderCap, text_view(folder));
    view_open(kViewTerminal);
}

const char16_t* terminal_chooser_folder() { return g_folder; }

void terminal_rows(RowList* out) {
    if (!out) return;
    // Looked up in the background: an open chooser is built again once the shells are known.
    const std::shared_ptr<const TerminalCatalog> catalog = terminal_catalog(refresh_open_chooser);
    const TerminalEntry* entries = catalog->entries;
    const int n = catalog->count < kMaxEntries ? catalog->count : kMaxEntries;
    char16_t current[kTerminalPathCap + kProfileNameCap] = {};
    // The default key is only read when there is an entry to compare it with.
    if (n > 0) terminal_default_key(current, sizeof current / sizeof current[0]);
    // Scores fall from 100 per added row, so the list keeps catalog order: 100, 99, 98 and so on.
    int32_t score = 100;
    for (int i = 0; i < n; ++i) {
        const TerminalEntry& e = entries[i];
        char16_t key[kTerminalPathCap + kProfileNameCap], subtitle[kTerminalPathCap + 32];
        terminal_entry_key(e, key, sizeof key / sizeof key[0]);
        const std::u16string_view label = terminal_entry_exe_name(e);
        // Entries lacking a display name, an executable name or a key are skipped and use no
        // score.
        if (!e.display[0] || label.empty() || !key[0]) continue;
        char16_t label_text[kTerminalPathCap];
        text_copy_to(label_text, kTerminalPathCap, label);
        // Keys are compared case-insensitively to mark the current default.
        if (text_compare_ci(key, current) == 0)
            text_format(subtitle, sizeof subtitle / sizeof subtitle[0], "%s - current default", label_text);
        else
            text_copy_to(subtitle, sizeof subtitle / sizeof subtitle[0], label_text);
        // A failed add skips the entry without spending a score; the folder goes in only when one
        // is set.
        if (rowlist_add_fields(out, e.display, subtitle, nullptr, g_folder[0] ? g_folder : nullptr, kKindOpenInTerminal,
                               score) != 0)
            continue;
        Row& r = out->items[out->count - 1];
        --score;
        // The key and icon are copied into the list's arena, so they stay valid with the row.
        r.argument = text_copy(key, out->arena);
        if (catalog->icons[i][0]) r.icon_source = text_copy(catalog->icons[i], out->arena);
    }
}

void terminal_chooser_activate(const Row* row) {
    if (!row || row->kind != kKindOpenInTerminal || !row->argument || !row->argument[0]) return;
    ViewState& s = view_state();
    if (g_folder[0]) {
        // A copy of the row is queued, aimed at the folder and with record_launch 0; the focus
        // returns to the box.
        Row open = *row;
        open.target = g_folder;
        open.record_launch = 0;
        action_queue(&open, false, false, 0);
        s.req.focus_box = true;
        return;
    }
    char16_t key[kTerminalPathCap + kProfileNameCap];
    text_copy_to(key, sizeof key / sizeof key[0], text_view(row->argument));
    // Without a folder the key becomes the default terminal, is stored in the options and saved,
    // and the options view opens again.
    terminal_default_set(key);
    options_set_terminal(key);
    options_save();
    view_open(kViewOptions);
}
