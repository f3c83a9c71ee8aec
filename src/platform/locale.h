// The user's number format from the regional settings: decimal separator, digit-group separator,
// the sizes of the digit groups and the list separator, with the user's own changes to them
// (Control Panel, Region, Additional settings) taken into account.
#pragma once
#include <cstdint>
#include <string>

struct LocaleNumbers {
    std::u16string decimal;   // LOCALE_SDECIMAL, e.g. "." or ","
    std::u16string group;     // LOCALE_STHOUSAND, e.g. ",", ".", U+00A0, U+202F, "'"; may be empty
    std::u16string grouping;  // LOCALE_SGROUPING as the system writes it: "3;0", "3;2;0", "0"
    std::u16string list;      // LOCALE_SLIST, e.g. "," or ";"
};

class Locale {
public:
    virtual ~Locale() = default;
    // 0, or the Win32 error of the first value that could not be read (out is then left empty).
    virtual uint32_t numbers(LocaleNumbers& out) = 0;
};
