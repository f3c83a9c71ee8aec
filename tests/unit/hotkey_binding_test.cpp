/*
 * Tests how a hotkey binding is chosen when some combinations are already held.
 * hotkey_bind_captured and hotkey_bind_stored try candidates through a callback and report the
 * active binding, whether the wanted one was obtained, and a message for the user. Desk stands in
 * for the system registration call by refusing any combination in its held set.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/hotkey_binding.h"
#include "app/hotkey_press.h"
#include "core/format.h"
#include "support/u16.h"
#include "ui/key_names.h"

namespace {

constexpr HotkeyBinding kAltSpace{kHotkeyModAlt, 0x20};
constexpr HotkeyBinding kCtrlAltK{kHotkeyModCtrl | kHotkeyModAlt, 'K'};
constexpr HotkeyBinding kCtrlAltJ{kHotkeyModCtrl | kHotkeyModAlt, 'J'};
// Win with virtual key 0x71, which the installed key-name function renders as F2.
constexpr HotkeyBinding kWinF2{kHotkeyModWin, 0x71};

// RegisterHotKey as other programs leave it: the combinations they hold are refused.
struct Desk {
    std::set<std::pair<int32_t, int32_t>> held;
    std::vector<std::pair<int32_t, int32_t>> tried;
};
// Records every attempt and succeeds unless the combination is held.
bool try_on_desk(HotkeyBinding b, void* ctx) {
    auto* d = static_cast<Desk*>(ctx);
    d->tried.push_back({b.mod, b.vk});
    return !d->held.count({b.mod, b.vk});
}

TEST(HotkeyBinding, ACapturedCombinationThatIsTakenKeepsTheWorkingOne) {
    // Names keys as F followed by vk minus 0x6F, so 0x71 prints as F2.
    key_names_install([](int vk, char16_t* out, size_t cap) { return text_format(out, cap, "F%d", vk - 0x6F); });
    struct Case {
        const char* name;
        HotkeyBinding wanted, previous;
        std::vector<HotkeyBinding> held;
        HotkeyBinding active;
        bool wanted_taken;
        const char* message;
    } cases[] = {
        {"free", kCtrlAltJ, kCtrlAltK, {}, kCtrlAltJ, true, ""},
        {"taken: the previous hotkey stays and is named", kCtrlAltJ, kCtrlAltK, {kCtrlAltJ}, kCtrlAltK, false,
         "That hotkey is already taken - reverted to Ctrl+Alt+K."},
        {"taken, Alt+Space before: the old text", kCtrlAltJ, kAltSpace, {kCtrlAltJ}, kAltSpace, false,
         "That hotkey is already taken - reverted to Alt+Space."},
        {"a key by its layout name", kCtrlAltJ, kWinF2, {kCtrlAltJ}, kWinF2, false,
         "That hotkey is already taken - reverted to Win+F2."},
        {"the previous one taken meanwhile: Alt+Space", kCtrlAltJ, kCtrlAltK, {kCtrlAltJ, kCtrlAltK}, kAltSpace, false,
         "That hotkey is already taken - reverted to Alt+Space."},
        {"none before: Alt+Space", kCtrlAltJ, HotkeyBinding{0, 0}, {kCtrlAltJ}, kAltSpace, false,
         "That hotkey is already taken - reverted to Alt+Space."},
        {"nothing can be had", kCtrlAltJ, kCtrlAltK, {kCtrlAltJ, kCtrlAltK, kAltSpace}, HotkeyBinding{0, 0}, false,
         "The hotkey could not be registered."},
    };
    // The cases show the fallback order: the wanted binding, then the previous one, then
    // Alt+Space. A previous binding of 0,0 is skipped, and if all fail the active binding is 0,0
    // with its own message; out.wanted is true only in the free case.
    for (const Case& c : cases) {
        Desk desk;
        for (HotkeyBinding b : c.held) desk.held.insert({b.mod, b.vk});
        const HotkeyOutcome out = hotkey_bind_captured(c.wanted, c.previous, try_on_desk, &desk);
        EXPECT_EQ(out.active.mod, c.active.mod) << c.name;
        EXPECT_EQ(out.active.vk, c.active.vk) << c.name;
        EXPECT_EQ(out.wanted, c.wanted_taken) << c.name;
        EXPECT_EQ(u8(out.message), c.message) << c.name;
    }
    // Installs nullptr in place of the lambda so it does not outlive this test.
    key_names_install(nullptr);
}

// At start-up a stored binding that is taken goes straight to Alt+Space, with the same reverted
// message.
TEST(HotkeyBinding, StartUpFallsBackToAltSpace) {
    Desk desk;
    HotkeyOutcome out = hotkey_bind_stored(kCtrlAltK, try_on_desk, &desk);
    EXPECT_TRUE(out.wanted);
    EXPECT_EQ(u8(out.message), "");
    desk.held.insert({kCtrlAltK.mod, kCtrlAltK.vk});
    out = hotkey_bind_stored(kCtrlAltK, try_on_desk, &desk);
    EXPECT_FALSE(out.wanted);
    EXPECT_EQ(out.active.vk, 0x20);
    EXPECT_EQ(u8(out.message), "That hotkey is already taken - reverted to Alt+Space.");
}

}  // namespace
