// Changes the user's number format as the Region settings do (SetLocaleInfoW on the user default
// locale), so that the locale contract can see the backend follow the user's own choices.
#include <windows.h>

#include "platform/locale.h"

namespace {

bool set_one(LCTYPE type, const std::u16string& value) {
    std::wstring w(value.begin(), value.end());
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, type, w.c_str()) != 0;
}

}  // namespace

bool win32_locale_customise(const LocaleNumbers& numbers) {
    return set_one(LOCALE_SDECIMAL, numbers.decimal) && set_one(LOCALE_STHOUSAND, numbers.group) &&
           set_one(LOCALE_SGROUPING, numbers.grouping) && set_one(LOCALE_SLIST, numbers.list);
}
