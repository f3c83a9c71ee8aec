#include "app/wiring.h"

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "actions/shell_verbs.h"
#include "actions/terminal.h"
#include "search/pipeline_sources.h"
#include "sources/app_index.h"
#include "sources/calc_rows.h"
#include "sources/commands.h"
#include "sources/drives.h"
#include "sources/folder_walk.h"
#include "sources/processes.h"
#include "sources/tools.h"
#include "sources/uninstall.h"
#include "sources/web.h"
#include "sources/window_switcher.h"
#include "store/options.h"

namespace {

// The row sources the search pipeline asks beside the catalog, the pins and the history.
void join_search_sources() {
    PipelineSources s = pipeline_sources();
    s.search_apps = search_apps;
    s.search_packaged_apps = search_packaged_apps;
    s.list_all_apps = list_all_apps;
    s.apps_view_search = apps_view_search;
    s.list_drives = list_drives;
    s.list_children = list_children;
    s.folder_is_indexed = folder_is_indexed;
    s.walk_folder = walk_folder;
    s.run_tool = run_tool;
    s.search_commands = search_commands;
    s.kill_rows = kill_rows;
    s.search_windows = search_windows;
    s.calc_rows = calc_rows;
    s.web_address_rows = web_address_rows;
    s.web_search_rows = web_search_rows;
    pipeline_sources_install(s);
}

// What the action executor runs for the kinds other modules own.
void join_actions() {
    ActionServices& a = action_services();
    a.kill_process = kill_process;
    a.kill_all = kill_all_ended;
    a.command_subtitle = command_subtitle;
    a.app_index_reload = app_index_reload;
    a.uninstall_split = uninstall_split;
    a.uninstall_invalidate = uninstall_invalidate;
    a.terminal_open = terminal_open;
    // Explorer's verbs run with the launcher window as the owner of whatever they show.
    a.shell_verb_invoke = [](const char16_t* target, const char16_t* verb) {
        return shell_verb_invoke(target, verb, shell_verb_system().owner);
    };
}

// The context menu's entries that other modules supply.
void join_menu() {
    MenuServices& m = menu_services();
    m.uninstall_lookup = [](const char16_t* name, const char16_t* command, MenuUninstallInfo* out) {
        return uninstall_lookup(name, command, out->quiet_command, out->install_location);
    };
    m.terminal_default_entry = [](MenuTerminalEntry* out) {
        TerminalEntry entry;
        char16_t key[kTerminalPathCap + kProfileNameCap], icon[kTerminalIconCap];
        if (!terminal_default_entry(&entry, icon, kTerminalIconCap)) return false;
        terminal_entry_key(entry, key, sizeof key / sizeof key[0]);
        out->display_name = entry.display;
        out->key = key;
        out->icon = icon;
        return !out->key.empty();
    };
    // Explorer's verbs of a row's file, listed now with their icons (the launcher's menu asks the
    // verb thread instead and merges the answer when it comes).
    m.shell_verbs_list = [](const char16_t* path, ShellVerb* out, int32_t max) {
        return shell_verbs_list(path, out, max, true);
    };
}

// The default terminal is stored with the options; the terminal module reads and names it.
void join_options() {
    options_terminal_set_hook.store([](const char16_t* stored) { terminal_default_set(stored); });
    options_terminal_key_hook.store([](char16_t* out, size_t cap) { return terminal_default_key(out, cap); });
}

}  // namespace

void wiring_join_all() {
    join_search_sources();
    join_actions();
    join_menu();
    join_options();
}
