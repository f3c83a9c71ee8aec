#include "sources/password.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/row.h"
#include "platform/platform.h"
#include "platform/secure_random.h"
#include "sources/password_words.h"

namespace {

constexpr char16_t kConsonants[] = u"bcdfghjklmnpqrstvwxyz";
constexpr char16_t kVowels[] = u"aeiou";
constexpr char16_t kSymbols[] = u"!@#$%^&*?+-";
constexpr uint32_t kConsonantCount = 21;
constexpr uint32_t kVowelCount = 5;
constexpr uint32_t kSymbolCount = 11;
static_assert(sizeof kConsonants / sizeof kConsonants[0] == kConsonantCount + 1);
static_assert(sizeof kVowels / sizeof kVowels[0] == kVowelCount + 1);
static_assert(sizeof kSymbols / sizeof kSymbols[0] == kSymbolCount + 1);

constexpr int kGroup = 6;
// A grouped password that with its terminator needs more than this is not made.
constexpr size_t kGroupedMax = 159;
constexpr size_t kWordMax = 63;  // longer words are cut and never count as a number
constexpr int kMaxRejections = 100;

constexpr char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

bool word_is(const char16_t* w, size_t n, const char16_t* lit) {
    size_t i = 0;
    for (; i < n; ++i)
        if (!lit[i] || w[i] != lit[i]) return false;
    return lit[i] == 0;
}

bool next_word(RandomDraws& d, uint32_t& v) {
    if (d.failed) return false;
    if (d.have - d.used < 4) {
        if (!platform().random || !os_random().fill(d.bytes, sizeof d.bytes)) {
            d.failed = true;
            d.have = d.used = 0;
            return false;
        }
        d.have = sizeof d.bytes;
        d.used = 0;
    }
    const unsigned char* b = d.bytes + d.used;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    d.used += 4;
    return true;
}

// The letter at a position of a group before digits, case and symbols are placed.
template <typename Draw>
bool letter(Draw& draw, int pos, char16_t& out) {
    uint32_t i;
    if (pos % 2 == 0) {
        if (!draw(kConsonantCount, i)) return false;
        out = kConsonants[i];
    } else {
        if (!draw(kVowelCount, i)) return false;
        out = kVowels[i];
    }
    return true;
}

// Where the symbol goes: from start forward (round the group) to the first position that holds
// neither the digit nor the capital.
uint32_t symbol_position(uint32_t start, uint32_t digit_at, uint32_t upper_at, int g) {
    uint32_t at = start;
    while (at == digit_at || at == upper_at) at = (at + 1) % uint32_t(g);
    return at;
}

// The capital's position: drawn, and moved one on when it fell on the digit.
uint32_t upper_position(uint32_t drawn, uint32_t digit_at, int g) {
    return drawn == digit_at ? (drawn + 1) % uint32_t(g) : drawn;
}

// Bits of an even (consonant) or odd (vowel) position's letter.
double letter_bits(int pos) { return std::log2(double(pos % 2 == 0 ? kConsonantCount : kVowelCount)); }

void add_row(RowList* out, const char16_t* title, const char16_t* subtitle, const char16_t* target, int32_t kind,
             int32_t score, char tag_letter, int32_t sub_kind = 0) {
    int32_t from = out->count;
    if (rowlist_add_fields(out, title, subtitle, nullptr, target, kind, score) != 0) return;
    rowlist_set_tag(out, from, tag_letter);
    out->items[from].sub_kind = sub_kind;
}

// The fewest passphrase words that reach 64 bits with the list this build carries.
int32_t default_words() {
    const double per_word = std::log2(double(password_words().size()));
    int32_t n = 1;
    while (n < kPassphraseWordsMax && n * per_word + std::log2(100.0) < kPasswordMinBits) ++n;
    return n;
}

}  // namespace

namespace {

// The group itself, for any draw function: the passwords draw inline, the tests through a
// std::function that walks every choice.
template <typename Draw>
bool readable_group(int g, bool symbols, bool alpha, char16_t* out, Draw&& draw) {
    for (int p = 0; p < g; ++p)
        if (!letter(draw, p, out[p])) return false;
    uint32_t r;
    if (alpha) {
        for (int p = 0; p < g; ++p) {
            if (!draw(2, r)) return false;
            if (r == 1) out[p] = upper(out[p]);
        }
        return true;
    }
    uint32_t digit_at, digit;
    if (!draw(uint32_t(g), digit_at) || !draw(10, digit)) return false;
    out[digit_at] = char16_t(u'0' + digit);
    uint32_t upper_at = uint32_t(g);  // none
    if (g >= 3) {
        if (!draw(uint32_t(g), upper_at)) return false;
        upper_at = upper_position(upper_at, digit_at, g);
        out[upper_at] = upper(out[upper_at]);
    }
    if (symbols && g >= 4) {
        uint32_t start, which;
        if (!draw(uint32_t(g), start) || !draw(kSymbolCount, which)) return false;
        out[symbol_position(start, digit_at, upper_at, g)] = kSymbols[which];
    }
    return true;
}

}  // namespace

bool readable_group_with(int g, bool symbols, bool alpha, char16_t* out, const PasswordDraw& draw) {
    return readable_group(g, symbols, alpha, out, draw);
}

namespace {

double group_bits_counted(int g, bool symbols, bool alpha) {
    if (alpha) {
        double bits = 0;
        for (int p = 0; p < g; ++p) bits += letter_bits(p) + 1;  // a letter and its case
        return bits;
    }
    // The output names the digit's, the capital's and the symbol's positions (each is the only
    // one of its kind in the group), the digit and the symbol, and the letters everywhere else
    // (a capital is still its letter). So its entropy is that of the positions, plus the digit
    // and the symbol, plus the letters the digit and the symbol did not replace.
    const bool has_upper = g >= 3, has_symbol = symbols && g >= 4;
    const int n = g;
    std::vector<double> joint(size_t(n * n * n), 0.0);  // P(digit at, capital at, symbol at)
    double letters = 0;                                  // E[bits of the letters left]
    const double each = 1.0 / (double(n) * n * n);
    for (int d = 0; d < n; ++d)
        for (int u0 = 0; u0 < n; ++u0)
            for (int s0 = 0; s0 < n; ++s0) {
                const uint32_t u = has_upper ? upper_position(uint32_t(u0), uint32_t(d), g) : 0;
                const uint32_t s = has_symbol ? symbol_position(uint32_t(s0), uint32_t(d), has_upper ? u : uint32_t(g), g) : 0;
                joint[size_t((d * n + int(u)) * n + int(s))] += each;
                for (int p = 0; p < g; ++p)
                    if (p != d && !(has_symbol && uint32_t(p) == s)) letters += each * letter_bits(p);
            }
    double positions = 0;
    for (double q : joint)
        if (q > 0) positions -= q * std::log2(q);
    return positions + std::log2(10.0) + (has_symbol ? std::log2(double(kSymbolCount)) : 0) + letters;
}

}  // namespace

double readable_group_bits(int g, bool symbols, bool alpha) {
    if (g <= 0 || g > kGroup) return 0;
    // Counted once for each group shape: a password row is made on every keystroke.
    static const auto table = [] {
        std::array<double, kGroup * 4> t{};
        for (int n = 1; n <= kGroup; ++n)
            for (int k = 0; k < 4; ++k) t[size_t((n - 1) * 4 + k)] = group_bits_counted(n, k & 1, k & 2);
        return t;
    }();
    return table[size_t((g - 1) * 4 + (symbols ? 1 : 0) + (alpha ? 2 : 0))];
}

double password_bits(const PasswordOptions& o) {
    switch (o.style) {
        case PasswordStyle::Pin: return o.length * std::log2(10.0);
        case PasswordStyle::Words:
            return o.length * std::log2(double(password_words().size())) + std::log2(100.0);
        case PasswordStyle::Alpha:
        case PasswordStyle::Readable: {
            const bool alpha = o.style == PasswordStyle::Alpha;
            double bits = 0;
            for (int32_t done = 0; done < o.length; done += kGroup) {
                const int g = o.length - done < kGroup ? int(o.length - done) : kGroup;
                bits += readable_group_bits(g, o.symbols && !alpha, alpha);
            }
            return bits;
        }
    }
    return 0;
}

RandomDraws::~RandomDraws() {
    // The bytes decided a password; do not leave them on the stack.
    volatile unsigned char* p = bytes;
    for (size_t i = 0; i < sizeof bytes; ++i) p[i] = 0;
}

PasswordOptions password_options(const char16_t* text) {
    int32_t length = 0;  // 0: none given
    PasswordStyle style = PasswordStyle::Readable;
    bool symbols = false;
    const char16_t* s = text ? text : u"";
    while (*s) {
        while (blank(*s)) ++s;
        if (!*s) break;
        char16_t w[kWordMax];
        size_t n = 0;
        bool cut = false;
        for (; *s && !blank(*s); ++s) {
            if (n < kWordMax) w[n++] = lower(*s);
            else cut = true;
        }
        bool digits = !cut;
        for (size_t i = 0; i < n && digits; ++i) digits = w[i] >= u'0' && w[i] <= u'9';
        if (digits) {
            // Read without wrapping: anything past the largest length is simply out of range.
            uint32_t v = 0;
            for (size_t i = 0; i < n && v <= uint32_t(kPasswordLengthMax); ++i) v = v * 10 + uint32_t(w[i] - u'0');
            if (v >= uint32_t(kPasswordLengthMin) && v <= uint32_t(kPasswordLengthMax)) length = int32_t(v);
        } else if (word_is(w, n, u"symbols") || word_is(w, n, u"sym")) {
            symbols = true;
        } else if (word_is(w, n, u"pin") || word_is(w, n, u"digits") || word_is(w, n, u"numeric")) {
            style = PasswordStyle::Pin;
        } else if (word_is(w, n, u"alpha") || word_is(w, n, u"letters")) {
            style = PasswordStyle::Alpha;
        } else if (word_is(w, n, u"words") || word_is(w, n, u"passphrase")) {
            style = PasswordStyle::Words;
        }
    }
    PasswordOptions o;
    o.style = style;
    o.symbols = symbols;
    switch (style) {
        case PasswordStyle::Words:
            o.length = length == 0 ? default_words() : (length > kPassphraseWordsMax ? kPassphraseWordsMax : length);
            break;
        case PasswordStyle::Pin: o.length = length == 0 ? 6 : length; break;
        default: o.length = length == 0 ? 18 : length; break;
    }
    return o;
}

bool random_below(RandomDraws& draws, uint32_t n, uint32_t& out) {
    out = 0;
    if (n < 2) return !draws.failed;
    // Words at or above the last whole multiple of n would favour the small results.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % n);
    for (int attempt = 0; attempt < kMaxRejections; ++attempt) {
        uint32_t v;
        if (!next_word(draws, v)) return false;
        if (v < limit) {
            out = v % n;
            return true;
        }
    }
    draws.failed = true;
    return false;
}

int32_t readable_password(RandomDraws& draws, int32_t length, bool symbols, bool alpha, char16_t* buf, size_t capacity) {
    if (!buf || capacity == 0) return 0;
    buf[0] = 0;
    if (length <= 0) return 0;
    const size_t groups = (size_t(length) + kGroup - 1) / kGroup;
    const size_t total = size_t(length) + groups - 1;
    if (total + 1 > kGroupedMax || total + 1 > capacity) return 0;
    size_t at = 0;
    for (int32_t done = 0; done < length; done += kGroup) {
        int g = length - done < kGroup ? int(length - done) : kGroup;
        if (done > 0) buf[at++] = u'-';
        if (!readable_group(g, symbols, alpha, buf + at,
                            [&draws](uint32_t n, uint32_t& v) { return random_below(draws, n, v); })) {
            buf[0] = 0;
            return 0;
        }
        at += size_t(g);
    }
    buf[at] = 0;
    return int32_t(at);
}

int32_t pin_password(RandomDraws& draws, int32_t length, char16_t* buf, size_t capacity) {
    if (!buf || capacity == 0) return 0;
    buf[0] = 0;
    if (length <= 0 || size_t(length) + 1 > capacity) return 0;
    for (int32_t i = 0; i < length; ++i) {
        uint32_t v;
        if (!random_below(draws, 10, v)) {
            buf[0] = 0;
            return 0;
        }
        buf[i] = char16_t(u'0' + v);
    }
    buf[length] = 0;
    return length;
}

int32_t passphrase(RandomDraws& draws, int32_t words, char16_t* buf, size_t capacity) {
    if (!buf || capacity == 0) return 0;
    buf[0] = 0;
    if (words <= 0 || capacity < 4) return 0;
    const std::span<const std::u16string_view> words_list = password_words();
    size_t at = 0;
    for (int32_t i = 0; i < words; ++i) {
        uint32_t pick;
        if (!random_below(draws, uint32_t(words_list.size()), pick)) {
            buf[0] = 0;
            return 0;
        }
        const std::u16string_view w = words_list[pick];
        size_t n = w.size() + (i > 0 ? 1 : 0);
        // Keep room for the closing "-" and two digits with the terminator.
        if (at + n + 4 > capacity) break;
        if (i > 0) buf[at++] = u'-';
        for (char16_t c : w) buf[at++] = c;
    }
    if (at == 0) return 0;
    uint32_t tens, ones;
    if (!random_below(draws, 10, tens) || !random_below(draws, 10, ones)) {
        buf[0] = 0;
        return 0;
    }
    buf[at++] = u'-';
    buf[at++] = char16_t(u'0' + tens);
    buf[at++] = char16_t(u'0' + ones);
    buf[at] = 0;
    return int32_t(at);
}


void password_rows(const char16_t* argument, RowList* out) {
    if (!out) return;
    const char16_t* s = argument ? argument : u"";
    while (blank(*s)) ++s;
    if (!*s) {
        add_row(out, u"Password generator", u"gen 24 symbols, gen pin 8, gen words 5 - Enter copies", nullptr, kKindInfo,
                90, tag::kUtility);
        return;
    }
    PasswordOptions o = password_options(s);
    RandomDraws draws;
    char16_t text[kPasswordBuffer];
    int32_t n = 0;
    const char* subtitle_format = "%d chars, %d bits - Enter copies - type to regenerate";
    switch (o.style) {
        case PasswordStyle::Pin:
            n = pin_password(draws, o.length, text, kPasswordBuffer);
            subtitle_format = "%d digits, %d bits - Enter copies - type to regenerate";
            break;
        case PasswordStyle::Words:
            n = passphrase(draws, o.length, text, kPasswordBuffer);
            subtitle_format = "%d words, %d bits - Enter copies - type to regenerate";
            break;
        case PasswordStyle::Alpha: n = readable_password(draws, o.length, false, true, text, kPasswordBuffer); break;
        case PasswordStyle::Readable: n = readable_password(draws, o.length, o.symbols, false, text, kPasswordBuffer); break;
    }
    if (draws.failed) {
        add_row(out, u"No password: the system random generator failed",
                u"Windows could not supply random numbers - try again", nullptr, kKindInfo, 90, tag::kInfo);
        return;
    }
    if (n <= 0) return;
    char16_t subtitle[96];
    // Whole bits, rounded down: the strength is never overstated.
    text_format(subtitle, sizeof subtitle / sizeof subtitle[0], subtitle_format, int(o.length),
                int(std::floor(password_bits(o) + 1e-9)));
    add_row(out, text, subtitle, text, kKindCopyText, 100, tag::kUtility, kCopySecret);
    volatile char16_t* wipe = text;
    for (size_t i = 0; i < kPasswordBuffer; ++i) wipe[i] = 0;
}
