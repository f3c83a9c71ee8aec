// save-loop [ROUNDS]: changes and saves the options, the pins, the history and the menu usage, one
// after the other, through the launcher's own stores, ROUNDS times (0, the default: until the
// process is ended). Each round continues from what the files hold, so a process that was ended in
// the middle of a save is followed by one that picks up the files as they were left. The
// crash-safety test (tests/win32/kill_harness/) ends it at random moments and checks every file.
//
// Every round r writes settings.dat with monitor_x = monitor_y = r (the round number continues from
// the file's monitor_x), toggles one of six pins, records one of ten launches in the history and
// counts one use of "Copy path" in the menu usage. It refuses to run without KESTRUNE_DATA_DIR, so
// that it never churns a user's real data.
#include <cstdlib>
#include <string>

#include "core/row.h"
#include "core/utf.h"
#include "platform/platform.h"
#include "store/data_files.h"
#include "store/history.h"
#include "store/menu_usage.h"
#include "store/options.h"
#include "store/pins.h"
#include "tools/cli/cli.h"

CLI_COMMAND(cli_save_loop, "save-loop", "save-loop [ROUNDS]") {
    long long rounds = 0;
    if (args.size() > 1 || (args.size() == 1 && (rounds = std::atoll(args[0].c_str())) < 0)) {
        cli_err("usage: kestrune-cli save-loop [ROUNDS]\n");
        return 2;
    }
    const auto dir = os_env().get(u"KESTRUNE_DATA_DIR");
    if (!dir || dir->empty()) {
        cli_err("save-loop: set KESTRUNE_DATA_DIR to the folder it may change\n");
        return 2;
    }
    options_load();
    data_files_ensure();
    int32_t x = 0, y = 0;
    char16_t dev[32];
    int32_t round = options_get_spot(&x, &y, dev, 32) ? x + 1 : 1;
    for (long long done = 0; rounds == 0 || done < rounds; ++done, ++round) {
        options_set_spot(round, round, u"SAVELOOP");
        options_save();

        const std::u16string n6 = utf8_to_utf16(std::to_string(round % 6));
        const std::u16string pin = u"C:\\save-loop\\pin-" + n6 + u".txt";
        const std::u16string pin_title = u"pin " + n6;
        pin_toggle(pin.c_str(), u"", pin_title.c_str(), u"", kKindOpen);

        const std::u16string n10 = utf8_to_utf16(std::to_string(round % 10));
        std::u16string title = u"launch " + n10, target = u"C:\\save-loop\\item-" + n10 + u".exe";
        std::u16string sub = u"C:\\save-loop";
        Row row{};
        row.title = title.data();
        row.subtitle = sub.data();
        row.target = target.data();
        row.kind = kKindOpen;
        history_record(&row);

        menu_usage_record(kKindCopyText, u"Copy path", u"");
    }
    cli_out("save-loop: " + std::to_string(round - 1) + "\n");
    return 0;
}
