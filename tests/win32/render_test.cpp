// Real GDI frames painted into a DIB, checked pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "ui/fonts.h"
#include "ui/system_look.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/renderer.h"
#include "ui/renderer_win32.h"
#include "ui/text_measure.h"
#include "store/theme_names.h"

namespace {

constexpr int kMainOpts = OPT_NO_RESIZE | OPT_NO_SCROLL | OPT_NO_CLOSE | OPT_NO_TITLE;

// A 32-bit top-down DIB selected into a memory DC stands in for the window's DC.
class Target {
public:
    // The negative height makes the DIB top-down, so row y starts at byte y * w * 4 of bits_.
    Target(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // The previous bitmap is kept so the destructor can select it back before deleting the
        // DIB. A bitmap still selected into a DC cannot be deleted.
        old_ = SelectObject(dc_, bitmap_);
        // Every byte is set to 0xAB first, so a pixel reading (0xAB, 0xAB, 0xAB) was never
        // painted.
        std::memset(bits_, 0xAB, size_t(w) * size_t(h) * 4);
    }
    ~Target() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    HDC dc() const { return dc_; }
    bool ok() const { return dc_ && bitmap_ && bits_; }
    // (r, g, b) of one pixel.
    UiColor at(int x, int y) const {
        // GdiFlush makes batched GDI drawing reach the bits before they are read.
        GdiFlush();
        const unsigned char* p = bits_ + (size_t(y) * size_t(w_) + size_t(x)) * 4;
        // The DIB stores each pixel as blue, green, red, then an unused byte. The channels are
        // reordered into r, g, b, and alpha is reported as 255.
        return UiColor{p[2], p[1], p[0], 255};
    }
    // Copies the whole frame as raw bytes, four per pixel in the same B, G, R, X order, for
    // byte-by-byte comparison.
    std::vector<unsigned char> pixels() const {
        GdiFlush();
        return std::vector<unsigned char>(bits_, bits_ + size_t(w_) * size_t(h_) * 4);
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    unsigned char* bits_ = nullptr;
};

class GdiFrame : public ::testing::Test {
protected:
    // A fixed state for every test: the dark theme and 96 DPI. GDI text measurement is installed
    // before the renderer and the fonts are created.
    void SetUp() override {
        theme_set(kThemeDark);
        dpi_set(96);
        text_measure_install(text_measure_gdi());
        renderer_init(ui_ctx());
        fonts_create();
        ctx = ui_ctx();
    }
    void TearDown() override {
        fonts_destroy();
        text_measure_install(nullptr);
        // Puts the dark theme back, so a test that switched to the light theme does not leave it
        // for the next test.
        theme_set(kThemeDark);
    }
    template <typename F>
    void build(F body) {
        ui_frame_begin(ctx);
        ui_container_find(ctx, "main")->rect = ui_rect(0, 0, kW, kH);
        // body runs only when the window opens, but ui_frame_end always closes the frame.
        if (ui_window_begin(ctx, "main", ui_rect(0, 0, kW, kH), kMainOpts)) {
            body();
            ui_window_end(ctx);
        }
        ui_frame_end(ctx);
    }
    static constexpr int kW = 160;
    static constexpr int kH = 100;
    UiContext* ctx = nullptr;
};

TEST_F(GdiFrame, FontsAreCreatedAndMeasureText) {
    ASSERT_NE(font_large(), nullptr);
    ASSERT_NE(font_medium(), nullptr);
    ASSERT_NE(font_small(), nullptr);
    // The context's style uses the large font.
    EXPECT_EQ(ctx->style->font, font_large());
    int large = text_height(font_large()), medium = text_height(font_medium()), little = text_height(font_small());
    EXPECT_GT(large, medium);
    EXPECT_GT(medium, little);
    EXPECT_GT(little, 0);
    FontMetrics m = text_metrics(font_medium());
    EXPECT_EQ(m.height, medium);
    EXPECT_GT(m.descent, 0);
    int one = text_width(font_medium(), "W", -1);
    EXPECT_GT(one, 0);
    // Equal widths for repeated W's assume no kerning between them. A length of 2 measures only
    // the first two characters; -1 measures the whole string.
    EXPECT_EQ(text_width(font_medium(), "WWWW", -1), 4 * one);
    EXPECT_EQ(text_width(font_medium(), "WWWW", 2), 2 * one);
    EXPECT_EQ(text_width(font_medium(), "", -1), 0);

    // Re-creating at another DPI replaces all three and scales them.
    dpi_set(192);
    fonts_create();
    // At 192 DPI the medium font is more than 1.5 times as tall as at 96 DPI.
    EXPECT_GT(text_height(font_medium()), medium * 3 / 2);
    dpi_set(96);
}

TEST_F(GdiFrame, BackgroundRectAndClippedText) {
    Target target(kW, kH);
    ASSERT_TRUE(target.ok());
    const UiColor bg = palette_color(kSlotBackground);
    const UiColor accent = palette_color(kSlotAccent);

    // An empty frame is slot 0 everywhere.
    build([] {});
    // render's last argument says whether the frame is drawn active.
    render(target.dc(), kW, kH, true);
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 5) ASSERT_EQ(target.at(x, y), bg) << x << "," << y;

    // A filled rect in its colour, nothing around it.
    build([&] { ui_fill_rect(ctx, ui_rect(20, 30, 40, 10), accent); });
    render(target.dc(), kW, kH, true);
    // ui_rect(20, 30, 40, 10) covers x 20..59 and y 30..39. The probes at x 60, y 40 and x 19 are
    // the first pixels past each edge.
    EXPECT_EQ(target.at(20, 30), accent);
    EXPECT_EQ(target.at(59, 39), accent);
    EXPECT_EQ(target.at(60, 39), bg);
    EXPECT_EQ(target.at(20, 40), bg);
    EXPECT_EQ(target.at(19, 30), bg);

    // Text partly outside its clip shows ink inside the clip and none outside it.
    const UiRect clip = ui_rect(30, 20, 40, 20);
    build([&] {
        ui_clip_push(ctx, clip);
        // The text starts at (10, 15), left of and above the clip (30, 20)–(70, 40), and twelve
        // W's run past its right edge.
        ui_text_at(ctx, font_large(), "WWWWWWWWWWWW", -1, ui_vec(10, 15), palette_color(kSlotText));
        ui_clip_pop(ctx);
        // Drawn after the clip was reset: not clipped.
        ui_fill_rect(ctx, ui_rect(100, 80, 5, 5), accent);
    });
    render(target.dc(), kW, kH, true);
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            // The unclipped 5×5 square is skipped, so only the text's ink is counted.
            if (x >= 100 && x < 105 && y >= 80 && y < 85) continue;
            bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            if (!(target.at(x, y) == bg)) (in ? inside : outside)++;
        }
    // More than 20 ink pixels inside shows the text was drawn at all. None outside shows the clip
    // held.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(target.at(102, 82), accent);
}

TEST_F(GdiFrame, DrawnTextStaysInsideItsMeasuredBox) {
    Target target(kW, kH);
    ASSERT_TRUE(target.ok());
    const UiColor bg = palette_color(kSlotBackground);
    // The string ends in multibyte UTF-8 sequences, so measuring and drawing must agree on
    // non-ASCII text.
    const char* text = "Kestrune \xc3\xa9t\xc3\xa9";
    const int x0 = 12, y0 = 20;
    const int w = text_width(font_medium(), text, -1), h = text_height(font_medium());
    ASSERT_LT(x0 + w, kW);
    build([&] { ui_text_at(ctx, font_medium(), text, -1, ui_vec(x0, y0), palette_color(kSlotText)); });
    render(target.dc(), kW, kH, true);
    // Bounding box of every pixel that differs from the background.
    int min_x = kW, max_x = -1, min_y = kH, max_y = -1;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            if (!(target.at(x, y) == bg)) {
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
    ASSERT_GE(max_x, 0) << "no ink";
    // One pixel of slack on either side allows for glyph edges that overhang their advance.
    EXPECT_GE(min_x, x0 - 1);
    EXPECT_LE(max_x, x0 + w + 1);
    EXPECT_GT(max_x, x0 + w / 2) << "the ink spans the measured width";
    EXPECT_GE(min_y, y0);
    // Vertically, the ink stays within [y0, y0 + h), the font's measured height.
    EXPECT_LT(max_y, y0 + h);
}

// Every colour channel of the inactive frame must equal (active * 5) >> 3. For example, 255 gives
// 1275 >> 3 = 159; alpha bytes are skipped.
TEST_F(GdiFrame, InactiveFrameIsFiveEighthsOfTheActiveOne) {
    Target target(kW, kH);
    ASSERT_TRUE(target.ok());
    theme_set(kThemeLight);  // bright colours: the dimming shows in every channel
    // style_apply after theme_set makes the context's colours follow the new theme.
    style_apply(ctx);
    build([&] {
        ui_fill_rect(ctx, ui_rect(10, 10, 50, 30), palette_color(kSlotKnob));
        ui_fill_rect(ctx, ui_rect(70, 10, 50, 30), palette_color(kSlotMatch));
        ui_text_at(ctx, font_medium(), "Kestrune 0.4", -1, ui_vec(10, 50), palette_color(kSlotText));
    });
    render(target.dc(), kW, kH, true);
    std::vector<unsigned char> active = target.pixels();
    // The same built frame is painted again, inactive, into the same target and compared with the
    // active copy.
    render(target.dc(), kW, kH, false);
    std::vector<unsigned char> inactive = target.pixels();
    ASSERT_EQ(active.size(), inactive.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < active.size(); i++) {
        if (i % 4 == 3) continue;  // alpha
        if (inactive[i] != ((active[i] * 5) >> 3)) mismatches++;
    }
    EXPECT_EQ(mismatches, 0u);
    // Pixel (20, 20) lies in the knob rect, which the light theme is expected to paint white, so
    // dimmed it reads 159 in each channel.
    EXPECT_EQ(target.at(20, 20), (UiColor{(255 * 5) >> 3, (255 * 5) >> 3, (255 * 5) >> 3, 255}));
}

TEST_F(GdiFrame, NothingIsPaintedWithoutADcOrASize) {
    Target target(kW, kH);
    ASSERT_TRUE(target.ok());
    build([] {});
    // A null DC, a zero width and a negative height each leave the target untouched. The 0xAB fill
    // at (0, 0) shows nothing was painted.
    render(nullptr, kW, kH, true);
    render(target.dc(), 0, kH, true);
    render(target.dc(), kW, -1, true);
    EXPECT_EQ(target.at(0, 0), (UiColor{0xAB, 0xAB, 0xAB, 255}));
}

TEST(Dpi, LookupsGiveUsableValues) {
    dpi_awareness_init();
    int system = dpi_system();
    EXPECT_GE(system, 72);
    EXPECT_LE(system, 960);
    POINT origin = {0, 0};
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    int m = dpi_for_monitor(monitor);
    // A monitor's DPI may come back 0 when it cannot be read; otherwise it falls in the same
    // 72–960 range.
    EXPECT_TRUE(m == 0 || (m >= 72 && m <= 960)) << m;
    EXPECT_EQ(dpi_for_monitor(nullptr), 0);
    EXPECT_EQ(dpi_for_window(nullptr), 0);

    dpi_set(96);
    // dpi_update answers whether the DPI changed. 0 means unknown and keeps the current 96, and 96
    // itself is no change.
    EXPECT_FALSE(dpi_update(0)) << "unknown keeps the current DPI";
    EXPECT_FALSE(dpi_update(96));
    EXPECT_EQ(dpi_current(), 96);
}

}  // namespace

// Windows' high contrast: the system colours (set here with SetSysColors, as a high-contrast
// scheme sets them) read through the display capability become the frame's background and text.
// Wine 8 reports the high-contrast switch itself as always off (SPI_SETHIGHCONTRAST fails), so
// the switch is taken as on here and the colours are the system's own.
TEST_F(GdiFrame, HighContrastPaintsWithTheSystemColours) {
    // The six system colours set below are saved first and restored at the end, since SetSysColors
    // changes them for the whole system, not just this process.
    const int ids[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_HOTLIGHT};
    COLORREF saved[6];
    for (int i = 0; i < 6; ++i) saved[i] = GetSysColor(ids[i]);
    const COLORREF scheme[6] = {RGB(0, 0, 0x60), RGB(0xff, 0xff, 0x40), RGB(0x20, 0xc0, 0x20), RGB(0, 0, 0), RGB(0x90, 0x90, 0x90), RGB(0xff, 0x80, 0)};
    ASSERT_TRUE(SetSysColors(6, ids, scheme));

    SystemColors c;
    ASSERT_TRUE(win32_display()->system_colors(c));
    std::printf("[ a11y ] SPI_GETHIGHCONTRAST here: %s\n", c.high_contrast ? "on" : "off");
    EXPECT_EQ(c.window, uint32_t(RGB(0, 0, 0x60)));
    EXPECT_EQ(c.window_text, uint32_t(RGB(0xff, 0xff, 0x40)));
    EXPECT_EQ(c.hot_light, uint32_t(RGB(0xff, 0x80, 0)));
    c.high_contrast = true;
    // The palette built from the system colours is installed, and the style re-applied, so
    // ctx->style->colors picks up the scheme. Both are undone at the end.
    const Palette p = palette_from_system_colors(c);
    palette_system_set(&p);
    style_apply(ctx);

    Target target(kW, kH);
    ASSERT_TRUE(target.ok());
    build([&] { ui_text_at(ctx, font_medium(), "Notepad", -1, ui_vec(10, 10), ctx->style->colors[UI_COLOR_TEXT]); });
    render(target.dc(), kW, kH, true);
    const UiColor window{0, 0, 0x60, 255}, text{0xff, 0xff, 0x40, 255};
    EXPECT_EQ(target.at(2, 2), window);
    EXPECT_EQ(target.at(kW - 3, kH - 3), window);
    int text_pixels = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 100; ++x) text_pixels += target.at(x, y) == text;
    EXPECT_GT(text_pixels, 20) << "the title is drawn in the window text colour";

    // The system palette is cleared and the style re-applied before the saved colours are put
    // back.
    palette_system_set(nullptr);
    style_apply(ctx);
    SetSysColors(6, ids, saved);
}

// Windows' text size makes every font larger, capped where the rows still hold the text.
TEST_F(GdiFrame, TextSizeScalesTheFonts) {
    const int normal = text_height(font_medium());
    // The new text scale takes effect when the fonts are re-created.
    text_scale_set(150);
    fonts_create();
    const int large = text_height(font_medium());
    text_scale_set(100);
    fonts_create();
    // At 150%, the medium font comes out within 2 pixels of 1.5 times its normal height.
    EXPECT_NEAR(large, normal * 3 / 2, 2);
    EXPECT_LE(large + text_height(font_small()) * 3 / 2, kRowHeight) << "title and subtitle fit a row";
}
