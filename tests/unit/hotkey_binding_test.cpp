#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/hotkey_binding.h"
#include "app/hotkey_press.h"
#include "app/single_instance.h"
#include "core/format.h"
#include "support/u16.h"
#include "ui/key_names.h"

namespace {

constexpr HotkeyBinding kAltSpace{kHotkeyModAlt, 0x20};
constexpr HotkeyBinding kCtrlAltK{kHotkeyModCtrl | kHotkeyModAlt, 'K'};
constexpr HotkeyBinding kCtrlAltJ{kHotkeyModCtrl | kHotkeyModAlt, 'J'};
constexpr HotkeyBinding kWinF2{kHotkeyModWin, 0x71};

// RegisterHotKey as other programs leave it: the combinations they hold are refused.
struct Desk {
    std::set<std::pair<int32_t, int32_t>> held;
    std::vector<std::pair<int32_t, int32_t>> tried;
};
bool try_on_desk(HotkeyBinding b, void* ctx) {
    auto* d = static_cast<Desk*>(ctx);
    d->tried.push_back({b.mod, b.vk});
    return !d->held.count({b.mod, b.vk});
}

TEST(HotkeyBinding, ACapturedCombinationThatIsTakenKeepsTheWorkingOne) {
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
    for (const Case& c : cases) {
        Desk desk;
        for (HotkeyBinding b : c.held) desk.held.insert({b.mod, b.vk});
        const HotkeyOutcome out = hotkey_bind_captured(c.wanted, c.previous, try_on_desk, &desk);
        EXPECT_EQ(out.active.mod, c.active.mod) << c.name;
        EXPECT_EQ(out.active.vk, c.active.vk) << c.name;
        EXPECT_EQ(out.wanted, c.wanted_taken) << c.name;
        EXPECT_EQ(u8(out.message), c.message) << c.name;
    }
    key_names_install(nullptr);
}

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

// --- one copy per user ---------------------------------------------------------------------------

// The other copy and the user, as the single-instance rule meets them.
struct Machine {
    bool lock_free = true;
    bool older_copy = false;  // a launcher window without the lock
    bool answer_yes = false;
    bool exits_when_asked = false;
    bool can_be_ended = false;
    std::vector<std::string> calls;
    std::string told;
};

InstanceOps ops_for(Machine& m) {
    InstanceOps ops{};
    ops.ctx = &m;
    ops.take_lock = [](void* c) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("lock");
        return m->lock_free;
    };
    ops.older_copy_running = [](void* c) { return static_cast<Machine*>(c)->older_copy; };
    ops.ask_restart = [](void* c) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("ask");
        return m->answer_yes;
    };
    ops.request_exit = [](void* c, uint32_t ms) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("request " + std::to_string(ms));
        return m->exits_when_asked;
    };
    ops.end_running = [](void* c, uint32_t) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("end");
        return m->can_be_ended;
    };
    ops.tell = [](void* c, const char16_t* text) { static_cast<Machine*>(c)->told = u8(text); };
    return ops;
}

TEST(SingleInstance, NeverTwoCopies) {
    const std::string ask = "request " + std::to_string(kInstanceExitWaitMs);
    struct Case {
        const char* name;
        Machine m;
        bool go_on;
        std::vector<std::string> calls;
        bool told;
    } cases[] = {
        {"alone", {true, false, false, false, false, {}, ""}, true, {"lock"}, false},
        {"running, No", {false, false, false, false, false, {}, ""}, false, {"lock", "ask"}, false},
        {"running, Yes, it exits", {false, false, true, true, false, {}, ""}, true, {"lock", "ask", ask}, false},
        {"running, Yes, it hangs and is ended", {false, false, true, false, true, {}, ""}, true,
         {"lock", "ask", ask, "end"}, false},
        {"running as administrator, Yes: cannot be ended", {false, false, true, false, false, {}, ""}, false,
         {"lock", "ask", ask, "end"}, true},
        {"an older copy without the lock, No", {true, true, false, false, false, {}, ""}, false, {"lock", "ask"}, false},
        {"an older copy without the lock, Yes", {true, true, true, true, false, {}, ""}, true, {"lock", "ask", ask},
         false},
    };
    for (Case& c : cases) {
        const bool go_on = single_instance_claim(ops_for(c.m));
        EXPECT_EQ(go_on, c.go_on) << c.name;
        EXPECT_EQ(c.m.calls, c.calls) << c.name;
        EXPECT_EQ(c.m.told, c.told ? u8(kInstanceCannotEnd) : std::string()) << c.name;
    }
}

}  // namespace
