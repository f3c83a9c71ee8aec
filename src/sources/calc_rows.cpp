#include "sources/calc_rows.h"

#include <string>

#include "core/row.h"
#include "core/text.h"
#include "sources/calculator.h"

namespace {

constexpr int32_t kCalcScore = 10000;  // the pipeline puts it first whatever the other rows score

}  // namespace

int32_t calc_rows(const char16_t* text, RowList* out) {
    if (!text || !out) return 0;
    const std::u16string_view t = text_view(text);
    if (t.size() > kCalcMaxText) return 0;
    // The user's number format is read for every expression: it is cheap, and a change in the
    // regional settings shows at the next key.
    const CalcLocale locale = calc_locale_from_os();
    CalcResult r;
    const int outcome = calc_evaluate(t, locale, &r);
    if (outcome == kCalcNone) return 0;
    Row row{};
    row.tag = tag::kCalc;
    row.score = kCalcScore;
    if (outcome == kCalcInfo) {
        row.kind = kKindInfo;
        row.title = text_copy_view(r.message, out->arena);
        row.subtitle = text_copy_view(t, out->arena);
        if (!row.title || !row.subtitle) {
            if (!out->arena) row_free(&row);
            return 0;
        }
    } else {
        row.kind = kKindCopyText;
        row.title = text_copy_view(r.display, out->arena);
        row.subtitle = text_copy(u"Calculator \u00b7 Enter copies the value, Tab for more", out->arena);
        row.target = text_copy_view(r.value, out->arena);
        row.argument = text_copy_view(r.equation, out->arena);
        row.number = static_cast<int32_t>(r.grouped.size());
        if (!row.title || !row.subtitle || !row.target || !row.argument) {
            if (!out->arena) row_free(&row);
            return 0;
        }
    }
    return rowlist_add(out, &row) == 0 ? 1 : 0;  // a failed add has freed the row's texts
}

bool calc_row_is_value(const Row* row) {
    return row && row->tag == tag::kCalc && row->kind == kKindCopyText && row->target && row->target[0];
}
