/*
 * Reads unit names from text and converts quantities between units of a fixed table. Each kUnits
 * entry gives its size in the dimension's base unit as coefficient × 10^exponent / divisor, and
 * kNames lists the spellings of the entry at the same index, which two static_asserts check at
 * compile time. calc_unit_match tries every prefix word and also no prefix, reads a table name,
 * then a trailing power or a "per time" part, and keeps the longest reading. calc_unit_convert
 * turns both units into fractions through unit_scale and divides once, adding and removing
 * temperature offsets around that division.
 */
#include "sources/calc_units.h"

#include "core/text.h"

namespace {

using D = CalcDimension;

// Sizes are exact: the international yard and pound, US customary volumes, the Gregorian year.
constexpr CalcUnitDef kUnits[] = {
    // Length, in metres.
    {u"nm", nullptr, nullptr, D::Length, 1, -9, 1, 0, 0},
    {u"\u00B5m", nullptr, nullptr, D::Length, 1, -6, 1, 0, 0},
    {u"mm", nullptr, nullptr, D::Length, 1, -3, 1, 0, 0},
    {u"cm", nullptr, nullptr, D::Length, 1, -2, 1, 0, 0},
    {u"dm", nullptr, nullptr, D::Length, 1, -1, 1, 0, 0},
    {u"m", nullptr, nullptr, D::Length, 1, 0, 1, 0, 0},
    {u"km", nullptr, nullptr, D::Length, 1, 3, 1, 0, 0},
    {u"in", nullptr, nullptr, D::Length, 254, -4, 1, 0, 0},
    {u"ft", nullptr, nullptr, D::Length, 3048, -4, 1, 0, 0},
    {u"yd", nullptr, nullptr, D::Length, 9144, -4, 1, 0, 0},
    {u"mi", nullptr, nullptr, D::Length, 1609344, -3, 1, 0, 0},
    {u"nmi", nullptr, nullptr, D::Length, 1852, 0, 1, 0, 0},
    // Area, in square metres (squares of lengths are built).
    {u"ha", nullptr, nullptr, D::Area, 1, 4, 1, 0, 0},
    {u"ac", u"acres", u"acre", D::Area, 40468564224ull, -7, 1, 0, 0},
    // Volume, in cubic metres (cubes of lengths are built). US customary measures.
    {u"mL", nullptr, nullptr, D::Volume, 1, -6, 1, 0, 0},
    {u"cL", nullptr, nullptr, D::Volume, 1, -5, 1, 0, 0},
    {u"dL", nullptr, nullptr, D::Volume, 1, -4, 1, 0, 0},
    {u"L", nullptr, nullptr, D::Volume, 1, -3, 1, 0, 0},
    {u"cm\u00B3", nullptr, nullptr, D::Volume, 1, -6, 1, 0, 0},
    {u"gal", nullptr, nullptr, D::Volume, 3785411784ull, -12, 1, 0, 0},
    {u"qt", nullptr, nullptr, D::Volume, 946352946ull, -12, 1, 0, 0},
    {u"pt", nullptr, nullptr, D::Volume, 473176473ull, -12, 1, 0, 0},
    {u"cup", u"cups", u"cup", D::Volume, 2365882365ull, -13, 1, 0, 0},
    {u"fl oz", nullptr, nullptr, D::Volume, 295735295625ull, -16, 1, 0, 0},
    {u"tbsp", nullptr, nullptr, D::Volume, 1478676478125ull, -17, 1, 0, 0},
    {u"tsp", nullptr, nullptr, D::Volume, 492892159375ull, -17, 1, 0, 0},
    // Mass, in grams.
    {u"\u00B5g", nullptr, nullptr, D::Mass, 1, -6, 1, 0, 0},
    {u"mg", nullptr, nullptr, D::Mass, 1, -3, 1, 0, 0},
    {u"g", nullptr, nullptr, D::Mass, 1, 0, 1, 0, 0},
    {u"kg", nullptr, nullptr, D::Mass, 1, 3, 1, 0, 0},
    {u"t", nullptr, nullptr, D::Mass, 1, 6, 1, 0, 0},
    {u"oz", nullptr, nullptr, D::Mass, 28349523125ull, -9, 1, 0, 0},
    {u"lb", nullptr, nullptr, D::Mass, 45359237, -5, 1, 0, 0},
    {u"st", nullptr, nullptr, D::Mass, 635029318, -5, 1, 0, 0},
    // Temperature: kelvin = (value + offset) × size.
    {u"\u00B0C", nullptr, nullptr, D::Temperature, 1, 0, 1, 27315, -2},
    {u"\u00B0F", nullptr, nullptr, D::Temperature, 5, 0, 9, 45967, -2},
    {u"K", nullptr, nullptr, D::Temperature, 1, 0, 1, 0, 0},
    // Speed, in metres per second (lengths per time are built).
    {u"mph", nullptr, nullptr, D::Speed, 44704, -5, 1, 0, 0},
    {u"km/h", nullptr, nullptr, D::Speed, 10, 0, 36, 0, 0},
    {u"kn", nullptr, nullptr, D::Speed, 463, 0, 900, 0, 0},
    // Time, in seconds; a month is a twelfth of the Gregorian year of 365.2425 days.
    {u"ns", nullptr, nullptr, D::Time, 1, -9, 1, 0, 0},
    {u"\u00B5s", nullptr, nullptr, D::Time, 1, -6, 1, 0, 0},
    {u"ms", nullptr, nullptr, D::Time, 1, -3, 1, 0, 0},
    {u"s", nullptr, nullptr, D::Time, 1, 0, 1, 0, 0},
    {u"min", nullptr, nullptr, D::Time, 60, 0, 1, 0, 0},
    {u"h", nullptr, nullptr, D::Time, 3600, 0, 1, 0, 0},
    {u"d", u"days", u"day", D::Time, 86400, 0, 1, 0, 0},
    {u"wk", u"weeks", u"week", D::Time, 604800, 0, 1, 0, 0},
    {u"mo", u"months", u"month", D::Time, 2629746, 0, 1, 0, 0},
    {u"yr", u"years", u"year", D::Time, 31556952, 0, 1, 0, 0},
    // Data, in bytes: SI prefixes are powers of 1000, binary ones powers of 1024.
    {u"bit", u"bits", u"bit", D::Data, 125, -3, 1, 0, 0},
    {u"B", nullptr, nullptr, D::Data, 1, 0, 1, 0, 0},
    {u"kB", nullptr, nullptr, D::Data, 1, 3, 1, 0, 0},
    {u"MB", nullptr, nullptr, D::Data, 1, 6, 1, 0, 0},
    {u"GB", nullptr, nullptr, D::Data, 1, 9, 1, 0, 0},
    {u"TB", nullptr, nullptr, D::Data, 1, 12, 1, 0, 0},
    {u"PB", nullptr, nullptr, D::Data, 1, 15, 1, 0, 0},
    {u"EB", nullptr, nullptr, D::Data, 1, 18, 1, 0, 0},
    {u"KiB", nullptr, nullptr, D::Data, 1024ull, 0, 1, 0, 0},
    {u"MiB", nullptr, nullptr, D::Data, 1048576ull, 0, 1, 0, 0},
    {u"GiB", nullptr, nullptr, D::Data, 1073741824ull, 0, 1, 0, 0},
    {u"TiB", nullptr, nullptr, D::Data, 1099511627776ull, 0, 1, 0, 0},
    {u"PiB", nullptr, nullptr, D::Data, 1125899906842624ull, 0, 1, 0, 0},
    {u"EiB", nullptr, nullptr, D::Data, 1152921504606846976ull, 0, 1, 0, 0},
    {u"kbit", nullptr, nullptr, D::Data, 125, 0, 1, 0, 0},
    {u"Mbit", nullptr, nullptr, D::Data, 125, 3, 1, 0, 0},
    {u"Gbit", nullptr, nullptr, D::Data, 125, 6, 1, 0, 0},
    {u"Tbit", nullptr, nullptr, D::Data, 125, 9, 1, 0, 0},
};
// kNames entries, CalcUnit::base and CalcUnit::per are all positions in kUnits, so inserting or
// moving an entry shifts every later index and kNames must be changed to match.
constexpr size_t kUnitCount = sizeof kUnits / sizeof kUnits[0];

// The spellings of each unit, "|" between them. Case does not matter (ASCII), except for a
// spelling marked with a leading "=", which must be written exactly: "Mb" is a megabit, while
// "MB" and "mb" are megabytes. A space stands for any run of blanks.
struct CalcUnitNames {
    // The kUnits index these spellings belong to; names_in_order requires it to equal the entry's
    // own position.
    uint8_t unit;
    const char16_t* names;
};

// Has one entry per kUnits entry, in the same order. Spellings without "=" are compared with ASCII
// case folded, so "MB" also matches "mb" and "Mb".
constexpr CalcUnitNames kNames[] = {
    {0, u"nm|nanometer|nanometers|nanometre|nanometres"},
    {1, u"\u00B5m|um|micrometer|micrometers|micrometre|micrometres|micron|microns"},
    {2, u"mm|millimeter|millimeters|millimetre|millimetres"},
    {3, u"cm|centimeter|centimeters|centimetre|centimetres"},
    {4, u"dm|decimeter|decimeters|decimetre|decimetres"},
    {5, u"m|meter|meters|metre|metres"},
    {6, u"km|kilometer|kilometers|kilometre|kilometres"},
    {7, u"in|inch|inches"},
    {8, u"ft|foot|feet"},
    {9, u"yd|yard|yards"},
    {10, u"mi|mile|miles"},
    {11, u"nmi|nautical mile|nautical miles"},
    {12, u"ha|hectare|hectares"},
    {13, u"ac|acre|acres"},
    {14, u"ml|milliliter|milliliters|millilitre|millilitres"},
    {15, u"cl|centiliter|centiliters|centilitre|centilitres"},
    {16, u"dl|deciliter|deciliters|decilitre|decilitres"},
    {17, u"l|liter|liters|litre|litres"},
    {18, u"cc"},
    {19, u"gal|gallon|gallons"},
    {20, u"qt|quart|quarts"},
    {21, u"pt|pint|pints"},
    {22, u"cup|cups"},
    {23, u"fl oz|floz|fluid ounce|fluid ounces"},
    {24, u"tbsp|tablespoon|tablespoons"},
    {25, u"tsp|teaspoon|teaspoons"},
    {26, u"\u00B5g|ug|mcg|microgram|micrograms"},
    {27, u"mg|milligram|milligrams"},
    {28, u"g|gram|grams|gramme|grammes"},
    {29, u"kg|kilo|kilos|kilogram|kilograms|kilogramme|kilogrammes"},
    {30, u"t|tonne|tonnes|metric ton|metric tons"},
    {31, u"oz|ounce|ounces"},
    {32, u"lb|lbs|pound|pounds"},
    {33, u"st|stone|stones"},
    {34, u"c|celsius|centigrade"},
    {35, u"f|fahrenheit"},
    {36, u"k|kelvin|kelvins"},
    {37, u"mph|miles per hour|mile per hour"},
    {38, u"kph|kmh|km/h|kilometers per hour|kilometres per hour"},
    {39, u"kn|kt|kts|knot|knots"},
    {40, u"ns|nanosecond|nanoseconds"},
    {41, u"\u00B5s|us|microsecond|microseconds"},
    {42, u"ms|millisecond|milliseconds"},
    {43, u"s|sec|secs|second|seconds"},
    {44, u"min|mins|minute|minutes"},
    {45, u"h|hr|hrs|hour|hours"},
    {46, u"d|day|days"},
    {47, u"wk|wks|week|weeks"},
    {48, u"mo|month|months"},
    {49, u"y|yr|yrs|year|years"},
    {50, u"=b|bit|bits"},
    {51, u"=B|byte|bytes"},
    {52, u"kB|kilobyte|kilobytes"},
    {53, u"MB|megabyte|megabytes"},
    {54, u"GB|gigabyte|gigabytes"},
    {55, u"TB|terabyte|terabytes"},
    {56, u"PB|petabyte|petabytes"},
    {57, u"EB|exabyte|exabytes"},
    {58, u"KiB|kibibyte|kibibytes"},
    {59, u"MiB|mebibyte|mebibytes"},
    {60, u"GiB|gibibyte|gibibytes"},
    {61, u"TiB|tebibyte|tebibytes"},
    {62, u"PiB|pebibyte|pebibytes"},
    {63, u"EiB|exbibyte|exbibytes"},
    {64, u"kbit|kbits|=Kb|kilobit|kilobits"},
    {65, u"Mbit|Mbits|=Mb|megabit|megabits"},
    {66, u"Gbit|Gbits|=Gb|gigabit|gigabits"},
    {67, u"Tbit|Tbits|=Tb|terabit|terabits"},
};
// A unit added to kUnits without spellings, or spellings without a unit, fails the build here.
static_assert(sizeof kNames / sizeof kNames[0] == kUnitCount);

// Runs at compile time, so reordering one table without the other fails the build instead of
// silently mapping names to the wrong units.
constexpr bool names_in_order() {
    for (size_t i = 0; i < kUnitCount; ++i) {
        if (kNames[i].unit != i) return false;
    }
    return true;
}
static_assert(names_in_order(), "every unit has its spellings, in table order");

bool is_ascii_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// These characters continue a unit word, so a match followed by one of them is rejected: "mi"
// inside "miles" is not taken as a mile.
bool is_word_unit(char16_t c) { return is_ascii_letter(c) || c == u'\u00B5' || c == u'\u03BC'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The no-break, narrow no-break and thin spaces count as blanks as well as what text_is_blank
// accepts.
bool is_blank(char16_t c) { return text_is_blank(c) || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009'; }

size_t skip_blanks_at(std::u16string_view t, size_t i) {
    while (i < t.size() && is_blank(t[i])) ++i;
    return i;
}

// The micro sign and the Greek mu are the same letter to a reader.
char16_t unit_fold(char16_t c) { return c == u'\u03BC' ? u'\u00B5' : text_fold(c); }

// Length of text's start that spells `name` (a space in name takes one or more blanks), or 0.
size_t spells(std::u16string_view text, std::u16string_view name, bool exact, bool& same_case) {
    // Counts the units of text consumed, which can exceed name.size() when one space in name takes
    // several blanks.
    size_t i = 0;
    // Stays true only while every character matched without folding; match_name uses it to break
    // ties.
    same_case = true;
    for (char16_t n : name) {
        if (n == u' ') {
            // A space in name needs at least one blank and then takes all of them. For example,
            // text "fl   oz" against "fl oz" uses 2 letters, 3 blanks and 2 letters, so it returns
            // 7.
            if (i >= text.size() || !is_blank(text[i])) return 0;
            i = skip_blanks_at(text, i);
            continue;
        }
        if (i >= text.size()) return 0;
        char16_t c = text[i];
        if (c != n) {
            // An exact spelling (one marked "=") fails on any difference; the others are compared
            // after folding, with Greek mu read as the micro sign.
            if (exact || unit_fold(c) != unit_fold(n)) return 0;
            same_case = false;
        }
        ++i;
    }
    // An empty name also returns 0, the same as no match.
    return i;
}

// A filter of -1 accepts every dimension; any other value must equal the dimension's enum number.
bool wanted(const CalcUnitDef& def, int filter) { return filter < 0 || int(def.dimension) == filter; }

// The table unit spelt at the start of text (of dimension `filter` unless it is -1): the longest
// spelling that is not followed by another letter, and of equal ones the one written in its own
// case. Returns the units used, 0 for none.
size_t match_name(std::u16string_view text, int filter, uint8_t& unit) {
    // unit is written only when a better match is found, so it keeps the caller's value when
    // nothing matches.
    size_t best = 0;
    bool best_same_case = false;
    for (const CalcUnitNames& entry : kNames) {
        if (!wanted(kUnits[entry.unit], filter)) continue;
        std::u16string_view all(entry.names);
        while (!all.empty()) {
            size_t bar = all.find(u'|');
            std::u16string_view name = all.substr(0, bar);
            // The last spelling has no "|" after it, so the remaining list then becomes empty and
            // the loop ends.
            all = bar == std::u16string_view::npos ? std::u16string_view() : all.substr(bar + 1);
            // The "=" mark is stripped before matching and only switches spells to exact
            // comparison.
            bool exact = !name.empty() && name[0] == u'=';
            if (exact) name.remove_prefix(1);
            bool same_case = false;
            size_t used = spells(text, name, exact, same_case);
            // A match followed by another letter is skipped, so "m" is not read from "mx" while
            // the longer "miles" can still win.
            if (used == 0 || (used < text.size() && is_word_unit(text[used]))) continue;
            // Longer wins; at equal length a spelling written in its own case replaces one that
            // only matched after folding, and other ties keep the first one found. For "Mb", "MB"
            // (megabyte) matches first with folding and "=Mb" (megabit) replaces it as exact; for
            // "mb", "=Mb" fails and the megabyte stays.
            if (used > best || (used == best && same_case && !best_same_case)) {
                best = used;
                best_same_case = same_case;
                unit = entry.unit;
            }
        }
    }
    return best;
}

// A prefix word before a unit: "square feet", "sq ft", "cubic meters", "°F", "degrees Celsius".
struct UnitPrefix {
    const char16_t* text;
    // 2 or 3 turns the following length into an area or a volume.
    uint8_t power;    // a power of a length, or 0
    // Restricts the following name to temperature units, so "deg F" is Fahrenheit.
    bool temperature;
};
// Each prefix is tried on its own by calc_unit_match and the longest whole reading wins, so having
// both "sq " and "sq" costs nothing when one of them fails to match.
constexpr UnitPrefix kPrefixes[] = {
    {u"square ", 2, false}, {u"sq ", 2, false}, {u"sq", 2, false},          {u"cubic ", 3, false},
    {u"cu ", 3, false},     {u"degrees ", 0, true}, {u"degree ", 0, true}, {u"deg ", 0, true},
    {u"deg", 0, true},      {u"\u00B0 ", 0, true}, {u"\u00B0", 0, true},   {u"\u00BA ", 0, true},
    {u"\u00BA", 0, true},
};

// Writes the coefficient's decimal digits most significant first and passes them with the power of
// ten. For example, 1609344 with exponent -3 becomes digits 1,6,0,9,3,4,4 and 1609.344. A uint64_t
// has at most 20 decimal digits, which fits both buffers.
CalcDecimal from_parts(uint64_t coefficient, int exponent, uint32_t& flags) {
    uint8_t digits[20];
    size_t n = 0;
    char buf[20];
    size_t k = 0;
    // A do-while, so a coefficient of 0 still yields the single digit 0.
    do {
        buf[k++] = char(coefficient % 10);
        coefficient /= 10;
    } while (coefficient);
    while (k) digits[n++] = uint8_t(buf[--k]);
    return dec_from_digits(digits, n, exponent, false, flags);
}

// The unit's size as a fraction num / den of the base unit.
void unit_scale(const CalcUnit& u, CalcDecimal& num, CalcDecimal& den, uint32_t& flags) {
    // Computes num / den = (coefficient × 10^exponent / divisor)^power of the base entry, then
    // multiplies by the time unit's divisor / size for a speed. For km/h: num = 1000 × 1 and den =
    // 1 × 3600, that is 1000/3600 metres per second.
    const CalcUnitDef& b = kUnits[u.base];
    CalcDecimal size = from_parts(b.coefficient, b.exponent, flags);
    CalcDecimal div = dec_from_int(b.divisor);
    // Both parts are raised to the power, so ft² is 0.3048² / 1².
    num = dec_pow_int(size, u.power, flags);
    den = dec_pow_int(div, u.power, flags);
    // Set only for a speed built as length per time; the time unit's size goes below the fraction.
    if (u.per >= 0) {
        const CalcUnitDef& t = kUnits[u.per];
        num = dec_mul(num, dec_from_int(t.divisor), flags);
        den = dec_mul(den, from_parts(t.coefficient, t.exponent, flags), flags);
    }
}

}  // namespace

// An out-of-range index returns the first entry instead of reading past the table.
const CalcUnitDef& calc_unit_def(size_t index) { return kUnits[index < kUnitCount ? index : 0]; }
size_t calc_unit_count() { return kUnitCount; }

size_t calc_unit_match(std::u16string_view text, CalcUnit& out) {
    // Longest reading found so far, in units of text; only a strictly longer one replaces it.
    size_t best = 0;
    CalcUnit best_unit;
    // Each prefix (and none) is tried; the longest reading wins, so "sq ft" is an area while
    // "st" alone is a stone and "cups" stays cups.
    for (int p = -1; p < int(sizeof kPrefixes / sizeof kPrefixes[0]); ++p) {
        size_t i = 0;
        // A unit without a prefix starts at power 1 with no dimension filter.
        uint8_t power = 1;
        int filter = -1;
        if (p >= 0) {
            bool same_case = false;
            size_t used = spells(text, kPrefixes[p].text, false, same_case);
            // This prefix is not at the start of text, so this reading is skipped.
            if (!used) continue;
            i = used;
            // A temperature prefix allows only temperature names; any other prefix allows only
            // lengths and sets power 2 or 3, so "sq ft" reads "ft" as a length squared.
            if (kPrefixes[p].temperature) filter = int(D::Temperature);
            else power = kPrefixes[p].power, filter = int(D::Length);
        }
        uint8_t unit = 0;
        size_t used = match_name(text.substr(i), filter, unit);
        if (!used) continue;
        i += used;
        CalcUnit u;
        u.base = unit;
        u.power = power;
        u.dimension = kUnits[unit].dimension;
        // A trailing power is only read when no prefix was used, so "square m²" does not square
        // twice.
        if (u.dimension == D::Length && p < 0) {
            // A power written after the length: "m²", "m^2", "m2", "cm³", "ft3".
            std::u16string_view rest = text.substr(i);
            if (!rest.empty() && (rest[0] == u'\u00B2' || rest[0] == u'\u00B3')) {
                u.power = rest[0] == u'\u00B2' ? 2 : 3;
                i += 1;
            } else if (rest.size() >= 2 && rest[0] == u'^' && (rest[1] == u'2' || rest[1] == u'3')) {
                u.power = uint8_t(rest[1] - u'0');
                i += 2;
            } else if (!rest.empty() && (rest[0] == u'2' || rest[0] == u'3')) {
                u.power = uint8_t(rest[0] - u'0');
                i += 1;
            }
        }
        // Only a plain length can become a speed. "per" needs a blank before it (j > i) and after
        // it, while "/" may stand alone. For example, "feet per second" reads "feet" (4), finds
        // "per" at 5, skips to 9 and reads "second" (6), giving 15.
        if (u.dimension == D::Length && u.power == 1) {
            // A speed written as a length per time: "km/h", "m/s", "miles per hour".
            size_t j = skip_blanks_at(text, i);
            bool per = false;
            if (j < text.size() && text[j] == u'/') {
                per = true;
                ++j;
            } else if (j > i && j + 3 < text.size() && text_fold(text[j]) == u'p' && text_fold(text[j + 1]) == u'e' &&
                       text_fold(text[j + 2]) == u'r' && is_blank(text[j + 3])) {
                per = true;
                j += 3;
            }
            if (per) {
                j = skip_blanks_at(text, j);
                uint8_t time = 0;
                size_t t = match_name(text.substr(j), int(D::Time), time);
                // With no time unit after "/" or "per", the length stands alone and i stays before
                // the separator.
                if (t) {
                    u.per = time;
                    u.dimension = D::Speed;
                    i = j + t;
                }
            }
        }
        // A squared or cubed length is reported as an area or a volume, so "m²" can be converted
        // to "ha" or "cm3" to "mL".
        if (u.power == 2) u.dimension = D::Area;
        if (u.power == 3) u.dimension = D::Volume;
        // A reading followed straight by a letter or digit is rejected: "km" in "kmx", or "m4"
        // since only 2 and 3 are read as powers.
        if (i < text.size() && (is_word_unit(text[i]) || is_digit(text[i]))) continue;
        // On a tie the earlier attempt is kept, so the reading without a prefix (p = -1) wins over
        // a prefixed one of the same length.
        if (i > best) {
            best = i;
            best_unit = u;
        }
    }
    // out is left untouched when no reading was found.
    if (best) out = best_unit;
    return best;
}

// A speed and a squared or cubed length are always shown with symbols; a plural or singular name
// is used only for a table unit standing alone. Unit "d" gives "day" when singular and "days"
// otherwise.
std::u16string calc_unit_symbol(const CalcUnit& unit, bool singular) {
    const CalcUnitDef& b = kUnits[unit.base];
    std::u16string s;
    if (unit.per >= 0) {
        s = b.symbol;
        s += u'/';
        s += kUnits[unit.per].symbol;
    } else if (unit.power == 2 || unit.power == 3) {
        s = b.symbol;
        s += unit.power == 2 ? u'\u00B2' : u'\u00B3';
    } else if (b.plural) {
        s = singular && b.singular ? b.singular : b.plural;
    } else {
        s = b.symbol;
    }
    return s;
}

// Both units are expected to share a dimension, which the caller checks. Example: 0 °C to °F gives
// v = 273.15; from is 1/1 and to is 5/9, so top = 273.15 × 1 × 9 = 2458.35 and bottom = 1 × 5; the
// division gives 491.67, and subtracting 459.67 gives 32.
CalcDecimal calc_unit_convert(const CalcDecimal& value, const CalcUnit& from, const CalcUnit& to, uint32_t& flags) {
    // to_value = ((value + offset_from) × size_from / size_to) − offset_to, with the sizes as
    // fractions so that only one division rounds.
    const CalcUnitDef& fd = kUnits[from.base];
    const CalcUnitDef& td = kUnits[to.base];
    CalcDecimal fn, fden, tn, tden;
    unit_scale(from, fn, fden, flags);
    unit_scale(to, tn, tden, flags);
    CalcDecimal v = value;
    // Only temperature entries have a nonzero offset; for every other unit v stays the value.
    if (fd.offset_coefficient) v = dec_add(v, from_parts(fd.offset_coefficient, fd.offset_exponent, flags), flags);
    // Cross-multiplying keeps both sizes as fractions until the single dec_div; flags gathers the
    // status of every step.
    CalcDecimal top = dec_mul(dec_mul(v, fn, flags), tden, flags);
    CalcDecimal bottom = dec_mul(fden, tn, flags);
    CalcDecimal r = dec_div(top, bottom, flags);
    if (td.offset_coefficient) r = dec_sub(r, from_parts(td.offset_coefficient, td.offset_exponent, flags), flags);
    return r;
}
