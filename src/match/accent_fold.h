// Latin letters with diacritics as their base letters, so that "parametres" finds "Paramètres" and
// "Æther" finds "aether": é è ê ë → e, ü → u, ç → c, ñ → n, ø → o, æ → ae, œ → oe, ß → ss, þ → th,
// and so on through Latin-1 and Latin Extended-A, upper and lower case alike; combining marks
// (U+0300–U+036F) that follow a letter are dropped. Other units fold as text_fold does.
#pragma once
#include <cstddef>
#include <cstdint>

struct Arena;

// The base spelling of one unit, lower case: writes one or two units to out and returns how many,
// 0 for a combining mark; a unit without a base letter is written as text_fold gives it.
int accent_base(char16_t c, char16_t out[2]);

// Whether any unit of s (n units) has a base spelling other than its text_fold: the texts that
// matching without accents can tell apart from matching as written.
bool accent_any(const char16_t* s, size_t n);

// A text in base letters and, for each of its units, the span of the original units it came from:
// [start[k], end[k]). A letter spelled with two units (æ → ae) gives both the same span; a combining
// mark is taken into the span of the letter before it.
struct AccentFolded {
    char16_t* text;  // null-terminated
    int32_t* start;
    int32_t* end;
    size_t length;
};

// Folds the first n units of s into arena; false when the arena has no room.
bool accent_fold(const char16_t* s, size_t n, Arena* arena, AccentFolded* out);
