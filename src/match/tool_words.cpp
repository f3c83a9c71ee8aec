#include "match/tool_words.h"

namespace {

struct ToolWords {
    int32_t tool;
    const char16_t* word;
};

// In the order they are tried.
constexpr ToolWords kWords[] = {
    {kToolPassword, u"gen"},
    {kToolPassword, u"pw"},
    {kToolUninstall, u"uninstall"},
    {kToolSystem, u"sys"},
    {kToolWindows, u"switch"},
};

constexpr bool is_space_or_tab(char16_t c) { return c == u' ' || c == u'\t'; }
constexpr char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Length of the word when text opens with it (any case) and it ends there, else 0.
int word_opens(const char16_t* text, const char16_t* word) {
    int i = 0;
    for (; word[i]; ++i) {
        if (!text[i] || fold(text[i]) != fold(word[i])) return 0;
    }
    return (text[i] == 0 || is_space_or_tab(text[i])) ? i : 0;
}

}  // namespace

int32_t tool_match(const char16_t* text, const char16_t** rest) {
    if (rest) *rest = u"";
    if (!text) return -1;
    while (is_space_or_tab(*text)) ++text;
    if (!*text) return -1;
    for (const ToolWords& w : kWords) {
        const int n = word_opens(text, w.word);
        if (!n) continue;
        const char16_t* r = text + n;
        while (is_space_or_tab(*r)) ++r;
        if (rest) *rest = r;
        return w.tool;
    }
    return -1;
}
