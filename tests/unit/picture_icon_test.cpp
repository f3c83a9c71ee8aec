// A picture scaled into the row icon's square before the icon is made: where it lies, what each
// icon pixel averages, and how little a cached picture icon holds.
#include <gtest/gtest.h>

#include <vector>

#include "ui/picture_icon.h"

namespace {

TEST(PictureIcon, FitsTheSquareKeepingTheAspectRatio) {
    struct Case {
        int w, h, size;
        PictureFit fit;
    } cases[] = {
        {4000, 3000, 24, {0, 3, 24, 18}},   // a landscape photo: a band across the middle
        {3000, 4000, 24, {3, 0, 18, 24}},   // portrait
        {1000, 1000, 48, {0, 0, 48, 48}},
        {16, 16, 24, {0, 0, 24, 24}},       // a small picture is drawn at the icon's size
        {1, 100000, 24, {11, 0, 1, 24}},    // never narrower than a pixel
        {100000, 7, 30, {0, 14, 30, 1}},
        {0, 10, 24, {0, 0, 0, 0}},
        {10, 10, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureFit f = picture_fit(c.w, c.h, c.size);
        EXPECT_EQ(f.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.fit.y) << c.w << "x" << c.h;
        EXPECT_EQ(f.w, c.fit.w) << c.w << "x" << c.h;
        EXPECT_EQ(f.h, c.fit.h) << c.w << "x" << c.h;
    }
}

// A 4000 x 3000 picture, red on the left and blue on the right, becomes a 24 x 24 icon: a red and
// a blue half in the middle 18 rows, transparent above and below.
TEST(PictureIcon, APhotoBecomesAnIconOfTheIconsSize) {
    const int w = 4000, h = 3000;
    std::vector<uint32_t> picture(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture[size_t(y) * w + x] = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    const std::vector<uint32_t> icon = picture_icon_pixels(picture.data(), w, h, w, 24);
    ASSERT_EQ(icon.size(), 24u * 24u);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint32_t want = (y < 3 || y >= 21) ? 0u : (x < 12 ? 0xFFFF0000u : 0xFF0000FFu);
            EXPECT_EQ(icon[size_t(y) * 24 + x], want) << x << "," << y;
        }
    EXPECT_EQ(picture_icon_bytes(24), 24u * 24 * 4 + 4 * 24);  // against 48 MB decoded
}

// Each icon pixel averages what it covers, weighted by alpha: transparent pixels lend no colour.
TEST(PictureIcon, PixelsAverageByTheirAlpha) {
    // A 4 x 2 picture in rows of 6 (a stride wider than the picture) fitted into a 2 x 2 icon as 2 x 1.
    const uint32_t picture[] = {
        0xFFFFFFFFu, 0x00FF0000u, 0xFF000000u, 0xFF000000u, 0xDEADBEEFu, 0xDEADBEEFu,
        0xFFFFFFFFu, 0x00FF0000u, 0x80FF0000u, 0x80FF0000u, 0xDEADBEEFu, 0xDEADBEEFu,
    };
    const std::vector<uint32_t> icon = picture_icon_pixels(picture, 4, 2, 6, 2);
    ASSERT_EQ(icon.size(), 4u);
    EXPECT_EQ(icon[0], 0x80FFFFFFu);  // white at half cover; the transparent red adds nothing
    EXPECT_EQ(icon[1], 0xC0550000u);  // black and half-transparent red, by their alpha
    EXPECT_EQ(icon[2], 0u);  // the bottom row is margin
    EXPECT_EQ(icon[3], 0u);
    EXPECT_TRUE(picture_icon_pixels(picture, 4, 2, 3, 2).empty());  // a stride shorter than a row
    EXPECT_TRUE(picture_icon_pixels(nullptr, 4, 2, 6, 2).empty());
}

}  // namespace
