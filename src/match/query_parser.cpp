/*
 * Classifies search-box text in a fixed order, after leading blanks are skipped. First "exit" or
 * "quit" as the whole text, then a first word of exactly "kill", then a tool word through
 * tool_match. Only when none of these applies are the cache key, stripped text, drive, extension
 * and scope fields filled. Small helpers skip slash runs, compare prefixes through text_fold, and
 * append into fixed buffers with truncation. is_scoped_query repeats the scope test of
 * classify_query on its own, using a scratch buffer.
 */
#include "match/query_parser.h"

#include <cstring>

#include "core/arena.h"
#include "core/text.h"
#include "match/tool_words.h"

namespace {

constexpr size_t kKillWordMax = 15;  // the first word is read up to this many units

constexpr bool is_slash(char16_t c) { return c == u'/' || c == u'\\'; }
constexpr bool is_ascii_alnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

const char16_t* skip_slashes(const char16_t* s) {
    while (is_slash(*s)) ++s;
    return s;
}

bool scope_set(const char16_t* scope_folder) { return scope_folder && scope_folder[0]; }

// Length of the word when s opens with it (any case), else 0.
size_t opens_with_ci(const char16_t* s, const char16_t* word) {
    size_t i = 0;
    for (; word[i]; ++i) {
        // An empty word returns 0, the same as no match. A text shorter than the word fails at its
        // terminator.
        if (!s[i] || text_fold(s[i]) != text_fold(word[i])) return 0;
    }
    return i;
}

// Appends s to buf at *at, keeping room for the terminator of a buffer of cap units.
void append_cut(char16_t* buf, size_t cap, size_t* at, const char16_t* s) {
    while (*s && *at + 1 < cap) buf[(*at)++] = *s++;
    // The terminator is written even when nothing fits, so cap must be at least 1 and *at below
    // cap. With cap 4, appending "abcdef" at 0 writes "abc" and a NUL at index 3.
    buf[*at] = 0;
}

}  // namespace

bool strip_folder_suffix(const char16_t* text, char16_t* out, size_t capacity) {
    size_t n = text_len(text);
    bool slash = false;
    while (n > 0 && (is_slash(text[n - 1]) || text_is_blank(text[n - 1]))) {
        slash = slash || is_slash(text[n - 1]);
        --n;
    }
    if (out && capacity) {
        // Cuts to capacity - 1 units so that the terminator always fits.
        size_t k = n < capacity - 1 ? n : capacity - 1;
        if (k) std::memcpy(out, text, k * sizeof(char16_t));
        out[k] = 0;
    }
    return slash;
}

bool is_extension_query(const char16_t* text) {
    if (!text) return false;
    for (size_t i = 0; text[i]; ++i) {
        // text[i + 2] is read only when text[i + 1] is '.', so the scan never passes the
        // terminator. "*.pdf" matches at i 0.
        if ((text[i] == u'*' || text[i] == u'?') && text[i + 1] == u'.' && is_ascii_alnum(text[i + 2])) return true;
    }
    for (size_t i = 0; text[i]; ++i) {
        // Only words that start the text or follow a blank are tried, so "next:pdf" does not
        // count.
        if (i > 0 && !text_is_blank(text[i - 1])) continue;
        for (const char16_t* word : {u"extension:", u"ext:"}) {
            size_t n = opens_with_ci(text + i, word);
            // A value must follow the colon directly: "ext:" alone or "ext: pdf" is no extension
            // query.
            if (n && text[i + n] && !text_is_blank(text[i + n])) return true;
        }
    }
    return false;
}

bool is_filter_keyword(std::u16string_view word) {
    for (const char16_t* k : {u"ext", u"extension", u"folder", u"folders", u"file", u"files", u"path", u"name"}) {
        if (text_equal_ci(word, k)) return true;
    }
    return false;
}

bool is_filter_keyword(const char16_t* word) { return word && is_filter_keyword(std::u16string_view(word)); }

bool is_scoped_query(const char16_t* text, const char16_t* scope_folder) {
    if (!scope_set(scope_folder)) return false;
    ScratchScope scope;
    // The buffer lives in scratch memory that is released when scope ends.
    auto* stripped = arena_new_array<char16_t>(scope.arena(), kQueryStrippedCap);
    if (!stripped) return false;
    strip_folder_suffix(text ? skip_blanks(text) : u"", stripped, kQueryStrippedCap);
    // Text made only of slashes, such as "\\", strips to nothing and is not scoped.
    return *skip_slashes(stripped) != 0;
}

ParsedQuery classify_query(const char16_t* text, const char16_t* scope_folder) {
    ParsedQuery p{};
    p.text = text ? skip_blanks(text) : u"";
    p.command = kQueryNone;
    p.command_argument = u"";
    p.tool = -1;

    if (text_equal_ci(p.text, u"exit") || text_equal_ci(p.text, u"quit")) {
        p.command = kQueryExit;
        return p;
    }

    // Counts the first word's units, stopping at 15. Only a count of exactly 4 can be "kill", so
    // "killer" (6) is no command and the cap only bounds the scan.
    size_t word = 0;
    while (word < kKillWordMax && p.text[word] && !text_is_blank(p.text[word])) ++word;
    if (word == 4 && opens_with_ci(p.text, u"kill")) {
        p.command = kQueryKill;
        p.command_argument = skip_blanks(p.text + word);
        return p;
    }

    const char16_t* rest = nullptr;
    // The text passed has its leading blanks already skipped, and rest points into it.
    int32_t tool = tool_match(p.text, &rest);
    if (tool >= 0) {
        p.command = kQueryTool;
        p.tool = tool;
        p.command_argument = rest;
        return p;
    }

    const bool scoped = scope_set(scope_folder);
    size_t at = 0;
    if (scoped) {
        // With a scope folder the key becomes "folder|text", cut so that it holds at most
        // kQueryCacheKeyCap - 1 units.
        append_cut(p.cache_key, kQueryCacheKeyCap, &at, scope_folder);
        append_cut(p.cache_key, kQueryCacheKeyCap, &at, u"|");
    }
    append_cut(p.cache_key, kQueryCacheKeyCap, &at, p.text);

    p.ends_with_slash = strip_folder_suffix(p.text, p.stripped, kQueryStrippedCap);
    // Only the text ":" alone counts, and only without a scope.
    p.is_drive_list = !scoped && p.text[0] == u':' && p.text[1] == 0;
    // The second unit must not be a slash, so "\\server" is excluded. A non-empty stripped text
    // excludes "\" alone. "\c" gives the filter "c".
    p.is_drive_filter = !scoped && p.stripped[0] && is_slash(p.text[0]) && !is_slash(p.text[1]);
    if (p.is_drive_filter) {
        size_t n = text_copy_to(p.drive_filter, kQueryDriveFilterCap, skip_slashes(p.text));
        while (n > 0 && text_is_blank(p.drive_filter[n - 1])) p.drive_filter[--n] = 0;
    }
    // The test runs on the stripped text, so trailing slashes and blanks do not affect it.
    p.is_extension_query = is_extension_query(p.stripped);
    const char16_t* name = skip_slashes(p.stripped);
    // A scope folder alone is not enough: a name must remain after the leading slashes.
    p.is_scoped = scoped && name[0];
    if (p.is_scoped) text_copy_to(p.scope_name, kQueryStrippedCap, name);
    return p;
}

const char* query_command_name(QueryCommand command) {
    switch (command) {
    case kQueryExit: return "exit";
    case kQueryKill: return "kill";
    case kQueryTool: return "tool";
    case kQueryNone: break;
    }
    return "none";
}
