// The Windows Search peer's SQL parser and evaluator over arbitrary text: the input up to its first
// zero byte is a statement (UTF-8), the rest a listing of indexed items, also read as a mode file.
// A statement either parses or says why; an evaluated one answers at most TOP rows, each with one
// value per selected column and a rank from 0 to 1000.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wsearch-peer/peer_files.h"
#include "tools/wsearch-peer/peer_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t zero = in.find('\0');
    std::string_view sql = in.substr(0, zero);
    std::string_view listing = zero == std::string_view::npos ? std::string_view() : in.substr(zero + 1);

    std::vector<wsp::Item> items = wsp::parse_listing(listing);
    items.push_back({u"C:\\Work\\report.docx"});
    items.push_back({u"C:\\Work\\Reports", true});
    items.push_back({u"C:\\boot.ini", false, true, true});
    (void)wsp::parse_mode(listing);

    wsp::Statement statement;
    wsp::ParseError error;
    const std::u16string text = wsp::utf8_to_u16(sql);
    if (!wsp::parse_statement(text, statement, error)) {
        if (error.message.empty() || error.at > text.size()) std::abort();
        return 0;
    }
    if (statement.columns.empty()) std::abort();
    std::vector<wsp::ResultRow> rows = wsp::evaluate(statement, items);
    if (rows.size() > items.size()) std::abort();
    if (statement.top >= 0 && rows.size() > static_cast<uint64_t>(statement.top)) std::abort();
    for (const wsp::ResultRow& r : rows) {
        if (r.item >= items.size() || r.values.size() != statement.columns.size()) std::abort();
        if (r.rank < 0 || r.rank > 1000) std::abort();
    }
    return 0;
}
