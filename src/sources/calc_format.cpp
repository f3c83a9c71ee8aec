/*
 * Turns the system's number conventions into a CalcLocale and writes calculator values with it.
 * calc_locale_from picks the decimal, group and list characters, refusing any the calculator reads
 * as digits, letters or operators, and reads the grouping text through parse_grouping, falling
 * back to repeating groups of three. calc_format_number rounds a value's digits to the requested
 * count, then writes exponent form or a fixed form whose integer part group_digits splits from the
 * right. calc_is_group_separator lets input treat every space-like character as the separator when
 * the separator is itself one.
 */
#include "sources/calc_format.h"

#include "platform/locale.h"
#include "platform/platform.h"

namespace {

bool is_space_like(char16_t c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009'; }

// Characters that mean something else to the calculator and so cannot separate digits.
bool is_reserved(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    switch (c) {
        case u'+': case u'-': case u'*': case u'/': case u'^': case u'%': case u'(': case u')':
        case u'=': case u'!': case u'<': case u'>': case u'\u00D7': case u'\u00F7': case u'\u2212':
        case u'\t': case u'\r': case u'\n': case 0:
            return true;
        default:
            return false;
    }
}

// "3;0", "3;2;0", "3", "0": sizes lowest group first, a final 0 repeating the size before it.
bool parse_grouping(const std::u16string& text, CalcLocale& out) {
    uint8_t sizes[kCalcMaxGroups + 1];
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        // The count check keeps writes within the kCalcMaxGroups + 1 slots of sizes; the extra
        // slot holds a trailing 0.
        if (text[i] < u'0' || text[i] > u'9' || count > kCalcMaxGroups) return false;
        int v = text[i] - u'0';
        ++i;
        if (i < text.size() && text[i] >= u'0' && text[i] <= u'9') return false;  // one digit per size
        sizes[count++] = uint8_t(v);
        if (i < text.size()) {
            // A separator must be followed by another size, so "3;" is rejected.
            if (text[i] != u';' || i + 1 == text.size()) return false;
            ++i;
        }
    }
    if (count == 0) return false;
    bool repeat = false;
    // A trailing 0 means repeat only after a real size: "0" alone leaves no groups, and
    // calc_locale_from then drops the separator.
    if (sizes[count - 1] == 0) {
        repeat = count > 1;
        --count;
    }
    if (count > kCalcMaxGroups) return false;
    for (int k = 0; k < count; ++k) {
        // A zero inside the list, as in "3;0;2", is rejected.
        if (sizes[k] == 0) return false;
        out.group_sizes[k] = sizes[k];
    }
    out.group_count = uint8_t(count);
    out.group_repeat = repeat;
    return true;
}

std::u16string group_digits(const std::u16string& digits, const CalcLocale& locale) {
    if (!locale.group || locale.group_count == 0) return digits;
    std::u16string reversed;
    int index = 0, in_group = 0;
    int size = locale.group_sizes[0];
    // Digits are walked from the least significant; with sizes 3 then 2, "12345678" becomes
    // 1,23,45,678 when repeating and 123,45,678 when not, a size of 0 ending the grouping.
    for (size_t i = digits.size(); i-- > 0;) {
        if (size > 0 && in_group == size) {
            reversed += locale.group;
            in_group = 0;
            if (index + 1 < locale.group_count) size = locale.group_sizes[++index];
            else if (!locale.group_repeat) size = 0;
        }
        reversed += digits[i];
        ++in_group;
    }
    return std::u16string(reversed.rbegin(), reversed.rend());
}

}  // namespace

CalcLocale calc_locale_from(const LocaleNumbers& numbers) {
    CalcLocale l;
    char16_t d = numbers.decimal.empty() ? 0 : numbers.decimal[0];
    // An empty, reserved or space-like decimal character falls back to '.'.
    l.decimal = (d && !is_reserved(d) && !is_space_like(d)) ? d : u'.';
    char16_t g = numbers.group.empty() ? 0 : numbers.group[0];
    // A group of 0 means no grouping; it may not equal the decimal character.
    l.group = (g && !is_reserved(g) && g != l.decimal) ? g : 0;
    if (!parse_grouping(numbers.grouping, l)) {
        l.group_sizes[0] = 3;
        l.group_count = 1;
        l.group_repeat = true;
    }
    if (l.group_count == 0) l.group = 0;
    char16_t s = numbers.list.empty() ? 0 : numbers.list[0];
    // The list separator must differ from the decimal; the fallback is ';' after a decimal comma,
    // else ','.
    l.list = (s && !is_reserved(s) && !is_space_like(s) && s != l.decimal) ? s : (l.decimal == u',' ? u';' : u',');
    return l;
}

CalcLocale calc_locale_from_os() {
    Locale* locale = platform().locale;
    LocaleNumbers n;
    // A missing locale or a non-zero status gives the default-constructed CalcLocale.
    if (!locale || locale->numbers(n) != 0) return CalcLocale{};
    return calc_locale_from(n);
}

bool calc_is_group_separator(const CalcLocale& locale, char16_t c) {
    if (!locale.group) return false;
    return c == locale.group || (is_space_like(locale.group) && is_space_like(c));
}

void calc_format_number(const CalcDecimal& value, int significant, const CalcLocale& locale, std::u16string* plain,
                        std::u16string* grouped) {
    if (significant < 1) significant = 1;
    if (significant > kDecDigits) significant = kDecDigits;
    uint8_t d[kDecDigits + 1];
    int n = dec_digits(value, d);
    int64_t exponent = value.exponent;
    if (n > significant) {
        // Only the first dropped digit decides: 123456 at three digits keeps 123 with the exponent
        // raised by 3.
        const bool up = d[significant] >= 5;
        exponent += n - significant;
        n = significant;
        if (up) {
            int i = n - 1;
            while (i >= 0 && d[i] == 9) d[i--] = 0;
            if (i >= 0) {
                ++d[i];
            } else {
                // 99…9 rounded up: a one followed by zeros.
                d[0] = 1;
                // For 9996 at three digits, 999 carries out and the value becomes 1 × 10^4.
                exponent += n;
                n = 1;
            }
        }
    }
    while (n > 1 && d[n - 1] == 0) --n, ++exponent;
    const bool zero = n == 1 && d[0] == 0;
    const int64_t adjusted = zero ? 0 : exponent + n - 1;
    std::u16string sign = value.negative && !zero ? u"-" : u"";
    // 10^-9 and below, or an integer part longer than significant, are written as exponents;
    // adjusted is then never 0, so the exponent loop writes at least one digit.
    if (adjusted < -9 || adjusted >= significant) {
        std::u16string s = sign;
        s += char16_t(u'0' + d[0]);
        if (n > 1) {
            s += locale.decimal;
            for (int i = 1; i < n; ++i) s += char16_t(u'0' + d[i]);
        }
        s += u'e';
        s += adjusted < 0 ? u'-' : u'+';
        std::u16string e;
        for (int64_t a = adjusted < 0 ? -adjusted : adjusted; a; a /= 10) e.insert(e.begin(), char16_t(u'0' + a % 10));
        s += e;
        if (plain) *plain = s;
        if (grouped) *grouped = s;
        return;
    }
    std::u16string integer, fraction;
    if (adjusted >= 0) {
        // Positions past the digits are padded: digits 12 with adjusted 3 give 1200.
        for (int64_t i = 0; i <= adjusted; ++i) integer += i < n ? char16_t(u'0' + d[i]) : u'0';
        for (int64_t i = adjusted + 1; i < n; ++i) fraction += char16_t(u'0' + d[i]);
    } else {
        integer = u"0";
        // adjusted −3 with digit 5 gives two zeros before it: 0.005.
        fraction.assign(size_t(-adjusted - 1), u'0');
        for (int i = 0; i < n; ++i) fraction += char16_t(u'0' + d[i]);
    }
    std::u16string tail;
    if (!fraction.empty()) {
        tail += locale.decimal;
        tail += fraction;
    }
    if (plain) *plain = sign + integer + tail;
    // Only the integer part is grouped; the sign and the fraction are kept as they are.
    if (grouped) *grouped = sign + group_digits(integer, locale) + tail;
}
