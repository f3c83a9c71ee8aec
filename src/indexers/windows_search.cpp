/*
 * Runs Windows Search queries through the platform's OLE DB object and turns failures into
 * guidance rows. ws_search builds the CONTAINS and LIKE statements in a scratch arena and runs
 * CONTAINS first. It runs LIKE only when CONTAINS neither found the exact name nor filled the
 * limit, then drops LIKE rows whose paths repeat. ws_execute connects, executes and hands the
 * rowset to fetch_all, which reads batches into rows and checks the generation before each one.
 * The indexer-record functions map the 0, 1 and -1 results to IndexerStatus, and the status
 * functions describe both indexers for the options view.
 */
#include "indexers/windows_search.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/arena.h"
#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "indexers/everything_client.h"
#include "indexers/file_rows.h"
#include "indexers/guidance_rows.h"
#include "indexers/windows_search_sql.h"
#include "platform/platform.h"
#include "core/generation.h"
#include "store/options.h"

namespace {


// Records the step only when the caller passed a place for it.
void fail(WsFailure* failure, WsStep step, int32_t hr) {
    if (failure) *failure = WsFailure{step, hr};
}

// Fetches every batch of an executed statement into rows: 0 done, 1 cut short, or the failed
// GetNextRows result.
int32_t fetch_all(OleDbRowset& rowset, const char16_t* scoring, RowList* rows, int32_t generation) {
    // One buffer is reused for every row and zeroed before each read, so a short or failed read
    // never decodes data left from the previous row.
    alignas(8) uint8_t buffer[kWsRowBytes];
    std::u16string name, folder;
    for (;;) {
        // Checked before every fetch, so no further batch is requested once the request is stale.
        // The rows already appended stay in the list.
        if (is_stale(generation)) return 1;
        int32_t got = 0;
        int32_t hr = rowset.next_rows(kWsBatchRows, &got);
        if (hr < 0) return hr;
        if (got <= 0) return 0;
        // Clamped so a count above the requested batch never walks past the rows asked for.
        if (got > kWsBatchRows) got = kWsBatchRows;
        bool out_of_room = false;
        for (int32_t i = 0; i < got; ++i) {
            std::memset(buffer, 0, sizeof buffer);
            // A row whose data cannot be read or decoded is skipped; it does not fail the batch.
            if (rowset.get_data(i, buffer) < 0) continue;
            if (!ws_decode_row(buffer, name, folder)) continue;
            // Once a row cannot be stored, the rest of this batch is still tried, but no further
            // batch is fetched.
            if (ws_row_add(rows, folder, name, scoring) != 0) out_of_room = true;
        }
        // The batch is released before the next fetch or the return.
        rowset.release_rows();
        // The end of the rowset may come with the last rows; nothing follows it.
        if (out_of_room || hr == win::kDbSEndOfRowset) return 0;
    }
}

bool has_exact_title(const RowList* rows, int32_t from, const char16_t* query) {
    // Only looks at rows appended by this search, from index from onward.
    for (int32_t i = from; i < rows->count; ++i)
        if (text_compare_ci(rows->items[i].title, query) == 0) return true;
    return false;
}

// What a failed step did, for the row that says so.
const char16_t* step_text(WsStep step) {
    switch (step) {
        case kWsStepConnect: return u"Its index could not be opened";
        case kWsStepFetch: return u"Reading its results failed";
        default: return u"It refused the query";
    }
}

}  // namespace

int ws_execute(const char16_t* sql, const char16_t* scoring, RowList* rows, int32_t generation, WsFailure* failure) {
    // Empty SQL or a missing list is reported as a refused statement.
    if (!sql || !sql[0] || !rows) {
        fail(failure, kWsStepExecute, win::kEFail);
        return -1;
    }
    // A statement for a request nobody waits for any more is not even started: the provider cannot
    // be interrupted, and the next keystroke's search waits for this lane.
    if (is_stale(generation)) return 1;
    OleDb* db = platform().ole_db;
    if (!db) {
        fail(failure, kWsStepConnect, win::kClassNotRegistered);
        return -1;
    }
    if (int32_t hr = db->connect(); hr < 0) {
        fail(failure, kWsStepConnect, hr);
        return -1;
    }
    std::unique_ptr<OleDbRowset> rowset;
    int32_t hr = db->execute(sql, kWsColumns, static_cast<int32_t>(std::size(kWsColumns)), rowset);
    // A success result with no rowset is treated as a refusal with a general failure code.
    if (hr < 0 || !rowset) {
        rowset.reset();
        // Every failure after connecting disconnects, so the next statement has to connect again.
        db->disconnect();
        fail(failure, kWsStepExecute, hr < 0 ? hr : win::kEFail);
        return -1;
    }
    const int32_t fetched = fetch_all(*rowset, scoring, rows, generation);
    rowset.reset();  // accessor, rowset and command released before the data source may go
    // Otherwise fetched is 0 or 1. A cut-short fetch returns its partial rows without
    // disconnecting.
    if (fetched < 0) {
        db->disconnect();
        fail(failure, kWsStepFetch, fetched);
        return -1;
    }
    return fetched;
}

int ws_search(const WsQuery& q, const char16_t* scoring, RowList* rows, int32_t generation, WsFailure* failure) {
    if (!rows) return -1;
    ScratchScope scratch(rows->arena);  // the rows may live in a scratch arena: not that one
    char16_t* like = arena_new_array<char16_t>(scratch.arena(), kWsSqlCap);
    char16_t* contains = arena_new_array<char16_t>(scratch.arena(), kWsSqlCap);
    // Running out of scratch space returns -1 without touching *failure, so the caller sees
    // whatever it held before.
    if (!like || !contains) return -1;
    if (!ws_sql_like(q, like, kWsSqlCap)) {
        fail(failure, kWsStepTooLong, 0);
        return -1;
    }
    const int32_t start = rows->count;
    // Every return after this point goes through finish, so the folder marks reach rows from
    // either statement, partial ones included.
    auto finish = [&](int result) {
        if (q.folders_only)  // the statement asked for folders alone
            for (int32_t i = start; i < rows->count; ++i) rows->items[i].is_folder = 1;
        return result;
    };
    // When no CONTAINS statement is produced, the LIKE statement runs alone and its result is
    // final.
    if (!ws_sql_contains(q, contains, kWsSqlCap)) return finish(ws_execute(like, scoring, rows, generation, failure));

    const int contained = ws_execute(contains, scoring, rows, generation, failure);
    // A cut-short or failed CONTAINS ends the search with its own result, and LIKE is not tried.
    if (contained != 0) return finish(contained);
    // The full-text form usually suffices: the exact name, or as many rows as were asked for.
    if (q.query && q.query[0] && has_exact_title(rows, start, q.query)) return finish(0);
    // For example, if CONTAINS appended at least ws_limit(q.limit) rows, LIKE is skipped.
    if (rows->count - start >= ws_limit(q.limit)) return finish(0);

    const int32_t like_from = rows->count;
    // LIKE's failure goes to its own record, so a search that CONTAINS answered is never reported
    // as failed.
    WsFailure like_failure;
    const int like_result = ws_execute(like, scoring, rows, generation, &like_failure);
    // Runs even when LIKE was cut short or failed, so partial LIKE rows never repeat a CONTAINS
    // path.
    file_rows_drop_repeated_paths(rows, start, like_from);
    if (like_result == 1) return finish(1);
    if (like_result < 0) {
        if (rows->count > start) return finish(0);  // a LIKE failure keeps what CONTAINS found
        if (failure) *failure = like_failure;
        return -1;
    }
    return finish(0);
}

bool ws_service_running() {
    OleDb* db = platform().ole_db;
    return db && db->search_service_running();
}

void ws_guidance_rows(RowList* rows, const WsFailure& failure) {
    if (!rows) return;
    // A statement too long to send gets only the information row; no Get Everything row follows
    // it.
    if (failure.step == kWsStepTooLong) {
        guidance_row_add(rows, u"Search text too long", u"Windows Search cannot take a query this long", nullptr,
                         kKindInfo, 1);
        return;
    }
    // The service state is asked again here, so the wording follows the state at the moment the
    // rows are built.
    if (!ws_service_running()) {
        guidance_row_add(rows, u"Windows Search is off", u"Turn it on in Indexing Options, or switch indexer in Options",
                         nullptr, kKindIndexingOptions, 2);
    } else {
        char16_t subtitle[160];
        // The result is printed as eight hex digits of its unsigned value: -2147467259 shows as
        // 0x80004005.
        text_format(subtitle, sizeof subtitle / sizeof subtitle[0],
                    "%s (error 0x%08X) - see Indexing Options, or switch indexer in Options", step_text(failure.step),
                    static_cast<unsigned>(failure.hr));
        guidance_row_add(rows, u"Windows Search did not answer", subtitle, nullptr, kKindIndexingOptions, 2);
    }
    // Both failure rows are followed by the Get Everything row at score 1.
    guidance_get_everything(rows, 1);
}

IndexerStatus windows_search_search(const char16_t* query, int folders_only, const char16_t* extension_filter,
                                    const char16_t* highlight_query, RowList* out, int32_t generation, int many) {
    if (!out) return kIndexerDone;
    WsQuery q;
    q.query = query;
    q.extensions = extension_filter;
    q.folders_only = folders_only != 0;
    // many raises the limit from 50 to 2000.
    q.limit = many ? 2000 : 50;
    WsFailure failure;
    // Without a highlight query, the rows are scored against the query itself.
    const int result = ws_search(q, highlight_query ? highlight_query : query, out, generation, &failure);
    if (result == 1) return kIndexerCutShort;
    // The guidance rows go after whatever rows the search had already appended.
    if (result < 0) {
        ws_guidance_rows(out, failure);
        return kIndexerFailed;
    }
    return kIndexerDone;
}

IndexerStatus windows_search_search_in_folder(const char16_t* name, const char16_t* folder,
                                              const char16_t* highlight_query, RowList* out, int32_t generation) {
    if (!out) return kIndexerDone;
    WsQuery q;
    q.query = name;
    q.folder = folder;
    // Folder searches always ask for up to 2000 rows and score only against highlight_query, so a
    // null one gives every row 0.
    q.limit = 2000;
    WsFailure failure;
    const int result = ws_search(q, highlight_query, out, generation, &failure);
    if (result == 1) return kIndexerCutShort;
    if (result < 0) {
        ws_guidance_rows(out, failure);
        return kIndexerFailed;
    }
    return kIndexerDone;
}

int32_t indexer_status_format(int32_t selected, bool search_running, bool everything_running, char16_t* buf,
                              size_t size) {
    const char16_t* text;
    int32_t code = 0;
    // For example, Windows Search selected and running with Everything absent gives code 2. A
    // selected indexer that is not running gives 1 in either branch.
    if (selected == kIndexerWindowsSearch) {
        if (!search_running) {
            text = u"Windows Search is off - turn it on or pick Everything";
            code = 1;
        } else if (everything_running) {
            text = u"Windows Search running - Everything also ready";
        } else {
            text = u"Windows Search running - Everything not found";
            code = 2;
        }
    } else if (!everything_running) {
        text = u"Everything is not running - install it or pick Windows Search";
        code = 1;
    } else {
        // With Everything selected and running, the code stays 0 whether Windows Search runs or
        // not.
        text = search_running ? u"Everything running - Windows Search also ready" : u"Everything running - Windows Search is off";
    }
    // A null or zero-size buffer still gets the code returned.
    if (buf && size) text_copy_to(buf, size, text);
    return code;
}

void indexer_status_text(char16_t* buf, size_t size, int32_t* code) {
    // Reads the option and probes both services again on each call.
    int32_t c = indexer_status_format(options_indexer(), ws_service_running(), everything_is_running(), buf, size);
    if (code) *code = c;
}

