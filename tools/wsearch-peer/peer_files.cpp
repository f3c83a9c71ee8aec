/*
 * Reads the two UTF-8 fixture texts a test hands the peer, and converts text between UTF-8 and
 * UTF-16. parse_listing turns each listing line into an Item, converting its path with
 * utf8_to_u16. parse_mode folds KEY=VALUE lines into a Mode. Both strip a leading byte-order mark
 * and use the same line walker. The kSteps table links Step values to names in both directions:
 * parse_mode looks names up in it and step_name reads them back.
 */
#include "peer_files.h"

#include <array>
#include <cstdlib>

namespace wsp {
namespace {

// Indexed by the numeric value of Step, so its order must follow the enum's. Entry 0 stands for
// Step::None, and no fail= value selects it.
constexpr std::array<const char*, 10> kSteps = {"",     "create",  "initialize", "session", "command",
                                                "text", "execute", "accessor",   "rows",    "getdata"};

// Calls fn for every line of s without its line break (CR LF or LF).
template <typename Fn>
void each_line(std::string_view s, Fn fn) {
    size_t i = 0;
    while (i < s.size()) {
        size_t end = s.find('\n', i);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line);
        // Stepping past the break means a text ending in a newline gives no trailing empty line,
        // while "a\n\nb" still gives "a", "", "b".
        i = end + 1;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole decimal (or 0x hexadecimal) number of at most 10 digits; false otherwise.
bool number_of(std::string_view s, uint32_t& out) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // These limits keep the value inside uint32_t. Nine decimal digits reach at most 999999999 and
    // eight hex digits at most 0xFFFFFFFF, so the loop cannot wrap. A bare "0x" is parsed as
    // decimal and fails on the 'x'.
    if (s.empty() || s.size() > (base == 16 ? 8u : 9u)) return false;
    uint32_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                                                       : -1;
        if (d < 0) return false;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

}  // namespace

std::u16string utf8_to_u16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
        // is 4. Continuation bytes and 0xF8 or above give 0. That case, and a sequence cut off by
        // the end of the text, emits U+FFFD and skips one byte.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
        } else {
            cp = n == 1 ? b : b & (0x7F >> n);
            bool ok = true;
            for (size_t k = 1; k < n; ++k) {
                const auto c = static_cast<unsigned char>(s[i + k]);
                if ((c >> 6) != 2) ok = false;
                cp = (cp << 6) | (c & 0x3F);
            }
            static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            // Overlong forms, values past U+10FFFF and encoded surrogates become U+FFFD. Resetting
            // n to 1 consumes only the lead byte, so the bytes after it are decoded again.
            // Example: C0 80 encodes 0, below the two-byte minimum 0x80, giving U+FFFD; the lone
            // 80 then gives a second one.
            if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                n = 1;
            }
            i += n;
        }
        // U+1F600 minus 0x10000 is 0xF600. Its top ten bits 0x3D give 0xD83D and its low ten bits
        // 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string u16_to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::vector<Item> parse_listing(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::vector<Item> items;
    each_line(utf8, [&](std::string_view line) {
        if (trim(line).empty() || trim(line)[0] == '#') return;
        size_t tab = line.find('\t');
        std::string_view path = line.substr(0, tab);
        std::string_view flags = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        Item item;
        item.path = utf8_to_u16(path);
        while (!item.path.empty() && item.path.back() == u'\\') item.path.pop_back();
        if (item.path.empty()) return;
        size_t i = 0;
        // The <= makes an empty flag list or a trailing comma yield one empty entry. That entry
        // matches no flag and is ignored, like any unknown flag.
        while (i <= flags.size()) {
            size_t end = flags.find(',', i);
            if (end == std::string_view::npos) end = flags.size();
            std::string_view f = trim(flags.substr(i, end - i));
            if (f == "folder") item.folder = true;
            else if (f == "null-name") item.null_name = true;
            else if (f == "null-folder") item.null_folder = true;
            else if (f == "cant-convert") item.cant_convert = true;
            i = end + 1;
        }
        items.push_back(std::move(item));
    });
    return items;
}

Mode parse_mode(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    Mode m;
    each_line(utf8, [&](std::string_view line) {
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return;
        std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        uint32_t n = 0;
        if (key == "fail") {
            // Lines apply in order, so a key repeated later overrides the earlier value. A fail
            // value that names no step leaves the previous setting in place.
            for (size_t k = 1; k < kSteps.size(); ++k)
                if (value == kSteps[k]) m.fail = static_cast<Step>(k);
        } else if (number_of(value, n)) {
            // The signed fields are capped at 600000. hr keeps all 32 bits, since an HRESULT such
            // as 0x80004005 sets the top bit.
            const auto small = static_cast<int32_t>(n > 600000 ? 600000 : n);
            if (key == "fail_at") m.fail_at = small;
            else if (key == "hr") m.hr = n;
            else if (key == "execute_delay_ms") m.execute_delay_ms = small;
            else if (key == "rows_delay_ms") m.rows_delay_ms = small;
            else if (key == "max_open_rows") m.max_open_rows = small;
        }
    });
    return m;
}

const char* step_name(Step s) { return kSteps[static_cast<size_t>(s)]; }

}  // namespace wsp
