// The calculator's decimal numbers: every operation against a plain digit-by-digit reference that
// computes the exact result and rounds it to 34 digits, half to even; and the edges (ties, carries,
// far-apart exponents, the range, the divisor correction of the long division).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sources/calc_decimal.h"
#include "support/u16.h"

namespace {

// The reference: sign, decimal digits (most significant first, no leading zeros, "" for zero)
// and an exponent, with schoolbook arithmetic on the digit strings.
struct Ref {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};

// Drops leading zeros only, so an all-zero string becomes "", the reference's zero.
std::string strip(std::string s) {
    size_t i = 0;
    while (i < s.size() && s[i] == '0') ++i;
    return s.substr(i);
}

int cmp_mag(const std::string& a, const std::string& b) {
    // Both inputs are stripped, so a longer string is larger, and equal lengths compare digit by
    // digit like text.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string add_mag(const std::string& a, const std::string& b) {
    std::string r;
    int carry = 0;
    // Walks from the least significant digit and keeps going while a carry is left: "95" + "7"
    // gives 2 carry 1, then 0 carry 1, then 1, reversed "102".
    for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        int s = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        r += char('0' + s % 10);
        carry = s / 10;
    }
    return strip(std::string(r.rbegin(), r.rend()));
}

std::string sub_mag(const std::string& a, const std::string& b) {  // a >= b
    std::string r;
    int borrow = 0;
    // Requires a >= b so no borrow is left after the top digit: "100" − "1" gives 9, 9, 0,
    // reversed "099", stripped to "99".
    for (size_t i = 0; i < a.size(); ++i) {
        int s = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = s < 0;
        r += char('0' + (s + 10) % 10);
    }
    return strip(std::string(r.rbegin(), r.rend()));
}

std::string mul_mag(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return "";
    std::vector<int> acc(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    std::string r;
    for (int v : acc) r += char('0' + v);
    return strip(r);
}

Ref aligned_sum(const Ref& a, const Ref& b, bool subtract) {
    // Subtraction adds b with its sign flipped.
    bool bneg = b.negative != subtract;
    int64_t e = std::min(a.exponent, b.exponent);
    // Both magnitudes are padded down to the smaller exponent: 15e-1 + 2e0 becomes "15" + "20" at
    // e-1, giving 35e-1.
    std::string x = a.digits.empty() ? "" : a.digits + std::string(size_t(a.exponent - e), '0');
    std::string y = b.digits.empty() ? "" : b.digits + std::string(size_t(b.exponent - e), '0');
    Ref r;
    r.exponent = e;
    if (a.negative == bneg) {
        r.digits = add_mag(x, y);
        r.negative = a.negative;
    } else if (cmp_mag(x, y) >= 0) {
        r.digits = sub_mag(x, y);
        r.negative = a.negative;
    } else {
        r.digits = sub_mag(y, x);
        r.negative = bneg;
    }
    // An exact cancellation is positive zero.
    if (r.digits.empty()) r.negative = false;
    return r;
}

// Rounds to 34 digits, half to even; `sticky` says a non-zero part lies below the digits.
Ref round34(Ref r, bool sticky = false) {
    if (r.digits.size() > size_t(kDecDigits)) {
        size_t drop = r.digits.size() - kDecDigits;
        std::string gone = r.digits.substr(kDecDigits);
        r.digits.resize(kDecDigits);
        r.exponent += int64_t(drop);
        int first = gone[0] - '0';
        bool rest = sticky || gone.find_first_not_of('0', 1) != std::string::npos;
        bool odd = (r.digits.back() - '0') & 1;
        // Example: 35 digits ending in "15" drop the 5, and the exponent rises by 1; nothing
        // follows the 5 and the kept 1 is odd, so it rounds up to 2.
        if (first > 5 || (first == 5 && (rest || odd))) r.digits = add_mag(r.digits, "1");
    }
    while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back(), ++r.exponent;
    // Zero always becomes sign +, exponent 0.
    if (r.digits.empty()) r = Ref{};
    return r;
}

// a / b to at least 40 digits and a remainder flag, then rounded.
Ref ref_div(const Ref& a, const Ref& b) {
    // b must be non-zero (random_ref never makes zero). The b.size()+40 zeros give the quotient at
    // least 40 digits, so the rounding digit and several below it are known.
    const size_t pad = b.digits.size() + 40;
    std::string num = a.digits + std::string(pad, '0');
    std::string q, rem;
    for (char c : num) {
        rem = strip(rem + c);
        int d = 0;
        while (cmp_mag(rem, b.digits) >= 0) rem = sub_mag(rem, b.digits), ++d;
        q += char('0' + d);
    }
    Ref r;
    r.digits = strip(q);
    r.exponent = a.exponent - int64_t(pad) - b.exponent;
    r.negative = a.negative != b.negative;
    // A non-zero remainder becomes the sticky flag, so a quotient ending in exactly 5 at the cut
    // is not taken for a tie.
    return round34(r, !rem.empty());
}

Ref to_ref(const CalcDecimal& d) {
    Ref r;
    if (dec_is_zero(d)) return r;
    uint8_t digits[kDecDigits];
    int n = dec_digits(d, digits);
    for (int i = 0; i < n; ++i) r.digits += char('0' + digits[i]);
    r.exponent = d.exponent;
    r.negative = d.negative;
    return r;
}

CalcDecimal from_ref(const Ref& r) {
    std::vector<uint8_t> d;
    for (char c : r.digits) d.push_back(uint8_t(c - '0'));
    uint32_t flags = 0;
    // The flags are discarded: inputs here already fit in 34 digits.
    return dec_from_digits(d.data(), d.size(), r.exponent, r.negative, flags);
}

std::string text(const Ref& r) {
    // Ref{negative, "125", -3} reads "-125e-3"; every zero reads "0".
    return r.digits.empty() ? "0" : (r.negative ? "-" : "") + r.digits + "e" + std::to_string(r.exponent);
}
std::string text(const CalcDecimal& d) { return text(to_ref(d)); }

// A decimal written as digits and an exponent: "-125e-3".
CalcDecimal dec(const char* s) {
    Ref r;
    const char* p = s;
    if (*p == '-') r.negative = true, ++p;
    while (*p >= '0' && *p <= '9') r.digits += *p++;
    if (*p == 'e') r.exponent = std::stoll(p + 1);
    // Stripping makes "0" and "000" the empty zero.
    r.digits = strip(r.digits);
    return from_ref(r);
}

Ref random_ref(std::mt19937_64& rng) {
    Ref r;
    // Length 1 to 34 with a non-zero first digit, and exponents −80 to 80; round34 only removes
    // trailing zeros, giving the normalized form.
    int len = 1 + int(rng() % kDecDigits);
    r.digits += char('1' + rng() % 9);
    for (int i = 1; i < len; ++i) r.digits += char('0' + rng() % 10);
    // Mostly long runs of nines and zeros now and then: they carry through every limb.
    if (rng() % 8 == 0) std::fill(r.digits.begin() + 1, r.digits.end(), rng() % 2 ? '9' : '0');
    r.exponent = int64_t(rng() % 161) - 80;
    r.negative = rng() % 2;
    return round34(r);
}

TEST(CalcDecimal, ArithmeticMatchesTheReference) {
    // A fixed seed makes any failure repeat with the same operands.
    std::mt19937_64 rng(20261210);
    for (int i = 0; i < 1200; ++i) {
        Ref a = random_ref(rng), b = random_ref(rng);
        CalcDecimal da = from_ref(a), db = from_ref(b);
        SCOPED_TRACE(text(a) + " and " + text(b));
        uint32_t flags = 0;
        Ref sum = round34(aligned_sum(a, b, false));
        EXPECT_EQ(text(dec_add(da, db, flags)), text(sum));
        Ref diff = round34(aligned_sum(a, b, true));
        EXPECT_EQ(text(dec_sub(da, db, flags)), text(diff));
        Ref prod;
        prod.digits = mul_mag(a.digits, b.digits);
        prod.exponent = a.exponent + b.exponent;
        prod.negative = a.negative != b.negative;
        EXPECT_EQ(text(dec_mul(da, db, flags)), text(round34(prod)));
        EXPECT_EQ(text(dec_div(da, db, flags)), text(ref_div(a, b)));
        // The flags gather over all four operations and every pass. With exponents near ±80,
        // nothing comes close to the range ends, so only inexact may appear.
        EXPECT_EQ(flags & ~uint32_t(kDecInexact), 0u);
    }
}

TEST(CalcDecimal, InexactOnlyWhenDigitsAreLost) {
    uint32_t flags = 0;
    EXPECT_EQ(text(dec_add(dec("1e-1"), dec("2e-1"), flags)), "3e-1");
    EXPECT_EQ(flags, 0u);
    // The flags still hold 0 here, so 10/4 = 2.5 is exact.
    EXPECT_EQ(text(dec_div(dec("10"), dec("4"), flags)), "25e-1");
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(text(dec_div(dec("1"), dec("3"), flags)), "3333333333333333333333333333333333e-34");
    EXPECT_EQ(flags, uint32_t(kDecInexact));
}

TEST(CalcDecimal, TiesGoToEven) {
    // 35 digits ending in 5 lose the 5: the kept digit decides.
    uint8_t up[35], down[35];
    for (int i = 0; i < 35; ++i) up[i] = down[i] = 0;
    up[0] = down[0] = 1;
    up[33] = 1, up[34] = 5;  // …15 → …2
    down[34] = 5;            // …05 → …0
    uint32_t flags = 0;
    EXPECT_EQ(text(dec_from_digits(up, 35, 0, false, flags)), "1000000000000000000000000000000002e1");
    // Keeping the even 0 leaves a 1 and 33 zeros at exponent 1; stripping the zeros gives 1e34.
    EXPECT_EQ(text(dec_from_digits(down, 35, 0, false, flags)), "1e34");
    // A tie decided by a digit far below: up.
    uint8_t tie_plus[40] = {};
    tie_plus[0] = 1, tie_plus[34] = 5, tie_plus[39] = 1;
    // Dropping 6 of 40 digits gives e6. The kept digit 0 is even, but the 1 far below makes it
    // more than half.
    EXPECT_EQ(text(dec_from_digits(tie_plus, 40, 0, false, flags)), "1000000000000000000000000000000001e6");
    // 34 nines plus a half carry into a new digit.
    uint8_t nines[35];
    for (int i = 0; i < 34; ++i) nines[i] = 9;
    nines[34] = 5;
    EXPECT_EQ(text(dec_from_digits(nines, 35, 0, false, flags)), "1e35");
}

TEST(CalcDecimal, FarApartExponents) {
    uint32_t flags = 0;
    // The small one only decides the rounding.
    EXPECT_EQ(text(dec_add(dec("1"), dec("1e-100"), flags)), "1e0");
    EXPECT_TRUE(flags & kDecInexact);
    EXPECT_EQ(text(dec_sub(dec("1"), dec("1e-100"), flags)), "1e0");  // 0.99…9 with 100 nines
    // 10e-34 − 1e-34, exact.
    EXPECT_EQ(text(dec_sub(dec("1e-33"), dec("1e-34"), flags)), "9e-34");
    EXPECT_EQ(text(dec_add(dec("-5e50"), dec("3e-60"), flags)), "-5e50");
    // The result is exactly zero, so it reads "0" whatever the inputs' signs.
    EXPECT_EQ(text(dec_add(dec("1e-50"), dec("-1e-50"), flags)), "0");
}

TEST(CalcDecimal, RangeEnds) {
    uint32_t flags = 0;
    // Only the flag is checked, not the value.
    dec_mul(dec("1e9999"), dec("10"), flags);
    EXPECT_TRUE(flags & kDecOverflow);
    flags = 0;
    // Falling below the range gives zero with only the inexact flag.
    EXPECT_EQ(text(dec_mul(dec("1e-9999"), dec("1e-1"), flags)), "0");
    EXPECT_EQ(flags, uint32_t(kDecInexact));
    flags = 0;
    // Multiplying by 1 keeps this large value exactly, with no flag.
    EXPECT_EQ(text(dec_mul(dec("9999999999999999999999999999999999e9965"), dec("1"), flags)),
              "9999999999999999999999999999999999e9965");
    EXPECT_EQ(flags, 0u);
    dec_div(dec("1"), dec("0"), flags);
    EXPECT_EQ(flags, uint32_t(kDecDivideByZero));
    flags = 0;
    // 0/0 is undefined, not divide by zero.
    dec_div(dec("0"), dec("0"), flags);
    EXPECT_EQ(flags, uint32_t(kDecUndefined));
}

TEST(CalcDecimal, Remainders) {
    struct Case {
        const char *a, *b, *r;
    } cases[] = {
        {"10", "3", "1e0"},
        {"-7", "3", "2e0"},
        {"7", "-3", "-2e0"},
        {"-7", "-3", "-1e0"},
        {"55e-1", "2", "15e-1"},
        {"6", "3", "0"},
        {"1e30", "7", "1e0"},         // 10^30 mod 7, carried through the powers of ten
        {"1e9000", "7", "1e0"},       // 10^9000 = (10^6)^1500, and 10^6 mod 7 is 1
        {"3", "1e50", "3e0"},         // far smaller than the divisor
        {"-3", "1e50", "1e50"},     // floored: 10^50 − 3, which rounds to 10^50
        {"-3e-1", "1e5", "999997e-1"},
        // The quotient digit estimate is one too large here and the divisor is added back:
        // (2v − 1) mod v with v = 500000000·10^18 + 999999999.
        {"1000000000000000001999999997", "500000000000000000999999999", "500000000000000000999999998e0"},
    };
    // Each expectation goes through dec, so it is compared in normalized form. The results are
    // floored: they take the divisor's sign, as −7 mod 3 = 2 shows.
    for (const Case& c : cases) {
        uint32_t flags = 0;
        EXPECT_EQ(text(dec_mod(dec(c.a), dec(c.b), flags)), text(dec(c.r))) << c.a << " mod " << c.b;
    }
    uint32_t flags = 0;
    // Mod by zero sets the same flag as division by zero.
    dec_mod(dec("5"), dec("0"), flags);
    EXPECT_EQ(flags, uint32_t(kDecDivideByZero));
}

TEST(CalcDecimal, WholePowers) {
    struct Case {
        const char* a;
        int64_t n;
        const char* r;
        uint32_t flags;
    } cases[] = {
        {"2", 64, "18446744073709551616e0", 0},
        {"2", -10, "9765625e-10", 0},
        {"-2", 3, "-8e0", 0},
        {"0", 0, "1e0", 0},
        {"5", 0, "1e0", 0},
        {"11e-1", 2, "121e-2", 0},
        {"3", 100, "5153775207320113310364611297656213e14", kDecInexact},  // 5.153775207320113310364611297656212727…e47
        {"1", INT64_MAX, "1e0", 0},
        {"-1", INT64_MAX, "-1e0", 0},
        {"10", 10000, "0", kDecOverflow},
        {"10", -10000, "0", kDecInexact},
        {"0", -1, "0", kDecDivideByZero},
        {"5e-1", 100000, "0", kDecInexact},
        {"5e-1", -100000, "0", kDecOverflow},
    };
    for (const Case& c : cases) {
        uint32_t flags = 0;
        // The flags must match exactly: 0^0 is 1 with no flag, and 0^−1 sets only divide by zero.
        EXPECT_EQ(text(dec_pow_int(dec(c.a), c.n, flags)), text(dec(c.r))) << c.a << "^" << c.n;
        EXPECT_EQ(flags, c.flags) << c.a << "^" << c.n;
    }
}

TEST(CalcDecimal, ComparesAndConverts) {
    // The entry after "1" is 1 + 1e-33, which differs from 1 only in the 34th digit.
    const char* ascending[] = {"-1e5", "-15e-1", "-1", "-1e-20", "0", "1e-20", "999e-3", "1", "1000000000000000000000000000000001e-33", "2", "1e5"};
    const size_t n = sizeof ascending / sizeof ascending[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            EXPECT_EQ(dec_compare(dec(ascending[i]), dec(ascending[j])), i < j ? -1 : (i > j ? 1 : 0)) << ascending[i] << " " << ascending[j];

    int64_t v = 0;
    EXPECT_TRUE(dec_to_int64(dec("9223372036854775807"), v));
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_TRUE(dec_to_int64(dec("-9223372036854775808"), v));
    EXPECT_EQ(v, INT64_MIN);
    // One past INT64_MAX, so it fails; a fraction also fails, while 12e17 is whole through its
    // positive exponent.
    EXPECT_FALSE(dec_to_int64(dec("9223372036854775808"), v));
    EXPECT_FALSE(dec_to_int64(dec("15e-1"), v));
    EXPECT_TRUE(dec_to_int64(dec("12e17"), v));
    EXPECT_EQ(v, 1200000000000000000);

    EXPECT_EQ(dec_to_double(dec("1e-1")), 0.1);
    EXPECT_EQ(dec_to_double(dec("-25e-1")), -2.5);
    EXPECT_TRUE(std::isinf(dec_to_double(dec("1e400"))));
    EXPECT_EQ(dec_to_double(dec("1e-400")), 0.0);
    uint32_t flags = 0;
    EXPECT_EQ(text(dec_from_double(0.1, flags)), "1e-1");
    EXPECT_EQ(text(dec_from_double(-1234.5, flags)), "-12345e-1");
    EXPECT_EQ(text(dec_from_double(std::sqrt(2.0), flags)), "14142135623730951e-16");
    // None of these conversions set a flag.
    EXPECT_EQ(flags, 0u);
    // Infinity sets only overflow.
    dec_from_double(HUGE_VAL, flags);
    EXPECT_EQ(flags, uint32_t(kDecOverflow));

    std::u16string digits;
    // Digits above 9 come out as capital letters.
    EXPECT_TRUE(dec_to_base(dec("255"), 16, digits));
    EXPECT_EQ(u8(digits), "FF");
    EXPECT_TRUE(dec_to_base(dec("1e20"), 2, digits));
    EXPECT_EQ(u8(digits), "1010110101111000111010111100010110101100011000100000000000000000000");
    EXPECT_TRUE(dec_to_base(dec("0"), 8, digits));
    EXPECT_EQ(u8(digits), "0");
    // Fractions and values too large for the conversion both fail.
    EXPECT_FALSE(dec_to_base(dec("5e-1"), 16, digits));
    EXPECT_FALSE(dec_to_base(dec("1e200"), 16, digits));
}

TEST(CalcDecimal, Rounding) {
    struct Case {
        const char* a;
        DecRound mode;
        int32_t places;
        const char* r;
    } cases[] = {
        {"25e-1", DecRound::HalfAwayFromZero, 0, "3"},
        {"-25e-1", DecRound::HalfAwayFromZero, 0, "-3"},
        {"24999e-4", DecRound::HalfAwayFromZero, 0, "2"},
        {"-25e-1", DecRound::Floor, 0, "-3"},
        {"-25e-1", DecRound::Ceiling, 0, "-2"},
        {"27e-1", DecRound::Truncate, 0, "2"},
        {"314159e-5", DecRound::HalfAwayFromZero, 2, "314e-2"},
        {"1234", DecRound::HalfAwayFromZero, -2, "12e2"},
        {"1e-50", DecRound::Ceiling, 0, "1"},
        {"1e-50", DecRound::Floor, 0, "0"},
        {"-1e-50", DecRound::Floor, 0, "-1"},
        {"5e-1", DecRound::HalfAwayFromZero, 0, "1"},
        {"4e-1", DecRound::HalfAwayFromZero, 0, "0"},
        {"999e-3", DecRound::HalfAwayFromZero, 1, "1"},
        {"7", DecRound::Floor, 3, "7"},
    };
    // Positive places keep digits after the point, and negative places round to tens, hundreds and
    // so on: 1234 at −2 is 1200, written 12e2.
    for (const Case& c : cases) {
        uint32_t flags = 0;
        EXPECT_EQ(text(dec_round(dec(c.a), c.mode, c.places, flags)), text(dec(c.r))) << c.a << " at " << c.places;
    }
}

}  // namespace
