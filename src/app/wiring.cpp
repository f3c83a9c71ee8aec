#include "app/wiring.h"

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "actions/shell_verbs.h"
#include "actions/terminal.h"
#include "actions/verb_thread.h"
#include "indexers/everything_client.h"
#include "indexers/windows_search.h"
#include "sources/app_index.h"
#include "sources/calc_rows.h"
#include "sources/drives.h"
#include "sources/processes.h"
#include "sources/tools.h"
#include "sources/web.h"
#include "sources/window_switcher.h"
#include "ui/menu_layer.h"
#include "ui/icon_loader.h"
#include "ui/main_view.h"
#include "ui/view_rows.h"
#include "ui/view_shell.h"
#include "sources/password_uninstall_join.h"

void wiring_join_all() {
    // Views whose rows other modules build go through one dispatcher.
    view_rows_install();

    // Sources: each module puts its operations into the pipeline's table.
    apps_join_pipeline();
    tools_join();
    processes_join();
    password_uninstall_join();
    drives_join_pipeline();
    calc_join_pipeline();
    web_join_pipeline();
    window_switcher_join();
    // The indexer status line asks whether Everything runs.
    indexer_status_set_everything_probe(everything_is_running);

    // Actions that run another module's operation.
    ActionServices& services = action_services();
    services.app_index_reload = app_index_reload;
    terminal_join();
    // Explorer's verbs run with the launcher window as the owner of whatever they show.
    services.shell_verb_invoke = [](const char16_t* target, const char16_t* verb) {
        return shell_verb_invoke(target, verb, shell_verb_system().owner);
    };

    // Context-menu entries that other modules supply.
    menu_services().terminal_default_entry = [](MenuTerminalEntry* out) {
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
    menu_services().shell_verbs_list = [](const char16_t* path, ShellVerb* out, int32_t max) {
        return shell_verbs_list(path, out, max, true);
    };

    // The view: the context menu and the folder scope.
    menu_scope_join();
    view_hooks().verbs_request = verb_request;

    // Row drawing asks the icon loader for each row's icon.
    icons_join_view();

    // Help, options, the terminal chooser, hotkey capture and the confirmation dialog.
    secondary_views_join();
}
