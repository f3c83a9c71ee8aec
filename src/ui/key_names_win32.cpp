// The keyboard layout's key names. GetKeyNameTextW takes the scan code in bits 16 to 23 and the
// extended-key flag in bit 24: without it the arrows, Insert, Delete, Home, End and the page keys
// read as their numeric-keypad twins ("Num 8" for Up).
#include <windows.h>

#include <string_view>

#include "core/selftest.h"
#include "ui/key_names.h"

namespace {

bool is_extended(int vk) {
    switch (vk) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_SNAPSHOT: case VK_INSERT: case VK_DELETE:
        case VK_LWIN: case VK_RWIN: case VK_APPS:
        case VK_DIVIDE: case VK_NUMLOCK: case VK_RCONTROL: case VK_RMENU:
            return true;
        default:
            // Browser, volume and media keys.
            return vk >= VK_BROWSER_BACK && vk <= VK_LAUNCH_APP2;
    }
}

}  // namespace

size_t key_name_layout_win32(int vk, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    if (scan == 0) return 0;
    LONG param = static_cast<LONG>((scan & 0xFF) << 16);
    if (is_extended(vk)) param |= 1L << 24;
    wchar_t buf[kKeyNameCap];
    const int n = GetKeyNameTextW(param, buf, static_cast<int>(kKeyNameCap));
    if (n <= 0) return 0;
    const size_t count = static_cast<size_t>(n) < capacity - 1 ? static_cast<size_t>(n) : capacity - 1;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(buf[i]);
    out[count] = 0;
    return count;
}

SELFTEST_CHECK(check_key_names_layout, "key names come from the keyboard layout (letters, Space, arrows)") {
    char16_t name[kKeyNameCap];
    for (int vk : {int('A'), VK_SPACE, VK_UP, VK_DELETE})
        if (key_name_layout_win32(vk, name, kKeyNameCap) == 0 || !name[0]) return false;
    // The extended flag keeps the arrow apart from its keypad twin.
    char16_t keypad[kKeyNameCap];
    key_name_layout_win32(VK_UP, name, kKeyNameCap);
    key_name_layout_win32(VK_NUMPAD8, keypad, kKeyNameCap);
    return std::u16string_view(name) != std::u16string_view(keypad);
}
