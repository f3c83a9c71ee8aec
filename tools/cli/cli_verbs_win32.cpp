// kestrune-cli verbs PATH: the Explorer verbs the launcher's context menu would merge for a file or
// folder on this machine, in menu order, one a line: verb name, label, icon file (may be empty).
// Blocked names (open, copy, delete, ...) are listed too: the menu drops them, the shell has them.
#include <windows.h>
#include <ole2.h>

#include "actions/shell_verbs.h"
#include "actions/shell_verbs_win32.h"
#include "core/utf.h"
#include "tools/cli/cli.h"

CLI_COMMAND(cli_verbs, "verbs", "verbs PATH") {
    if (args.size() != 1 || args[0].empty()) {
        cli_err("usage: kestrune-cli verbs PATH\n");
        return 2;
    }
    const std::u16string path = utf8_to_utf16(args[0]);
    if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) == INVALID_FILE_ATTRIBUTES) {
        cli_err("verbs: no such file or folder: " + args[0] + "\n");
        return 1;
    }
    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    shell_verbs_install_win32(nullptr);
    static ShellVerb verbs[kShellVerbsMax];
    const int32_t n = shell_verbs_list(path.c_str(), verbs, kShellVerbsMax, true);
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out.append(cli_field(verbs[i].verb)).append(1, '\t').append(cli_field(verbs[i].label)).append(1, '\t')
            .append(cli_field(verbs[i].icon)).append(1, '\n');
    cli_out(out);
    if (ole) OleUninitialize();
    return 0;
}
