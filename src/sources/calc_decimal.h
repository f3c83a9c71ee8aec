// The calculator's number: a decimal floating-point value with 34 significant digits, so that
// sums, products, quotients and integer powers come out the way they are written on paper
// (0.1 + 0.2 is 0.3, 2^64 is 18446744073709551616). Every operation rounds its exact result to
// 34 digits, half to even, and reports what happened through status flags instead of failing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kDecDigits = 34;                // significant digits every result is rounded to
constexpr int32_t kDecMaxAdjusted = 9999;     // largest power of ten of a leading digit
constexpr uint32_t kDecLimbBase = 1000000000;  // the coefficient is kept in base 10^9

// ±coefficient × 10^exponent. A value is always canonical: the coefficient has no trailing zero
// digits and zero is +0 with exponent 0, so equal values have equal fields.
struct CalcDecimal {
    uint32_t limb[4] = {};  // coefficient in base 10^9, least significant first (below 10^34)
    int32_t exponent = 0;
    bool negative = false;
};

// Status flags, OR-ed into the caller's accumulator. A result that failed is zero.
enum : uint32_t {
    kDecInexact = 1,         // digits were rounded away
    kDecOverflow = 2,        // the result is beyond 10^(kDecMaxAdjusted + 1)
    kDecDivideByZero = 4,    // a non-zero number divided by zero
    kDecUndefined = 8,       // zero divided by zero
};

bool dec_is_zero(const CalcDecimal& a);
bool dec_is_integer(const CalcDecimal& a);
// Number of coefficient digits (1 for zero); the value's leading digit stands at 10^adjusted.
int dec_digit_count(const CalcDecimal& a);
inline int32_t dec_adjusted(const CalcDecimal& a) { return a.exponent + dec_digit_count(a) - 1; }

CalcDecimal dec_from_int(int64_t v);
// From decimal digits (most significant first, values 0-9) times 10^exponent; any number of
// digits, rounded to 34. A huge exponent overflows, a tiny one gives zero (inexact).
CalcDecimal dec_from_digits(const uint8_t* digits, size_t count, int64_t exponent, bool negative, uint32_t& flags);

CalcDecimal dec_negate(const CalcDecimal& a);
CalcDecimal dec_abs(const CalcDecimal& a);
CalcDecimal dec_add(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags);
CalcDecimal dec_sub(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags);
CalcDecimal dec_mul(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags);
CalcDecimal dec_div(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags);
// The floored remainder: a − b × floor(a / b), computed exactly; it has the sign of b.
CalcDecimal dec_mod(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags);
// a^n by repeated squaring; 0^0 is 1, 0^negative divides by zero.
CalcDecimal dec_pow_int(const CalcDecimal& a, int64_t n, uint32_t& flags);
// −1, 0 or 1 for a < b, a = b, a > b.
int dec_compare(const CalcDecimal& a, const CalcDecimal& b);

enum class DecRound { Floor, Ceiling, Truncate, HalfAwayFromZero };
// To a whole number, or to `places` digits after the point (negative: to tens, hundreds...).
CalcDecimal dec_round(const CalcDecimal& a, DecRound mode, int32_t places, uint32_t& flags);

// A whole number that fits, else false.
bool dec_to_int64(const CalcDecimal& a, int64_t& out);
// The nearest double (±infinity or zero beyond its range).
double dec_to_double(const CalcDecimal& a);
// The double's value to 17 significant digits; infinity and NaN overflow.
CalcDecimal dec_from_double(double v, uint32_t& flags);

// The whole number's digits in base 2 to 16 (upper-case letters), sign left out; false when the
// value is not whole or has more than 100 digits.
bool dec_to_base(const CalcDecimal& a, uint32_t base, std::u16string& out);

// The coefficient's digits, most significant first (values 0-9) into out (room for kDecDigits);
// returns their count. The value is digits × 10^exponent.
int dec_digits(const CalcDecimal& a, uint8_t* out);
