/*
 * Scores file rows against the typed text, joins folder and name into a full path, and removes
 * repeated paths when two queries of one search append to the same list. The duplicate check works
 * on case-folded copies held in a scratch arena that lives only for the call, so the set of views
 * never outlives its strings.
 */
#include "indexers/file_rows.h"

#include <unordered_set>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "match/fuzzy.h"

namespace {
// True only for a letter followed by a colon, such as "C:" or "d:"; "C:\" and "1:" are not drives
// here.
bool is_drive(std::u16string_view s) {
    return s.size() == 2 && s[1] == u':' && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
}
}  // namespace

int32_t file_row_score(const char16_t* scoring_text, const char16_t* file_name) {
    if (!scoring_text || !*scoring_text) return 0;
    const char16_t* name = file_name ? file_name : u"";
    int32_t best = fuzzy_score(scoring_text, name, 110, 100, 90);
    const char16_t* last = nullptr;
    for (const char16_t* p = scoring_text; *p; ++p)
        if (*p == u'\\' || *p == u'/') last = p;
    if (last && last[1]) {
        int32_t tail = fuzzy_score(last + 1, name, 110, 100, 90);
        if (tail > best) best = tail;
    }
    // When both the whole-text score and the tail score are negative, the row still gets 55.
    // Otherwise the larger of the two is kept.
    return best < 0 ? 55 : best;
}

std::u16string file_join_path(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty()) {
        std::u16string out(name);
        if (is_drive(name)) out += u'\\';
        return out;
    }
    std::u16string out(folder);
    // A backslash is added only when the folder does not already end in a separator: "C:\" + "a"
    // gives "C:\a", and "C:\x" + "a" gives "C:\x\a".
    if (out.back() != u'\\' && out.back() != u'/') out += u'\\';
    out += name;
    return out;
}

void file_rows_drop_repeated_paths(RowList* rows, int32_t from, int32_t second_from) {
    if (!rows || second_from >= rows->count) return;
    ScratchScope scratch;
    std::unordered_set<std::u16string_view> seen;
    seen.reserve(static_cast<size_t>(rows->count - from) * 2);
    auto folded = [&](const char16_t* s) -> std::u16string_view {
        size_t n = text_len(s);
        char16_t* copy = arena_new_array<char16_t>(scratch.arena(), n + 1);
        if (!copy) return {};
        for (size_t i = 0; i < n; ++i) copy[i] = text_fold(s[i]);
        copy[n] = 0;
        return std::u16string_view(copy, n);
    };
    for (int32_t i = from; i < second_from; ++i) seen.insert(folded(rows->items[i].subtitle));
    // Rows before second_from are only recorded. Kept rows are written over dropped ones in place,
    // so the survivors keep their order.
    int32_t kept = second_from;
    for (int32_t i = second_from; i < rows->count; ++i) {
        Row& r = rows->items[i];
        if (!seen.insert(folded(r.subtitle)).second) {
            // With no arena behind the list, the row owns its strings and is freed here; arena
            // rows go away with their arena.
            if (!rows->arena) row_free(&r);
            continue;
        }
        if (kept != i) rows->items[kept] = r;
        ++kept;
    }
    rows->count = kept;
}
