// The calculator's behaviour as a user sees it: what each text shows, which texts show nothing,
// which give an information row, and how the user's number format changes both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_world.h"
#include "sources/calculator.h"
#include "support/u16.h"

namespace {

struct Shown {
    const char* text;
    const char* display;
};

// Evaluates in the given locale; the display, "(none)" or "info: message".
std::string show(const char* text, const CalcLocale& locale = CalcLocale{}) {
    // r is only read after calc_evaluate has said which of its fields holds the answer: r.message
    // for kCalcInfo, r.display for a value. Folding the kind and the text into one string lets
    // every table compare with a single EXPECT_EQ. For example, "1/0" becomes "info: Cannot divide
    // by zero" and "42" becomes "(none)".
    CalcResult r;
    switch (calc_evaluate(u16(text), locale, &r)) {
        case kCalcNone: return "(none)";
        case kCalcInfo: return "info: " + u8(r.message);
        // Every return code other than kCalcNone and kCalcInfo lands here, so a value result is
        // reported as its display text.
        default: return u8(r.display);
    }
}

// English (United States) number format: "." and groups of three with ",".
TEST(Calculator, ExpressionTable) {
    // The expected displays fix the formatting rules. 2^100 (31 digits) is shown in full, but
    // 2^120 (37 digits) switches to scientific notation. Divisions that never end show 30
    // significant digits, rounding the last one: 2/3 ends in 7. 1/1e9 stays plain while 1/1e10
    // becomes 1e-10. Unary minus binds looser than ^, so -2^2 is -4. ^ groups from the right, so
    // 2^3^2 is 2^9, or 512. mod takes the divisor's sign, so -7 mod 3 is 2.
    const Shown cases[] = {
        // Exact decimal arithmetic.
        {"0.1+0.2", "0.3"},
        {"1-0.9", "0.1"},
        {"0.1*3", "0.3"},
        {"2^64", "18,446,744,073,709,551,616"},
        {"2^100", "1,267,650,600,228,229,401,496,703,205,376"},
        {"123456789*987654321", "121,932,631,112,635,269"},
        {"9999999999999999 + 1", "10,000,000,000,000,000"},
        {"1e20 + 1", "100,000,000,000,000,000,001"},
        {"10/4", "2.5"},
        {"7/8", "0.875"},
        {"1/3", "0.333333333333333333333333333333"},
        {"2/3", "0.666666666666666666666666666667"},
        {"1/7", "0.142857142857142857142857142857"},
        {"1/3*3", "1"},
        {"1000000/3", "333,333.333333333333333333333333"},
        {"2^120", "1.32922799578491587290380706028e+36"},
        {"1e40 * 10", "1e+41"},
        {"1/1e9", "0.000000001"},
        {"1/1e10", "1e-10"},
        {"2^-2", "0.25"},
        {"-2^2", "-4"},
        {"(-2)^2", "4"},
        {"2^3^2", "512"},
        {"2**10", "1,024"},
        {"3\u00B2 + 2\u00B3", "17"},
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"10-2-3", "5"},
        {"100/10/2", "5"},
        {"2*-3", "-6"},
        {"--3 + 1", "4"},
        {"1.5e3 + 1", "1,501"},
        {"2.5e-3 * 4", "0.01"},
        {".5 + .25", "0.75"},
        {"5. + 1", "6"},
        {"1,234 + 1", "1,235"},
        {"1,234,567.5 * 2", "2,469,135"},
        {"  2 + 2  ", "4"},
        // Operators written as people write them.
        {"2x3", "6"},
        {"2 x 3", "6"},
        {"10X10", "100"},
        {"2 \u00D7 3", "6"},
        {"6 \u00F7 4", "1.5"},
        {"5 \u2212 3", "2"},
        {"2(3+4)", "14"},
        {"(1+2)(3+4)", "21"},
        {"2 sqrt(9)", "6"},
        {"10 mod 3", "1"},
        {"10 % 3", "1"},
        {"-7 mod 3", "2"},
        {"7 mod -3", "-2"},
        {"5.5 mod 2", "1.5"},
        {"1e30 mod 7", "1"},
        // Percent.
        {"15% of 80", "12"},
        {"80 + 15%", "92"},
        {"50 - 10%", "45"},
        {"12.5% of 64", "8"},
        {"200 * 10%", "20"},
        {"5%", "0.05"},
        // Functions: double precision, 15 significant digits.
        {"sqrt(2)", "1.4142135623731"},
        {"sqrt(16)", "4"},
        {"SQRT(16)", "4"},
        {"\u221A16 + 1", "5"},
        {"sqrt(2)^2", "2"},
        {"cbrt(27)", "3"},
        {"cbrt(-8)", "-2"},
        {"abs(-3.5)", "3.5"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"round(3.14159, 2)", "3.14"},
        {"round(1234; -2)", "1,200"},
        {"floor(-2.5)", "-3"},
        {"ceil(2.1)", "3"},
        {"trunc(-2.7)", "-2"},
        {"exp(1)", "2.71828182845905"},
        {"ln(e)", "1"},
        {"log(1000)", "3"},
        {"log10(0.001)", "-3"},
        {"log2(1024)", "10"},
        {"log(8, 2)", "3"},
        {"sin(pi)", "0"},
        {"cos(0)", "1"},
        {"sin(pi/6)", "0.5"},
        {"tan(pi/4)", "1"},
        {"cos(pi/2)", "0"},
        {"asin(1)", "1.5707963267949"},
        {"acos(-1)", "3.14159265358979"},
        {"atan(1)*4", "3.14159265358979"},
        {"min(3, 1, 2)", "1"},
        {"max(3, 1, 2)", "3"},
        {"max(-1; -2)", "-1"},
        {"round(pi) + 2^64", "18,446,744,073,709,551,619"},
        {"sqrt(2*(4+4", "4"},
        {"(2+3", "5"},
        // Constants.
        {"pi", "3.14159265358979"},
        {"\u03C0", "3.14159265358979"},
        {"2pi", "6.28318530717959"},
        {"2\u03C0", "6.28318530717959"},
        {"e^2", "7.38905609893065"},
        {"2^0.5", "1.4142135623731"},
        {"4^0.5", "2"},
        // Other bases.
        {"255 in hex", "0xFF"},
        {"0xff in dec", "255"},
        {"10 in bin", "0b1010"},
        {"8 in oct", "0o10"},
        {"0xFF + 1", "256"},
        {"0XFF", "255"},
        {"0b1010", "10"},
        {"0o17", "15"},
        {"-255 in hex", "-0xFF"},
        {"0xff to binary", "0b11111111"},
        {"2^64 in hex", "0x10000000000000000"},
        {"(0x10 + 0b1) as decimal", "17"},
        // Units.
        {"5 km in mi", "3.10685596118667 mi"},
        {"72 f to c", "22.2222222222222 \u00B0C"},
        {"3 GiB in MB", "3,221.225472 MB"},
        {"1 mi in km", "1.609344 km"},
        {"3 in in cm", "7.62 cm"},
        {"12 inches in feet", "1 ft"},
        {"1 mi in ft", "5,280 ft"},
        {"(2+3) km in m", "5,000 m"},
        {"1 ft -> cm", "30.48 cm"},
        {"1 ft \u2192 mm", "304.8 mm"},
        {"5km in m", "5,000 m"},
        {"-40 c in f", "-40 \u00B0F"},
        {"0 k in c", "-273.15 \u00B0C"},
        {"98.6 fahrenheit in celsius", "37 \u00B0C"},
        {"72\u00B0F in \u00B0C", "22.2222222222222 \u00B0C"},
        {"100 degrees celsius to kelvin", "373.15 K"},
        {"2 sq ft in cm2", "1,858.0608 cm\u00B2"},
        {"1 acre in m\u00B2", "4,046.8564224 m\u00B2"},
        {"1 ha in acres", "2.47105381467165 acres"},
        {"1 km^2 in ha", "100 ha"},
        {"1 gal in l", "3.785411784 L"},
        {"1 m3 in l", "1,000 L"},
        {"1 cubic meter in liters", "1,000 L"},
        {"2 cups in ml", "473.176473 mL"},
        {"1 fl oz in tsp", "6 tsp"},
        {"10 m/s in km/h", "36 km/h"},
        {"100 km/h in mph", "62.1371192237334 mph"},
        {"30 knots in km/h", "55.56 km/h"},
        {"60 miles per hour in km/h", "96.56064 km/h"},
        {"90 min in hours", "1.5 h"},
        {"24 hours in days", "1 day"},
        {"1 year in days", "365.2425 days"},
        {"1 week in days", "7 days"},
        {"1500 ms in s", "1.5 s"},
        {"1 MB in KiB", "976.5625 KiB"},
        {"100 Mb in MB", "12.5 MB"},
        {"1 gb in mb", "1,000 MB"},
        {"1 byte in bits", "8 bits"},
        {"1 EiB in bytes", "1,152,921,504,606,846,976 B"},
        {"1 lb in kg", "0.45359237 kg"},
        {"1 kg in lb", "2.20462262184878 lb"},
        {"1 st in lb", "14 lb"},
        {"1 oz in g", "28.349523125 g"},
        // "=" asks for a value even of a bare number; a trailing one is ignored.
        {"=42", "42"},
        {"= 1,000", "1,000"},
        {"=e", "2.71828182845905"},
        {"2+2=", "4"},
    };
    // Streaming c.text into the failure message names the input, so one failing row is
    // identifiable among the many.
    for (const Shown& c : cases) EXPECT_EQ(show(c.text), c.display) << c.text;
}

// No result is expected for any of these: bare numbers, even signed or in parentheses; names and
// versions that happen to contain digits and operators; half-typed expressions; and numbers whose
// grouping does not fit the English format. "1,5" and "12,34,567" fail because "," must be
// followed by groups of exactly three digits.
TEST(Calculator, TextsThatAreNotExpressions) {
    const char* texts[] = {
        "", "   ", "42", "-5", "+5", "(5)", "3.14", "1,000", "1e5", "0",
        // Names, codes and versions that contain digits and operators.
        "7-zip", "notepad++", "win 11", "c++", "c#", ".net", "mp3", "x264", "3d", "4k", "1080p", "007", "2024-01-15",
        "192.168.1.1", "1.2.3", "hello world", "a+b", "2 3", "15 of 80",
        // Mid-typing.
        "2+", "2*", "1/", "2^", "5 mod", "(", "()", "sqrt(", "sqrt()", "max()", "2x", "x3", "0x", "0b", "0x1g", "0b102",
        "--", "+", "=", "==", "%",
        // Words that begin like functions and constants.
        "e", "E", "tau", "log", "sin", "exp", "explorer", "pix", "sqrt 16", "log 2023",
        // Not the locale's grouping.
        "1,5 + 2", "12,34,567 + 1",
        // Units without a conversion, or unknown ones.
        "5 km", "5 km in", "5 km in xyz", "5 in cm", "255 in", "255 in hexx", "10 in base",
    };
    // Each text goes through the default locale, the same English format the expression table
    // uses.
    for (const char* t : texts) EXPECT_EQ(show(t), "(none)") << t;
    // The text is one character longer than kCalcMaxText. Putting "+" at index 1 turns it into
    // "1+111…", which would otherwise be a valid sum. The kCalcNone result is therefore caused by
    // the length limit, not by a parse failure.
    std::u16string huge(kCalcMaxText + 1, u'1');
    huge[1] = u'+';
    CalcResult r;
    EXPECT_EQ(calc_evaluate(huge, CalcLocale{}, &r), kCalcNone);
    // A null result pointer yields kCalcNone even for a valid expression, so callers that pass
    // nullptr get nothing back.
    EXPECT_EQ(calc_evaluate(u"1+1", CalcLocale{}, nullptr), kCalcNone);
}

// Every failing evaluation here reports kCalcInfo with an error code and a fixed message, and
// leaves display and value empty. The evaluation error wins over the requested base: "1/0 in hex"
// reports division by zero. cbrt(-8) gives -2, but (-8)^(1/3) is a Domain error because ^ refuses
// a negative base with a fractional exponent. "9^9^9" overflows because it groups as 9^(9^9).
TEST(Calculator, InformationRows) {
    struct Case {
        const char* text;
        CalcError error;
        const char* message;
    } cases[] = {
        {"1/0", CalcError::DivideByZero, "Cannot divide by zero"},
        {"0^-1", CalcError::DivideByZero, "Cannot divide by zero"},
        {"5 mod 0", CalcError::DivideByZero, "Cannot divide by zero"},
        {"1/0 in hex", CalcError::DivideByZero, "Cannot divide by zero"},
        {"0/0", CalcError::Undefined, "Result is undefined"},
        {"10^10000", CalcError::Overflow, "Result is too large"},
        {"9^9^9", CalcError::Overflow, "Result is too large"},
        {"exp(1000)", CalcError::Overflow, "Result is too large"},
        {"1e9999 * 10", CalcError::Overflow, "Result is too large"},
        {"sqrt(-1)", CalcError::Domain, "Invalid input"},
        {"ln(0)", CalcError::Domain, "Invalid input"},
        {"log(-1)", CalcError::Domain, "Invalid input"},
        {"log(8; 1)", CalcError::Domain, "Invalid input"},
        {"asin(2)", CalcError::Domain, "Invalid input"},
        {"(-8)^(1/3)", CalcError::Domain, "Invalid input"},
        {"5 km in kg", CalcError::Units, "Cannot convert km to kg"},
        {"72 f in mi", CalcError::Units, "Cannot convert \u00B0F to mi"},
        {"1 m2 in m", CalcError::Units, "Cannot convert m\u00B2 to m"},
        {"0.5 in hex", CalcError::NotWhole, "Only whole numbers can be shown in hex"},
        {"pi in bin", CalcError::NotWhole, "Only whole numbers can be shown in binary"},
        {"2^200 in bin", CalcError::TooLarge, "Too large to show in binary"},
    };
    for (const Case& c : cases) {
        CalcResult r;
        // ASSERT_EQ returns from the whole test, so a case that is not kCalcInfo stops the
        // remaining cases from being checked.
        ASSERT_EQ(calc_evaluate(u16(c.text), CalcLocale{}, &r), kCalcInfo) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(u8(r.message), c.message) << c.text;
        // Both empty strings are required, so a caller that sees an information row cannot pick up
        // a stale number.
        EXPECT_TRUE(r.display.empty() && r.value.empty()) << c.text;
    }
}

// A value result carries three copy texts. value has no grouping and no unit. grouped adds the
// locale's separators. equation repeats the trimmed input, with any leading "=" dropped and
// unclosed parentheses closed, then adds " = " and the value with its unit. For example,
// "(1+2)*(3+4" gives "(1+2)*(3+4) = 21", and -2469.0 shows as "-2469".
TEST(Calculator, CopiedTexts) {
    struct Case {
        const char* text;
        const char* value, *grouped, *equation;
    } cases[] = {
        {"2^64", "18446744073709551616", "18,446,744,073,709,551,616", "2^64 = 18446744073709551616"},
        {"5 km in mi", "3.10685596118667", "3.10685596118667", "5 km in mi = 3.10685596118667 mi"},
        {"1 EiB in B", "1152921504606846976", "1,152,921,504,606,846,976", "1 EiB in B = 1152921504606846976 B"},
        {"  255 in hex ", "0xFF", "0xFF", "255 in hex = 0xFF"},
        {"=1000", "1000", "1,000", "1000 = 1000"},
        {"(1+2)*(3+4", "21", "21", "(1+2)*(3+4) = 21"},
        {"-1234.5 * 2", "-2469", "-2,469", "-1234.5 * 2 = -2469"},
    };
    for (const Case& c : cases) {
        CalcResult r;
        ASSERT_EQ(calc_evaluate(u16(c.text), CalcLocale{}, &r), kCalcValue) << c.text;
        EXPECT_EQ(u8(r.value), c.value) << c.text;
        EXPECT_EQ(u8(r.grouped), c.grouped) << c.text;
        EXPECT_EQ(u8(r.equation), c.equation) << c.text;
        // A value result never carries a message or an error code alongside it.
        EXPECT_TRUE(r.message.empty());
        EXPECT_EQ(r.error, CalcError::None);
    }
}

// The fake machine's regional settings, read the way the launcher reads them.
CalcLocale locale_of(const char16_t* decimal, const char16_t* group, const char16_t* grouping, const char16_t* list) {
    // The scope installs the fake world's platform for as long as it lives, so calc_locale_from_os
    // reads world.locale. The CalcLocale is returned by value, so it stays usable after the world
    // is destroyed.
    FakeWorld world;
    PlatformScope scope(world.platform());
    world.locale.set(decimal, group, grouping, list);
    return calc_locale_from_os();
}

// Input is read with the locale's own separators and output is written with them. A separator from
// another format makes the text a non-expression: under German settings "1.5 + 1" shows nothing,
// because "." groups there and "5" is not a group of three. The French group separator can be
// typed as a plain space but is shown as U+202F. The "three" locale's grouping "3" does not
// repeat, so 10^7 becomes "10000,000".
TEST(Calculator, UsersNumberFormat) {
    struct Case {
        const char* locale;
        const char* text;
        const char* display;
    } cases[] = {
        // German: comma as the point, dots between groups, ";" between arguments.
        {"de", "1,5 + 2,25", "3,75"},
        {"de", "1.234,5 * 2", "2.469"},
        {"de", "1000000/3", "333.333,333333333333333333333333"},
        {"de", "max(1,5; 2)", "2"},
        {"de", "round(2,345; 2)", "2,35"},
        {"de", "2^0,5", "1,4142135623731"},
        {"de", "5 km in mi", "3,10685596118667 mi"},
        {"de", "3 GiB in MB", "3.221,225472 MB"},
        {"de", "2^64", "18.446.744.073.709.551.616"},
        {"de", "1,5", "(none)"},
        {"de", "1.5 + 1", "(none)"},
        {"de", "max(1,5, 2)", "(none)"},
        // French: a narrow no-break space between groups, typed as a plain space.
        {"fr", "1 234,5 + 1", "1\u202F235,5"},
        {"fr", "10^6", "1\u202F000\u202F000"},
        // Indian grouping: the first three digits, then twos.
        {"in", "12,34,567 + 1", "12,34,568"},
        {"in", "10^7", "1,00,00,000"},
        {"in", "1,234,567 + 1", "(none)"},
        // Swiss: an apostrophe.
        {"ch", "1'000 * 2", "2'000"},
        // One group of three and then none, and no grouping at all.
        {"three", "10^7", "10000,000"},
        {"none", "10^7", "10000000"},
    };
    const CalcLocale de = locale_of(u",", u".", u"3;0", u";");
    const CalcLocale fr = locale_of(u",", u"\u202F", u"3;0", u";");
    const CalcLocale in = locale_of(u".", u",", u"3;2;0", u",");
    const CalcLocale ch = locale_of(u".", u"'", u"3;0", u";");
    const CalcLocale three = locale_of(u".", u",", u"3", u",");
    const CalcLocale none = locale_of(u".", u",", u"0", u",");
    for (const Case& c : cases) {
        std::string name = c.locale;
        // Any name that is not one of the first five falls through to the no-grouping locale.
        const CalcLocale& l = name == "de" ? de : name == "fr" ? fr : name == "in" ? in : name == "ch" ? ch : name == "three" ? three : none;
        EXPECT_EQ(show(c.text, l), c.display) << c.locale << ": " << c.text;
    }
    // With German settings, value stays bare digits ("2469"), and equation keeps the input exactly
    // as typed, with its locale separators.
    CalcResult r;
    ASSERT_EQ(calc_evaluate(u"1.234,5 * 2", de, &r), kCalcValue);
    EXPECT_EQ(u8(r.value), "2469");
    EXPECT_EQ(u8(r.equation), "1.234,5 * 2 = 2469");
}

// calc_locale_from rejects any separator that could be read as a digit, letter or operator, and
// falls back to '.' and ','. A group separator equal to the decimal point becomes 0, meaning none.
// A grouping string ending in ";0" repeats its last size, and one without it does not. "0" means
// no groups, and anything it cannot read becomes a repeating group of three.
TEST(Calculator, LocaleFromTheSystem) {
    struct Case {
        LocaleNumbers numbers;
        char16_t decimal, group, list;
        uint8_t sizes[3];
        uint8_t count;
        bool repeat;
    } cases[] = {
        {{u".", u",", u"3;0", u","}, u'.', u',', u',', {3}, 1, true},
        {{u",", u".", u"3;0", u";"}, u',', u'.', u';', {3}, 1, true},
        {{u".", u",", u"3;2;0", u","}, u'.', u',', u',', {3, 2}, 2, true},
        {{u".", u",", u"3", u","}, u'.', u',', u',', {3}, 1, false},
        {{u".", u",", u"3;2", u","}, u'.', u',', u',', {3, 2}, 2, false},
        {{u".", u",", u"0", u","}, u'.', 0, u',', {}, 0, false},
        // A comma list separator where the comma is the point would split numbers: ";" instead.
        {{u",", u" ", u"3;0", u","}, u',', u' ', u';', {3}, 1, true},
        // Separators that would be read as digits, letters or operators are not taken.
        {{u"x", u"1", u"3;0", u"+"}, u'.', 0, u',', {3}, 1, true},
        {{u"", u"", u"", u""}, u'.', 0, u',', {3}, 1, true},
        {{u".", u".", u"3;0", u","}, u'.', 0, u',', {3}, 1, true},
        // A grouping that cannot be read becomes groups of three.
        {{u".", u",", u"33;0", u","}, u'.', u',', u',', {3}, 1, true},
        {{u".", u",", u"3;", u","}, u'.', u',', u',', {3}, 1, true},
        {{u".", u",", u"a", u","}, u'.', u',', u',', {3}, 1, true},
        {{u".", u",", u"3;0;3", u","}, u'.', u',', u',', {3}, 1, true},
    };
    for (const Case& c : cases) {
        CalcLocale l = calc_locale_from(c.numbers);
        SCOPED_TRACE(u8(c.numbers.decimal) + " " + u8(c.numbers.group) + " " + u8(c.numbers.grouping) + " " + u8(c.numbers.list));
        EXPECT_EQ(l.decimal, c.decimal);
        EXPECT_EQ(l.group, c.group);
        EXPECT_EQ(l.list, c.list);
        ASSERT_EQ(l.group_count, c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(l.group_sizes[i], c.sizes[i]);
        // With zero groups the repeat flag is not checked.
        if (c.count) {
            EXPECT_EQ(l.group_repeat, c.repeat);
        }
    }
    // Without an answer from the system: the English format.
    FakeWorld world;
    PlatformScope scope(world.platform());
    // The fake locale query fails, so calc_locale_from_os must fall back instead of using what the
    // system returned.
    world.locale.fail_with(87);
    CalcLocale fallback = calc_locale_from_os();
    EXPECT_EQ(fallback.decimal, u'.');
    EXPECT_EQ(fallback.group, u',');
}

// digits × 10^exponent as a decimal.
CalcDecimal decimal(const char* digits, int64_t exponent, bool negative = false) {
    // Each character is turned into its digit value with no check that it is a digit. For example,
    // decimal("12345", -1, true) gives -1234.5.
    std::vector<uint8_t> d;
    for (const char* p = digits; *p; ++p) d.push_back(uint8_t(*p - '0'));
    uint32_t flags = 0;
    // The flags that dec_from_digits sets are discarded.
    return dec_from_digits(d.data(), d.size(), exponent, negative, flags);
}

// Rounding to the requested number of significant digits can add a digit, and that can switch the
// style. 999999999999999.7 at 15 digits rounds to 1000000000000000, which has 16 digits, so it
// prints as 1e+15. 99999999999999.97 rounds to 100000000000000, which still fits in 15 digits, so
// it stays plain. Halves round away from zero: 0.0001235 at 3 digits becomes 0.000124, and its
// negative becomes -0.000124. Grouping touches only plain integer parts, never scientific notation
// or fraction digits.
TEST(Calculator, NumberFormatting) {
    struct Case {
        const char* digits;
        int64_t exponent;
        bool negative;
        int significant;
        const char* plain;
        const char* grouped;
    } cases[] = {
        {"123456789012345678", 0, false, 34, "123456789012345678", "123,456,789,012,345,678"},
        {"123456789012345678", 0, false, 15, "1.23456789012346e+17", "1.23456789012346e+17"},
        {"9999999999999997", -1, false, 15, "1e+15", "1e+15"},
        {"9999999999999997", -2, false, 15, "100000000000000", "100,000,000,000,000"},
        {"123456", -9, false, 3, "0.000123", "0.000123"},
        {"1235", -7, false, 3, "0.000124", "0.000124"},
        {"1235", -7, true, 3, "-0.000124", "-0.000124"},
        {"1", -9, false, 15, "0.000000001", "0.000000001"},
        {"1", -10, false, 15, "1e-10", "1e-10"},
        {"15", -301, false, 15, "1.5e-300", "1.5e-300"},
        {"0", 0, false, 15, "0", "0"},
        {"1", 33, false, 34, "1000000000000000000000000000000000", "1,000,000,000,000,000,000,000,000,000,000,000"},
        {"1", 34, false, 34, "1e+34", "1e+34"},
        {"12345", -1, true, 34, "-1234.5", "-1,234.5"},
        {"1", 9999, false, 15, "1e+9999", "1e+9999"},
    };
    for (const Case& c : cases) {
        std::u16string plain, grouped;
        calc_format_number(decimal(c.digits, c.exponent, c.negative), c.significant, CalcLocale{}, &plain, &grouped);
        EXPECT_EQ(u8(plain), c.plain) << c.digits << "e" << c.exponent << " at " << c.significant;
        EXPECT_EQ(u8(grouped), c.grouped) << c.digits << "e" << c.exponent << " at " << c.significant;
    }
}

}  // namespace
