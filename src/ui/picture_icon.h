// A picture file shown as a row icon: its pixels scaled down into the icon square before the icon
// is made, so that a cached icon holds the icon's few kilobytes and not the whole decoded picture
// (a 4000 x 3000 photo decodes to 48 MB). The decoding and the icon itself are the shell's
// (icon_shell_win32.cpp); the scaling is here, the same on every platform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a w x h picture lies in a size x size square: scaled to fit with its aspect ratio kept
// (never wider or taller than the square, at least one pixel each way) and centred.
struct PictureFit {
    int x, y, w, h;
};
PictureFit picture_fit(int w, int h, int size);

// The square icon of a picture given as 32-bit pixels (0xAARRGGBB, not premultiplied, rows of
// stride pixels): each icon pixel is the average of the picture pixels it covers (weighted by
// their alpha), the margins are transparent. Returns size x size pixels in the same form; empty
// when the arguments make no picture.
std::vector<uint32_t> picture_icon_pixels(const uint32_t* pixels, int w, int h, size_t stride, int size);

// The bytes an icon of that size holds: its 32-bit colour bitmap and its 1-bit mask (rows of
// whole 16-bit words), the memory a cached picture icon takes.
size_t picture_icon_bytes(int size);
