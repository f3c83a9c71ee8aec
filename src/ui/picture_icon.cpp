#include "ui/picture_icon.h"

#include <algorithm>

PictureFit picture_fit(int w, int h, int size) {
    if (w <= 0 || h <= 0 || size <= 0) return PictureFit{0, 0, 0, 0};
    int fw = size, fh = size;
    // 64-bit products: a picture may be tens of thousands of pixels wide.
    if (w >= h) fh = static_cast<int>(std::max<int64_t>(1, (int64_t{size} * h + w / 2) / w));
    else fw = static_cast<int>(std::max<int64_t>(1, (int64_t{size} * w + h / 2) / h));
    return PictureFit{(size - fw) / 2, (size - fh) / 2, fw, fh};
}

std::vector<uint32_t> picture_icon_pixels(const uint32_t* pixels, int w, int h, size_t stride, int size) {
    if (!pixels || w <= 0 || h <= 0 || size <= 0 || stride < static_cast<size_t>(w)) return {};
    const PictureFit fit = picture_fit(w, h, size);
    std::vector<uint32_t> out(static_cast<size_t>(size) * size, 0);
    // Each icon pixel averages the block of picture pixels it covers (a box filter); a picture
    // smaller than the icon repeats its pixels instead.
    std::vector<int> col_from(static_cast<size_t>(fit.w) + 1);
    for (int i = 0; i <= fit.w; ++i) col_from[i] = static_cast<int>(int64_t{i} * w / fit.w);
    for (int oy = 0; oy < fit.h; ++oy) {
        const int y0 = static_cast<int>(int64_t{oy} * h / fit.h);
        const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{oy + 1} * h / fit.h));
        uint32_t* row = out.data() + static_cast<size_t>(fit.y + oy) * size + fit.x;
        for (int ox = 0; ox < fit.w; ++ox) {
            const int x0 = col_from[ox], x1 = std::max(x0 + 1, col_from[ox + 1]);
            // Colours are summed weighted by alpha, so transparent pixels lend no colour.
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* p = pixels + static_cast<size_t>(y) * stride;
                for (int x = x0; x < x1; ++x) {
                    const uint32_t c = p[x], ca = c >> 24;
                    a += ca;
                    r += ca * ((c >> 16) & 0xFF);
                    g += ca * ((c >> 8) & 0xFF);
                    b += ca * (c & 0xFF);
                }
            }
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            if (a == 0) continue;  // wholly transparent
            const uint32_t oa = static_cast<uint32_t>((a + n / 2) / n);
            const uint32_t orr = static_cast<uint32_t>((r + a / 2) / a), og = static_cast<uint32_t>((g + a / 2) / a),
                           ob = static_cast<uint32_t>((b + a / 2) / a);
            row[ox] = oa << 24 | orr << 16 | og << 8 | ob;
        }
    }
    return out;
}

size_t picture_icon_bytes(int size) {
    if (size <= 0) return 0;
    const size_t s = static_cast<size_t>(size);
    const size_t mask_row = (s + 15) / 16 * 2;
    return s * s * 4 + mask_row * s;
}
