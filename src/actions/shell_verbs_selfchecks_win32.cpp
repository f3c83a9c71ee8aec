// Smoke check of Explorer's verbs on the machine the launcher runs on.
#include "actions/shell_verbs.h"
#include "actions/shell_verbs_win32.h"
#include "core/selftest.h"
#include "core/text.h"
#include "platform/platform.h"

// Runs the real listing on the Windows folder and requires at least one verb, each with a label
// and name, and no name twice.
SELFTEST_CHECK(check_shell_verbs_windows_folder, "the Windows folder lists Explorer verbs, each named once") {
    // Installs the Win32 functions with no owner window when nothing is installed yet.
    if (!shell_verb_system().list) shell_verbs_install_win32(nullptr);
    const std::u16string windows = os_files().known_folder(KnownFolder::Windows);
    if (windows.empty()) return false;
    // Static, so the 64 records live outside the stack frame.
    static ShellVerb verbs[kShellVerbsMax];
    const int32_t n = shell_verbs_list(windows.c_str(), verbs, kShellVerbsMax, false);
    if (n < 1) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (!verbs[i].label[0] || !verbs[i].verb[0]) return false;
        // Fails on any case-insensitive repeat, the rule shell_verbs_dedupe must keep.
        for (int32_t k = 0; k < i; ++k)
            if (text_compare_ci(verbs[k].verb, verbs[i].verb) == 0) return false;
    }
    return true;
}
