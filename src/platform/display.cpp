/*
 * Normalises a device name for storage, and always writes a terminator when capacity is non-zero.
 */
#include "platform/display.h"

size_t monitor_device_clean(std::u16string_view device, char16_t* out, size_t capacity) {
    if (capacity == 0) return 0;
    if (device.substr(0, 4) == u"\\\\.\\") device.remove_prefix(4);
    size_t n = 0;
    for (char16_t c : device) {
        const bool keep = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!keep) continue;
        // "\\.\DISPLAY1" with capacity 4 gives "DIS".
        if (n + 1 >= capacity) break;
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}
