// Which combination is registered as the global hotkey, and what the user is told when the one
// asked for cannot be had because another program holds it. Portable: RegisterHotKey is reached
// through the function given.
#pragma once
#include <cstddef>
#include <cstdint>

struct HotkeyBinding {
    int32_t mod;  // kHotkeyMod* flags
    int32_t vk;   // 0: none
};

// Registers the combination as the hotkey (whatever was registered before is dropped first).
using HotkeyTryFn = bool (*)(HotkeyBinding binding, void* ctx);

constexpr size_t kHotkeyMessageCap = 160;

struct HotkeyOutcome {
    HotkeyBinding active;                // registered now; vk 0 when none could be
    bool wanted;                         // the combination asked for is the one registered
    char16_t message[kHotkeyMessageCap];  // what to tell the user; empty when all went well
};

// Start-up: the stored combination, else Alt+Space (the caller saves that as the hotkey).
HotkeyOutcome hotkey_bind_stored(HotkeyBinding stored, HotkeyTryFn try_register, void* ctx);
// A combination just captured. When it cannot be registered the one that was active stays (then
// Alt+Space, when even that cannot be had again): the message names the hotkey that works now.
HotkeyOutcome hotkey_bind_captured(HotkeyBinding wanted, HotkeyBinding previous, HotkeyTryFn try_register, void* ctx);
