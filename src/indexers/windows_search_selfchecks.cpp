// Smoke checks of the Windows Search client on the machine the launcher runs on.
#include "core/arena.h"
#include "core/row.h"
#include "core/selftest.h"
#include "core/text.h"
#include "indexers/windows_search.h"
#include "indexers/windows_search_sql.h"
#include "indexers/indexer_backend.h"

// Expects the exact CONTAINS statement for one plain word: the default limit of 50, a trailing
// wildcard on the word, and rank order, compared ignoring case.
SELFTEST_CHECK(check_ws_sql, "Windows Search SQL for a plain word") {
    char16_t buf[kWsSqlCap];
    WsQuery q;
    q.query = u"terminal";
    return ws_sql_contains(q, buf, kWsSqlCap) &&
           text_compare_ci(buf, u"SELECT TOP 50 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX WHERE "
                                u"CONTAINS(System.FileName, '\"terminal*\"') ORDER BY System.Search.Rank DESC") == 0;
}

// Runs a live search through the indexer record. It passes with exactly two guidance rows, the
// first opening Indexing Options, or with rows that are all tagged W. An empty list also counts as
// all file rows. When the service is off, only the guidance form passes.
SELFTEST_CHECK(check_ws_answers, "Windows Search answers with file rows or the two guidance rows") {
    Arena* a = arena_create(64 * 1024);
    if (!a) return false;
    RowList rows;
    rowlist_init(&rows, a);
    kWindowsSearchBackend.search(u"kestrune", 0, nullptr, u"kestrune", &rows, 0, 0);
    bool guidance = rows.count == 2 && rows.items[0].tag == '?' && rows.items[1].tag == '?' &&
                    rows.items[0].kind == kKindIndexingOptions;
    bool files = true;
    for (int32_t i = 0; i < rows.count; ++i) files = files && rows.items[i].tag == 'W';
    bool ok = ws_service_running() ? (guidance || files) : guidance;
    arena_destroy(a);
    return ok;
}
