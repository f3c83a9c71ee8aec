// How the calculator reads and writes numbers for this user: the decimal separator, the digit
// groups and the separator between a function's arguments, taken from the regional settings.
#pragma once
#include <cstdint>
#include <string>

#include "sources/calc_decimal.h"

struct LocaleNumbers;

constexpr int kCalcMaxGroups = 8;

struct CalcLocale {
    char16_t decimal = u'.';
    char16_t group = u',';  // 0: numbers are not grouped
    // Sizes of the digit groups left of the point, the lowest first; the last one repeats when
    // group_repeat is set ("3;0" is {3} repeated, "3;2;0" the Indian 12,34,56,789).
    uint8_t group_sizes[kCalcMaxGroups] = {3};
    uint8_t group_count = 1;
    bool group_repeat = true;
    char16_t list = u',';  // between a function's arguments; ';' is always accepted too
};

// A usable locale from what the system reports: separators that would be read as digits, letters,
// operators or one another are replaced ("," or ";" for the list, "." for the point), and a
// grouping that cannot be read becomes groups of three.
CalcLocale calc_locale_from(const LocaleNumbers& numbers);
// The user's own, through the platform's locale (groups of three with "." and "," when the system
// cannot say).
CalcLocale calc_locale_from_os();

// Whether c separates digit groups in this locale; a locale grouping with a no-break space also
// takes a plain space, which is what a keyboard types.
bool calc_is_group_separator(const CalcLocale& locale, char16_t c);

// How many significant digits are shown.
constexpr int kCalcShowApproximate = 15;  // results of functions, constants and conversions
constexpr int kCalcShowRounded = 30;      // arithmetic whose exact result had more digits

// The value rounded (half away from zero) to `significant` digits, trailing zeros dropped, with
// the locale's decimal separator; plain up to 10^significant and down to 10^-9, else as
// "1.5e+40". grouped is the same with the integer part in digit groups.
void calc_format_number(const CalcDecimal& value, int significant, const CalcLocale& locale, std::u16string* plain,
                        std::u16string* grouped);
