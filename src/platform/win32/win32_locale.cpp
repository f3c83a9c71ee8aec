// The user's number format through GetLocaleInfoEx for LOCALE_NAME_USER_DEFAULT, which returns
// the user's own overrides from the Region settings (no LOCALE_NOUSEROVERRIDE).
#include <windows.h>

#include "platform/locale.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace {

// One value; the documented limits are a few characters, 80 leaves room for any customisation.
uint32_t read(LCTYPE type, std::u16string& out) {
    wchar_t buf[80];
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 80);
    if (n <= 0) return GetLastError() ? GetLastError() : ERROR_INVALID_DATA;
    out = from_wide(buf, static_cast<size_t>(n - 1));  // n counts the terminator
    return 0;
}

class Win32Locale : public Locale {
public:
    uint32_t numbers(LocaleNumbers& out) override {
        LocaleNumbers n;
        uint32_t error = read(LOCALE_SDECIMAL, n.decimal);
        if (!error) error = read(LOCALE_STHOUSAND, n.group);
        if (!error) error = read(LOCALE_SGROUPING, n.grouping);
        if (!error) error = read(LOCALE_SLIST, n.list);
        out = error ? LocaleNumbers{} : n;
        return error;
    }
};

}  // namespace

Locale* win32_locale() {
    static Win32Locale locale;
    return &locale;
}
