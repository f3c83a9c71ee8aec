/*
 * Parses a small SELECT dialect of Windows Search SQL and runs it over the fixture's items.
 * tokenize splits the UTF-16 text into tokens. Parser builds the WHERE clause as Statement::Node
 * entries in the statement's nodes vector, linked by index. TermParser does the same for the text
 * of CONTAINS or FREETEXT, in the terms vector. evaluate passes every item through eval using
 * three-valued logic, keeps those that come out true, then sorts and truncates them. It reads each
 * selected column through column_value. Values come from raw_value, which derives them from the
 * item's path and folder flag; only column_value applies the fixture's NULL flags.
 */
#include "peer_sql.h"

#include <algorithm>
#include <array>

namespace wsp {
namespace {

constexpr int kMaxDepth = 64;  // nesting of conditions and terms; deeper is an error, not a crash

// Folds only ASCII A to Z, so non-ASCII letters that differ only in case still compare unequal.
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equal_ci(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool equal_ci(std::u16string_view a, const char* b) {
    size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || fold(a[i]) != fold(static_cast<char16_t>(static_cast<unsigned char>(b[i])))) return false;
    return i == a.size();
}

bool starts_with_ci(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && equal_ci(s.substr(0, prefix.size()), prefix);
}

int compare_ci(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::u16string ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
    return out;
}

// Replaces every unit at or above 0x80 with '?', which lets names be placed in the narrow error
// messages.
std::string narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// ---- properties --------------------------------------------------------------------------------

struct PropName {
    Prop prop;
    const char* name;
};
constexpr std::array<PropName, 11> kProps = {{
    {Prop::ItemName, "System.ItemName"},
    {Prop::FileName, "System.FileName"},
    {Prop::ItemNameDisplay, "System.ItemNameDisplay"},
    {Prop::ItemFolderPathDisplay, "System.ItemFolderPathDisplay"},
    {Prop::ItemPathDisplay, "System.ItemPathDisplay"},
    {Prop::ItemUrl, "System.ItemUrl"},
    {Prop::FileExtension, "System.FileExtension"},
    {Prop::Kind, "System.Kind"},
    {Prop::ItemType, "System.ItemType"},
    {Prop::FileAttributes, "System.FileAttributes"},
    {Prop::SearchRank, "System.Search.Rank"},
}};

// These two properties are ordered and compared as integers; every other property is compared as
// case-insensitive text.
bool numeric(Prop p) { return p == Prop::FileAttributes || p == Prop::SearchRank; }

std::u16string_view name_of(const Item& item) {
    std::u16string_view p = item.path;
    size_t slash = p.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? p : p.substr(slash + 1);
}

std::u16string folder_of(const Item& item) {
    std::u16string_view p = item.path;
    size_t slash = p.find_last_of(u'\\');
    if (slash == std::u16string_view::npos) return {};
    std::u16string folder(p.substr(0, slash));
    // "C:\d\a.txt" gives "C:\d" and "C:\a.txt" gives "C:\". A path without a backslash gives an
    // empty string, not a missing value.
    if (folder.size() == 2 && folder[1] == u':') folder.push_back(u'\\');  // a drive's own items
    return folder;
}

// ".ext" of a file's name from its last dot; none for folders and names without one.
std::optional<std::u16string> extension_of(const Item& item) {
    if (item.folder) return std::nullopt;
    std::u16string_view name = name_of(item);
    size_t dot = name.find_last_of(u'.');
    // "a." has none, "a.tar.gz" gives ".gz", and ".profile" gives ".profile".
    if (dot == std::u16string_view::npos || dot + 1 == name.size()) return std::nullopt;
    return std::u16string(name.substr(dot));
}

struct KindOf {
    const char* extensions;  // ";"-separated, lower case
    const char* kind;
};
constexpr std::array<KindOf, 7> kKinds = {{
    {"txt;doc;docx;pdf;rtf;odt;xls;xlsx;ppt;pptx;md;csv", "document"},
    {"png;jpg;jpeg;gif;bmp;tif;tiff;ico;webp", "picture"},
    {"mp3;wav;flac;ogg;wma;m4a", "music"},
    {"mp4;avi;mkv;mov;wmv", "video"},
    {"exe;com;bat;cmd;msi", "program"},
    {"lnk;url", "link"},
    {"zip;7z;rar;cab", "compressed"},
}};

std::optional<std::u16string> kind_of(const Item& item) {
    if (item.folder) return ascii("folder");
    std::optional<std::u16string> ext = extension_of(item);
    if (!ext) return std::nullopt;
    // Drops the leading dot and compares without regard to ASCII case, so "Photo.JPG" is a
    // picture. The first list that holds the extension decides the kind.
    std::u16string_view e = std::u16string_view(*ext).substr(1);
    for (const KindOf& k : kKinds) {
        std::string_view list(k.extensions);
        size_t i = 0;
        while (i <= list.size()) {
            size_t end = list.find(';', i);
            if (end == std::string_view::npos) end = list.size();
            if (equal_ci(e, std::string(list.substr(i, end - i)).c_str())) return ascii(k.kind);
            i = end + 1;
        }
    }
    return std::nullopt;
}

// A property's value as the index holds it (the NULL flags of the fixture do not apply here).
std::optional<std::u16string> raw_value(Prop p, const Item& item, int32_t rank) {
    switch (p) {
        case Prop::ItemName:
        case Prop::FileName: return std::u16string(name_of(item));
        case Prop::ItemNameDisplay: {
            std::u16string name(name_of(item));
            std::optional<std::u16string> ext = extension_of(item);
            // Strips the extension only when the name is longer than it: "a.txt" gives "a", but
            // ".txt" stays ".txt".
            if (ext && ext->size() < name.size()) name.resize(name.size() - ext->size());
            return name;
        }
        case Prop::ItemFolderPathDisplay: return folder_of(item);
        case Prop::ItemPathDisplay: return item.path;
        case Prop::ItemUrl: {
            // "C:\d\a.txt" becomes "file:C:/d/a.txt".
            std::u16string url = u"file:" + item.path;
            std::replace(url.begin(), url.end(), u'\\', u'/');
            return url;
        }
        case Prop::FileExtension: return extension_of(item);
        case Prop::Kind: return kind_of(item);
        // A file without an extension has no ItemType, so it reads as NULL in WHERE.
        case Prop::ItemType: return item.folder ? ascii("Directory") : extension_of(item);
        case Prop::FileAttributes: return ascii(item.folder ? "16" : "32");
        case Prop::SearchRank: return ascii(std::to_string(rank).c_str());
    }
    return std::nullopt;
}

int64_t raw_number(Prop p, const Item& item, int32_t rank) {
    // Only the two numeric properties have numbers. Everything else reads 0 here; callers check
    // numeric() first.
    if (p == Prop::SearchRank) return rank;
    if (p == Prop::FileAttributes) return item.folder ? 16 : 32;
    return 0;
}

// ---- words, as a full-text word breaker sees them ----------------------------------------------

bool word_unit(char16_t c) {
    // Units at or above 0x80 count as letters, while spaces, punctuation and '*' separate words.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

std::vector<std::u16string> break_words(std::u16string_view s) {
    std::vector<std::u16string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && !word_unit(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && word_unit(s[i])) ++i;
        if (i > start) {
            std::u16string w(s.substr(start, i - start));
            // Words are ASCII lower-cased: "My-File_v2.TXT" gives "my", "file", "v2" and "txt".
            for (char16_t& c : w) c = fold(c);
            words.push_back(std::move(w));
        }
    }
    return words;
}

// ---- LIKE ----------------------------------------------------------------------------------------

// The end (one past "]") of the set starting at p[j] == '[', or 0 when it is not closed.
size_t set_end(std::u16string_view p, size_t j) {
    size_t k = j + 1;
    if (k < p.size() && p[k] == u'^') ++k;
    // For "[^]a]" with j at the "[", k skips the "^" and the first "]" and stops at the second
    // "]". The return value is one past that "]", which makes the set "^]a".
    if (k < p.size() && p[k] == u']') ++k;  // a "]" right after the opening is a member
    while (k < p.size() && p[k] != u']') ++k;
    return k < p.size() ? k + 1 : 0;
}

bool in_set(std::u16string_view set, char16_t c) {  // set: between the brackets
    bool negate = !set.empty() && set[0] == u'^';
    if (negate) set.remove_prefix(1);
    c = fold(c);
    bool hit = false;
    for (size_t i = 0; i < set.size(); ++i) {
        // A range needs a character after its hyphen, so in "a-" the hyphen is a plain member.
        // Both ends are folded, so [A-Z] and [a-z] each cover upper-case and lower-case ASCII
        // letters.
        if (i + 2 < set.size() && set[i + 1] == u'-') {
            char16_t lo = fold(set[i]), hi = fold(set[i + 2]);
            if (lo <= c && c <= hi) hit = true;
            i += 2;
        } else if (fold(set[i]) == c) {
            hit = true;
        }
    }
    return hit != negate;
}

// Whether the element at p[j] matches c; n is the element's length in the pattern.
bool element_matches(std::u16string_view p, size_t j, char16_t c, size_t& n) {
    if (p[j] == u'_') {
        n = 1;
        return true;
    }
    if (p[j] == u'[') {
        if (size_t end = set_end(p, j)) {
            n = end - j;
            return in_set(p.substr(j + 1, end - j - 2), c);
        }
    }
    // An unclosed "[" falls through to here and matches only a literal "[".
    n = 1;
    return fold(p[j]) == fold(c);
}

// Matches left to right with one backtrack point. Each % saves the positions in pattern and text.
// On a mismatch, the pattern resumes after the latest % and that % absorbs one more character.
// Example: "report.txt" against "%.txt" retries from each i until i is 6, where ".txt" matches to
// the end.
bool like_match(std::u16string_view s, std::u16string_view p) {
    size_t i = 0, j = 0;
    size_t star_j = std::u16string_view::npos, star_i = 0;
    while (i < s.size()) {
        size_t n = 1;
        if (j < p.size() && p[j] == u'%') {
            star_j = ++j;
            star_i = i;
        } else if (j < p.size() && element_matches(p, j, s[i], n)) {
            ++i;
            j += n;
        } else if (star_j != std::u16string_view::npos) {
            j = star_j;
            i = ++star_i;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'%') ++j;
    return j == p.size();
}

// ---- tokens --------------------------------------------------------------------------------------

struct Token {
    enum Kind : uint8_t { End, Ident, Quoted, String, Number, Punct } kind;
    std::u16string text;
    // Offset of the token in the statement, which error messages report.
    size_t at;
    int64_t number = 0;
};

bool ident_start(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
// Dots continue an identifier, so System.ItemName and a dotted catalog name each come out as one
// token.
bool ident_unit(char16_t c) { return ident_start(c) || (c >= u'0' && c <= u'9') || c == u'.'; }

bool tokenize(std::u16string_view s, std::vector<Token>& out, ParseError& error) {
    size_t i = 0;
    auto fail = [&](const char* why, size_t at) {
        error.message = why;
        error.at = at;
        return false;
    };
    while (true) {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
        if (i >= s.size()) break;
        const size_t at = i;
        const char16_t c = s[i];
        if (ident_start(c)) {
            while (i < s.size() && ident_unit(s[i])) ++i;
            out.push_back({Token::Ident, std::u16string(s.substr(at, i - at)), at});
        } else if (c >= u'0' && c <= u'9') {
            int64_t v = 0;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
                // Refuses before v * 10 + 9 could pass INT64_MAX, so every Number token holds its
                // exact value.
                if (v > (INT64_MAX - 9) / 10) return fail("number too large", at);
                v = v * 10 + (s[i++] - u'0');
            }
            out.push_back({Token::Number, std::u16string(s.substr(at, i - at)), at, v});
        } else if (c == u'\'' || c == u'"') {
            // Single quotes make a String literal and double quotes a Quoted name. The quote
            // doubled inside stands for itself, so 'it''s' gives it's.
            std::u16string text;
            ++i;
            while (true) {
                if (i >= s.size()) return fail(c == u'\'' ? "unterminated string" : "unterminated quoted name", at);
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        text.push_back(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text.push_back(s[i++]);
            }
            out.push_back({c == u'\'' ? Token::String : Token::Quoted, std::move(text), at});
        } else {
            static constexpr const char16_t* kTwo[] = {u"<>", u"!=", u"<=", u">="};
            bool two = false;
            // Two-character operators are tried first, so "<=" is not read as "<" then "=".
            for (const char16_t* t : kTwo)
                if (s.substr(i, 2) == t) two = true;
            if (two) {
                out.push_back({Token::Punct, std::u16string(s.substr(i, 2)), at});
                i += 2;
            } else if (std::u16string_view(u"(),=<>*;-#").find(c) != std::u16string_view::npos) {
                out.push_back({Token::Punct, std::u16string(1, c), at});
                ++i;
            } else {
                return fail("unexpected character", at);
            }
        }
    }
    // Every token list ends with End, so the parser can look one token past any Ident without
    // leaving the vector.
    out.push_back({Token::End, {}, s.size()});
    return true;
}

// ---- the statement -------------------------------------------------------------------------------

constexpr const char* kReserved[] = {"SELECT", "TOP",      "FROM",     "WHERE", "AND",  "OR",  "NOT",       "LIKE",
                                     "IS",     "NULL",     "ORDER",    "BY",    "ASC",  "DESC", "CONTAINS", "FREETEXT",
                                     "SCOPE",  "DIRECTORY", "GROUP",   "WITH",  "AS",   "UNION"};

// Recursive descent over the token list. Each rule consumes tokens by advancing i_. Condition
// rules return a node index, or -1 after recording an error.
class Parser {
public:
    Parser(const std::vector<Token>& t, Statement& s, ParseError& e) : t_(t), s_(s), e_(e) {}

    // Clauses must come in this order: SELECT [TOP n] columns FROM catalog [WHERE ...] [ORDER BY
    // ...] [;].
    bool statement() {
        if (!keyword("SELECT")) return fail("a statement starts with SELECT");
        if (keyword("TOP")) {
            if (cur().kind != Token::Number) return fail("TOP takes a whole number");
            s_.top = cur().number;
            ++i_;
        }
        do {
            Prop p;
            if (punct(u"*")) return fail("SELECT * is not supported: name the columns");
            if (!column(p)) return false;
            s_.columns.push_back(p);
        } while (punct(u","));
        if (!keyword("FROM")) return fail("FROM expected");
        if (cur().kind != Token::Ident && cur().kind != Token::Quoted) return fail("the catalog's name expected");
        std::u16string_view from = cur().text;
        // Only the part after the last dot counts, in any case, so "SystemIndex" and a
        // machine-qualified "x.SystemIndex" both name the catalog.
        size_t dot = from.find_last_of(u'.');
        std::u16string_view catalog = dot == std::u16string_view::npos ? from : from.substr(dot + 1);
        if (!equal_ci(catalog, "SYSTEMINDEX")) return fail("unknown catalog");
        ++i_;
        if (keyword("WHERE")) {
            if (is_keyword("WITH")) return fail("unsupported: WITH ... AS group aliases");
            s_.where = condition(0);
            if (s_.where < 0) return false;
        }
        if (is_keyword("GROUP")) return fail("unsupported: GROUP ON");
        if (keyword("ORDER")) {
            if (!keyword("BY")) return fail("BY expected after ORDER");
            do {
                Order o{};
                if (!column(o.prop)) return false;
                if (keyword("DESC")) o.descending = true;
                else keyword("ASC");
                s_.order.push_back(o);
            } while (punct(u","));
        }
        punct(u";");
        if (cur().kind != Token::End) return fail("unexpected text after the statement");
        return true;
    }

private:
    const Token& cur() const { return t_[i_]; }
    // Keeps only the first message and its position. The generic messages of callers unwinding the
    // recursion therefore do not replace the specific error.
    bool fail(const char* why) {
        if (e_.message.empty()) {
            e_.message = why;
            e_.at = cur().at;
        }
        return false;
    }
    int32_t fail_node(const char* why) {
        fail(why);
        return -1;
    }
    bool is_keyword(const char* word) const { return cur().kind == Token::Ident && equal_ci(cur().text, word); }
    bool keyword(const char* word) {
        if (!is_keyword(word)) return false;
        ++i_;
        return true;
    }
    bool punct(const char16_t* p) {
        if (cur().kind != Token::Punct || cur().text != p) return false;
        ++i_;
        return true;
    }
    bool reserved() const {
        if (cur().kind != Token::Ident) return false;
        for (const char* r : kReserved)
            if (equal_ci(cur().text, r)) return true;
        return false;
    }
    bool column(Prop& p) {
        if (cur().kind != Token::Ident && cur().kind != Token::Quoted) return fail("a column expected");
        // A keyword cannot be a bare column name, but a double-quoted name is never checked
        // against kReserved.
        if (cur().kind == Token::Ident && reserved()) return fail("a column expected");
        std::optional<Prop> found = prop_of(cur().text);
        if (!found) {
            // Set directly, so this message replaces any earlier one.
            e_.message = "unknown column " + narrow(cur().text);
            e_.at = cur().at;
            return false;
        }
        p = *found;
        ++i_;
        return true;
    }
    int32_t add(Statement::Node n) {
        s_.nodes.push_back(std::move(n));
        return static_cast<int32_t>(s_.nodes.size() - 1);
    }
    int32_t join(Statement::Node::Kind kind, int32_t a, int32_t b) {
        Statement::Node n{kind};
        n.a = a;
        n.b = b;
        return add(std::move(n));
    }

    // OR binds loosest, then AND, then NOT. Chains build left-deep trees, so "a OR b OR c" becomes
    // Or(Or(a, b), c). Depth grows only through NOT and parentheses. Past kMaxDepth, parsing stops
    // with an error before recursing further.
    int32_t condition(int depth) {
        if (depth > kMaxDepth) return fail_node("conditions nested too deeply");
        int32_t left = conjunction(depth);
        while (left >= 0 && keyword("OR")) {
            int32_t right = conjunction(depth);
            if (right < 0) return -1;
            left = join(Statement::Node::Or, left, right);
        }
        return left;
    }
    int32_t conjunction(int depth) {
        int32_t left = negation(depth);
        while (left >= 0 && keyword("AND")) {
            int32_t right = negation(depth);
            if (right < 0) return -1;
            left = join(Statement::Node::And, left, right);
        }
        return left;
    }
    int32_t negation(int depth) {
        if (depth > kMaxDepth) return fail_node("conditions nested too deeply");
        if (keyword("NOT")) {
            int32_t inner = negation(depth + 1);
            return inner < 0 ? -1 : join(Statement::Node::Not, inner, -1);
        }
        return predicate(depth);
    }

    bool literal(Statement::Node& n) {
        // A minus is accepted only before a number. The node keeps both the signed value and its
        // text, so either can be compared.
        bool minus = punct(u"-");
        if (cur().kind == Token::Number) {
            n.is_number = true;
            n.number = minus ? -cur().number : cur().number;
            n.text = (minus ? u"-" : u"") + cur().text;
            ++i_;
            return true;
        }
        if (!minus && cur().kind == Token::String) {
            n.text = cur().text;
            ++i_;
            return true;
        }
        return fail("a literal expected");
    }

    int32_t predicate(int depth) {
        if (punct(u"(")) {
            int32_t inner = condition(depth + 1);
            if (inner < 0) return -1;
            if (!punct(u")")) return fail_node(") expected");
            return inner;
        }
        if (is_keyword("CONTAINS") || is_keyword("FREETEXT")) return full_text();
        if (is_keyword("SCOPE") || is_keyword("DIRECTORY")) {
            Statement::Node n{is_keyword("SCOPE") ? Statement::Node::Scope : Statement::Node::Directory};
            ++i_;
            if (!punct(u"=")) return fail_node("= expected after SCOPE or DIRECTORY");
            if (cur().kind != Token::String) return fail_node("a 'file:' path expected");
            std::u16string_view url = cur().text;
            if (!starts_with_ci(url, u"file:")) return fail_node("only file: scopes are indexed here");
            url.remove_prefix(5);
            while (!url.empty() && url[0] == u'/') url.remove_prefix(1);
            std::u16string path(url);
            std::replace(path.begin(), path.end(), u'/', u'\\');
            while (!path.empty() && path.back() == u'\\') path.pop_back();
            if (path.empty()) return fail_node("an empty scope");
            n.text = std::move(path);
            ++i_;
            return add(std::move(n));
        }
        // A non-reserved identifier directly followed by "(" is refused by name as a function
        // call. An Ident is never the last token, so t_[i_ + 1] exists.
        if (cur().kind == Token::Ident && !reserved() && t_[i_ + 1].kind == Token::Punct && t_[i_ + 1].text == u"(") {
            e_.message = "unsupported function " + narrow(cur().text);
            e_.at = cur().at;
            return -1;
        }
        Statement::Node n{Statement::Node::Compare};
        if (!column(n.prop)) return -1;
        if (keyword("IS")) {
            n.kind = Statement::Node::IsNull;
            // op 1 marks IS NOT NULL; op 0 marks IS NULL.
            if (keyword("NOT")) n.op = 1;
            if (!keyword("NULL")) return fail_node("NULL expected after IS");
            return add(std::move(n));
        }
        bool negated = keyword("NOT");
        if (keyword("LIKE")) {
            n.kind = Statement::Node::Like;
            n.op = negated ? 1 : 0;
            if (cur().kind != Token::String) return fail_node("a pattern expected after LIKE");
            n.text = cur().text;
            ++i_;
            return add(std::move(n));
        }
        if (negated) return fail_node("LIKE expected after NOT");
        static constexpr const char16_t* kOps[] = {u"=", u"<>", u"<", u">", u"<=", u">="};
        bool found = false;
        // The operator's index in kOps is stored in op and picks the row of eval's truth table.
        // "!=" shares index 1 with "<>".
        for (uint8_t k = 0; k < 6 && !found; ++k)
            if (punct(kOps[k])) n.op = k, found = true;
        if (!found && punct(u"!=")) n.op = 1, found = true;
        if (!found) return fail_node("a comparison expected");
        if (!literal(n)) return -1;
        return add(std::move(n));
    }

    int32_t full_text();

    const std::vector<Token>& t_;
    Statement& s_;
    ParseError& e_;
    size_t i_ = 0;
};

// The text inside CONTAINS('...'): terms and operators.
class TermParser {
public:
    TermParser(std::u16string_view text, Statement& s, bool freetext) : x_(text), s_(s), freetext_(freetext) {}

    int32_t parse(std::string& error) {
        int32_t root = freetext_ ? all_words() : disjunction(0);
        skip();
        // Any text left after a complete expression, such as an unmatched ")", is an error.
        if (root >= 0 && pos_ < x_.size()) root = fail("unexpected text in the full-text condition");
        if (root < 0) error = error_.empty() ? "a bad full-text condition" : error_;
        return root;
    }

private:
    int32_t fail(const char* why) {
        if (error_.empty()) error_ = why;
        return -1;
    }
    void skip() {
        while (pos_ < x_.size() && (x_[pos_] == u' ' || x_[pos_] == u'\t')) ++pos_;
    }
    bool op(const char* word) {  // a word operator, on its own
        skip();
        size_t n = std::char_traits<char>::length(word);
        if (pos_ + n > x_.size() || !equal_ci(x_.substr(pos_, n), word)) return false;
        // The operator word must be followed by a space, "(", '"' or the end of the text, so
        // "ORANGE" is not read as OR.
        if (pos_ + n < x_.size() && !(x_[pos_ + n] == u' ' || x_[pos_ + n] == u'(' || x_[pos_ + n] == u'"'))
            return false;
        pos_ += n;
        return true;
    }
    bool sym(char16_t c) {
        skip();
        if (pos_ < x_.size() && x_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    int32_t add(Statement::Term t) {
        s_.terms.push_back(std::move(t));
        return static_cast<int32_t>(s_.terms.size() - 1);
    }
    int32_t join(Statement::Term::Kind kind, int32_t a, int32_t b) {
        Statement::Term t{kind};
        t.a = a;
        t.b = b;
        return add(std::move(t));
    }

    int32_t disjunction(int depth) {
        if (depth > kMaxDepth) return fail("terms nested too deeply");
        int32_t left = conjunction(depth);
        while (left >= 0 && (op("OR") || sym(u'|'))) {
            int32_t right = conjunction(depth);
            if (right < 0) return -1;
            left = join(Statement::Term::Or, left, right);
        }
        return left;
    }
    int32_t conjunction(int depth) {
        int32_t left = unary(depth);
        while (left >= 0 && (op("AND") || sym(u'&'))) {
            // "AND NOT" or "& !" forms AndNot in one step, meaning the left side without the
            // right. A NOT at the start of an operand becomes a plain Not in unary.
            bool negated = op("NOT") || sym(u'!');
            int32_t right = unary(depth);
            if (right < 0) return -1;
            left = join(negated ? Statement::Term::AndNot : Statement::Term::And, left, right);
        }
        return left;
    }
    int32_t unary(int depth) {
        if (depth > kMaxDepth) return fail("terms nested too deeply");
        if (op("NOT")) {
            int32_t inner = unary(depth + 1);
            return inner < 0 ? -1 : join(Statement::Term::Not, inner, -1);
        }
        if (sym(u'(')) {
            int32_t inner = disjunction(depth + 1);
            if (inner < 0) return -1;
            if (!sym(u')')) return fail(") expected in the full-text condition");
            return inner;
        }
        return term();
    }
    // A "phrase", or bare words up to the next operator or parenthesis.
    int32_t term() {
        skip();
        std::u16string text;
        if (pos_ < x_.size() && x_[pos_] == u'"') {
            ++pos_;
            while (true) {
                if (pos_ >= x_.size()) return fail("unterminated phrase");
                if (x_[pos_] == u'"') {
                    if (pos_ + 1 < x_.size() && x_[pos_ + 1] == u'"') {
                        text.push_back(u'"');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text.push_back(x_[pos_++]);
            }
        } else {
            while (pos_ < x_.size()) {
                // An operator word ends the bare words, where a word starts.
                const size_t save = pos_;
                // Operator words end the bare words only after a space and once some text has been
                // gathered. "cat AND dog" splits into "cat " and "dog", while "NOTES" stays one
                // word.
                if (!text.empty() && x_[pos_ - 1] == u' ' && (op("AND") || op("OR") || op("NOT"))) {
                    pos_ = save;
                    break;
                }
                pos_ = save;
                char16_t c = x_[pos_];
                if (c == u'(' || c == u')' || c == u'"' || c == u'&' || c == u'|' || c == u'!') break;
                text.push_back(c);
                ++pos_;
            }
        }
        Statement::Term t{Statement::Term::Words};
        size_t end = text.find_last_not_of(u' ');
        // A trailing "*" marks the term as a prefix term. break_words then drops the "*", so
        // "rep*" holds the word "rep" and, in term_quality, any of its words may match as a
        // prefix.
        t.prefix = end != std::u16string::npos && text[end] == u'*';
        t.words = break_words(text);
        if (t.words.empty()) return fail("an empty full-text term");
        return add(std::move(t));
    }
    // FREETEXT: every word is a term of its own, any of them may match.
    int32_t all_words() {
        // Operators are not parsed here: "red apple" becomes Or(Words red, Words apple).
        std::vector<std::u16string> words = break_words(x_);
        pos_ = x_.size();
        if (words.empty()) return fail("FREETEXT without words");
        int32_t root = -1;
        for (std::u16string& w : words) {
            Statement::Term t{Statement::Term::Words};
            t.words.push_back(std::move(w));
            int32_t one = add(std::move(t));
            root = root < 0 ? one : join(Statement::Term::Or, root, one);
        }
        return root;
    }

    std::u16string_view x_;
    Statement& s_;
    bool freetext_;
    size_t pos_ = 0;
    std::string error_;
};

int32_t Parser::full_text() {
    Statement::Node n{Statement::Node::FullText};
    n.freetext = is_keyword("FREETEXT");
    ++i_;
    if (!punct(u"(")) return fail_node("( expected");
    if (cur().kind != Token::String) {
        // A column first: a property, "ALL" or *.
        if (punct(u"*") || (cur().kind == Token::Quoted && equal_ci(cur().text, "ALL"))) {
            if (cur().kind == Token::Quoted) ++i_;
            // "*" or "ALL" searches the name and the whole path.
            n.props = {Prop::ItemName, Prop::ItemPathDisplay};
        } else {
            Prop p;
            if (!column(p)) return -1;
            n.props = {p};
        }
        if (!punct(u",")) return fail_node(", expected after the full-text column");
    } else {
        n.props = {Prop::ItemName};  // no contents are indexed here: the name stands in for them
    }
    if (cur().kind != Token::String) return fail_node("a full-text condition in quotes expected");
    std::u16string text = cur().text;
    const size_t text_at = cur().at;
    ++i_;
    // An optional locale number is accepted and ignored.
    if (punct(u",")) {
        if (cur().kind != Token::Number) return fail_node("a locale number expected");
        ++i_;
    }
    if (!punct(u")")) return fail_node(") expected");
    std::string why;
    TermParser terms(text, s_, n.freetext);
    // The term parser reports no position of its own, so its errors point at the start of the
    // quoted condition.
    n.a = terms.parse(why);
    if (n.a < 0) {
        e_.message = why;
        e_.at = text_at;
        return -1;
    }
    return add(std::move(n));
}

// ---- evaluation ----------------------------------------------------------------------------------

// Where and how well a term's words stand in an item's words: 1000 the whole name, 900 its first
// words, 800 prefixes of its first words, 700 whole words further on, 600 prefixes further on;
// -1 nowhere. The real index keeps its ranking to itself: this is the peer's own, stable model.
int32_t term_quality(const Statement::Term& t, const std::vector<std::u16string>& words, size_t stem_words) {
    // Slides the term's words over the item's words as one contiguous run, and keeps the best
    // score. For "Report 2024.txt", the words are report, 2024 and txt, and the name without
    // extension has 2 words. The term "report 2024" scores 1000, "report" scores 900, "rep*"
    // scores 800 and "txt" scores 700.
    int32_t best = -1;
    const size_t n = t.words.size();
    for (size_t i = 0; i + n <= words.size(); ++i) {
        bool all = true, exact = true;
        for (size_t j = 0; j < n && all; ++j) {
            const std::u16string& w = words[i + j];
            const std::u16string& q = t.words[j];
            if (w == q) continue;
            if (t.prefix && w.size() > q.size() && w.compare(0, q.size(), q) == 0) exact = false;
            else all = false;
        }
        if (!all) continue;
        int32_t q = i == 0 ? (exact ? (n == stem_words ? 1000 : 900) : 800) : (exact ? 700 : 600);
        best = std::max(best, q);
    }
    return best;
}

struct ItemWords {
    std::vector<std::u16string> words;
    size_t stem_words;
};

// And takes the weaker rank and skips b once a is absent; Or takes the stronger. AndNot keeps a's
// rank only when b is absent. Not scores 1000 when its operand is absent, else -1.
int32_t term_rank(const Statement& s, int32_t t, const std::vector<ItemWords>& columns) {
    const Statement::Term& term = s.terms[static_cast<size_t>(t)];
    switch (term.kind) {
        case Statement::Term::Words: {
            int32_t best = -1;
            for (const ItemWords& c : columns) best = std::max(best, term_quality(term, c.words, c.stem_words));
            return best;
        }
        case Statement::Term::And: {
            int32_t a = term_rank(s, term.a, columns);
            int32_t b = a < 0 ? -1 : term_rank(s, term.b, columns);
            return b < 0 ? -1 : std::min(a, b);
        }
        case Statement::Term::Or: return std::max(term_rank(s, term.a, columns), term_rank(s, term.b, columns));
        case Statement::Term::AndNot: {
            int32_t a = term_rank(s, term.a, columns);
            return a >= 0 && term_rank(s, term.b, columns) < 0 ? a : -1;
        }
        case Statement::Term::Not: return term_rank(s, term.a, columns) < 0 ? 1000 : -1;
    }
    return -1;
}

// Three-valued truth, with the rank of the full-text conditions that made it true.
struct Truth {
    // Unknown arises when a text property has no value, such as FileExtension of a folder.
    enum : uint8_t { False, True, Unknown } v;
    int32_t rank = -1;  // -1: no full-text condition took part
};

Truth truth(bool b) { return Truth{b ? Truth::True : Truth::False}; }

int compare_values(const Statement::Node& n, const Item& item) {
    if (numeric(n.prop)) {
        int64_t v = raw_number(n.prop, item, 0);
        int64_t w = n.number;
        if (!n.is_number) {
            // A numeric column against text: the text's number, when it is one.
            w = 0;
            // The Compare case checks that the text is at most 18 digits before this runs, so
            // "0042" gives 42 without overflow.
            for (char16_t c : n.text) w = w * 10 + (c - u'0');
        }
        return v < w ? -1 : (v > w ? 1 : 0);
    }
    std::optional<std::u16string> v = raw_value(n.prop, item, 0);
    return compare_ci(*v, n.text);
}

bool numeric_text(std::u16string_view s) {
    if (s.empty() || s.size() > 18) return false;
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

Truth eval(const Statement& s, int32_t i, const Item& item) {
    const Statement::Node& n = s.nodes[static_cast<size_t>(i)];
    switch (n.kind) {
        case Statement::Node::And: {
            Truth a = eval(s, n.a, item);
            // False beats Unknown, as in SQL. When both sides are true, the rank is the lower of
            // the full-text ranks that took part.
            if (a.v == Truth::False) return a;
            Truth b = eval(s, n.b, item);
            if (b.v == Truth::False) return b;
            if (a.v == Truth::Unknown || b.v == Truth::Unknown) return Truth{Truth::Unknown};
            Truth t{Truth::True};
            t.rank = a.rank < 0 ? b.rank : (b.rank < 0 ? a.rank : std::min(a.rank, b.rank));
            return t;
        }
        case Statement::Node::Or: {
            // Both sides are evaluated so the higher rank can be kept, and True beats Unknown.
            Truth a = eval(s, n.a, item), b = eval(s, n.b, item);
            if (a.v == Truth::True || b.v == Truth::True) {
                Truth t{Truth::True};
                if (a.v == Truth::True) t.rank = a.rank;
                if (b.v == Truth::True) t.rank = std::max(t.rank, b.rank);
                return t;
            }
            return Truth{a.v == Truth::Unknown || b.v == Truth::Unknown ? Truth::Unknown : Truth::False};
        }
        case Statement::Node::Not: {
            Truth a = eval(s, n.a, item);
            // NOT of Unknown stays Unknown, so NOT (FileExtension = '.txt') also drops folders.
            if (a.v == Truth::Unknown) return a;
            return truth(a.v == Truth::False);
        }
        case Statement::Node::Compare: {
            // A numeric column against text that is not a number is false, not Unknown. The
            // numeric properties always have a value.
            if (numeric(n.prop) && !n.is_number && !numeric_text(n.text)) return truth(false);
            if (!numeric(n.prop) && !raw_value(n.prop, item, 0)) return Truth{Truth::Unknown};
            int c = compare_values(n, item);
            // Rows follow kOps order and columns follow c + 1. For "<" with c = -1, kTable[2][0]
            // is true.
            static constexpr bool kTable[6][3] = {
                {false, true, false}, {true, false, true}, {true, false, false},
                {false, false, true}, {true, true, false}, {false, true, true}};
            return truth(kTable[n.op][c + 1]);
        }
        case Statement::Node::Like: {
            std::optional<std::u16string> v = raw_value(n.prop, item, 0);
            if (!v) return Truth{Truth::Unknown};
            return truth(like_match(*v, n.text) != (n.op != 0));
        }
        case Statement::Node::IsNull: {
            // Numeric properties are never NULL; a folder's FileExtension is.
            bool null = !numeric(n.prop) && !raw_value(n.prop, item, 0);
            return truth(null != (n.op != 0));
        }
        case Statement::Node::FullText: {
            std::vector<ItemWords> columns;
            for (Prop p : n.props) {
                std::optional<std::u16string> v = raw_value(p, item, 0);
                if (!v) continue;
                ItemWords w{break_words(*v), 0};
                std::optional<std::u16string> stem = raw_value(Prop::ItemNameDisplay, item, 0);
                // stem_words is the word count of the name without extension, which lets
                // term_quality tell a whole-name match. The path column gets 0, so it never scores
                // 1000.
                w.stem_words = p == Prop::ItemPathDisplay ? 0 : break_words(stem ? *stem : u"").size();
                columns.push_back(std::move(w));
            }
            int32_t rank = term_rank(s, n.a, columns);
            Truth t = truth(rank >= 0);
            t.rank = rank;
            return t;
        }
        case Statement::Node::Scope:
        case Statement::Node::Directory: {
            const std::u16string& dir = n.text;
            std::u16string_view path = item.path;
            // The item must lie strictly below dir. For dir "C:\d", "C:\d\a" qualifies but "C:\d"
            // and "C:\dx\a" do not. SCOPE takes any depth, while DIRECTORY takes only items with
            // no further backslash.
            if (path.size() <= dir.size() + 1 || !starts_with_ci(path, dir) || path[dir.size()] != u'\\') return truth(false);
            if (n.kind == Statement::Node::Scope) return truth(true);
            return truth(path.find(u'\\', dir.size() + 1) == std::u16string_view::npos);
        }
    }
    return truth(false);
}

}  // namespace

const char* prop_name(Prop p) {
    for (const PropName& n : kProps)
        if (n.prop == p) return n.name;
    return "";
}

std::optional<Prop> prop_of(std::u16string_view name) {
    for (const PropName& n : kProps)
        if (equal_ci(name, n.name)) return n.prop;
    return std::nullopt;
}

bool parse_statement(std::u16string_view sql, Statement& statement, ParseError& error) {
    // Resets both outputs, so a reused Statement keeps no nodes or terms from an earlier parse.
    statement = Statement{};
    error = ParseError{};
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens, error)) return false;
    Parser parser(tokens, statement, error);
    if (parser.statement()) return true;
    if (error.message.empty()) error.message = "bad statement";
    return false;
}

std::optional<std::u16string> column_value(Prop p, const Item& item, int32_t rank) {
    // The NULL flags change only the values returned. WHERE and ORDER BY read raw_value, so a
    // null-name item can still match or sort by its name.
    if (item.null_name && (p == Prop::ItemName || p == Prop::FileName || p == Prop::ItemNameDisplay)) return std::nullopt;
    if (item.null_folder && p == Prop::ItemFolderPathDisplay) return std::nullopt;
    return raw_value(p, item, rank);
}

std::vector<ResultRow> evaluate(const Statement& statement, const std::vector<Item>& items) {
    struct Hit {
        size_t item;
        int32_t rank;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < items.size(); ++i) {
        int32_t rank = 1000;  // without a full-text condition every item ranks alike
        if (statement.where >= 0) {
            Truth t = eval(statement, statement.where, items[i]);
            if (t.v != Truth::True) continue;
            // A true WHERE with no full-text part leaves rank at 1000.
            if (t.rank >= 0) rank = t.rank;
        }
        hits.push_back({i, rank});
    }
    if (!statement.order.empty()) {
        auto key_less = [&](const Hit& x, const Hit& y) {
            for (const Order& o : statement.order) {
                int c = 0;
                if (numeric(o.prop)) {
                    // The hit's own rank is passed, so ORDER BY System.Search.Rank sorts by the
                    // full-text rank.
                    int64_t a = raw_number(o.prop, items[x.item], x.rank), b = raw_number(o.prop, items[y.item], y.rank);
                    c = a < b ? -1 : (a > b ? 1 : 0);
                } else {
                    std::optional<std::u16string> a = raw_value(o.prop, items[x.item], x.rank);
                    std::optional<std::u16string> b = raw_value(o.prop, items[y.item], y.rank);
                    // A missing value sorts before a present one, and so comes last under DESC.
                    c = !a ? (b ? -1 : 0) : (!b ? 1 : compare_ci(*a, *b));
                }
                if (c != 0) return o.descending ? c > 0 : c < 0;
            }
            return false;
        };
        // stable_sort keeps listing order among equal keys, so results repeat from run to run.
        std::stable_sort(hits.begin(), hits.end(), key_less);
    }
    // Applied after sorting, so TOP keeps the first hits in ORDER BY order. A negative top keeps
    // every hit.
    if (statement.top >= 0 && hits.size() > static_cast<uint64_t>(statement.top)) hits.resize(static_cast<size_t>(statement.top));
    std::vector<ResultRow> rows;
    rows.reserve(hits.size());
    for (const Hit& h : hits) {
        ResultRow r{h.item, h.rank, {}};
        for (Prop p : statement.columns) r.values.push_back(column_value(p, items[h.item], h.rank));
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace wsp
