// kestrune-cli indexer-status: the indexer line of the options view on this machine, as
//   "CODE<TAB>TEXT" (0 fine, 1 the selected indexer cannot answer, 2 Everything is missing).
// kestrune-cli windows-search-bench QUERY [--limit N] [--repeat N]: the Windows Search client's
//   round trip for QUERY's LIKE statement (sent, and every row read into file rows), timed: the first
//   one, which also creates the thread's data source, then the median and best of the rest.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "core/utf.h"
#include "indexers/windows_search.h"
#include "indexers/windows_search_sql.h"
#include "store/options.h"
#include "tools/cli/cli.h"

CLI_COMMAND(cli_indexer_status, "indexer-status", "indexer-status") {
    if (!args.empty()) {
        cli_err("usage: kestrune-cli indexer-status\n");
        return 2;
    }
    options_load();
    char16_t text[160];
    int32_t code = 0;
    indexer_status_text(text, 160, &code);
    cli_out(std::to_string(code) + "\t" + utf16_to_utf8(text) + "\n");
    return 0;
}

CLI_COMMAND(cli_windows_search_bench, "windows-search-bench", "windows-search-bench QUERY [--limit N] [--repeat N]") {
    const char* usage = "usage: kestrune-cli windows-search-bench QUERY [--limit N] [--repeat N]\n";
    std::string query;
    int32_t limit = 50, repeat = 20;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--limit" || args[i] == "--repeat") && i + 1 < args.size()) {
            const int v = std::atoi(args[i + 1].c_str());
            if (v <= 0) {
                cli_err(usage);
                return 2;
            }
            (args[i] == "--limit" ? limit : repeat) = v;
            ++i;
        } else if (query.empty() && !args[i].empty() && args[i][0] != '-') {
            query = args[i];
        } else {
            cli_err(usage);
            return 2;
        }
    }
    if (query.empty()) {
        cli_err(usage);
        return 2;
    }
    std::unique_ptr<char16_t[]> sql(new char16_t[kWsSqlCap]);
    const std::u16string query16 = utf8_to_utf16(query);
    WsQuery q;
    q.query = query16.c_str();
    q.limit = limit;
    if (!ws_sql_like(q, sql.get(), kWsSqlCap)) {
        cli_err("windows-search-bench: the statement does not fit\n");
        return 1;
    }
    Arena* arena = arena_create(256 * 1024);
    if (!arena) return 1;
    std::vector<double> micros;
    int32_t count = 0;
    for (int32_t i = 0; i < repeat + 1; ++i) {
        arena_reset(arena);
        RowList rows;
        rowlist_init(&rows, arena);
        const auto t0 = std::chrono::steady_clock::now();
        const int result = ws_execute(sql.get(), nullptr, &rows, 0);
        const auto t1 = std::chrono::steady_clock::now();
        if (result != 0) {
            cli_err("windows-search-bench: Windows Search gave no answer\n");
            arena_destroy(arena);
            return 1;
        }
        count = rows.count;
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    arena_destroy(arena);
    const double first = micros.front();
    std::vector<double> rest(micros.begin() + 1, micros.end());
    std::sort(rest.begin(), rest.end());
    auto us = [](double v) { return std::to_string(static_cast<long long>(v)); };
    cli_out("windows search round trip, " + std::to_string(count) + " results: first " + us(first) + " us, median " +
            us(rest[rest.size() / 2]) + " us, best " + us(rest.front()) + " us over " + std::to_string(rest.size()) +
            " statements\n");
    return 0;
}
