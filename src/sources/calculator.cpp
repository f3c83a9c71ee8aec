/*
 * Evaluates one typed line as an arithmetic expression, a unit conversion or a change of base, and
 * formats the result. A recursive-descent Parser reads the text once through pos_: expression
 * handles + and −, term ×, ÷, mod, "of" and implied products, unary the signs, power ^ and **,
 * postfix % and ² ³, and primary numbers, parentheses, constants and function calls. Each Value
 * carries flags saying whether a double or a rounding touched it, and these choose how many digits
 * are shown. Errors are recorded without stopping the parse, so calc_evaluate first decides
 * whether the text is an expression at all and only then reports the first error.
 */
#include "sources/calculator.h"

#include <cmath>

#include "core/text.h"
#include "sources/calc_decimal.h"
#include "sources/calc_units.h"

namespace {

// The percent flag is cleared by every operator that uses the value, so only a value written
// directly as "n%" can carry it.
struct Value {
    CalcDecimal d;
    bool approx = false;   // went through a double or a constant: shown with 15 digits
    bool inexact = false;  // digits of the exact result were rounded away
    bool percent = false;  // written as "n%": "a + n%" adds a share of a, "n% of b" takes one of b
};

enum class Fn : uint8_t { Sqrt, Cbrt, Abs, Round, Floor, Ceil, Trunc, Exp, Ln, Log, Log2, Log10, Sin, Cos, Tan, Asin, Acos, Atan, Min, Max };

// Names are matched case-insensitively against the whole word; the argument counts are checked
// after the call's arguments have been read.
struct FunctionDef {
    const char16_t* name;
    Fn fn;
    uint8_t min_args, max_args;
};

// Size of the argument array in call; min and max accept up to this many arguments and one more
// makes the text not an expression.
constexpr int kMaxArgs = 32;
// "ceiling" is a second name for Ceil; round and log take an optional second argument (the places
// and the base).
constexpr FunctionDef kFunctions[] = {
    {u"sqrt", Fn::Sqrt, 1, 1},  {u"cbrt", Fn::Cbrt, 1, 1},   {u"abs", Fn::Abs, 1, 1},     {u"round", Fn::Round, 1, 2},
    {u"floor", Fn::Floor, 1, 1}, {u"ceil", Fn::Ceil, 1, 1},   {u"ceiling", Fn::Ceil, 1, 1}, {u"trunc", Fn::Trunc, 1, 1},
    {u"exp", Fn::Exp, 1, 1},    {u"ln", Fn::Ln, 1, 1},       {u"log", Fn::Log, 1, 2},     {u"log2", Fn::Log2, 1, 1},
    {u"log10", Fn::Log10, 1, 1}, {u"sin", Fn::Sin, 1, 1},    {u"cos", Fn::Cos, 1, 1},     {u"tan", Fn::Tan, 1, 1},
    {u"asin", Fn::Asin, 1, 1},  {u"acos", Fn::Acos, 1, 1},   {u"atan", Fn::Atan, 1, 1},   {u"min", Fn::Min, 1, kMaxArgs},
    {u"max", Fn::Max, 1, kMaxArgs},
};

// 34 significant digits of the constants.
struct ConstantDef {
    const char16_t* name;
    // ASCII digits with the point after the first one, which constant_value puts there.
    const char* digits;
};
constexpr ConstantDef kConstants[] = {
    {u"pi", "3141592653589793238462643383279503"},
    {u"e", "2718281828459045235360287471352662"},
    {u"tau", "6283185307179586476925286766559006"},
};

struct BaseName {
    const char16_t* name;
    // Several spellings share a base, and base 10 only reformats the value.
    uint32_t base;
    const char16_t* prefix;  // before the digits
    const char16_t* label;   // in messages
};
constexpr BaseName kBases[] = {
    {u"hex", 16, u"0x", u"hex"},         {u"hexadecimal", 16, u"0x", u"hex"}, {u"dec", 10, u"", u"decimal"},
    {u"decimal", 10, u"", u"decimal"},   {u"bin", 2, u"0b", u"binary"},       {u"binary", 2, u"0b", u"binary"},
    {u"oct", 8, u"0o", u"octal"},        {u"octal", 8, u"0o", u"octal"},
};

// Bounds the recursion of expression, unary and primary: each nested parenthesis passes through
// three guarded calls and each leading sign through one, and deeper text fails as not an
// expression instead of exhausting the stack.
constexpr int kMaxDepth = 100;
// A literal with more digits than this makes number fail.
constexpr size_t kMaxLiteralDigits = 160;

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool is_blank(char16_t c) { return text_is_blank(c) || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009'; }
// The ASCII hyphen and the minus sign U+2212 both negate and subtract.
bool is_minus(char16_t c) { return c == u'-' || c == u'\u2212'; }

// Any character that is not a digit gives 99, which is not below any base, so the loop in
// radix_number stops there; hex letters are accepted in either case.
int digit_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 99;
}

const FunctionDef* find_function(std::u16string_view name) {
    for (const FunctionDef& f : kFunctions) {
        if (text_equal_ci(name, f.name)) return &f;
    }
    return nullptr;
}

const ConstantDef* find_constant(std::u16string_view name) {
    for (const ConstantDef& c : kConstants) {
        if (text_equal_ci(name, c.name)) return &c;
    }
    return nullptr;
}

// Takes up to kDecDigits digits; an exponent of -(n-1) puts the point after the first, so 34
// digits of pi become 3.141… with exponent -33. Constants are marked approximate, so they are
// shown with 15 digits.
Value constant_value(const ConstantDef& c) {
    uint8_t digits[kDecDigits];
    size_t n = 0;
    for (const char* p = c.digits; *p && n < kDecDigits; ++p) digits[n++] = uint8_t(*p - '0');
    uint32_t flags = 0;
    Value v;
    v.d = dec_from_digits(digits, n, -int64_t(n - 1), false, flags);
    v.approx = true;
    return v;
}

class Parser {
public:
    // Keeps a view of the text and a reference to the locale, so both must outlive the parser.
    Parser(std::u16string_view text, const CalcLocale& locale) : s_(text), loc_(locale) {}

    bool expression(Value& out);
    bool conversion(const Value& quantity, CalcResult& out, bool& info);

    void skip() {
        while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
    }
    bool at_end() const { return pos_ >= s_.size(); }
    int operations() const { return operations_; }
    // The expression as written with the parentheses it left open closed.
    std::u16string closed_text() const { return std::u16string(s_) + std::u16string(size_t(closed_), u')'); }
    CalcError error() const { return error_; }

private:
    // Returns 0 past the end, so lookahead never reads beyond the text.
    char16_t peek(size_t k = 0) const { return pos_ + k < s_.size() ? s_[pos_ + k] : char16_t(0); }

    bool term(Value& out);
    bool unary(Value& out);
    bool power(Value& out);
    bool postfix(Value& out);
    bool primary(Value& out);
    bool number(Value& out);
    bool radix_number(Value& out, uint32_t base);
    bool call(const FunctionDef& f, Value& out);

    // The word at pos_ equals word (ASCII case ignored) and ends there.
    bool word_at(size_t at, std::u16string_view word) const;
    // After blanks from `at`, something that can only start an operand: a digit, a point and a
    // digit, a parenthesis, a root or pi sign, or the name of a function or constant.
    bool operand_at(size_t at, bool names) const;
    // What follows an operand without an operator and multiplies it: "2(3)", "2pi", "2 sqrt(9)".
    bool implicit_at(size_t at) const;
    bool keyword();

    // Only the first error is kept; later ones, such as an overflow after a division by zero, are
    // ignored.
    void fail(CalcError e) {
        if (error_ == CalcError::None) error_ = e;
    }
    // Takes an operation's status flags into v and the error.
    void take(uint32_t flags, Value& v) {
        // Rounding only marks the value; the other flags become errors but do not stop parsing.
        if (flags & kDecInexact) v.inexact = true;
        if (flags & kDecDivideByZero) fail(CalcError::DivideByZero);
        if (flags & kDecUndefined) fail(CalcError::Undefined);
        if (flags & kDecOverflow) fail(CalcError::Overflow);
    }

    enum class Op { Add, Sub, Mul, Div, Mod };
    Value arith(const Value& a, const Value& b, Op op);
    Value raise(const Value& a, const Value& b);
    Value from_double(double r, bool approx_inputs, bool exact_whole);
    Value apply(Fn fn, const Value* args, int count);

    std::u16string_view s_;
    const CalcLocale& loc_;
    // Index of the next unread unit of s_.
    size_t pos_ = 0;
    int depth_ = 0;
    // Counts operators, function calls, constants and radix literals; 0 after a full parse means
    // the text was a bare number.
    int operations_ = 0;
    int closed_ = 0;  // parentheses closed by the end of the text
    // True while a call's arguments are being read, so a list separator that equals the group
    // separator ends the argument instead of grouping digits.
    bool in_arguments_ = false;
    CalcError error_ = CalcError::None;
};

// Increments on entry and decrements on every return path, including the early failures.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

// Either operand's approx or inexact flag carries into the result; percent does not, since r
// starts fresh.
Value Parser::arith(const Value& a, const Value& b, Op op) {
    uint32_t flags = 0;
    Value r;
    switch (op) {
        case Op::Add: r.d = dec_add(a.d, b.d, flags); break;
        case Op::Sub: r.d = dec_sub(a.d, b.d, flags); break;
        case Op::Mul: r.d = dec_mul(a.d, b.d, flags); break;
        case Op::Div: r.d = dec_div(a.d, b.d, flags); break;
        case Op::Mod: r.d = dec_mod(a.d, b.d, flags); break;
    }
    r.approx = a.approx || b.approx;
    r.inexact = a.inexact || b.inexact;
    take(flags, r);
    return r;
}

// A double result back to a decimal. It stays exact when it is a whole number that a double holds
// exactly and the function gives whole numbers exactly for whole inputs (roots of squares).
Value Parser::from_double(double r, bool approx_inputs, bool exact_whole) {
    // A NaN result is reported as invalid input and returns a zero value.
    Value v;
    if (std::isnan(r)) {
        fail(CalcError::Domain);
        return v;
    }
    uint32_t flags = 0;
    v.d = dec_from_double(r, flags);
    take(flags, v);
    // Below 2^53 a double holds every whole number exactly. sqrt(16) gives 4.0 and stays exact,
    // shown as "4"; sqrt(2) is marked approximate.
    v.approx = approx_inputs || !(exact_whole && std::fabs(r) < 9007199254740992.0 && r == std::floor(r));
    return v;
}

// A whole exponent that fits int64 stays in decimal through dec_pow_int; anything else goes
// through a double.
Value Parser::raise(const Value& a, const Value& b) {
    int64_t n = 0;
    if (dec_to_int64(b.d, n)) {
        uint32_t flags = 0;
        Value r;
        r.d = dec_pow_int(a.d, n, flags);
        r.approx = a.approx || b.approx;
        r.inexact = a.inexact || b.inexact;
        take(flags, r);
        return r;
    }
    // Zero to a negative power that did not fit as a whole exponent is a division by zero, checked
    // before any double is computed.
    if (dec_is_zero(a.d) && b.d.negative) {
        fail(CalcError::DivideByZero);
        return Value{};
    }
    // A fractional power (or a whole one beyond 2^63) in double; a negative base has a real
    // power only for whole exponents.
    const double x = dec_to_double(a.d), y = dec_to_double(b.d);
    // A negative base is accepted only with a whole exponent, so the double pow below never sees a
    // fractional power of a negative number.
    if (a.d.negative && !dec_is_integer(b.d)) {
        fail(CalcError::Domain);
        return Value{};
    }
    double r = std::pow(x, y);
    // An infinite double result is an overflow; from_double is called with exact_whole, so 4^0.5
    // gives an exact 2.
    if (std::isinf(r)) {
        fail(CalcError::Overflow);
        return Value{};
    }
    return from_double(r, a.approx || b.approx, true);
}

// args[0] always exists: every function's minimum is one argument and the root sign passes one.
Value Parser::apply(Fn fn, const Value* args, int count) {
    const Value& a = args[0];
    Value r;
    uint32_t flags = 0;
    switch (fn) {
        case Fn::Abs:
            // abs keeps the argument's approx and inexact flags and only drops percent.
            r = a;
            r.d = dec_abs(a.d);
            r.percent = false;
            return r;
        case Fn::Round:
        case Fn::Floor:
        case Fn::Ceil:
        case Fn::Trunc: {
            int64_t places = 0;
            // The optional second argument is the number of places, whole and within ±1000. For
            // example, round(2.345, 2) rounds half away from zero to 2.35.
            if (count > 1 && (!dec_to_int64(args[1].d, places) || places > 1000 || places < -1000)) {
                fail(CalcError::Domain);
                return r;
            }
            DecRound mode = fn == Fn::Floor   ? DecRound::Floor
                            : fn == Fn::Ceil  ? DecRound::Ceiling
                            : fn == Fn::Trunc ? DecRound::Truncate
                                              : DecRound::HalfAwayFromZero;
            r.d = dec_round(a.d, mode, int32_t(places), flags);
            // A whole number from a function result is what the user asked for, not an estimate.
            r.approx = a.approx && places != 0;
            r.inexact = a.inexact && places != 0;
            take(flags, r);
            return r;
        }
        // Returns the chosen argument with its own flags; on equal values the first one stays.
        case Fn::Min:
        case Fn::Max: {
            int best = 0;
            for (int i = 1; i < count; ++i) {
                int c = dec_compare(args[i].d, args[best].d);
                if ((fn == Fn::Min && c < 0) || (fn == Fn::Max && c > 0)) best = i;
            }
            r = args[best];
            r.percent = false;
            return r;
        }
        default:
            break;
    }
    // Every remaining function works in double; a decimal beyond double range is reported as an
    // overflow.
    const double x = dec_to_double(a.d);
    if (!std::isfinite(x)) {
        fail(CalcError::Overflow);
        return r;
    }
    double v = 0;
    bool exact_whole = false;
    switch (fn) {
        case Fn::Sqrt:
            // The square root of a negative number is invalid input; cbrt below accepts negatives.
            if (x < 0) return fail(CalcError::Domain), r;
            v = std::sqrt(x);
            exact_whole = true;
            break;
        case Fn::Cbrt:
            v = std::cbrt(x);
            exact_whole = true;
            break;
        case Fn::Exp: v = std::exp(x); break;
        case Fn::Ln:
        case Fn::Log:
        case Fn::Log2:
        case Fn::Log10: {
            // Logarithms of zero or a negative number are invalid input.
            if (x <= 0) return fail(CalcError::Domain), r;
            // log with one argument is base 10; with two, the second is the base.
            bool base10 = fn == Fn::Log10 || (fn == Fn::Log && count == 1);
            if (base10 && !a.approx && dec_digit_count(a.d) == 1 && a.d.limb[0] == 1) {
                // The logarithm of a power of ten is its exponent, exactly.
                r.d = dec_from_int(a.d.exponent);
                return r;
            }
            if (fn == Fn::Ln) v = std::log(x);
            else if (fn == Fn::Log2) v = std::log2(x), exact_whole = true;
            else if (base10) v = std::log10(x);
            else {
                // The base must be positive, finite and not 1; !(b > 0) also rejects NaN. The
                // result is ln x / ln b, so log(8, 2) comes from a double and is marked
                // approximate.
                const double b = dec_to_double(args[1].d);
                if (!(b > 0) || b == 1 || !std::isfinite(b)) return fail(CalcError::Domain), r;
                v = std::log(x) / std::log(b);
            }
            break;
        }
        case Fn::Sin:
        case Fn::Cos:
        case Fn::Tan:
            v = fn == Fn::Sin ? std::sin(x) : fn == Fn::Cos ? std::cos(x) : std::tan(x);
            // sin(pi) is 1.2e-16 in double only because pi is not exact: a result far below the
            // argument's own rounding error is zero.
            if (std::fabs(v) < std::fabs(x) * 1e-15) v = 0;
            break;
        case Fn::Asin:
        case Fn::Acos:
            // asin and acos accept only [-1, 1]; anything else is invalid input.
            if (x < -1 || x > 1) return fail(CalcError::Domain), r;
            v = fn == Fn::Asin ? std::asin(x) : std::acos(x);
            break;
        case Fn::Atan: v = std::atan(x); break;
        default: break;
    }
    // An infinite result, such as exp(1000), is an overflow.
    if (std::isinf(v)) {
        fail(CalcError::Overflow);
        return r;
    }
    // An inexact argument also makes the result approximate, not only an approximate one.
    bool approx_in = false;
    for (int i = 0; i < count; ++i) approx_in = approx_in || args[i].approx || args[i].inexact;
    // v == 0 is also true for -0.0, so 0.0 replaces it and no "-0" is shown; a zero result counts
    // as exact.
    return from_double(v == 0 ? 0.0 : v, approx_in, exact_whole || v == 0);
}

// Only the text is folded, so word must be written in lower case. The word must end at `at +
// size`: "mod" matches in "7 mod 3" but not in "modx" or "mod5".
bool Parser::word_at(size_t at, std::u16string_view word) const {
    if (at + word.size() > s_.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (text_fold(s_[at + i]) != word[i]) return false;
    }
    size_t end = at + word.size();
    return end >= s_.size() || !(is_letter(s_[end]) || is_digit(s_[end]));
}

// With names false only digits, a point, a parenthesis and the root and pi signs count: term
// passes false after "x", so "2 x 3" multiplies while "2 x pi" does not. postfix passes true, so
// "7 % pi" is a remainder.
bool Parser::operand_at(size_t at, bool names) const {
    while (at < s_.size() && is_blank(s_[at])) ++at;
    if (at >= s_.size()) return false;
    char16_t c = s_[at];
    if (is_digit(c) || c == u'(' || c == u'\u221A' || c == u'\u03C0' || c == u'\u03C4') return true;
    if (c == loc_.decimal && at + 1 < s_.size() && is_digit(s_[at + 1])) return true;
    if (names && is_letter(c)) {
        size_t end = at;
        while (end < s_.size() && (is_letter(s_[end]) || is_digit(s_[end]))) ++end;
        std::u16string_view w = s_.substr(at, end - at);
        return find_constant(w) || find_function(w);
    }
    return false;
}

// A function name counts only when "(" follows it: "2 sqrt(9)" is 6, while "2 sqrt 9" is not an
// expression.
bool Parser::implicit_at(size_t at) const {
    while (at < s_.size() && is_blank(s_[at])) ++at;
    if (at >= s_.size()) return false;
    char16_t c = s_[at];
    if (c == u'(' || c == u'\u221A' || c == u'\u03C0' || c == u'\u03C4') return true;
    if (!is_letter(c)) return false;
    size_t end = at;
    while (end < s_.size() && (is_letter(s_[end]) || is_digit(s_[end]))) ++end;
    std::u16string_view w = s_.substr(at, end - at);
    // "e" is left out: "2e" is more likely the start of "2e5" than two times e.
    if (text_equal_ci(w, u"pi") || text_equal_ci(w, u"tau")) return true;
    if (!find_function(w)) return false;
    while (end < s_.size() && is_blank(s_[end])) ++end;
    return end < s_.size() && s_[end] == u'(';
}

// Adds and subtracts from left to right; every step also counts as an operation.
bool Parser::expression(Value& out) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxDepth) return false;
    if (!term(out)) return false;
    for (;;) {
        skip();
        char16_t c = peek();
        Op op;
        if (c == u'+') op = Op::Add;
        else if (is_minus(c)) op = Op::Sub;
        else break;
        ++pos_;
        Value rhs;
        if (!term(rhs)) return false;
        if (rhs.percent) {
            // "80 + 15%" is 80 plus 15 % of 80.
            Value share = arith(out, rhs, Op::Mul);
            out = arith(out, share, op);
        } else {
            out = arith(out, rhs, op);
        }
        out.percent = false;
        ++operations_;
    }
    return true;
}

// Multiplies, divides and takes remainders from left to right over unary operands.
bool Parser::term(Value& out) {
    if (!unary(out)) return false;
    for (;;) {
        skip();
        char16_t c = peek();
        Op op = Op::Mul;
        bool of = false;
        // "**" is left for power, which reads it as a power operator.
        if (c == u'*' && peek(1) != u'*') ++pos_;
        else if (c == u'\u00D7' || c == u'\u22C5') ++pos_;
        else if (c == u'/' || c == u'\u00F7' || c == u'\u2215') op = Op::Div, ++pos_;
        else if ((c == u'x' || c == u'X') && operand_at(pos_ + 1, false)) ++pos_;
        else if (c == u'%') op = Op::Mod, ++pos_;  // postfix left it: an operand follows
        else if (word_at(pos_, u"mod")) op = Op::Mod, pos_ += 3;
        else if (word_at(pos_, u"of")) {
            // "of" follows only a percent: "15% of 80" is 0.15 × 80 = 12; after anything else the
            // text is not an expression.
            if (!out.percent) return false;
            of = true;
            pos_ += 2;
        } else if (!implicit_at(pos_)) {
            break;
        }
        Value rhs;
        if (!unary(rhs)) return false;
        out = arith(out, rhs, of ? Op::Mul : op);
        out.percent = false;
        ++operations_;
    }
    return true;
}

// Signs nest and bind looser than powers: "--5" is 5, and "-2^2" reads 2^2 first and then negates
// it to -4.
bool Parser::unary(Value& out) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxDepth) return false;
    skip();
    char16_t c = peek();
    if (is_minus(c) || c == u'+') {
        ++pos_;
        if (!unary(out)) return false;
        // Negation keeps the value's flags, including percent, so "-5%" is still a percent.
        if (c != u'+') out.d = dec_negate(out.d);
        return true;
    }
    return power(out);
}

bool Parser::power(Value& out) {
    if (!postfix(out)) return false;
    skip();
    // "^" and "**" both raise to a power; len is how many units the operator takes.
    size_t len = peek() == u'^' ? 1 : (peek() == u'*' && peek(1) == u'*') ? 2 : 0;
    if (!len) return true;
    pos_ += len;
    Value e;
    if (!unary(e)) return false;  // right to left: 2^3^2 is 2^9, and 2^-1 is a half
    out = raise(out, e);
    out.percent = false;
    ++operations_;
    return true;
}

bool Parser::postfix(Value& out) {
    if (!primary(out)) return false;
    for (;;) {
        // The position is restored when no postfix operator follows, so blanks before the next
        // token are not consumed here.
        size_t save = pos_;
        skip();
        char16_t c = peek();
        // A "%" followed by an operand is left for term as a remainder; otherwise "50%" becomes
        // 0.5 marked as a percent.
        if (c == u'%' && !operand_at(pos_ + 1, true)) {
            ++pos_;
            out = arith(out, Value{dec_from_int(100)}, Op::Div);
            out.percent = true;
        } else if (c == u'\u00B2' || c == u'\u00B3') {
            ++pos_;
            // ² and ³ can repeat in the loop, and each one counts as an operation.
            out = raise(out, Value{dec_from_int(c == u'\u00B2' ? 2 : 3)});
        } else {
            pos_ = save;
            return true;
        }
        ++operations_;
    }
}

bool Parser::primary(Value& out) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxDepth) return false;
    skip();
    char16_t c = peek();
    if (c == u'(') {
        ++pos_;
        // A parenthesis inside a call's arguments starts a plain expression, so with "," as both
        // list and group separator, "max((1,234), 5)" reads 1234.
        const bool saved = in_arguments_;
        in_arguments_ = false;
        if (!expression(out)) return false;
        in_arguments_ = saved;
        skip();
        if (peek() == u')') ++pos_;
        else if (at_end()) ++closed_;  // a parenthesis left open at the end closes there
        else return false;
        out.percent = false;
        return true;
    }
    // A number may begin with the decimal separator, as in ".5".
    if (is_digit(c) || (c == loc_.decimal && is_digit(peek(1)))) return number(out);
    if (c == u'\u221A') {
        ++pos_;
        Value a;
        if (!unary(a)) return false;
        out = apply(Fn::Sqrt, &a, 1);
        ++operations_;
        return true;
    }
    if (c == u'\u03C0' || c == u'\u03C4') {
        ++pos_;
        // π takes the first constant and τ the third, so reordering kConstants changes what these
        // signs mean.
        out = constant_value(kConstants[c == u'\u03C0' ? 0 : 2]);
        ++operations_;
        return true;
    }
    if (!is_letter(c)) return false;
    // A word is letters followed by digits, so "log2" and "log10" are read as whole function
    // names.
    size_t start = pos_;
    while (is_letter(peek())) ++pos_;
    size_t letters = pos_;
    while (is_digit(peek())) ++pos_;
    std::u16string_view word = s_.substr(start, pos_ - start);
    if (const FunctionDef* f = find_function(word)) return call(*f, out);
    pos_ = letters;  // digits after a constant are not part of its name
    word = s_.substr(start, pos_ - start);
    if (const ConstantDef* k = find_constant(word)) {
        out = constant_value(*k);
        ++operations_;
        return true;
    }
    return false;
}

// A function name must be followed by "(": "sqrt 9" is not an expression. Arguments are separated
// by the locale's list separator or by ";".
bool Parser::call(const FunctionDef& f, Value& out) {
    skip();
    if (peek() != u'(') return false;
    ++pos_;
    const bool saved = in_arguments_;
    in_arguments_ = true;
    Value args[kMaxArgs];
    int count = 0;
    for (;;) {
        Value a;
        if (!expression(a)) return false;
        // A 33rd argument makes the text not an expression rather than overrunning the array.
        if (count == kMaxArgs) return false;
        args[count++] = a;
        skip();
        char16_t c = peek();
        if (c == loc_.list || c == u';') {
            ++pos_;
            continue;
        }
        if (c == u')') {
            ++pos_;
            break;
        }
        if (at_end()) {  // closed at the end
            ++closed_;
            break;
        }
        return false;
    }
    in_arguments_ = saved;
    // The argument count is checked only after the whole call is read, so "sqrt(1;2)" is not an
    // expression.
    if (count < f.min_args || count > f.max_args) return false;
    out = apply(f.fn, args, count);
    ++operations_;
    return true;
}

// Accumulates v = v × base + digit in decimal; more than 256 digits makes the literal fail.
bool Parser::radix_number(Value& out, uint32_t base) {
    const size_t start = pos_;
    uint32_t flags = 0;
    CalcDecimal v, b = dec_from_int(base);
    while (pos_ < s_.size() && digit_value(s_[pos_]) < int(base)) {
        if (pos_ - start >= 256) return false;
        v = dec_add(dec_mul(v, b, flags), dec_from_int(digit_value(s_[pos_])), flags);
        ++pos_;
    }
    if (pos_ == start || is_letter(peek()) || is_digit(peek())) return false;  // "0x", "0x1g", "0b102"
    out = Value{v};
    // An overflow while accumulating is recorded as an error, reported once the text is known to
    // be an expression.
    take(flags, out);
    // A literal in another base is worth showing in decimal, so it counts as an operation.
    ++operations_;
    return true;
}

bool Parser::number(Value& out) {
    // A second character of x, b or o in either case selects the base: "0xff" is 255.
    if (peek() == u'0') {
        char16_t p = text_fold(peek(1));
        uint32_t base = p == u'x' ? 16 : p == u'b' ? 2 : p == u'o' ? 8 : 0;
        if (base) {
            pos_ += 2;
            return radix_number(out, base);
        }
        // "007" and "2024-01-15" are codes and dates, not numbers to compute with.
        if (is_digit(peek(1))) return false;
    }
    uint8_t digits[kMaxLiteralDigits];
    size_t n = 0;
    // The integer part, in digit groups if they are the locale's: "1,234,567" or "12,34,567".
    size_t runs[kMaxLiteralDigits];
    size_t run_count = 0, run = 0;
    size_t first_separator = 0;
    for (;;) {
        char16_t c = peek();
        if (is_digit(c)) {
            if (n == kMaxLiteralDigits) return false;
            digits[n++] = uint8_t(c - u'0');
            ++run;
            ++pos_;
        } else if (n > 0 && is_digit(peek(1)) && calc_is_group_separator(loc_, c) && !(in_arguments_ && c == loc_.list)) {
            if (run_count == 0) first_separator = pos_;
            runs[run_count++] = run;
            run = 0;
            ++pos_;
        } else {
            break;
        }
    }
    if (run_count) {
        // From the right, each run must be its group's size; the leftmost may be shorter.
        bool ok = digits[0] != 0;
        int index = 0;
        size_t size = loc_.group_sizes[0];
        size_t current = run;
        for (size_t k = run_count + 1; k-- > 0 && ok;) {
            size_t len = k == run_count ? current : runs[k];
            // Once the sizes stop (size 0, no repeat), only the leftmost run may follow, and it
            // may be any length.
            if (k == 0) ok = size == 0 || (len >= 1 && len <= size);
            else ok = size != 0 && len == size;
            if (index + 1 < loc_.group_count) size = loc_.group_sizes[++index];
            else if (!loc_.group_repeat) size = 0;
        }
        // For "1,23" with groups of three the check fails, so the number is just "1" and the
        // separator is left for the caller, which does not take it as part of an expression.
        if (!ok) {
            // Not digit groups: the number ends before the first separator.
            n = runs[0];
            pos_ = first_separator;
        }
    }
    int64_t exponent = 0;
    // The fraction uses the locale's decimal separator; each fraction digit lowers the exponent by
    // one.
    if (peek() == loc_.decimal) {
        if (is_digit(peek(1))) {
            ++pos_;
            while (is_digit(peek())) {
                if (n == kMaxLiteralDigits) return false;
                digits[n++] = uint8_t(peek() - u'0');
                --exponent;
                ++pos_;
            }
        } else if (n > 0 && !is_letter(peek(1)) && peek(1) != loc_.decimal) {
            ++pos_;  // "5." while the fraction is being typed
        }
    }
    if (n == 0) return false;
    // The exponent is read only when digits follow "e", so "2e" leaves the "e" unread.
    if (peek() == u'e' || peek() == u'E') {
        size_t q = pos_ + 1;
        bool negative = false;
        if (q < s_.size() && (s_[q] == u'+' || is_minus(s_[q]))) negative = is_minus(s_[q]), ++q;
        if (q < s_.size() && is_digit(s_[q])) {
            int64_t e = 0;
            while (q < s_.size() && is_digit(s_[q])) {
                // The exponent stops growing once it reaches 10^8, so a long run of digits cannot
                // overflow int64; the remaining digits are still consumed.
                if (e < 100000000) e = e * 10 + (s_[q] - u'0');
                ++q;
            }
            exponent += negative ? -e : e;
            pos_ = q;
        }
    }
    uint32_t flags = 0;
    out = Value{dec_from_digits(digits, n, exponent, false, flags)};
    take(flags, out);
    return true;
}

// Reads the word that joins a quantity to its target: "into", "in", "to", "as", an arrow sign or
// "->".
bool Parser::keyword() {
    for (std::u16string_view k : {u"into", u"in", u"to", u"as"}) {
        if (word_at(pos_, k)) {  // "in°C" too: the word only has to end
            pos_ += k.size();
            return true;
        }
    }
    if (peek() == u'\u2192') return ++pos_, true;
    if (peek() == u'-' && peek(1) == u'>') return pos_ += 2, true;
    return false;
}

// What is shown for a value: every digit when nothing was rounded, 30 when arithmetic rounded,
// 15 for anything that passed through a double or a conversion that rounded.
int shown_digits(const Value& v, bool conversion) {
    // Anything that went through a double or a constant shows 15 digits; a rounded conversion also
    // shows 15, rounded arithmetic 30, and an exact value every digit.
    if (v.approx) return kCalcShowApproximate;
    if (v.inexact) return conversion ? kCalcShowApproximate : kCalcShowRounded;
    return kDecDigits;
}

// The value is formatted plainly and grouped; display is the grouped value with the unit and
// equation is the written text with the plain value. For "1 km in m", display is "1,000 m" with
// groups of three and equation is "1 km in m = 1000 m".
void fill_value(const Value& v, bool conversion, std::u16string_view expression, const std::u16string& unit,
                const CalcLocale& locale, CalcResult& out) {
    calc_format_number(v.d, shown_digits(v, conversion), locale, &out.value, &out.grouped);
    std::u16string suffix = unit.empty() ? std::u16string() : u" " + unit;
    out.display = out.grouped + suffix;
    out.equation = std::u16string(expression) + u" = " + out.value + suffix;
}

// Tries "unit keyword unit" first and then "keyword base"; either must end the text. info is set
// when the result is a message rather than a value.
bool Parser::conversion(const Value& quantity, CalcResult& out, bool& info) {
    const size_t start = pos_;
    // A unit conversion: "5 km in mi", "3 in in cm".
    CalcUnit from, to;
    // The unit right after the quantity is read before any keyword, so in "3 in in cm" the first
    // "in" is inches.
    if (size_t used = calc_unit_match(s_.substr(pos_), from)) {
        pos_ += used;
        skip();
        if (keyword()) {
            skip();
            size_t used_to = calc_unit_match(s_.substr(pos_), to);
            pos_ += used_to;
            skip();
            // The target unit must end the text; otherwise the base form is tried from the start.
            if (used_to && at_end()) {
                // Units of different dimensions, such as "5 kg in m", give an information row
                // instead of no row.
                if (from.dimension != to.dimension) {
                    out.message = u"Cannot convert " + calc_unit_symbol(from, false) + u" to " + calc_unit_symbol(to, false);
                    out.error = CalcError::Units;
                    info = true;
                    return true;
                }
                uint32_t flags = 0;
                Value r;
                r.d = calc_unit_convert(quantity.d, from, to, flags);
                r.approx = quantity.approx;
                r.inexact = quantity.inexact;
                take(flags, r);
                // A result of exactly 1 picks the singular name, as in "1 day".
                const bool one = dec_compare(r.d, dec_from_int(1)) == 0;
                fill_value(r, true, closed_text(), calc_unit_symbol(to, one), loc_, out);
                return true;
            }
        }
    }
    // A change of base: "255 in hex", "0xff in dec".
    pos_ = start;
    if (!keyword()) return false;
    skip();
    const BaseName* base = nullptr;
    for (const BaseName& b : kBases) {
        if (word_at(pos_, b.name)) {
            base = &b;
            pos_ += std::u16string_view(b.name).size();
            break;
        }
    }
    skip();
    if (!base || !at_end()) return false;
    // Decimal just formats the value as a normal result.
    if (base->base == 10) {
        fill_value(quantity, false, closed_text(), std::u16string(), loc_, out);
        return true;
    }
    std::u16string digits;
    // A value with a fraction cannot be shown in another base, which is reported as a message.
    if (!dec_is_integer(quantity.d)) {
        out.message = std::u16string(u"Only whole numbers can be shown in ") + base->label;
        out.error = CalcError::NotWhole;
        info = true;
        return true;
    }
    // An inexact value has lost low digits, so it is refused like a value that dec_to_base cannot
    // write.
    if (quantity.inexact || !dec_to_base(quantity.d, base->base, digits)) {
        out.message = std::u16string(u"Too large to show in ") + base->label;
        out.error = CalcError::TooLarge;
        info = true;
        return true;
    }
    // A negative value puts its sign before the prefix, as in "-0x" followed by the digits.
    out.value = (quantity.d.negative ? u"-" : u"") + std::u16string(base->prefix) + digits;
    out.grouped = out.value;
    out.display = out.value;
    out.equation = closed_text() + u" = " + out.value;
    return true;
}

// The unit and base messages are set in conversion; any other error returns an empty text here.
const char16_t* error_message(CalcError e) {
    switch (e) {
        case CalcError::DivideByZero: return u"Cannot divide by zero";
        case CalcError::Undefined: return u"Result is undefined";
        case CalcError::Overflow: return u"Result is too large";
        case CalcError::Domain: return u"Invalid input";
        default: return u"";
    }
}

}  // namespace

// Returns kCalcNone when the text is not for the calculator, kCalcInfo with a message, or
// kCalcValue with the formatted result.
int calc_evaluate(std::u16string_view text, const CalcLocale& locale, CalcResult* out) {
    if (!out) return kCalcNone;
    *out = CalcResult{};
    // The length limit applies to the untrimmed text.
    if (text.size() > kCalcMaxText) return kCalcNone;
    auto trim = [](std::u16string_view& t) {
        while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
        while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
    };
    trim(text);
    // "=" in front asks for a value even of a bare number; one at the end is what people type
    // after an expression on a calculator.
    bool forced = false;
    // A leading "=" is taken before a trailing one, so "=5=" is forced and reads "5".
    if (!text.empty() && text.front() == u'=') {
        forced = true;
        text.remove_prefix(1);
        trim(text);
    }
    if (!text.empty() && text.back() == u'=') {
        text.remove_suffix(1);
        trim(text);
    }
    if (text.empty()) return kCalcNone;

    Parser p(text, locale);
    Value v;
    // Text that does not parse is not an expression and yields no row, even if it looked like one.
    if (!p.expression(v)) return kCalcNone;
    p.skip();
    CalcResult r;
    // Leftover text can only be a conversion; anything else means no row.
    if (!p.at_end()) {
        bool info = false;
        if (!p.conversion(v, r, info)) return kCalcNone;
        // An error in the quantity itself is reported before a conversion's message.
        if (p.error() != CalcError::None) {
            out->error = p.error();
            out->message = error_message(p.error());
            return kCalcInfo;
        }
        if (info) {
            out->error = r.error;
            out->message = r.message;
            return kCalcInfo;
        }
        *out = r;
        return kCalcValue;
    }
    if (p.operations() == 0 && !forced) return kCalcNone;  // a bare number
    // A lone "e" or "tau" is more likely the start of a word than a wish for the constant.
    if (!forced && (text_equal_ci(text, u"e") || text_equal_ci(text, u"tau"))) return kCalcNone;
    // Errors are reported only for text that is a complete expression: "1/0" gives "Cannot divide
    // by zero".
    if (p.error() != CalcError::None) {
        out->error = p.error();
        out->message = error_message(p.error());
        return kCalcInfo;
    }
    // closed_text adds the parentheses left open, so "(2+3" shows "(2+3) = 5".
    fill_value(v, false, p.closed_text(), std::u16string(), locale, *out);
    return kCalcValue;
}
