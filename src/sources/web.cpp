#include "sources/web.h"

#include "core/row.h"
#include "core/text.h"
#include "core/utf.h"

namespace {

constexpr size_t kMaxAddress = 2048;  // longer text is no address anyone types
// Far above the search row's score of 0, so the "Open" row comes first and the search row last.
constexpr int32_t kAddressScore = 9000;

// Top-level domains that make "name.tld" an address. Endings that are more often a file's
// extension on a Windows machine (.md, .py, .rs, .sh, .cc, .so, .zip, .mov) are left out: such a
// text is a file search, and "https://…" still opens them.
constexpr std::u16string_view kDomains[] = {
    u"com", u"org", u"net", u"edu", u"gov", u"mil", u"int", u"io",  u"dev", u"app", u"ai",  u"co",  u"me",
    u"info", u"biz", u"xyz", u"online", u"site", u"tech", u"cloud", u"page", u"blog", u"news", u"shop",
    u"store", u"wiki", u"us", u"uk", u"ca", u"au", u"nz", u"de", u"fr", u"it", u"es", u"nl", u"be",
    u"ch", u"at", u"se", u"no", u"dk", u"fi", u"is", u"ie", u"pt", u"gr", u"tr", u"il", u"za", u"eu",
    u"tv", u"fm", u"gg", u"ly", u"to", u"jp", u"cn", u"kr", u"in", u"br", u"mx", u"ar", u"cl", u"ru",
    u"ua", u"cz", u"sk", u"hu", u"ro", u"bg", u"hr", u"si", u"lt", u"lv", u"ee", u"lu", u"li", u"pl",
    u"tw", u"hk", u"sg", u"my", u"th", u"vn", u"id", u"ph", u"ae", u"sa", u"eg", u"ng", u"ke", u"local",
};

bool is_ascii_alnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The ideographic space (0x3000) and the no-break space (0xA0) count as blanks too.
bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 || c == 0xA0; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool starts_ci(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && text_equal_ci(s.substr(0, prefix.size()), prefix);
}

// A host label: letters (any script), digits and inner hyphens.
bool valid_label(std::u16string_view label) {
    // A label has 1 to 63 units and no hyphen at either end. Any unit at or above 0x80 passes, but
    // other ASCII punctuation such as '_' fails.
    if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
    for (char16_t c : label)
        if (!is_ascii_alnum(c) && c != u'-' && c < 0x80) return false;
    return true;
}

bool is_ipv4(std::u16string_view host) {
    int parts = 0;
    while (true) {
        size_t n = 0;
        uint32_t v = 0;
        while (n < host.size() && is_digit(host[n]) && n < 4) v = v * 10 + (host[n++] - u'0');
        if (n == 0 || n > 3 || v > 255) return false;
        ++parts;
        host.remove_prefix(n);
        if (host.empty()) return parts == 4;
        if (host.front() != u'.' || parts == 4) return false;
        host.remove_prefix(1);
    }
}

// "host.tld" with a known ending, or any "www." name.
bool is_domain(std::u16string_view host) {
    const size_t last_dot = host.rfind(u'.');
    if (last_dot == std::u16string_view::npos) return false;
    size_t start = 0;
    // Every label is checked, including an empty one, so "a..com" and "a.com." fail. After the
    // last label, start is size + 1 and the loop ends.
    while (start <= host.size()) {
        size_t dot = host.find(u'.', start);
        if (dot == std::u16string_view::npos) dot = host.size();
        if (!valid_label(host.substr(start, dot - start))) return false;
        start = dot + 1;
    }
    const std::u16string_view top = host.substr(last_dot + 1);
    for (char16_t c : top)
        if (is_digit(c)) return false;
    if (starts_ci(host, u"www.") && top.size() >= 2) return true;
    for (std::u16string_view d : kDomains)
        if (text_equal_ci(top, d)) return true;
    return false;
}

// ":port" of one to five digits, at most 65535.
bool valid_port(std::u16string_view port) {
    // "8080" passes; "70000", "" and "8a" fail.
    if (port.empty() || port.size() > 5) return false;
    uint32_t v = 0;
    for (char16_t c : port) {
        if (!is_digit(c)) return false;
        v = v * 10 + (c - u'0');
    }
    return v <= 65535;
}

// Control characters below 0x20 count as blanks here as well.
bool any_blank(std::u16string_view s) {
    for (char16_t c : s)
        if (is_blank(c) || c < 0x20) return true;
    return false;
}

// A null or empty stored address fails validation and gives the first engine.
const char16_t* search_address_or_default(const char16_t* stored) {
    return stored && web_search_address_valid(text_view(stored)) ? stored : kWebEngines[0].address;
}

}  // namespace

std::u16string web_address_of(std::u16string_view text) {
    const std::u16string_view t = trim(text);
    if (t.empty() || t.size() > kMaxAddress || any_blank(t)) return {};
    for (std::u16string_view scheme : {std::u16string_view(u"https://"), std::u16string_view(u"http://")}) {
        if (!starts_ci(t, scheme)) continue;
        const std::u16string_view rest = t.substr(scheme.size());
        if (rest.empty() || rest.front() == u'/' || rest.front() == u':' || rest.front() == u'?' || rest.front() == u'#')
            return {};
        return std::u16string(t);
    }
    // host[:port][/path][?query][#fragment]
    const size_t host_end = t.find_first_of(u"/?#");
    std::u16string_view host = t.substr(0, host_end);
    // A bad port rejects the text before the host is checked, so "example.com:abc" gives nothing.
    if (const size_t colon = host.find(u':'); colon != std::u16string_view::npos) {
        if (!valid_port(host.substr(colon + 1))) return {};
        host = host.substr(0, colon);
    }
    bool local = text_equal_ci(host, u"localhost") || is_ipv4(host);
    if (!local && !is_domain(host)) return {};
    return std::u16string(local ? u"http://" : u"https://").append(t);
}

// "a b" gives "a%20b", and "é" gives its UTF-8 bytes C3 A9 as "%C3%A9". The reservation covers the
// case where every byte is encoded.
std::u16string web_percent_encode(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string bytes = utf16_to_utf8(text);
    std::u16string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        if (is_ascii_alnum(b) || b == '-' || b == '.' || b == '_' || b == '~') {
            out += char16_t(b);
        } else {
            out += u'%';
            out += char16_t(kHex[b >> 4]);
            out += char16_t(kHex[b & 15]);
        }
    }
    return out;
}

std::u16string web_search_url(std::u16string_view address, std::u16string_view query) {
    const std::u16string encoded = web_percent_encode(query);
    std::u16string out;
    bool placed = false;
    for (size_t i = 0; i < address.size(); ++i) {
        // Only "%s" is replaced, at each place it occurs; any other '%' is copied as it is.
        if (address[i] == u'%' && i + 1 < address.size() && address[i + 1] == u's') {
            out += encoded;
            placed = true;
            ++i;
        } else {
            out += address[i];
        }
    }
    if (!placed) out += encoded;
    return out;
}

bool web_search_address_valid(std::u16string_view address) {
    if (address.size() > kMaxAddress || any_blank(address)) return false;
    for (std::u16string_view scheme : {std::u16string_view(u"https://"), std::u16string_view(u"http://")})
        if (starts_ci(address, scheme) && address.size() > scheme.size() && valid_label(address.substr(scheme.size(), 1)))
            return true;
    return false;
}

int32_t web_engine_of(std::u16string_view address) {
    // The comparison is exact, including case.
    for (int32_t i = 0; i < kWebEngineCount; ++i)
        if (address == kWebEngines[i].address) return i;
    return -1;
}

std::u16string web_engine_name(std::u16string_view address) {
    if (!web_search_address_valid(address)) return kWebEngines[0].name;
    if (int32_t e = web_engine_of(address); e >= 0) return kWebEngines[e].name;
    std::u16string_view host = address.substr(address.find(u"//") + 2);
    host = host.substr(0, host.find_first_of(u"/?#:"));
    return std::u16string(host);
}

int32_t web_address_rows(const char16_t* text, RowList* out) {
    if (!text || !out) return 0;
    const std::u16string url = web_address_of(text_view(text));
    if (url.empty()) return 0;
    std::u16string title = u"Open ";
    title.append(trim(text_view(text)));
    Row row{};
    row.kind = kKindOpen;
    row.tag = tag::kWeb;
    row.score = kAddressScore;
    row.title = text_copy_view(title, out->arena);
    row.subtitle = text_copy_view(url, out->arena);
    row.target = text_copy_view(url, out->arena);
    // If any copy failed and the texts were not taken from an arena, the row frees what was copied
    // before returning.
    if (!row.title || !row.subtitle || !row.target) {
        if (!out->arena) row_free(&row);
        return 0;
    }
    return rowlist_add(out, &row) == 0 ? 1 : 0;
}

int32_t web_search_rows(const char16_t* text, const char16_t* stored, RowList* out) {
    if (!text || !out) return 0;
    const std::u16string_view query = trim(text_view(text));
    // Two characters, not two UTF-16 units: one emoji is not a query.
    size_t chars = 0;
    // Low surrogates are not counted, so a surrogate pair counts as one character and a lone emoji
    // makes no row.
    for (char16_t c : query)
        if (c < 0xDC00 || c > 0xDFFF) ++chars;
    if (chars < 2 || query.size() > kMaxAddress) return 0;
    const char16_t* address = search_address_or_default(stored);
    const std::u16string url = web_search_url(address, query);
    std::u16string subtitle = u"Search ";
    // For example: Search Bing for “cats”.
    subtitle.append(web_engine_name(address)).append(u" for \u201c").append(query).append(u"\u201d");
    Row row{};
    row.kind = kKindWebSearch;
    row.tag = tag::kWeb;
    row.score = 0;
    row.title = text_copy(u"Search the web", out->arena);
    row.subtitle = text_copy_view(subtitle, out->arena);
    row.target = text_copy_view(url, out->arena);
    if (!row.title || !row.subtitle || !row.target) {
        if (!out->arena) row_free(&row);
        return 0;
    }
    return rowlist_add(out, &row) == 0 ? 1 : 0;
}
