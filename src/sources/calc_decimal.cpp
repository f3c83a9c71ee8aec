#include "sources/calc_decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// An unsigned integer of up to 108 digits in base 10^9, least significant limb first: room for a
// product of two coefficients or a dividend scaled for a 35-digit quotient, with digits to spare.
constexpr int kWideLimbs = 12;
struct Wide {
    uint32_t d[kWideLimbs + 1];  // one spare limb for the division's normalised dividend
    int n = 0;  // limbs in use; 0 is zero
};

void trim(Wide& w) {
    while (w.n > 0 && w.d[w.n - 1] == 0) --w.n;
}

int limb_digits(uint32_t v) {
    int k = 1;
    while (k < 9 && v >= kPow10[k]) ++k;
    return k;
}

int wide_digits(const Wide& w) { return w.n == 0 ? 1 : (w.n - 1) * 9 + limb_digits(w.d[w.n - 1]); }

Wide wide_of(const CalcDecimal& a) {
    Wide w;
    for (int i = 0; i < 4; ++i) w.d[i] = a.limb[i];
    w.n = 4;
    trim(w);
    return w;
}

Wide wide_small(uint32_t v) {
    Wide w;
    w.d[0] = v;
    w.n = v ? 1 : 0;
    return w;
}

// w × m + add, m and add at most 10^9. The callers size their numbers to fit.
void mul_small(Wide& w, uint32_t m, uint32_t add = 0) {
    uint64_t carry = add;
    for (int i = 0; i < w.n; ++i) {
        uint64_t p = uint64_t(w.d[i]) * m + carry;
        w.d[i] = uint32_t(p % kDecLimbBase);
        carry = p / kDecLimbBase;
    }
    if (carry && w.n < kWideLimbs) w.d[w.n++] = uint32_t(carry);
    trim(w);
}

// w / m in place (m from 1 to 10^9); returns the remainder.
uint32_t div_small(Wide& w, uint32_t m) {
    uint64_t rem = 0;
    for (int i = w.n - 1; i >= 0; --i) {
        uint64_t cur = rem * kDecLimbBase + w.d[i];
        w.d[i] = uint32_t(cur / m);
        rem = cur % m;
    }
    trim(w);
    return uint32_t(rem);
}

// w × 10^k, for k that keeps w within its limbs.
void scale_up(Wide& w, int k) {
    if (w.n == 0 || k <= 0) return;
    int limbs = k / 9;
    if (limbs) {
        for (int i = w.n - 1; i >= 0; --i) w.d[i + limbs] = w.d[i];
        for (int i = 0; i < limbs; ++i) w.d[i] = 0;
        w.n += limbs;
    }
    if (k % 9) mul_small(w, kPow10[k % 9]);
}

// The decimal digit at 10^pos (0 beyond the number).
int digit_at(const Wide& w, int pos) {
    int limb = pos / 9;
    if (pos < 0 || limb >= w.n) return 0;
    return int(w.d[limb] / kPow10[pos % 9] % 10);
}

// Whether any digit below 10^pos is non-zero.
bool nonzero_below(const Wide& w, int pos) {
    if (pos <= 0) return false;
    int limb = pos / 9;
    for (int i = 0; i < limb && i < w.n; ++i) {
        if (w.d[i]) return true;
    }
    return limb < w.n && w.d[limb] % kPow10[pos % 9] != 0;
}

// w / 10^k, the digits below dropped.
void shift_down(Wide& w, int k) {
    if (k <= 0) return;
    int limbs = k / 9;
    if (limbs >= w.n) {
        w.n = 0;
        return;
    }
    for (int i = limbs; i < w.n; ++i) w.d[i - limbs] = w.d[i];
    w.n -= limbs;
    if (k % 9) div_small(w, kPow10[k % 9]);
}

int compare(const Wide& a, const Wide& b) {
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    for (int i = a.n - 1; i >= 0; --i) {
        if (a.d[i] != b.d[i]) return a.d[i] < b.d[i] ? -1 : 1;
    }
    return 0;
}

Wide add(const Wide& a, const Wide& b) {
    Wide r;
    int n = a.n > b.n ? a.n : b.n;
    uint32_t carry = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t s = (i < a.n ? a.d[i] : 0) + (i < b.n ? b.d[i] : 0) + carry;
        carry = s >= kDecLimbBase;
        r.d[i] = carry ? s - kDecLimbBase : s;
    }
    r.n = n;
    if (carry && n < kWideLimbs) r.d[r.n++] = 1;
    return r;
}

// a − b for a ≥ b.
Wide sub(const Wide& a, const Wide& b) {
    Wide r;
    int64_t borrow = 0;
    for (int i = 0; i < a.n; ++i) {
        int64_t s = int64_t(a.d[i]) - (i < b.n ? b.d[i] : 0) - borrow;
        borrow = s < 0;
        r.d[i] = uint32_t(borrow ? s + kDecLimbBase : s);
    }
    r.n = a.n;
    trim(r);
    return r;
}

Wide mul(const Wide& a, const Wide& b) {
    Wide r;
    r.n = a.n + b.n;
    if (a.n == 0 || b.n == 0 || r.n > kWideLimbs) {
        r.n = 0;
        return r;
    }
    uint64_t acc[kWideLimbs] = {};
    for (int i = 0; i < a.n; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.n; ++j) {
            uint64_t p = uint64_t(a.d[i]) * b.d[j] + acc[i + j] + carry;
            acc[i + j] = p % kDecLimbBase;
            carry = p / kDecLimbBase;
        }
        acc[i + b.n] += carry;
    }
    for (int i = 0; i < r.n; ++i) r.d[i] = uint32_t(acc[i]);
    trim(r);
    return r;
}

// Long division in base 10^9 (Knuth's algorithm D): a = q × b + r, b not zero.
void divmod(const Wide& a, const Wide& b, Wide& q, Wide& r) {
    if (compare(a, b) < 0) {
        q.n = 0;
        r = a;
        return;
    }
    if (b.n == 1) {
        q = a;
        r = wide_small(div_small(q, b.d[0]));
        return;
    }
    // Normalise so that the divisor's top limb is at least half the base; the estimates of the
    // quotient limbs are then at most two too large.
    const uint32_t f = uint32_t(kDecLimbBase / (uint64_t(b.d[b.n - 1]) + 1));
    Wide u = a, v = b;
    u.d[u.n] = 0;  // the dividend gets one more limb, zero unless the scaling carries into it
    {
        uint64_t carry = 0;
        for (int i = 0; i < u.n; ++i) {
            uint64_t p = uint64_t(u.d[i]) * f + carry;
            u.d[i] = uint32_t(p % kDecLimbBase);
            carry = p / kDecLimbBase;
        }
        u.d[u.n] = uint32_t(carry);
    }
    mul_small(v, f);
    const int n = v.n, m = a.n - b.n;
    const uint64_t vtop = v.d[n - 1], vnext = v.d[n - 2];
    q.n = m + 1;
    for (int j = m; j >= 0; --j) {
        uint64_t num = uint64_t(u.d[j + n]) * kDecLimbBase + u.d[j + n - 1];
        uint64_t qhat = num / vtop, rhat = num % vtop;
        while (qhat >= kDecLimbBase || qhat * vnext > rhat * kDecLimbBase + u.d[j + n - 2]) {
            --qhat;
            rhat += vtop;
            if (rhat >= kDecLimbBase) break;
        }
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            uint64_t p = qhat * v.d[i] + carry;
            carry = p / kDecLimbBase;
            int64_t t = int64_t(u.d[i + j]) - int64_t(p % kDecLimbBase) - borrow;
            borrow = t < 0;
            u.d[i + j] = uint32_t(borrow ? t + kDecLimbBase : t);
        }
        int64_t t = int64_t(u.d[j + n]) - int64_t(carry) - borrow;
        if (t < 0) {
            // The estimate was one too large: add the divisor back once.
            --qhat;
            uint64_t c = 0;
            for (int i = 0; i < n; ++i) {
                uint64_t s = uint64_t(u.d[i + j]) + v.d[i] + c;
                u.d[i + j] = uint32_t(s % kDecLimbBase);
                c = s / kDecLimbBase;
            }
            u.d[j + n] = uint32_t((t + int64_t(kDecLimbBase) + int64_t(c)) % kDecLimbBase);
        } else {
            u.d[j + n] = uint32_t(t);
        }
        q.d[j] = uint32_t(qhat);
    }
    trim(q);
    r.n = n;
    for (int i = 0; i < n; ++i) r.d[i] = u.d[i];
    trim(r);
    div_small(r, f);
}

CalcDecimal zero() { return CalcDecimal{}; }

// Rounds an exact coefficient × 10^exponent to 34 digits (half to even; `sticky` says that a
// non-zero remainder lies below the last digit of c), drops trailing zeros and checks the range.
CalcDecimal finish(Wide c, int64_t exponent, bool negative, bool sticky, uint32_t& flags) {
    trim(c);
    if (c.n == 0) {
        if (sticky) flags |= kDecInexact;
        return zero();
    }
    int digits = wide_digits(c);
    if (digits > kDecDigits) {
        const int k = digits - kDecDigits;
        const int round_digit = digit_at(c, k - 1);
        sticky = sticky || nonzero_below(c, k - 1);
        shift_down(c, k);
        exponent += k;
        if (round_digit || sticky) flags |= kDecInexact;
        if (round_digit > 5 || (round_digit == 5 && (sticky || (c.d[0] & 1)))) {
            mul_small(c, 1, 1);
            if (wide_digits(c) > kDecDigits) {
                div_small(c, 10);
                ++exponent;
            }
        }
    } else if (sticky) {
        flags |= kDecInexact;
    }
    while (c.d[0] == 0) {
        for (int i = 1; i < c.n; ++i) c.d[i - 1] = c.d[i];
        --c.n;
        exponent += 9;
    }
    while (c.d[0] % 10 == 0) {
        div_small(c, 10);
        ++exponent;
    }
    const int64_t adjusted = exponent + wide_digits(c) - 1;
    if (adjusted > kDecMaxAdjusted) {
        flags |= kDecOverflow;
        return zero();
    }
    if (adjusted < -kDecMaxAdjusted) {
        flags |= kDecInexact;
        return zero();
    }
    CalcDecimal r;
    for (int i = 0; i < c.n; ++i) r.limb[i] = c.d[i];
    r.exponent = int32_t(exponent);
    r.negative = negative;
    return r;
}

// The magnitudes of a and b compared.
int compare_magnitude(const CalcDecimal& a, const CalcDecimal& b) {
    const bool za = dec_is_zero(a), zb = dec_is_zero(b);
    if (za || zb) return za && zb ? 0 : (za ? -1 : 1);
    const int32_t aa = dec_adjusted(a), ab = dec_adjusted(b);
    if (aa != ab) return aa < ab ? -1 : 1;
    Wide x = wide_of(a), y = wide_of(b);
    // Same leading power, at most 34 digits each: the one with the larger exponent is scaled.
    if (a.exponent > b.exponent) scale_up(x, a.exponent - b.exponent);
    else scale_up(y, b.exponent - a.exponent);
    return compare(x, y);
}

}  // namespace

bool dec_is_zero(const CalcDecimal& a) { return (a.limb[0] | a.limb[1] | a.limb[2] | a.limb[3]) == 0; }

bool dec_is_integer(const CalcDecimal& a) { return a.exponent >= 0 || dec_is_zero(a); }

int dec_digit_count(const CalcDecimal& a) { return wide_digits(wide_of(a)); }

CalcDecimal dec_from_int(int64_t v) {
    uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    Wide w;
    w.n = 0;
    while (m) {
        w.d[w.n++] = uint32_t(m % kDecLimbBase);
        m /= kDecLimbBase;
    }
    uint32_t flags = 0;
    return finish(w, 0, v < 0, false, flags);
}

CalcDecimal dec_from_digits(const uint8_t* digits, size_t count, int64_t exponent, bool negative, uint32_t& flags) {
    // Leading zeros carry nothing; digits past the 36th only decide the rounding.
    size_t i = 0;
    while (i < count && digits[i] == 0) ++i;
    Wide w;
    w.n = 0;
    bool sticky = false;
    int kept = 0;
    for (; i < count; ++i) {
        if (kept < kDecDigits + 2) {
            mul_small(w, 10, digits[i]);
            ++kept;
        } else {
            sticky = sticky || digits[i] != 0;
            ++exponent;
        }
    }
    if (exponent > 1000000) exponent = 1000000;
    if (exponent < -1000000) exponent = -1000000;
    return finish(w, exponent, negative, sticky, flags);
}

CalcDecimal dec_negate(const CalcDecimal& a) {
    CalcDecimal r = a;
    r.negative = !dec_is_zero(a) && !a.negative;
    return r;
}

CalcDecimal dec_abs(const CalcDecimal& a) {
    CalcDecimal r = a;
    r.negative = false;
    return r;
}

CalcDecimal dec_add(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags) {
    if (dec_is_zero(a)) return b;
    if (dec_is_zero(b)) return a;
    const CalcDecimal& x = a.exponent >= b.exponent ? a : b;
    const CalcDecimal& y = a.exponent >= b.exponent ? b : a;
    const int64_t d = int64_t(x.exponent) - y.exponent;
    Wide wx = wide_of(x), wy = wide_of(y);
    int64_t e;
    if (d <= 70) {
        scale_up(wx, int(d));
        e = y.exponent;
    } else {
        // y lies wholly below 10^-36 of x: it only decides the rounding, as one unit far below
        // every digit that is kept (x's scaled digits end in zeros, so no false tie can arise).
        scale_up(wx, 36);
        e = int64_t(x.exponent) - 36;
        wy = wide_small(1);
    }
    if (x.negative == y.negative) return finish(add(wx, wy), e, x.negative, false, flags);
    int c = compare(wx, wy);
    if (c == 0) return zero();
    return c > 0 ? finish(sub(wx, wy), e, x.negative, false, flags) : finish(sub(wy, wx), e, y.negative, false, flags);
}

CalcDecimal dec_sub(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags) { return dec_add(a, dec_negate(b), flags); }

CalcDecimal dec_mul(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags) {
    if (dec_is_zero(a) || dec_is_zero(b)) return zero();
    return finish(mul(wide_of(a), wide_of(b)), int64_t(a.exponent) + b.exponent, a.negative != b.negative, false, flags);
}

CalcDecimal dec_div(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags) {
    if (dec_is_zero(b)) {
        flags |= dec_is_zero(a) ? kDecUndefined : kDecDivideByZero;
        return zero();
    }
    if (dec_is_zero(a)) return zero();
    Wide x = wide_of(a), y = wide_of(b);
    // Scale the dividend so that the quotient has at least 35 digits; the remainder is the sticky.
    int s = wide_digits(y) + kDecDigits + 1 - wide_digits(x);
    if (s < 0) s = 0;
    scale_up(x, s);
    Wide q, r;
    divmod(x, y, q, r);
    return finish(q, int64_t(a.exponent) - s - b.exponent, a.negative != b.negative, r.n != 0, flags);
}

CalcDecimal dec_mod(const CalcDecimal& a, const CalcDecimal& b, uint32_t& flags) {
    if (dec_is_zero(b)) {
        flags |= dec_is_zero(a) ? kDecUndefined : kDecDivideByZero;
        return zero();
    }
    if (dec_is_zero(a)) return zero();
    Wide wa = wide_of(a), wb = wide_of(b), q, r;
    int64_t e;
    if (a.exponent >= b.exponent) {
        // |a| = ca × 10^k against cb: the remainder is carried through the powers of ten.
        e = b.exponent;
        int64_t k = int64_t(a.exponent) - b.exponent;
        divmod(wa, wb, q, r);
        while (k > 0 && r.n) {
            int step = k >= 9 ? 9 : int(k);
            scale_up(r, step);
            k -= step;
            Wide t = r;
            divmod(t, wb, q, r);
        }
    } else {
        e = a.exponent;
        int64_t k = int64_t(b.exponent) - a.exponent;
        if (k > 40) {
            r = wa;  // |b| ≥ 10^40 units of a's exponent, larger than |a|
        } else {
            scale_up(wb, int(k));
            divmod(wa, wb, q, r);
        }
    }
    if (r.n && a.negative != b.negative) {
        // Floored: the remainder takes the divisor's sign.
        Wide bb = wide_of(b);
        if (a.exponent < b.exponent) {
            int64_t k = int64_t(b.exponent) - a.exponent;
            if (k > 70) {
                // |a| is far below |b|: the result is |b| − |a|, rounded.
                uint32_t f = 0;
                CalcDecimal m = dec_sub(dec_abs(b), dec_abs(a), f);
                flags |= f;
                m.negative = b.negative && !dec_is_zero(m);
                return m;
            }
            scale_up(bb, int(k));
        }
        r = sub(bb, r);
    }
    return finish(r, e, b.negative, false, flags);
}

CalcDecimal dec_pow_int(const CalcDecimal& a, int64_t n, uint32_t& flags) {
    if (n == 0) return dec_from_int(1);
    if (dec_is_zero(a)) {
        if (n < 0) flags |= kDecDivideByZero;
        return zero();
    }
    uint64_t m = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    CalcDecimal result = dec_from_int(1), base = a;
    uint32_t f = 0;
    while (m) {
        if (m & 1) result = dec_mul(result, base, f);
        m >>= 1;
        if (m) base = dec_mul(base, base, f);
        if (f & kDecOverflow) break;
        if (dec_is_zero(result) || dec_is_zero(base)) break;  // underflowed to zero
    }
    if (n < 0) {
        if (f & kDecOverflow) {
            // The power is too large, so its reciprocal is too small to keep.
            flags |= kDecInexact;
            return zero();
        }
        if (dec_is_zero(result) || dec_is_zero(base)) {
            flags |= kDecOverflow;
            return zero();
        }
        result = dec_div(dec_from_int(1), result, f);
    }
    flags |= f;
    if (f & kDecOverflow) return zero();
    return result;
}

int dec_compare(const CalcDecimal& a, const CalcDecimal& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int c = compare_magnitude(a, b);
    return a.negative ? -c : c;
}

CalcDecimal dec_round(const CalcDecimal& a, DecRound mode, int32_t places, uint32_t& flags) {
    if (places > 100000) places = 100000;
    if (places < -100000) places = -100000;
    const int64_t target = -int64_t(places);
    if (dec_is_zero(a) || a.exponent >= target) return a;
    const int64_t k64 = target - a.exponent;
    Wide c = wide_of(a);
    const int k = k64 > 200 ? 200 : int(k64);
    const int round_digit = digit_at(c, k - 1);
    const bool below = nonzero_below(c, k - 1);
    const bool dropped = round_digit || below;
    shift_down(c, k);
    bool up = false;
    switch (mode) {
        case DecRound::Floor: up = a.negative && dropped; break;
        case DecRound::Ceiling: up = !a.negative && dropped; break;
        case DecRound::Truncate: break;
        case DecRound::HalfAwayFromZero: up = round_digit >= 5; break;
    }
    if (up) mul_small(c, 1, 1);
    if (c.n == 0) return zero();
    return finish(c, target, a.negative, false, flags);
}

bool dec_to_int64(const CalcDecimal& a, int64_t& out) {
    if (!dec_is_integer(a) || dec_adjusted(a) > 18) return false;
    uint64_t v = 0;
    for (int i = 3; i >= 0; --i) v = v * kDecLimbBase + a.limb[i];  // at most 19 digits
    for (int32_t e = 0; e < a.exponent; ++e) v *= 10;
    if (v > uint64_t(INT64_MAX) + (a.negative ? 1 : 0)) return false;
    out = a.negative ? int64_t(0 - v) : int64_t(v);
    return true;
}

double dec_to_double(const CalcDecimal& a) {
    if (dec_is_zero(a)) return 0;
    const int32_t adjusted = dec_adjusted(a);
    if (adjusted > 400) return a.negative ? -HUGE_VAL : HUGE_VAL;
    if (adjusted < -400) return a.negative ? -0.0 : 0.0;
    char buf[64];
    uint8_t digits[kDecDigits];
    int n = dec_digits(a, digits);
    char* p = buf;
    if (a.negative) *p++ = '-';
    for (int i = 0; i < n; ++i) *p++ = char('0' + digits[i]);
    *p++ = 'e';
    auto tc = std::to_chars(p, buf + sizeof buf, a.exponent);
    double v = 0;
    auto fc = std::from_chars(buf, tc.ptr, v);
    if (fc.ec == std::errc::result_out_of_range) {
        // Beyond the double range: infinity for a large value, zero for a tiny one.
        return adjusted > 0 ? (a.negative ? -HUGE_VAL : HUGE_VAL) : (a.negative ? -0.0 : 0.0);
    }
    return v;
}

CalcDecimal dec_from_double(double v, uint32_t& flags) {
    if (!std::isfinite(v)) {
        flags |= kDecOverflow;
        return zero();
    }
    if (v == 0) return zero();
    char buf[64];
    // The shortest digits that read back as the same double.
    auto tc = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* p = buf;
    bool negative = false;
    if (p < tc.ptr && *p == '-') negative = true, ++p;
    uint8_t digits[32];
    size_t n = 0;
    int64_t exponent = 0;
    int after_point = 0;
    bool point = false;
    for (; p < tc.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
        } else if (n < sizeof digits) {
            digits[n++] = uint8_t(*p - '0');
            after_point += point;
        }
    }
    if (p < tc.ptr && *p == 'e') {
        ++p;
        int e = 0;
        if (*p == '+') ++p;
        std::from_chars(p, tc.ptr, e);
        exponent = e;
    }
    return dec_from_digits(digits, n, exponent - after_point, negative, flags);
}

int dec_digits(const CalcDecimal& a, uint8_t* out) {
    Wide w = wide_of(a);
    int n = wide_digits(w);
    for (int i = 0; i < n; ++i) out[i] = uint8_t(digit_at(w, n - 1 - i));
    return n;
}

bool dec_to_base(const CalcDecimal& a, uint32_t base, std::u16string& out) {
    out.clear();
    if (!dec_is_integer(a) || base < 2 || base > 16) return false;
    Wide w = wide_of(a);
    if (wide_digits(w) + a.exponent > 100) return false;
    scale_up(w, a.exponent);
    if (w.n == 0) out = u"0";
    while (w.n) out.insert(out.begin(), u"0123456789ABCDEF"[div_small(w, base)]);
    return true;
}
