/*
 * Opens and closes the backends the contract tests run on: the fake builds its own FakeWorld, kept
 * alive by the backend's owner, while Win32 uses the real platform with a sandbox under the temp
 * folder. The window-peer and locale helpers branch on owner, so a non-null owner is how the fake
 * is told apart. Open must come before the helpers, and close removes the sandbox tree and resets
 * the backend.
 */
#include "contract/backends.h"

#include <string>
#include <vector>

#include "platform/fake/fake_world.h"
#include "platform/paths.h"
#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#endif

namespace {

// Depth-first: files go and subfolders are emptied before the folder itself; a folder that cannot
// be listed is still asked to be removed.
void remove_tree(Files& fs, const std::u16string& folder) {
    std::vector<FileEntry> entries;
    if (fs.list(folder, entries) == 0) {
        for (const auto& e : entries) {
            std::u16string p = path_join(folder, e.name);
            if (e.attributes & win::kAttrDirectory) remove_tree(fs, p);
            else fs.remove(p);
        }
    }
    fs.remove_folder(folder);
}

#ifdef _WIN32
int g_serial = 0;

// The text holds only digits and a hyphen, so widening each byte to a char16_t gives the same
// text.
std::u16string utf16_serial(uint64_t stamp, int serial) {
    std::string s = std::to_string(stamp) + "-" + std::to_string(serial);
    return std::u16string(s.begin(), s.end());
}
#endif

}  // namespace

#ifdef _WIN32
uint32_t win32_window_peer_start(const std::u16string& title);  // tests/win32/window_peer_win32.cpp
void win32_window_peer_stop(uint32_t pid);
bool win32_locale_customise(const LocaleNumbers& numbers);  // tests/win32/locale_settings_win32.cpp
#endif

uint32_t contract_window_peer_start(ContractBackend& b, const std::u16string& title) {
    if (b.owner) {  // only the fake has a world of its own
        FakeProcesses& p = static_cast<FakeWorld*>(b.owner.get())->processes;
        // A fixed pid, with an owned tooltip and a second window around the titled one in its
        // table.
        constexpr uint32_t kPeer = 4321;
        p.add(kPeer, u"kestrune_marker.exe", u"C:\\Tests\\kestrune_marker.exe");
        p.add_window(kPeer, u"Tooltip", true, /*owned=*/true);
        p.add_window(kPeer, title);
        p.add_window(kPeer, u"Second window");
        return kPeer;
    }
#ifdef _WIN32
    return win32_window_peer_start(title);
#else
    return 0;
#endif
}

void contract_window_peer_stop(ContractBackend& b, uint32_t pid) {
    if (!b.owner) {
#ifdef _WIN32
        win32_window_peer_stop(pid);
#endif
        return;
    }
    // The fake peer ends by emptying the whole process table, so pid is not needed.
    static_cast<FakeWorld*>(b.owner.get())->processes.clear();
    (void)pid;
}

bool contract_locale_customise(ContractBackend& b, const LocaleNumbers& numbers) {
    if (b.owner) {
        static_cast<FakeWorld*>(b.owner.get())->locale.set(numbers);
        return true;
    }
#ifdef _WIN32
    return win32_locale_customise(numbers);
#else
    return false;
#endif
}

bool contract_backend_open(const std::string& name, ContractBackend& out) {
    if (name == "fake") {
        auto world = std::make_shared<FakeWorld>();
        out.platform = world->platform();
        out.owner = world;
        out.sandbox = u"C:\\sandbox";
        world->files.add_folder(out.sandbox);
        return true;
    }
#ifdef _WIN32
    if (name == "win32") {
        out.platform = win32_platform();
        std::u16string base = out.platform.files->temp_folder();
        // Each Win32 open takes the next serial, so two sandboxes made at the same clock value
        // still get different names.
        std::u16string leaf = u"kestrune-contract-" + utf16_serial(out.platform.clock->now_filetime(), ++g_serial);
        out.sandbox = path_join(base, leaf);
        // An empty temp folder or a failed create makes the open fail.
        if (base.empty() || out.platform.files->create_folder(out.sandbox) != 0) return false;
        return true;
    }
#endif
    return false;
}

void contract_backend_close(ContractBackend& b) {
    if (b.platform.files && !b.sandbox.empty()) remove_tree(*b.platform.files, b.sandbox);
    b = ContractBackend{};
}
