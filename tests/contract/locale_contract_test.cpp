// What the number-format capability must do, against the fake natively and GetLocaleInfoEx under
// wine: four readable separators, and the user's own changes to them honoured.
#include <gtest/gtest.h>

#include "contract/backends.h"
#include "platform/locale.h"
#include "support/u16.h"

namespace {

class LocaleContract : public BackendContract {
protected:
    void SetUp() override {
        BackendContract::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(backend_.platform.locale, nullptr);
    }
    Locale& locale() { return *backend_.platform.locale; }
};

// "3;0", "3;2;0", "3", "0": single digits between semicolons.
bool grouping_is_well_formed(const std::u16string& g) {
    if (g.empty()) return false;
    for (size_t i = 0; i < g.size(); ++i) {
        bool digit_place = i % 2 == 0;
        if (digit_place ? !(g[i] >= u'0' && g[i] <= u'9') : g[i] != u';') return false;
    }
    return g.size() % 2 == 1;
}

TEST_P(LocaleContract, ReadsFourSeparators) {
    LocaleNumbers n;
    ASSERT_EQ(locale().numbers(n), 0u);
    EXPECT_FALSE(n.decimal.empty());
    EXPECT_FALSE(n.list.empty());
    EXPECT_NE(n.decimal, n.group);
    EXPECT_TRUE(grouping_is_well_formed(n.grouping)) << u8(n.grouping);
    for (const std::u16string* s : {&n.decimal, &n.group, &n.grouping, &n.list}) {
        EXPECT_LE(s->size(), 10u);
        EXPECT_EQ(s->find(u'\0'), std::u16string::npos);  // the terminator is not part of the value
    }
}

TEST_P(LocaleContract, FollowsTheUsersOwnSettings) {
    LocaleNumbers before;
    ASSERT_EQ(locale().numbers(before), 0u);
    const LocaleNumbers german_indian{u",", u".", u"3;2;0", u";"};
    ASSERT_TRUE(contract_locale_customise(backend_, german_indian));
    LocaleNumbers now;
    EXPECT_EQ(locale().numbers(now), 0u);
    EXPECT_EQ(u8(now.decimal), ",");
    EXPECT_EQ(u8(now.group), ".");
    EXPECT_EQ(u8(now.grouping), "3;2;0");
    EXPECT_EQ(u8(now.list), ";");

    // A no-break space as the group separator (French) comes back as that one unit.
    ASSERT_TRUE(contract_locale_customise(backend_, LocaleNumbers{u",", u"\u00A0", u"3;0", u";"}));
    EXPECT_EQ(locale().numbers(now), 0u);
    EXPECT_EQ(now.group, u"\u00A0");
    EXPECT_EQ(u8(now.grouping), "3;0");

    ASSERT_TRUE(contract_locale_customise(backend_, before));
    LocaleNumbers after;
    EXPECT_EQ(locale().numbers(after), 0u);
    EXPECT_EQ(after.decimal, before.decimal);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.grouping, before.grouping);
    EXPECT_EQ(after.list, before.list);
}

INSTANTIATE_TEST_SUITE_P(Backends, LocaleContract, ::testing::Values("fake", "win32"));

}  // namespace
