// Matching without accents: a letter with a diacritic matches its base letter in both directions,
// through every scoring path, and the highlights cover the characters as the user sees them.
#include <gtest/gtest.h>

#include <string>

#include "core/arena.h"
#include "match/accent_fold.h"
#include "match/fuzzy.h"
#include "support/u16.h"

namespace {

std::string ranges(const char16_t* q, const char16_t* t) {
    MatchRange r[32];
    const int32_t n = fuzzy_ranges(q, t, r, 32);
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(r[i].start) + ":" + std::to_string(r[i].length);
    return s;
}

TEST(AccentMatch, BaseLettersMatchBothWaysWithHighlightsOnWhatIsShown) {
    const struct Case {
        const char16_t* query;
        const char16_t* text;
        int32_t score;       // tiers 110 / 100 / 85
        const char* ranges;  // start:length in the text's units
    } cases[] = {
        {u"parametres", u"Param\u00e8tres avanc\u00e9s", 100, "0:10"},
        {u"avances", u"Param\u00e8tres avanc\u00e9s", 85, "11:7"},
        {u"Param\u00e8tres", u"parametres", 110, "0:10"},
        {u"e", u"\u00e9", 110, "0:1"},
        {u"\u00e9", u"E", 110, "0:1"},
        {u"\u00e8", u"\u00ca", 110, "0:1"},          // è and Ê are both e
        {u"muller", u"M\u00fcller", 110, "0:6"},
        {u"garcon", u"Gar\u00e7on", 110, "0:6"},
        {u"nino", u"Ni\u00f1o", 110, "0:4"},
        {u"orsted", u"\u00d8rsted", 110, "0:6"},
        {u"aether", u"\u00c6ther", 110, "0:5"},       // æ is "ae": one character, one highlight
        {u"ae", u"\u00c6ther", 100, "0:1"},
        {u"\u00e6", u"Aether", 100, "0:2"},
        {u"oeuvre", u"\u0152uvre compl\u00e8te", 100, "0:5"},
        {u"strasse", u"Stra\u00dfe", 110, "0:6"},
        {u"stra\u00dfe", u"Strasse", 110, "0:7"},
        {u"ss", u"Stra\u00dfe", 89 - 1 - 4, "4:1"},
        {u"cafe", u"Cafe\u0301", 110, "0:5"},         // a combining accent goes with its letter
        {u"ee", u"\u00e9t\u00e9", 60, "0:1 2:1"},      // scattered letters, each on its own accent
        {u"zolc", u"\u017b\u00f3\u0142\u0107", 110, "0:4"},  // Latin Extended-A (Polish)
        // Still no match: a different letter, or too few letters.
        {u"parametrez", u"Param\u00e8tres", -1, ""},
        {u"ssss", u"Stra\u00dfe", -1, ""},
        {u"sss", u"Stra\u00dfe", 60, "0:1 4:1"},      // both of the last two are the one ß
        {u"\u00e9", u"a", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.query) + " in " + u8(c.text));
        EXPECT_EQ(fuzzy_score(c.query, c.text, 110, 100, 85), c.score);
        EXPECT_EQ(ranges(c.query, c.text), c.ranges);
        // The prepared texts of the app index score the same, and an ASCII text as its bytes.
        ScratchScope scratch;
        const std::u16string q(c.query), t(c.text);
        FuzzyText pq = fuzzy_prepare(q.c_str(), q.size(), scratch.arena());
        FuzzyText pt = fuzzy_prepare(t.c_str(), t.size(), scratch.arena());
        EXPECT_EQ(fuzzy_score_prepared(pq, pt, 110, 100, 85), c.score);
        bool ascii = true;
        for (char16_t u : t) ascii = ascii && u < 0x80;
        if (ascii) {
            const std::string bytes = u8(t);
            EXPECT_EQ(fuzzy_score_ascii(pq, bytes.data(), bytes.size(), 110, 100, 85), c.score);
        }
    }
}

TEST(AccentMatch, FoldingKeepsTheSpanOfEachCharacter) {
    ScratchScope scratch;
    AccentFolded f;
    const std::u16string s = u"\u00c6x\u0301\u00df\U0001F600";
    ASSERT_TRUE(accent_fold(s.data(), s.size(), scratch.arena(), &f));
    EXPECT_EQ(u8(std::u16string_view(f.text, f.length)), "aexss\U0001F600");
    const int32_t start[] = {0, 0, 1, 3, 3, 4, 5}, end[] = {1, 1, 3, 4, 4, 5, 6};
    ASSERT_EQ(f.length, 7u);
    for (size_t k = 0; k < f.length; ++k) {
        EXPECT_EQ(f.start[k], start[k]) << k;
        EXPECT_EQ(f.end[k], end[k]) << k;
    }
    EXPECT_FALSE(accent_any(u"plain ASCII \u00d7 \u0434", 15));  // × and Cyrillic have no base letter
    EXPECT_TRUE(accent_any(u"x\u0301", 2));
}

}  // namespace
