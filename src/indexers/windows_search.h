// The Windows Search client: runs the CONTAINS and LIKE forms through the OLE DB provider, turns
// each result into a file row (tag W), merges the two forms without duplicates, and supplies the
// Windows Search indexer record. When Windows Search cannot answer, the two guidance rows (tag '?')
// lead to Indexing Options or to Everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexers/windows_search_sql.h"
#include "platform/ole_db.h"
#include "indexers/indexer_backend.h"

struct RowList;

// The row buffer one result is read into, and its two bound columns.
constexpr uint32_t kWsRowBytes = 3104;
constexpr int32_t kWsBatchRows = 64;
constexpr OleDbColumn kWsColumns[] = {
    {1, 0, 1024, 1024, 1032},     // System.ItemName: up to 511 characters
    {2, 1036, 2048, 3088, 3096},  // System.ItemFolderPathDisplay: up to 1023 characters
};

// Which step of a search failed, and with what result, for the row that says so.
enum WsStep : int32_t {
    kWsStepNone = 0,
    kWsStepTooLong,  // the statement does not fit: nothing was asked
    kWsStepConnect,  // the provider or its data source could not be made ready
    kWsStepExecute,  // the statement was refused
    kWsStepFetch,    // reading its rows failed
};
struct WsFailure {
    WsStep step = kWsStepNone;
    int32_t hr = 0;
};

// Reads the name and the folder out of a fetched row buffer (kWsRowBytes). False for a row to skip:
// a column that is null, truncated or otherwise not whole, or an empty name.
bool ws_decode_row(const uint8_t* buffer, std::u16string& name, std::u16string& folder);
// Appends the file row of one result: title the name part, path folder + "\" + name, scored
// against scoring (0 without). -1 when it cannot be stored.
int ws_row_add(RowList* rows, std::u16string_view folder, std::u16string_view name, const char16_t* scoring);

// Runs one statement; rows go to the end of rows. 0 done; 1 cut short, when the request went
// stale before the statement ran or between two batches of its rows (nothing more is asked then);
// -1 when an OLE DB step failed (the thread's data source is then dropped), with the step in
// *failure when given.
int ws_execute(const char16_t* sql, const char16_t* scoring, RowList* rows, int32_t generation,
               WsFailure* failure = nullptr);
// The CONTAINS form, then the LIKE form unless CONTAINS found the exact name or filled the limit;
// a request that goes stale runs no further statement. Rows of a folders-only query are marked as
// folders. 0 done (rows appended, possibly none), 1 cut short, -1 when Windows Search gave no
// answer (why in *failure when given).
int ws_search(const WsQuery& q, const char16_t* scoring, RowList* rows, int32_t generation,
              WsFailure* failure = nullptr);
bool ws_service_running();
// The rows for a search that got no answer: "Windows Search is off" only when the WSearch service
// is not running, else a row that says what failed; both open Indexing Options. Then "Get
// Everything". A statement too long to send gets one information row instead.
void ws_guidance_rows(RowList* rows, const WsFailure& failure);

// The indexer record's operations.
IndexerStatus windows_search_search(const char16_t* query, int folders_only, const char16_t* extension_filter,
                                    const char16_t* highlight_query, RowList* out, int32_t generation, int many);
IndexerStatus windows_search_search_in_folder(const char16_t* name, const char16_t* folder,
                                              const char16_t* highlight_query, RowList* out, int32_t generation);

// The one-line status of both indexers for the options view. Code 0: fine; 1: the selected indexer
// cannot answer; 2: Windows Search is selected and running but Everything is missing. The text is
// cut to the buffer.
int32_t indexer_status_format(int32_t selected, bool search_running, bool everything_running, char16_t* buf,
                              size_t size);
// The same for the selected indexer option and the machine's state now.
void indexer_status_text(char16_t* buf, size_t size, int32_t* code);
