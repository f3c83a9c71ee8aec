/*
 * Start-up upkeep of the data folder. It deletes the temporary files left by interrupted saves,
 * then loads the pins and the history and saves each straight back, and finally loads the menu
 * usage counts. Cleaning runs first, before any save in this pass writes a new temporary file.
 */
#include "store/data_files.h"

#include <mutex>
#include <string>

#include "platform/platform.h"
#include "store/data_dir.h"
#include "store/history.h"
#include "store/menu_usage.h"
#include "store/pins.h"

namespace {

// Every file of the data folder that is saved through atomic_save, which writes "<name>.tmp".
constexpr const char16_t* kSavedFiles[] = {u"settings.dat", u"history.dat", u"quick_access.dat", u"menu_usage.dat",
                                           u"shell_verbs.dat"};

}  // namespace

void data_files_clean_leftovers() {
    for (const char16_t* name : kSavedFiles) {
        char16_t path[kDataPathCapacity];
        // A name whose path cannot be built is skipped; the other files are still tidied.
        if (data_dir_file(name, path, kDataPathCapacity) != 0) continue;
        std::u16string tmp(path);
        tmp += u".tmp";
        Files& fs = os_files();
        const uint32_t a = fs.attributes(tmp);
        // Only an existing regular file is removed. A missing one (invalid attributes) or a folder
        // with that name is left alone.
        if (a != win::kInvalidAttributes && !(a & win::kAttrDirectory)) fs.remove(tmp);
    }
}

void data_files_ensure() {
    data_files_clean_leftovers();
    PinStore pins;
    // The pins are saved only when pins_load reports success.
    if (pins_load(&pins)) pins_save(&pins);
    pins_release(&pins);
    {
        std::lock_guard<std::mutex> hold(history_lock());
        // Loading under the lock may import history.json. The save right after writes history.dat,
        // and it skips itself when read_failed is set.
        history_ensure_loaded_locked();
        history_save_locked();
    }
    menu_usage_load();
}
