// Units the calculator converts between: length, area, volume, mass, temperature, speed, time and
// data sizes. A unit as written may be a table entry ("km", "miles", "GiB", "°F") or built from
// them: a length squared or cubed ("m²", "km2", "sq ft", "cubic meters") or a length per time
// ("km/h", "miles per hour").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sources/calc_decimal.h"

enum class CalcDimension : uint8_t { Length, Area, Volume, Mass, Temperature, Speed, Time, Data };

// One entry of the unit table. Its size in the dimension's base unit (metre, square metre, cubic
// metre, gram, kelvin, metre per second, second, byte) is coefficient × 10^exponent / divisor;
// a temperature is first moved by offset: kelvin = (value + offset) × size.
struct CalcUnitDef {
    const char16_t* symbol;    // "km", "°C", "MiB"; also the part inside "km/h" and "ft²"
    const char16_t* plural;    // shown instead of the symbol when the unit stands alone ("days"), or null
    const char16_t* singular;  // the same for a value of exactly 1 ("day"), or null
    CalcDimension dimension;
    uint64_t coefficient;
    int8_t exponent;
    uint32_t divisor;
    uint64_t offset_coefficient;  // temperatures only
    int8_t offset_exponent;
};

// A unit as written: a table entry, possibly raised to a power or divided by a time unit.
struct CalcUnit {
    uint8_t base = 0;     // index in the table
    uint8_t power = 1;    // 2 or 3 for an area or volume built from a length
    int16_t per = -1;     // the time unit of a speed built as length / time, or -1
    CalcDimension dimension = CalcDimension::Length;
};

const CalcUnitDef& calc_unit_def(size_t index);
size_t calc_unit_count();

// Reads a unit at the start of text; returns the units of text it used (0 when there is none).
// The unit must end the word: "km" in "km in mi" but not in "kmx".
size_t calc_unit_match(std::u16string_view text, CalcUnit& out);

// The unit's text after a value: "km", "ft²", "km/h", "°C", "days" ("day" when singular).
std::u16string calc_unit_symbol(const CalcUnit& unit, bool singular);

// value in `from` expressed in `to` (same dimension), computed in decimal.
CalcDecimal calc_unit_convert(const CalcDecimal& value, const CalcUnit& from, const CalcUnit& to, uint32_t& flags);
