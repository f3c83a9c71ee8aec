// Names of keys as the launcher shows them on key caps and in the help sheet: the four modifiers
// by fixed names, every other key by the keyboard layout's own name for it (asked through an
// installed function, GetKeyNameTextW on Windows), or "VK" and its code in hexadecimal.
#pragma once
#include <cstddef>
#include <cstdint>

// Modifier flags as RegisterHotKey takes them (and as the options store the hotkey).
constexpr int32_t kKeyModAlt = 1;
constexpr int32_t kKeyModCtrl = 2;
constexpr int32_t kKeyModShift = 4;
constexpr int32_t kKeyModWin = 8;

constexpr size_t kKeyNameCap = 64;  // 63 units and the terminator

// The modifier flag of a virtual key: Shift (16, 160, 161), Ctrl (17, 162, 163), Alt (18, 164,
// 165), Win (91, 92); 0 for any other key.
int32_t key_modifier_flag(int vk);

// Writes the layout's name of a key (its scan code from the virtual key) into out; returns the
// units written, 0 when the layout has no name for it.
using KeyNameFn = size_t (*)(int vk, char16_t* out, size_t capacity);
// Installs the layout's namer; null leaves every non-modifier key to the "VK%x" fallback.
void key_names_install(KeyNameFn fn);
// Windows only (key_names_win32.cpp): GetKeyNameTextW with the extended-key flag where it applies.
size_t key_name_layout_win32(int vk, char16_t* out, size_t capacity);

// "Shift", "Ctrl", "Alt", "Win", else the layout's name (at most 63 units), else "VK%x".
// Returns the units written (out is always terminated when capacity > 0).
size_t key_name(int vk, char16_t* out, size_t capacity);

// A binding as text: "Ctrl+", "Alt+", "Shift+", "Win+" for the flags present (kKeyMod*), then a
// letter A-Z or digit 0-9 as itself, any other key by its name; "none" without a key.
size_t hotkey_text(int32_t mods, int vk, char16_t* out, size_t capacity);
