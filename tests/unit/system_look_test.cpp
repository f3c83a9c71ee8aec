// Windows' high contrast and text size as the window follows them: the palette made of the
// system colours, the selected row's text, the text scale read from the registry, and what a
// settings change reports so that the window remakes only what changed.
#include "views_fixture.h"
#include "ui/system_look.h"

namespace {

constexpr uint32_t gdi(uint32_t rgb) { return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16); }
constexpr UiColor ui(uint32_t rgb) { return UiColor{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// The colours of Windows' "High Contrast Black".
SystemColors hc_black() {
    SystemColors c;
    c.high_contrast = true;
    c.window = gdi(0x000000);
    c.window_text = gdi(0xffffff);
    c.highlight = gdi(0x1aebff);
    c.highlight_text = gdi(0x000000);
    c.gray_text = gdi(0x3ff23f);
    c.hot_light = gdi(0xffff00);
    return c;
}

class SystemLook : public ViewsTest {
public:
    void TearDown() override {
        palette_system_set(nullptr);
        text_scale_set(100);
        ViewsTest::TearDown();
    }
    void set_text_scale(uint32_t percent) {
        world.registry.set_dword(RegistryRoot::CurrentUser, u"Software\\Microsoft\\Accessibility", u"TextScaleFactor", percent);
    }
};

bool same(UiColor a, UiColor b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

TEST_F(SystemLook, HighContrastDrawsTheFrameInTheSystemColours) {
    world.display.colors = hc_black();
    SystemLookChange c = system_look_refresh();
    EXPECT_TRUE(c.palette);
    EXPECT_FALSE(c.text_scale);
    ASSERT_TRUE(palette_system_active());
    EXPECT_TRUE(same(palette_color(kSlotBackground), ui(0x000000)));
    EXPECT_TRUE(same(palette_color(kSlotText), ui(0xffffff)));
    EXPECT_TRUE(same(palette_color(kSlotDim), ui(0x3ff23f)));
    EXPECT_TRUE(same(palette_color(kSlotSelected), ui(0x1aebff)));
    EXPECT_TRUE(same(palette_color(kSlotMatch), ui(0xffff00)));

    // In a frame: the selected row is filled with the highlight and its title is drawn in the
    // highlight text colour; the next row's title in window text.
    renderer_init(ctx());
    RowList* list = view_list_new();
    rowlist_add_fields(list, u"First", u"one", nullptr, u"x", kKindSettings, 100);
    rowlist_add_fields(list, u"Second", u"two", nullptr, u"x", kKindSettings, 100);
    on_results(search_generation_newest(), list);
    const Frame f = frame();
    ASSERT_NE(f.find("First"), nullptr);
    ASSERT_NE(f.find("Second"), nullptr);
    EXPECT_TRUE(same(f.find("First")->color, ui(0x000000)));
    EXPECT_TRUE(same(f.find("one")->color, ui(0x000000)));
    EXPECT_TRUE(same(f.find("Second")->color, ui(0xffffff)));
    EXPECT_TRUE(same(f.find("two")->color, ui(0x3ff23f)));

    // A second refresh with the same colours changes nothing; a new scheme does; off drops it.
    EXPECT_FALSE(system_look_refresh().palette);
    world.display.colors.window = gdi(0xffffff);
    EXPECT_TRUE(system_look_refresh().palette);
    EXPECT_TRUE(same(palette_color(kSlotBackground), ui(0xffffff)));
    world.display.colors.high_contrast = false;
    EXPECT_TRUE(system_look_refresh().palette);
    EXPECT_FALSE(palette_system_active());
    EXPECT_TRUE(same(palette_color(kSlotBackground), palette_of(kThemeDark).slot[kSlotBackground]));
}

TEST_F(SystemLook, TextSizeScalesTheFontsWithinTheRowLayout) {
    const struct {
        int64_t stored;  // -1: no value
        int expect;
    } cases[] = {{-1, 100}, {100, 100}, {125, 125}, {150, 150}, {225, 150}, {40, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        text_scale_set(100);
        if (c.stored >= 0) set_text_scale(static_cast<uint32_t>(c.stored));
        const SystemLookChange change = system_look_refresh();
        EXPECT_EQ(text_scale(), c.expect);
        EXPECT_EQ(change.text_scale, c.expect != 100);
        EXPECT_FALSE(change.palette);
    }
}
