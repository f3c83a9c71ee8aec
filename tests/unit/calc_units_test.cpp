// How units are read: spellings, plurals, case, composed areas, volumes and speeds, and where a
// unit ends.
#include <gtest/gtest.h>

#include <string>

#include "sources/calc_units.h"
#include "support/u16.h"

namespace {

// The unit read at the start of text as its symbol, and how much of text it took.
std::string read(const char* text, size_t* used = nullptr) {
    CalcUnit u;
    size_t n = calc_unit_match(u16(text), u);
    if (used) *used = n;
    return n ? u8(calc_unit_symbol(u, false)) : "(none)";
}

TEST(CalcUnits, Spellings) {
    struct Case {
        const char* text;
        const char* symbol;
    } cases[] = {
        {"km", "km"}, {"kilometres", "km"}, {"Kilometers", "km"}, {"KM", "km"}, {"m", "m"}, {"metre", "m"},
        {"\u00B5m", "\u00B5m"}, {"\u03BCm", "\u00B5m"}, {"um", "\u00B5m"}, {"in", "in"}, {"inches", "in"},
        {"feet", "ft"}, {"foot", "ft"}, {"mi", "mi"}, {"miles", "mi"}, {"nautical miles", "nmi"}, {"nmi", "nmi"},
        // Case tells bits from bytes where it is written that way; otherwise bytes.
        {"MB", "MB"}, {"mb", "MB"}, {"Mb", "Mbit"}, {"mbit", "Mbit"}, {"B", "B"}, {"b", "bits"}, {"bytes", "B"},
        {"KB", "kB"}, {"kb", "kB"}, {"Kb", "kbit"}, {"GiB", "GiB"}, {"gib", "GiB"}, {"gibibytes", "GiB"},
        {"terabytes", "TB"}, {"EiB", "EiB"},
        // Areas and volumes, written with a power or a word.
        {"m2", "m\u00B2"}, {"m^2", "m\u00B2"}, {"m\u00B2", "m\u00B2"}, {"sq ft", "ft\u00B2"}, {"sqft", "ft\u00B2"},
        {"square meters", "m\u00B2"}, {"square  miles", "mi\u00B2"}, {"cm3", "cm\u00B3"}, {"cubic feet", "ft\u00B3"},
        {"cu in", "in\u00B3"}, {"cc", "cm\u00B3"}, {"ha", "ha"}, {"acres", "acres"}, {"l", "L"}, {"litres", "L"},
        {"ml", "mL"}, {"fl oz", "fl oz"}, {"fluid ounces", "fl oz"}, {"cups", "cups"}, {"tbsp", "tbsp"},
        // Speeds: table entries and lengths per time.
        {"mph", "mph"}, {"kph", "km/h"}, {"km/h", "km/h"}, {"km/hr", "km/h"}, {"km / h", "km/h"},
        {"meters per second", "m/s"}, {"ft/s", "ft/s"}, {"knots", "kn"}, {"miles per hour", "mph"},
        // Temperatures with and without the degree sign.
        {"c", "\u00B0C"}, {"\u00B0C", "\u00B0C"}, {"\u00B0 F", "\u00B0F"}, {"\u00BAF", "\u00B0F"}, {"degC", "\u00B0C"},
        {"degrees fahrenheit", "\u00B0F"}, {"kelvin", "K"}, {"K", "K"},
        // Mass and time.
        {"kg", "kg"}, {"kilos", "kg"}, {"lbs", "lb"}, {"pounds", "lb"}, {"stone", "st"}, {"st", "st"}, {"oz", "oz"},
        {"metric tons", "t"}, {"mcg", "\u00B5g"}, {"s", "s"}, {"secs", "s"}, {"mins", "min"}, {"hrs", "h"},
        {"days", "days"}, {"wk", "weeks"}, {"years", "years"}, {"ms", "ms"},
        // Not units, or not ending where the word ends.
        {"kmx", "(none)"}, {"kg3", "(none)"}, {"x", "(none)"}, {"", "(none)"}, {"sq", "(none)"}, {"\u00B0", "(none)"},
        {"per", "(none)"}, {"squares", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.symbol) << c.text;
}

TEST(CalcUnits, WhereAUnitEnds) {
    size_t used = 0;
    EXPECT_EQ(read("km in mi", &used), "km");
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(read("in in cm", &used), "in");
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(read("m/s to km/h", &used), "m/s");
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(read("m per x", &used), "m");  // "per" without a time unit is not part of it
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(read("m/", &used), "m");
    EXPECT_EQ(used, 1u);
}

TEST(CalcUnits, EveryTableEntryReadsAndConvertsToItself) {
    for (size_t i = 0; i < calc_unit_count(); ++i) {
        const CalcUnitDef& def = calc_unit_def(i);
        CalcUnit u;
        std::u16string symbol = def.symbol;
        size_t used = calc_unit_match(symbol, u);
        EXPECT_EQ(used, symbol.size()) << u8(symbol);
        EXPECT_EQ(u.dimension, def.dimension) << u8(symbol);
        CalcUnit self;
        self.base = uint8_t(i);
        self.dimension = def.dimension;
        uint32_t flags = 0;
        CalcDecimal v = calc_unit_convert(dec_from_int(7), self, u, flags);
        EXPECT_EQ(dec_compare(v, dec_from_int(7)), 0) << u8(symbol);
        EXPECT_EQ(flags, 0u) << u8(symbol);
    }
}

}  // namespace
