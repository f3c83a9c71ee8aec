// The calculator on arbitrary UTF-16 text in arbitrary number formats: it never crashes, gives the
// same answer twice, and an answer is well formed (a value with all its texts, a message, or
// nothing at all); the plain value is the grouped one without its group separators. The same
// bytes, read as decimals, check the arithmetic's own laws: canonical results, exact sums and
// products commute, a product divided by one factor gives the other back exactly, remainders lie
// between zero and the divisor.
//
// Input: byte 0 picks the number format (a known one, or separators from bytes 1 to 4); the rest
// are UTF-16 units of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "sources/calc_decimal.h"
#include "sources/calculator.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

CalcLocale pick_locale(const uint8_t* data, size_t size) {
    static const char16_t* const kSeps = u".,;' \u00A0\u202F\u2019x+0";
    auto sep = [&](size_t i) { return std::u16string(1, kSeps[(i < size ? data[i] : 0) % 12]); };
    switch (data[0] % 6) {
        case 0: return CalcLocale{};
        case 1: return calc_locale_from(LocaleNumbers{u",", u".", u"3;0", u";"});
        case 2: return calc_locale_from(LocaleNumbers{u",", u"\u202F", u"3;0", u";"});
        case 3: return calc_locale_from(LocaleNumbers{u".", u",", u"3;2;0", u","});
        case 4: return calc_locale_from(LocaleNumbers{u".", u"'", u"3", u";"});
        default: {
            static const char16_t* const kGroupings[] = {u"3;0", u"3;2;0", u"0", u"3", u"1;0", u"9;1;0", u"", u"x"};
            return calc_locale_from(LocaleNumbers{sep(1), sep(2), kGroupings[(size > 3 ? data[3] : 0) % 8], sep(4)});
        }
    }
}

bool same(const CalcResult& a, const CalcResult& b) {
    return a.display == b.display && a.value == b.value && a.grouped == b.grouped && a.equation == b.equation &&
           a.message == b.message && a.error == b.error;
}

void check_canonical(const CalcDecimal& d) {
    for (uint32_t limb : d.limb) check(limb < kDecLimbBase);
    check(dec_digit_count(d) <= kDecDigits);
    if (dec_is_zero(d)) {
        check(!d.negative && d.exponent == 0);
    } else {
        check(d.limb[0] % 10 != 0);
        check(dec_adjusted(d) <= kDecMaxAdjusted && dec_adjusted(d) >= -kDecMaxAdjusted);
    }
}

// A decimal from 10 bytes: up to 34 digits, an exponent and a sign.
CalcDecimal decimal_from(const uint8_t* p) {
    uint8_t digits[kDecDigits];
    size_t n = 1 + p[0] % kDecDigits;
    for (size_t i = 0; i < n; ++i) digits[i] = uint8_t((p[1 + i % 8] >> (i % 3)) % 10);
    int64_t exponent = int64_t(p[9] % 64) - 32;
    if (p[0] & 0x80) exponent *= 150;  // now and then near the ends of the range
    uint32_t flags = 0;
    return dec_from_digits(digits, n, exponent, (p[9] & 0x80) != 0, flags);
}

void check_arithmetic(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 20 <= size && at < 200; at += 20) {
        CalcDecimal a = decimal_from(data + at), b = decimal_from(data + at + 10);
        check_canonical(a);
        check_canonical(b);
        uint32_t f1 = 0, f2 = 0;
        CalcDecimal s1 = dec_add(a, b, f1), s2 = dec_add(b, a, f2);
        check_canonical(s1);
        check(dec_compare(s1, s2) == 0 && f1 == f2);
        uint32_t fp = 0, fq = 0;
        CalcDecimal p1 = dec_mul(a, b, fp), p2 = dec_mul(b, a, fq);
        check_canonical(p1);
        check(dec_compare(p1, p2) == 0 && fp == fq);
        if (fp == 0 && !dec_is_zero(b)) {
            uint32_t fd = 0;
            CalcDecimal back = dec_div(p1, b, fd);
            check_canonical(back);
            check(dec_compare(back, a) == 0 && fd == 0);
        }
        uint32_t fm = 0;
        CalcDecimal r = dec_mod(a, b, fm);
        check_canonical(r);
        if (!dec_is_zero(b)) {
            check(!(fm & (kDecDivideByZero | kDecUndefined)));
            if (!(fm & kDecInexact)) {
                check(dec_is_zero(r) || r.negative == b.negative);
                check(dec_compare(dec_abs(r), dec_abs(b)) < 0);
            }
        }
        check(dec_compare(a, b) == -dec_compare(b, a));
        uint32_t fr = 0;
        CalcDecimal whole = dec_round(a, DecRound::Floor, 0, fr);
        check_canonical(whole);
        check(dec_is_integer(whole) && dec_compare(whole, a) <= 0);
        double d = dec_to_double(a);
        uint32_t fb = 0;
        if (d == d && d - d == 0) check_canonical(dec_from_double(d, fb));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const CalcLocale locale = pick_locale(data, size);
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    CalcResult r, again;
    const int outcome = calc_evaluate(text, locale, &r);
    check(outcome == kCalcNone || outcome == kCalcValue || outcome == kCalcInfo);
    check(calc_evaluate(text, locale, &again) == outcome && same(r, again));
    if (outcome == kCalcNone) {
        check(r.display.empty() && r.value.empty() && r.grouped.empty() && r.equation.empty() && r.message.empty());
        check(r.error == CalcError::None);
    } else if (outcome == kCalcInfo) {
        check(!r.message.empty() && r.error != CalcError::None && r.display.empty() && r.value.empty());
    } else {
        check(!r.value.empty() && !r.grouped.empty() && r.message.empty() && r.error == CalcError::None);
        check(r.display.compare(0, r.grouped.size(), r.grouped) == 0);
        check(r.equation.find(u" = ") != std::u16string::npos);
        check(r.value.size() < 200 && r.display.size() < 300);
        std::u16string ungrouped;
        for (char16_t c : r.grouped) {
            if (!calc_is_group_separator(locale, c) || c == locale.decimal) ungrouped += c;
        }
        check(ungrouped == r.value);
    }
    check_arithmetic(data, size);
    return 0;
}
