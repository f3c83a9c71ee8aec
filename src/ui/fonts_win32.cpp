// The face test and the three fonts, created with GDI for the current DPI.
#include <windows.h>

#include <initializer_list>

#include "ui/fonts.h"
#include "ui/gdi_tally.h"
#include "ui/metrics.h"
#include "ui/system_look.h"
#include "ui/renderer.h"
#include "ui/text_measure.h"

namespace {

constexpr wchar_t kPreferredFace[] = L"Cascadia Code";
constexpr wchar_t kFallbackFace[] = L"Segoe UI";

// Set to 0 before the test runs, so a failed CreateFontW counts as missing and is never tried
// again.
int g_face_state = -1;  // -1 not tested yet, 0 missing, 1 installed

// Compares two nul-terminated strings, folding only A to Z to lower case.
bool equal_ci_ascii(const wchar_t* a, const wchar_t* b) {
    for (;; a++, b++) {
        wchar_t ca = (*a >= L'A' && *a <= L'Z') ? wchar_t(*a + 32) : *a;
        wchar_t cb = (*b >= L'A' && *b <= L'Z') ? wchar_t(*b + 32) : *b;
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// A negative height asks for the character height, not the cell height. Example: 10 points,
// text_scale 100, DPI 96 gives -MulDiv(1000, 96, 7200) = -13.
HFONT font_create(int points, const wchar_t* face) {
    // Windows' text size scales every font (system_look.h).
    int height = -MulDiv(points * text_scale(), dpi_current(), 72 * 100);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (font) gdi_tally_made();
    return font;
}

// A null font leaves the slot as it was. The measurer is told to let go of its font before the old
// font is deleted, so it holds no font that is being deleted.
void font_replace(UiFont* slot, HFONT font) {
    if (!font) return;  // keep the previous font
    text_measure_gdi_release_font();
    if (*slot && DeleteObject(static_cast<HFONT>(*slot))) gdi_tally_deleted();
    *slot = font;
}

}  // namespace

// GDI substitutes another face for one that is not installed; reading the selected face back
// tells whether the requested one exists.
bool font_face_cascadia_installed() {
    if (g_face_state >= 0) return g_face_state == 1;
    g_face_state = 0;
    HFONT font = CreateFontW(0, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kPreferredFace);
    if (!font) return false;
    gdi_tally_made();
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[33] = {};
        // The buffer has room for 32 characters plus the terminator; the face counts as installed
        // only when GDI reports the requested name.
        if (GetTextFaceW(dc, 32, face) > 0 && equal_ci_ascii(face, kPreferredFace)) g_face_state = 1;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    if (DeleteObject(font)) gdi_tally_deleted();
    return g_face_state == 1;
}

// Builds the fonts again for the current DPI and text size; any font that fails keeps its previous
// one, and the style is applied to the new set.
void fonts_create() {
    const wchar_t* face = font_face_cascadia_installed() ? kPreferredFace : kFallbackFace;
    UiFonts& f = fonts();
    font_replace(&f.large_font, font_create(kFontPointsLarge, face));
    font_replace(&f.medium_font, font_create(kFontPointsMedium, face));
    font_replace(&f.small_font, font_create(kFontPointsSmall, face));
    style_apply(ui_ctx());
}

// The slots end up null even when DeleteObject fails; the style is then applied to the empty set.
void fonts_destroy() {
    text_measure_gdi_release_font();
    UiFonts& f = fonts();
    for (UiFont* slot : {&f.large_font, &f.medium_font, &f.small_font}) {
        if (*slot && DeleteObject(static_cast<HFONT>(*slot))) gdi_tally_deleted();
        *slot = nullptr;
    }
    style_apply(ui_ctx());
}
