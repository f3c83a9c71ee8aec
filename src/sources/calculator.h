// The calculator: when the whole search text is an arithmetic expression, a unit conversion or a
// change of base, its value. Text that is not a whole expression (a bare number, "7-zip",
// "notepad++", "win 11", "2+" while it is being typed) gives nothing; an expression that cannot be
// computed (a division by zero, an overflow) gives a short message for an information row.
//
//   operators   + - * / ^ (also ** × ÷ −), "x" between numbers ("2x3"), mod, postfix % ² ³,
//               parentheses (missing closing ones are added at the end), unary minus,
//               implicit multiplication before a parenthesis, a function or pi ("2(3+4)", "2pi")
//   percent     "15% of 80" (12), "80 + 15%" (92), "50 - 10%" (45), "10 % 3" (remainder)
//   functions   sqrt cbrt abs round floor ceil trunc exp ln log log2 log10 sin cos tan asin acos
//               atan (radians) min max; round(x; places) and log(x; base); "sqrt 2", "√2"
//   constants   pi (π), e, tau (τ)
//   bases       0x, 0b, 0o literals; "255 in hex", "0xff in dec", "10 in bin", "8 in oct"
//   units       "5 km in mi", "72 f to c", "3 GiB in MB", "100 km/h in mph", "2 sq ft in cm2"
//   "=" before   forces a value even for a bare number; a trailing "=" is ignored
//
// Sums, differences, products, quotients and whole powers are exact decimals of 34 digits;
// functions, constants and non-whole powers go through double and show 15 significant digits.
// Numbers are read and written with the user's decimal separator and digit groups; arguments are
// separated by the locale's list separator (";" where the comma is the decimal separator).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sources/calc_format.h"

enum CalcOutcome : int {
    kCalcNone = 0,   // not an expression: no row
    kCalcValue = 1,  // a value
    kCalcInfo = 2,   // an expression without a value: message says why
};

enum class CalcError : int {
    None,
    DivideByZero,  // "Cannot divide by zero"
    Undefined,     // "Result is undefined" (0/0)
    Overflow,      // "Result is too large"
    Domain,        // "Invalid input" (sqrt(-1), ln(0), asin(2))
    Units,         // "Cannot convert km to kg"
    NotWhole,      // "Only whole numbers can be shown in hex"
    TooLarge,      // "Too large to show in hex"
};

struct CalcResult {
    std::u16string display;   // the row's text: the grouped value and its unit ("3.10685596118667 mi")
    std::u16string value;     // what Enter copies: no digit groups, no unit ("3.10685596118667")
    std::u16string grouped;   // the value with digit groups ("18,446,744,073,709,551,616")
    std::u16string equation;  // "expression = value" with the unit ("5 km in mi = 3.10685596118667 mi")
    std::u16string message;   // the information row's text when the outcome is kCalcInfo
    CalcError error = CalcError::None;
};

// Texts longer than this are not looked at (no expression is typed that long).
constexpr size_t kCalcMaxText = 512;

// Evaluates text; returns the outcome and fills out (cleared first) for a value or a message.
int calc_evaluate(std::u16string_view text, const CalcLocale& locale, CalcResult* out);
