#include "match/accent_fold.h"

#include "core/arena.h"
#include "core/text.h"

namespace {

// Base letters of U+00C0..U+017F, two characters per unit ("a " one letter, "ae" two, "  " none).
constexpr char kLatin[] =
    // U+00C0 À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "a a a a a a aec e e e e i i i i "
    // U+00D0 Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "d n o o o o o   o u u u u y thss"
    // U+00E0 à á â ã ä å æ ç è é ê ë ì í î ï
    "a a a a a a aec e e e e i i i i "
    // U+00F0 ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "d n o o o o o   o u u u u y thy "
    // U+0100 Ā ā Ă ă Ą ą Ć ć Ĉ ĉ Ċ ċ Č č Ď ď
    "a a a a a a c c c c c c c c d d "
    // U+0110 Đ đ Ē ē Ĕ ĕ Ė ė Ę ę Ě ě Ĝ ĝ Ğ ğ
    "d d e e e e e e e e e e g g g g "
    // U+0120 Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ Ĩ ĩ Ī ī Ĭ ĭ Į į
    "g g g g h h h h i i i i i i i i "
    // U+0130 İ ı Ĳ ĳ Ĵ ĵ Ķ ķ ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "i i ijijj j k k k l l l l l l l "
    // U+0140 ŀ Ł ł Ń ń Ņ ņ Ň ň ŉ Ŋ ŋ Ō ō Ŏ ŏ
    "l l l n n n n n n n n n o o o o "
    // U+0150 Ő ő Œ œ Ŕ ŕ Ŗ ŗ Ř ř Ś ś Ŝ ŝ Ş ş
    "o o oeoer r r r r r s s s s s s "
    // U+0160 Š š Ţ ţ Ť ť Ŧ ŧ Ũ ũ Ū ū Ŭ ŭ Ů ů
    "s s t t t t t t u u u u u u u u "
    // U+0170 Ű ű Ų ų Ŵ ŵ Ŷ ŷ Ÿ Ź ź Ż ż Ž ž ſ
    "u u u u w w y y y z z z z z z s ";
static_assert(sizeof kLatin == 2 * (0x180 - 0xC0) + 1, "two characters for each unit");

constexpr char16_t kFirst = 0xC0, kPast = 0x180;

bool is_mark(char16_t c) { return c >= 0x300 && c <= 0x36F; }

}  // namespace

int accent_base(char16_t c, char16_t out[2]) {
    if (c >= kFirst && c < kPast) {
        const char* p = kLatin + 2 * (c - kFirst);
        if (p[0] != ' ') {
            out[0] = char16_t(p[0]);
            if (p[1] == ' ') return 1;
            out[1] = char16_t(p[1]);
            return 2;
        }
    }
    if (is_mark(c)) return 0;
    out[0] = text_fold(c);
    return 1;
}

bool accent_any(const char16_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < kFirst) continue;
        if (is_mark(c)) return true;
        if (c < kPast && kLatin[2 * (c - kFirst)] != ' ') return true;
    }
    return false;
}

bool accent_fold(const char16_t* s, size_t n, Arena* arena, AccentFolded* out) {
    if (!out || !s || n > size_t(INT32_MAX) / 2) return false;
    const uint64_t cap = uint64_t{2} * n + 1;
    out->text = arena_new_array<char16_t>(arena, cap);
    out->start = arena_new_array<int32_t>(arena, cap);
    out->end = arena_new_array<int32_t>(arena, cap);
    if (!out->text || !out->start || !out->end) return false;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        char16_t base[2];
        const int count = accent_base(s[i], base);
        if (count == 0) {
            // A mark belongs to the letter before it; one at the very start stands for itself.
            if (k > 0) {
                for (size_t b = k; b > 0 && out->end[b - 1] == int32_t(i); --b) out->end[b - 1] = int32_t(i + 1);
                continue;
            }
            base[0] = s[i];
        }
        for (int b = 0; b < (count == 0 ? 1 : count); ++b) {
            out->text[k] = base[b];
            out->start[k] = int32_t(i);
            out->end[k] = int32_t(i + 1);
            ++k;
        }
    }
    out->text[k] = 0;
    out->length = k;
    return true;
}
