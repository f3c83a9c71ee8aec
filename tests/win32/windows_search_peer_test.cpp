// The Windows Search client against our provider peer in process, through the real COM and OLE DB
// calls: the statements it sends are answered from a fixture index and recorded, each search lane
// keeps its own data source in its own apartment, and the peer itself refuses what the OLE DB
// documentation refuses (so a client mistake shows up here, not on a user's machine).
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oledb.h>
#include <oledberr.h>

#include <string>
#include <thread>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "indexers/windows_search.h"
#include "indexers/windows_search_sql.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"
#include "indexers/active_indexer.h"
#include "support/u16.h"
#include "win32/wsearch_peer_session.h"

namespace {

// The fixture index given to the peer: one path per line, with a tab and flags after it, here
// "folder" for C:\Work\Reports. It holds three names with "report" directly in Work, that folder,
// two PDFs below it, a name with an apostrophe and a file at the root.
const char kListing[] =
    "C:\\Work\\report.docx\n"
    "C:\\Work\\report-2.txt\n"
    "C:\\Work\\my-report.txt\n"
    "C:\\Work\\Reports\tfolder\n"
    "C:\\Work\\Reports\\Q1 report.pdf\n"
    "C:\\Work\\Reports\\Q2 report.pdf\n"
    "C:\\Work\\notes\\o'brien.txt\n"
    "C:\\boot.ini\n";

// Each test registers a fresh peer with its own folder, installs the Win32 platform for its
// duration and collects rows into rows_ from a 64 KiB arena; TearDown undoes this in reverse
// order.
class WindowsSearchPeer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // open fails when the peer DLL is absent or the CLSID belongs to another server; its
        // reason is printed with the failure.
        ASSERT_TRUE(peer_.open(why)) << why;
        peer_.listing(kListing);
        scope_ = std::make_unique<PlatformScope>(win32_platform());
        arena_ = arena_create(64 * 1024);
        rowlist_init(&rows_, arena_);
    }
    void TearDown() override {
        // close drops this thread's data source before unregistering, so the client's COM objects
        // are released while the peer is still registered.
        peer_.close();
        scope_.reset();
        arena_destroy(arena_);
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> p;
        // Paths are compared as UTF-8, in the order the client left them in rows_.
        for (int32_t i = 0; i < rows_.count; ++i) p.push_back(u8(text_view(rows_.items[i].path)));
        return p;
    }
    static WsQuery ask(const char16_t* query, int32_t limit) {
        WsQuery q;
        q.query = query;
        q.limit = limit;
        return q;
    }
    // Builds the statement with the same SQL builder the client uses, so the expectations follow
    // the builder rather than a copied text. A builder failure gives an empty string, which cannot
    // match a recorded statement.
    static std::string sql(bool contains, const char16_t* query, const char16_t* folder, int32_t limit) {
        char16_t buf[kWsSqlCap];
        WsQuery q = ask(query, limit);
        q.folder = folder;
        bool ok = contains ? ws_sql_contains(q, buf, kWsSqlCap) : ws_sql_like(q, buf, kWsSqlCap);
        return ok ? u8(buf) : std::string();
    }
    // The counters cover everything since open: calls the peer refused, calls from the wrong
    // thread, and rows still held.
    void expect_clean() {
        WsPeerSession::Counters c = peer_.counters();
        EXPECT_EQ(c.misuse, 0) << "the peer refused a call; its log says which";
        EXPECT_EQ(c.wrong_thread, 0);
        EXPECT_EQ(c.held_rows, 0);
    }

    WsPeerSession peer_;
    std::unique_ptr<PlatformScope> scope_;
    Arena* arena_ = nullptr;
    RowList rows_{};
};

TEST_F(WindowsSearchPeer, TheClientsStatementsAreAnsweredAndRecorded) {
    // Both forms: CONTAINS finds no exact title and fewer than the limit, so LIKE runs too; what it
    // finds again is dropped.
    ASSERT_EQ(ws_search(ask(u"report", 50), u"report", &rows_, 0), 0);
    // The peer answered each of the two statements with six rows, yet only six paths remain, so
    // every LIKE row repeated a CONTAINS row and was dropped. o'brien.txt and boot.ini never
    // match.
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\Work\\report.docx", "C:\\Work\\report-2.txt", "C:\\Work\\Reports",
                                                 "C:\\Work\\my-report.txt", "C:\\Work\\Reports\\Q1 report.pdf",
                                                 "C:\\Work\\Reports\\Q2 report.pdf"}));
    // The recorded statements must be, in order, the CONTAINS form and then the LIKE form that the
    // builder makes for the same query and limit.
    EXPECT_EQ(peer_.statements(), (std::vector<std::string>{sql(true, u"report", nullptr, 50), sql(false, u"report", nullptr, 50)}));
    // log("rows ") gives the peer's row count for each statement it answered: six each time.
    EXPECT_EQ(peer_.log("rows "), (std::vector<std::string>{"6", "6"}));

    // The exact name from CONTAINS: one statement.
    peer_.clear_log();
    // rows_ starts afresh before each search, so paths() sees only that search's rows.
    rowlist_init(&rows_, arena_);
    ASSERT_EQ(ws_search(ask(u"boot.ini", 50), u"boot.ini", &rows_, 0), 0);
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\boot.ini"});
    // An exact title from CONTAINS ends the search, so LIKE is never sent.
    EXPECT_EQ(peer_.statements().size(), 1u);

    // A scoped search: the folder's files and below, through the indexer record, unscored.
    peer_.clear_log();
    rowlist_init(&rows_, arena_);
    // The folder is passed with its trailing backslash. The statement check below shows that the
    // backend uses a limit of 2000 for a scoped search.
    kWindowsSearchBackend.search_in_folder(u"q1", u"C:\\Work\\Reports\\", nullptr, &rows_, 0);
    // The lower-case q1 still finds "Q1 report.pdf", while "Q2 report.pdf" in the same folder does
    // not match.
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\Work\\Reports\\Q1 report.pdf"});
    EXPECT_EQ(rows_.items[0].score, 0);
    EXPECT_EQ(peer_.statements().front(), sql(true, u"q1", u"C:\\Work\\Reports\\", 2000));

    // An extension query.
    rowlist_init(&rows_, arena_);
    // "*.pdf" is handled as an extension query and finds exactly the two PDFs.
    kWindowsSearchBackend.search(u"*.pdf", 0, nullptr, nullptr, &rows_, 0, 1);
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\Work\\Reports\\Q1 report.pdf", "C:\\Work\\Reports\\Q2 report.pdf"}));
    // The peer's parser logged no error for any statement in this test.
    EXPECT_TRUE(peer_.log("error ").empty());
    expect_clean();
}

TEST_F(WindowsSearchPeer, AFailureGivesTheGuidanceRowsAndTheNextQueryANewDataSource) {
    // The first successful search creates this thread's data source, so the counter reads one.
    ASSERT_EQ(ws_search(ask(u"boot.ini", 50), nullptr, &rows_, 0), 0);
    EXPECT_EQ(peer_.counters().sources, 1);
    // The mode file makes the peer fail every Execute and log the HRESULT it returned.
    peer_.mode("fail=execute\n");
    rowlist_init(&rows_, arena_);
    kWindowsSearchBackend.search(u"report", 0, nullptr, u"report", &rows_, 0, 0);
    // On failure the search yields two guidance rows instead of results; only the first, an
    // info-tagged title, is checked.
    ASSERT_EQ(rows_.count, 2);
    EXPECT_EQ(u8(text_view(rows_.items[0].title)), "Windows Search is off");
    EXPECT_EQ(rows_.items[0].tag, tag::kInfo);
    EXPECT_EQ(peer_.log("execute failed "), std::vector<std::string>{"0x80004005"});
    // With the mode cleared, Execute succeeds again; the sources count shows that the client
    // opened a new data source for it.
    peer_.mode("");
    rowlist_init(&rows_, arena_);
    kWindowsSearchBackend.search(u"boot.ini", 0, nullptr, u"boot.ini", &rows_, 0, 0);
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\boot.ini"});
    EXPECT_EQ(peer_.counters().sources, 2);  // the failed one was dropped
    expect_clean();
}

// A provider may hand out fewer rows than asked without reaching the end (DB_S_ROWLIMITEXCEEDED):
// the client reads on until the end of the rowset.
TEST_F(WindowsSearchPeer, ShortBatchesBeforeTheEndAreReadOn) {
    std::string listing;
    // 150 distinct paths, from C:\b\n0.txt to C:\b\n149.txt.
    for (int i = 0; i < 150; ++i) listing += "C:\\b\\n" + std::to_string(i) + ".txt\n";
    peer_.listing(listing);
    // The peer hands out at most ten rows per GetNextRows call, fewer than the client asks for.
    peer_.mode("max_open_rows=10\n");
    // TOP 200 is above the 150 rows in the index, so only the end of the rowset stops reading: 150
    // rows arrive in 15 batches of ten, and each batch is released before the next (held=0).
    ASSERT_EQ(ws_execute(u"SELECT TOP 200 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX", nullptr, &rows_, 0), 0);
    EXPECT_EQ(rows_.count, 150);
    EXPECT_EQ(peer_.log("release "), std::vector<std::string>{"fetched=150 batches=15 held=0"});
    expect_clean();
}

TEST_F(WindowsSearchPeer, EachLaneKeepsItsOwnDataSourceInItsOwnApartment) {
    std::vector<std::string> found[2];
    // Each lane runs three searches with its own arena. It then drops its data source and calls
    // CoUninitialize, so the thread leaves its apartment before it ends.
    auto lane = [&](int k) {
        Arena* arena = arena_create(64 * 1024);
        RowList rows;
        for (int i = 0; i < 3; ++i) {
            rowlist_init(&rows, arena);
            // Lane 1 searches for a name that contains an apostrophe.
            ws_search(ask(k ? u"o'brien" : u"boot.ini", 50), nullptr, &rows, 0);
            // "none" is recorded when a search finds nothing, so a miss shows up in the
            // comparison.
            found[k].push_back(rows.count ? u8(text_view(rows.items[0].path)) : std::string("none"));
        }
        arena_destroy(arena);
        platform().ole_db->disconnect();  // the lane's data source goes with the lane
        CoUninitialize();
    };
    std::thread a(lane, 0), b(lane, 1);
    a.join();
    b.join();
    EXPECT_EQ(found[0], std::vector<std::string>(3, "C:\\boot.ini"));
    EXPECT_EQ(found[1], std::vector<std::string>(3, "C:\\Work\\notes\\o'brien.txt"));
    // Six searches but only two data sources: each lane reuses its own across its three searches.
    // objects being 0 shows that every COM object was released.
    EXPECT_EQ(peer_.counters().sources, 2);
    EXPECT_EQ(peer_.counters().objects, 0);
    expect_clean();
}

// The peer is strict where the documentation lets a provider be; each refusal is one a client
// mistake would meet.
TEST_F(WindowsSearchPeer, ThePeerRefusesWhatTheDocumentationRefuses) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // S_FALSE when the client did it already
    // The CLSID that open registered the peer under as the collator data source.
    const CLSID collator = {0x9E175B8B, 0xF52A, 0x11D8, {0xB9, 0xA5, 0x50, 0x50, 0x54, 0x50, 0x30, 0x30}};
    IDBInitialize* init = nullptr;
    ASSERT_EQ(CoCreateInstance(collator, nullptr, CLSCTX_INPROC_SERVER, IID_IDBInitialize, reinterpret_cast<void**>(&init)), S_OK);
    IDBCreateSession* make_session = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IDBCreateSession, reinterpret_cast<void**>(&make_session)), S_OK);
    IUnknown* session = nullptr;
    // CreateSession is refused before Initialize.
    EXPECT_EQ(make_session->CreateSession(nullptr, IID_IDBCreateCommand, &session), E_UNEXPECTED);  // not initialised
    ASSERT_EQ(init->Initialize(), S_OK);
    // A second Initialize is refused.
    EXPECT_EQ(init->Initialize(), DB_E_ALREADYINITIALIZED);
    ASSERT_EQ(make_session->CreateSession(nullptr, IID_IDBCreateCommand, &session), S_OK);
    ICommandText* text = nullptr;
    ASSERT_EQ(static_cast<IDBCreateCommand*>(session)->CreateCommand(nullptr, IID_ICommandText,
                                                                     reinterpret_cast<IUnknown**>(&text)),
              S_OK);
    IUnknown* unknown = nullptr;
    // Execute is refused while no command text has been set.
    EXPECT_EQ(text->Execute(nullptr, IID_IRowset, nullptr, nullptr, &unknown), DB_E_NOCOMMAND);
    const GUID other = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    const GUID dialect = {0xC8B521FB, 0x5CF3, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};  // DBGUID_DEFAULT
    EXPECT_EQ(text->SetCommandText(other, L"SELECT System.ItemName FROM SYSTEMINDEX"), DB_E_DIALECTNOTSUPPORTED);
    ASSERT_EQ(text->SetCommandText(dialect, L"SELECT System.ItemName FROM SYSTEMINDEX GROUP ON System.Kind"), S_OK);
    // GROUP ON is refused as unsupported. The logged 40 is its zero-based offset: "SELECT
    // System.ItemName FROM SYSTEMINDEX " is 40 characters long.
    EXPECT_EQ(text->Execute(nullptr, IID_IRowset, nullptr, nullptr, &unknown), DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(peer_.log("error "), std::vector<std::string>{"unsupported: GROUP ON at 40"});
    // Two columns are selected, so only ordinals 1 and 2 are valid.
    ASSERT_EQ(text->SetCommandText(dialect, L"SELECT System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX"), S_OK);
    IRowset* rowset = nullptr;
    ASSERT_EQ(text->Execute(nullptr, IID_IRowset, nullptr, nullptr, reinterpret_cast<IUnknown**>(&rowset)), S_OK);
    IAccessor* accessor = nullptr;
    ASSERT_EQ(rowset->QueryInterface(IID_IAccessor, reinterpret_cast<void**>(&accessor)), S_OK);

    // Each binding asks for value, length and status in the caller's buffer: up to 512 bytes of
    // value at at, the length at at+512 and the status at at+520. A binding at 0 therefore reaches
    // past 520, so 600 is clear of it while 256 falls inside its value.
    auto binding = [](DBORDINAL ordinal, DBBYTEOFFSET at, DBTYPE type) {
        DBBINDING b{};
        b.iOrdinal = ordinal;
        b.obValue = at;
        b.obLength = at + 512;
        b.obStatus = at + 520;
        b.dwPart = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
        b.dwMemOwner = DBMEMOWNER_CLIENTOWNED;
        b.eParamIO = DBPARAMIO_NOTPARAM;
        b.cbMaxLen = 512;
        b.wType = type;
        return b;
    };
    struct Refused {
        DBBINDING second;
        DBBINDSTATUS status;
    };
    const Refused refused[] = {
        {binding(2, 256, DBTYPE_WSTR), DBBINDSTATUS_BADBINDINFO},  // overlaps the first binding's value
        {binding(3, 600, DBTYPE_WSTR), DBBINDSTATUS_BADORDINAL},   // two columns were selected
        {binding(2, 600, DBTYPE_I4), DBBINDSTATUS_UNSUPPORTEDCONVERSION},
    };
    HACCESSOR handle = 0;
    for (const Refused& r : refused) {
        DBBINDING pair[2] = {binding(1, 0, DBTYPE_WSTR), r.second};
        DBBINDSTATUS status[2] = {};
        // The whole call fails: the good first binding still reports OK, the bad second one gives
        // its reason, and no accessor handle is returned.
        EXPECT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, pair, 0, &handle, status), DB_E_ERRORSOCCURRED);
        EXPECT_EQ(status[0], static_cast<DBBINDSTATUS>(DBBINDSTATUS_OK));
        EXPECT_EQ(status[1], r.status);
        EXPECT_EQ(handle, static_cast<HACCESSOR>(DB_NULL_HACCESSOR));
    }
    // Both columns are read as wide strings, with the second binding placed at 600, past the first
    // binding's status.
    DBBINDING good[2] = {binding(1, 0, DBTYPE_WSTR), binding(2, 600, DBTYPE_WSTR)};
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, good, 0, &handle, nullptr), S_OK);

    HROW rows[64];
    HROW* out = rows;
    DBCOUNTITEM got = 0;
    // Three rows go into the client's own array and stay held until they are released.
    ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 3, &got, &out), S_OK);
    ASSERT_EQ(got, 3u);
    DBCOUNTITEM again = 9;
    // Fetching more while three rows are held is refused, and the count is reset from 9 to 0.
    EXPECT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 3, &again, &out), DB_E_ROWSNOTRELEASED);
    EXPECT_EQ(again, 0u);
    BYTE buffer[1200] = {};
    // This accessor handle was never issued by the peer.
    EXPECT_EQ(rowset->GetData(rows[0], handle + 7, buffer), DB_E_BADACCESSORHANDLE);
    EXPECT_EQ(rowset->GetData(rows[0], handle, buffer), S_OK);
    // Another thread: a single-threaded apartment's object is never called from there.
    HRESULT elsewhere = S_OK;
    // This call is the one that the wrong_thread counter records below.
    std::thread([&] { elsewhere = rowset->GetData(rows[0], handle, buffer); }).join();
    EXPECT_EQ(elsewhere, RPC_E_WRONG_THREAD);
    ASSERT_EQ(rowset->ReleaseRows(got, rows, nullptr, nullptr, nullptr), S_OK);
    // A released row handle can no longer be read. Releasing it a second time reports that row as
    // invalid in the per-row status.
    EXPECT_EQ(rowset->GetData(rows[0], handle, buffer), DB_E_BADROWHANDLE);
    DBROWSTATUS row_status[1] = {};
    EXPECT_EQ(rowset->ReleaseRows(1, rows, nullptr, nullptr, row_status), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(row_status[0], static_cast<DBROWSTATUS>(DBROWSTATUS_E_INVALID));
    // The provider hands out its own handle array when given none.
    HROW* theirs = nullptr;
    // The listing has eight paths and three were read, so asking for 64 returns the remaining five
    // and reaches the end.
    ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 64, &got, &theirs), DB_S_ENDOFROWSET);
    EXPECT_EQ(got, 5u);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(rowset->ReleaseRows(got, theirs, nullptr, nullptr, nullptr), S_OK);
    // The provider allocated this array, and the caller frees it with CoTaskMemFree.
    CoTaskMemFree(theirs);
    EXPECT_EQ(accessor->ReleaseAccessor(handle, nullptr), S_OK);

    accessor->Release();
    rowset->Release();
    text->Release();
    session->Release();
    make_session->Release();
    init->Release();
    WsPeerSession::Counters c = peer_.counters();
    EXPECT_EQ(c.objects, 0);
    EXPECT_EQ(c.held_rows, 0);
    EXPECT_EQ(c.wrong_thread, 1);
    EXPECT_EQ(c.misuse, 10);  // each refusal above that a client could have caused
    // fetched=8 in two batches: the first three rows, then the last five.
    EXPECT_EQ(peer_.log("release ").back(), "fetched=8 batches=2 held=0");
}

}  // namespace
