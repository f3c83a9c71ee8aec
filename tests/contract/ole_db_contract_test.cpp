// What the Windows Search provider access must do. Two suites:
// - OleDbContract, against the fake natively and against both the fake and Win32 under wine: a
//   fresh fake, like wine, is a machine without Windows Search.
// - OleDbProviderContract, one OLE DB suite against the scripted fake and, under wine, against our
//   provider peer (tools/wsearch-peer) through the real Win32 calls: batches and the end of the
//   rowset, whole, cut and NULL columns, a failure at each step, and the client reading the same
//   rows from both. The peer follows the documented behaviour, so the fake cannot drift from it.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/backends.h"
#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "indexers/windows_search.h"
#include "platform/fake/fake_world.h"
#include "platform/ole_db.h"
#include "search/workers.h"
#include "support/u16.h"
#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#include "win32/wsearch_peer_session.h"
#endif

namespace {

class OleDbContract : public BackendContract {
protected:
    OleDb& db() { return *backend_.platform.ole_db; }
};

TEST_P(OleDbContract, WithoutTheServiceNothingConnects) {
    // A running service would let the connect succeed, so the case is skipped there.
    if (db().search_service_running()) GTEST_SKIP() << "Windows Search runs here";
    // Twice: a failed connect leaves nothing behind that would make the second one differ.
    for (int i = 0; i < 2; ++i) {
        int32_t hr = db().connect();
        EXPECT_LT(hr, 0);
        // The failure must be exactly kClassNotRegistered, not just any negative result.
        EXPECT_EQ(hr, win::kClassNotRegistered);
        std::unique_ptr<OleDbRowset> rowset;
        // Execute without a connection must fail and leave the out rowset null; 2 is the column
        // count.
        EXPECT_LT(db().execute(u"SELECT TOP 1 System.ItemName FROM SYSTEMINDEX", kWsColumns, 2, rowset), 0);
        EXPECT_EQ(rowset, nullptr);
        // Disconnect is called after a failed connect too, so it must cope with nothing open.
        db().disconnect();
    }
}

TEST_P(OleDbContract, WithTheServiceAStatementRunsAndIsReleased) {
    if (!db().search_service_running()) GTEST_SKIP() << "Windows Search is not running here";
    ASSERT_GE(db().connect(), 0);
    std::unique_ptr<OleDbRowset> rowset;
    ASSERT_GE(db().execute(u"SELECT TOP 3 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX", kWsColumns, 2,
                           rowset),
              0);
    ASSERT_NE(rowset, nullptr);
    int32_t got = 0;
    // One batch of up to kWsBatchRows; TOP 3 caps it at three rows.
    EXPECT_GE(rowset->next_rows(kWsBatchRows, &got), 0);
    EXPECT_LE(got, 3);
    alignas(8) uint8_t buffer[kWsRowBytes] = {};
    for (int32_t i = 0; i < got; ++i) EXPECT_GE(rowset->get_data(i, buffer), 0);
    // Row handles go first, then the rowset, then the connection.
    rowset->release_rows();
    rowset.reset();
    db().disconnect();
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Backends, OleDbContract, ::testing::Values("fake", "win32"));
#else
INSTANTIATE_TEST_SUITE_P(Backends, OleDbContract, ::testing::Values("fake"));
#endif

// ---- one suite, two providers ---------------------------------------------------------------------

struct StageRow {
    std::u16string folder, name;
    bool null_name = false, null_folder = false, cant_convert = false;
};

// The peer indexes its step names by this value, so the order here is the order of kSteps; None
// maps to no failure.
enum class FailAt { None, Create, Initialize, Session, Command, Text, Execute, Accessor, Rows };

// What the provider holds and where it fails, for the next statement.
struct Stage {
    std::vector<StageRow> rows;
    FailAt fail = FailAt::None;
    int32_t fail_at = 0;  // Rows: the GetNextRows call, from 0
};

// stage sets up the next statement, statements lists those executed, and each test drives the
// OleDb calls between them.
class Provider {
public:
    virtual ~Provider() = default;
    virtual Platform platform() = 0;
    virtual void stage(const Stage& s) = 0;
    virtual std::vector<std::string> statements() = 0;
    // Nothing is held after a statement: no rowset, no row handle, no misuse.
    virtual void expect_released() = 0;
};

class FakeProvider : public Provider {
public:
    // Connect succeeds until a stage says otherwise.
    FakeProvider() { world_.ole_db.connect_result = 0; }
    Platform platform() override { return world_.platform(); }
    void stage(const Stage& s) override {
        FakeOleDb& db = world_.ole_db;
        // The fake has no separate create and initialize steps, so both fail at connect.
        db.connect_result = s.fail == FailAt::Create || s.fail == FailAt::Initialize ? win::kEFail : 0;
        FakeOleDbAnswer a;
        for (size_t i = 0; i < s.rows.size(); ++i) {
            const StageRow& r = s.rows[i];
            // An empty optional stands for a NULL column.
            a.rows.push_back(FakeOleDbRow{r.null_name ? std::nullopt : std::optional(r.name),
                                          r.null_folder ? std::nullopt : std::optional(r.folder)});
            // The row's index, not its content, marks which get_data call fails.
            if (r.cant_convert) a.fail_get_data.push_back(i);
        }
        // Session, Command, Text, Execute and Accessor failures all surface as a failing execute
        // in the fake.
        const bool at_execute = s.fail == FailAt::Session || s.fail == FailAt::Command || s.fail == FailAt::Text ||
                                s.fail == FailAt::Execute || s.fail == FailAt::Accessor;
        a.execute_result = at_execute ? win::kEFail : 0;
        // -1 means no GetNextRows call fails.
        a.fail_next_rows_call = s.fail == FailAt::Rows ? s.fail_at : -1;
        // Only one answer is queued, replacing any left from an earlier stage.
        db.answers.clear();
        db.answers.push_back(std::move(a));
    }
    std::vector<std::string> statements() override {
        std::vector<std::string> out;
        // Turned into UTF-8 so both providers report statements as the same type.
        for (const std::u16string& s : world_.ole_db.statements) out.push_back(u8(s));
        return out;
    }
    void expect_released() override {
        EXPECT_EQ(world_.ole_db.live_rowsets, 0);
        EXPECT_EQ(world_.ole_db.held_batches, 0);
    }

private:
    FakeWorld world_;
};

#ifdef _WIN32
class PeerProvider : public Provider {
public:
    // Starts the peer session; why receives the reason when it cannot.
    bool open(std::string& why) { return peer_.open(why); }
    ~PeerProvider() override { peer_.close(); }
    Platform platform() override { return win32_platform(); }
    void stage(const Stage& s) override {
        // Indexed by FailAt, so the entries must keep the enum's order; the empty first entry is
        // never sent.
        static constexpr const char* kSteps[] = {"",     "create",  "initialize", "session", "command",
                                                 "text", "execute", "accessor",   "rows"};
        std::string listing;
        for (const StageRow& r : s.rows) {
            const std::string folder = u8(r.folder);
            // Each listing line is the full path, with a backslash added only when the folder
            // lacks one: C:\d and f0.txt give C:\d\f0.txt.
            listing += folder + (folder.back() == '\\' ? "" : "\\") + u8(r.name);
            std::string flags;
            if (r.null_name) flags += "null-name,";
            if (r.null_folder) flags += "null-folder,";
            if (r.cant_convert) flags += "cant-convert,";
            // Flags follow a tab, each ending with a comma, as in null-name,cant-convert,.
            if (!flags.empty()) listing += "\t" + flags;
            listing += "\n";
        }
        peer_.listing(listing);
        // No failure sends an empty mode; otherwise two lines such as fail=rows and fail_at=1.
        peer_.mode(s.fail == FailAt::None ? std::string()
                                          : "fail=" + std::string(kSteps[static_cast<int>(s.fail)]) +
                                                "\nfail_at=" + std::to_string(s.fail_at) + "\n");
    }
    std::vector<std::string> statements() override { return peer_.statements(); }
    void expect_released() override {
        WsPeerSession::Counters c = peer_.counters();
        EXPECT_LE(c.objects, 1);  // at most the thread's data source, kept for the next query
        EXPECT_EQ(c.held_rows, 0);
        EXPECT_EQ(c.misuse, 0) << "the peer refused a call; its log says which";
        EXPECT_EQ(c.wrong_thread, 0);
    }

private:
    WsPeerSession peer_;
};
#endif

// Not a BackendContract: the provider brings its own platform, so the fixture installs that one
// itself.
class OleDbProviderContract : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "fake") {
            provider_ = std::make_unique<FakeProvider>();
        } else {
#ifdef _WIN32
            auto peer = std::make_unique<PeerProvider>();
            std::string why;
            // A peer that cannot start fails the test with its reason rather than skipping it.
            ASSERT_TRUE(peer->open(why)) << why;
            provider_ = std::move(peer);
#else
            GTEST_SKIP() << "the peer runs under wine";
#endif
        }
        scope_ = std::make_unique<PlatformScope>(provider_->platform());
        // rows_ is what ws_execute fills in the tests that go through the client; its strings live
        // in this 64 KiB arena.
        arena_ = arena_create(64 * 1024);
        rowlist_init(&rows_, arena_);
    }
    void TearDown() override {
        // Disconnect runs while the scope is still installed; the scope then goes before the
        // provider whose platform it installed.
        if (provider_) db().disconnect();
        scope_.reset();
        provider_.reset();
        if (arena_) arena_destroy(arena_);
    }
    OleDb& db() { return *platform().ole_db; }

    // Executes the statement that lists the whole index, in its order.
    int32_t execute_all(std::unique_ptr<OleDbRowset>& rowset) {
        // Passes every column of kWsColumns, where OleDbContract passes two.
        return db().execute(kAll, kWsColumns, static_cast<int32_t>(std::size(kWsColumns)), rowset);
    }

    // TOP 10000 leaves room for every staged row, so the rowset ends with the staged data.
    static constexpr const char16_t* kAll = u"SELECT TOP 10000 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX";
    std::unique_ptr<Provider> provider_;
    std::unique_ptr<PlatformScope> scope_;
    Arena* arena_ = nullptr;
    RowList rows_{};
};

// Rows C:\d\f0.txt up to f(n-1).txt, all in one folder.
std::vector<StageRow> numbered(int n) {
    std::vector<StageRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back({u"C:\\d", u"f" + u16(std::to_string(i)) + u".txt"});
    return rows;
}

TEST_P(OleDbProviderContract, BatchesEndAtTheEndOfTheRowset) {
    struct Case {
        int rows;
        std::vector<std::pair<int32_t, int32_t>> batches;  // (result, rows obtained) of each GetNextRows
    };
    const int32_t end = win::kDbSEndOfRowset;
    // In batches of 64: 150 rows give 64, 64, then 22 with the end; 128 give two full batches and
    // an empty third; 0 ends at once.
    const Case cases[] = {
        {150, {{0, 64}, {0, 64}, {end, 22}}},
        {128, {{0, 64}, {0, 64}, {end, 0}}},  // a full batch is no end yet
        {0, {{end, 0}}},
    };
    for (const Case& c : cases) {
        provider_->stage(Stage{numbered(c.rows)});
        ASSERT_GE(db().connect(), 0);
        std::unique_ptr<OleDbRowset> rowset;
        ASSERT_GE(execute_all(rowset), 0);
        std::vector<std::pair<int32_t, int32_t>> seen;
        // At most six calls, so a provider that never reports the end cannot loop forever.
        for (int call = 0; call < 6; ++call) {
            int32_t got = -1;
            int32_t hr = rowset->next_rows(kWsBatchRows, &got);
            seen.push_back({hr, got});
            // Rows are released after every call, even an empty one.
            rowset->release_rows();
            // Stops at the end marker, any failure, or an empty batch.
            if (hr != 0 || got == 0) break;
        }
        EXPECT_EQ(seen, c.batches) << c.rows << " rows";
        rowset.reset();
        // Checked after each case, so a leak shows against that row count.
        provider_->expect_released();
    }
}

TEST_P(OleDbProviderContract, ColumnsComeBackWholeCutOrNull) {
    // Sizes either side of the caps: a 511-unit name fits and 512 is cut; a folder of 3 plus 1020
    // units, 1023 in all, fits and 1024 is cut.
    const std::u16string n511(511, u'n'), n512(512, u'n'), f1023 = u"C:\\" + std::u16string(1020, u'f'),
                         f1024 = u"C:\\" + std::u16string(1021, u'f');
    Stage s;
    s.rows = {{u"C:\\ok", u"one.txt"}, {u"C:\\ok", n511}, {u"C:\\ok", n512}, {f1023, u"a.txt"}, {f1024, u"b.txt"},
              {u"C:\\ok", u"nn.txt", true, false}, {u"C:\\ok", u"nf.txt", false, true}};
    provider_->stage(s);
    struct Part {
        uint32_t status;
        uint64_t length;  // bytes, untruncated (not checked for NULL: undefined there)
        std::u16string value;
    };
    // Reads a column's status, byte length and value at that column's offsets in the row buffer;
    // the value is read up to its terminator.
    auto part = [](const uint8_t* buf, const OleDbColumn& c) {
        Part p{};
        std::memcpy(&p.status, buf + c.status_offset, 4);
        std::memcpy(&p.length, buf + c.length_offset, 8);
        p.value = reinterpret_cast<const char16_t*>(buf + c.value_offset);
        return p;
    };
    struct Want {
        uint32_t name_status;
        std::u16string name;
        uint64_t name_bytes;
        uint32_t folder_status;
        std::u16string folder;
        uint64_t folder_bytes;
    };
    const uint32_t ok = win::kDbStatusOk, cut = win::kDbStatusTruncated, null = win::kDbStatusIsNull;
    // Lengths are bytes: one.txt is 7 units, so 14; the cut 512-unit name keeps 511 units but
    // reports 1024.
    const Want want[] = {
        {ok, u"one.txt", 14, ok, u"C:\\ok", 10},
        {ok, n511, 1022, ok, u"C:\\ok", 10},
        {cut, n511, 1024, ok, u"C:\\ok", 10},  // the first 511 units, the full length
        {ok, u"a.txt", 10, ok, f1023, 2046},
        {ok, u"b.txt", 10, cut, f1024.substr(0, 1023), 2048},
        {null, u"", 0, ok, u"C:\\ok", 10},
        {ok, u"nf.txt", 12, null, u"", 0},
    };
    ASSERT_GE(db().connect(), 0);
    std::unique_ptr<OleDbRowset> rowset;
    ASSERT_GE(execute_all(rowset), 0);
    int32_t got = 0;
    // Seven rows fit in one batch, so the end comes with the first call.
    EXPECT_EQ(rowset->next_rows(kWsBatchRows, &got), win::kDbSEndOfRowset);
    ASSERT_EQ(got, 7);
    for (int32_t i = 0; i < got; ++i) {
        alignas(8) uint8_t buf[kWsRowBytes] = {};
        ASSERT_EQ(rowset->get_data(i, buf), 0) << "row " << i;
        const Part name = part(buf, kWsColumns[0]), folder = part(buf, kWsColumns[1]);
        const Want& w = want[i];
        EXPECT_EQ(name.status, w.name_status) << "row " << i;
        EXPECT_EQ(folder.status, w.folder_status) << "row " << i;
        // Value and length are compared only for columns that are not NULL.
        if (w.name_status != null) {
            EXPECT_EQ(name.value, w.name) << "row " << i;
            EXPECT_EQ(name.length, w.name_bytes) << "row " << i;
        }
        if (w.folder_status != null) {
            EXPECT_EQ(folder.value, w.folder) << "row " << i;
            EXPECT_EQ(folder.length, w.folder_bytes) << "row " << i;
        }
    }
    rowset->release_rows();
    rowset.reset();
    provider_->expect_released();
}

TEST_P(OleDbProviderContract, ARowThatDoesNotConvertFailsAlone) {
    Stage s;
    // Only the middle row is staged to fail conversion; its neighbours must still read.
    s.rows = {{u"C:\\a", u"x.txt"}, {u"C:\\a", u"bad.txt", false, false, true}, {u"C:\\a", u"y.txt"}};
    provider_->stage(s);
    ASSERT_GE(db().connect(), 0);
    std::unique_ptr<OleDbRowset> rowset;
    ASSERT_GE(execute_all(rowset), 0);
    int32_t got = 0;
    rowset->next_rows(kWsBatchRows, &got);
    ASSERT_EQ(got, 3);
    alignas(8) uint8_t buf[kWsRowBytes] = {};
    EXPECT_EQ(rowset->get_data(0, buf), 0);
    // Any failing result is accepted for the bad row.
    EXPECT_LT(rowset->get_data(1, buf), 0);
    EXPECT_EQ(rowset->get_data(2, buf), 0);
    rowset->release_rows();
    rowset.reset();
    provider_->expect_released();
}

TEST_P(OleDbProviderContract, EachStepFailsAndTheNextQueryStartsAfresh) {
    struct Case {
        FailAt fail;
        int32_t fail_at;
        const char* what;
        bool connects;
        bool executes;
        int32_t rows_before;  // rows the batches before the failure delivered
    };
    // Create and Initialize fail the connect; Session through Accessor connect but fail execute;
    // Rows fails a GetNextRows call, and failing the second one leaves the first 64 rows
    // delivered.
    const Case cases[] = {
        {FailAt::Create, 0, "create", false, false, 0},
        {FailAt::Initialize, 0, "initialize", false, false, 0},
        {FailAt::Session, 0, "session", true, false, 0},
        {FailAt::Command, 0, "command", true, false, 0},
        {FailAt::Text, 0, "command text", true, false, 0},
        {FailAt::Execute, 0, "execute", true, false, 0},
        {FailAt::Accessor, 0, "accessor", true, false, 0},
        {FailAt::Rows, 0, "first batch", true, true, 0},
        {FailAt::Rows, 1, "second batch", true, true, 64},
    };
    for (const Case& c : cases) {
        Stage s{numbered(100), c.fail, c.fail_at};
        provider_->stage(s);
        // Starts from no connection so this case's connect is the one staged to fail.
        db().disconnect();
        EXPECT_EQ(db().connect() >= 0, c.connects) << c.what;
        std::unique_ptr<OleDbRowset> rowset;
        EXPECT_EQ(execute_all(rowset) >= 0, c.executes) << c.what;
        EXPECT_EQ(rowset != nullptr, c.executes) << c.what;
        // Through the client: the failure is reported, the rows before it stay, nothing is held.
        rowset.reset();
        db().disconnect();
        // The list is reset on the same arena so the count starts from zero.
        rowlist_init(&rows_, arena_);
        // Staged again so the client run meets the same failure as the direct calls.
        provider_->stage(s);
        // ws_execute returns -1 for the failure while keeping the rows that came before it.
        EXPECT_EQ(ws_execute(kAll, nullptr, &rows_, 0), -1) << c.what;
        EXPECT_EQ(rows_.count, c.rows_before) << c.what;
        provider_->expect_released();
        // A clean stage right after must work, so no failure leaves state that spoils the next
        // query.
        provider_->stage(Stage{numbered(3)});
        rowlist_init(&rows_, arena_);
        EXPECT_EQ(ws_execute(kAll, nullptr, &rows_, 0), 0) << c.what;
        EXPECT_EQ(rows_.count, 3) << c.what;
    }
}

TEST_P(OleDbProviderContract, TheClientReadsTheSameRowsFromEither) {
    Stage s;
    s.rows = numbered(70);
    // The 600-unit name comes back cut, so the client skips it.
    s.rows.insert(s.rows.begin() + 10, StageRow{u"C:\\d", std::u16string(600, u'x')});  // cut: skipped
    s.rows.insert(s.rows.begin() + 20, StageRow{u"C:\\d", u"gone.txt", true});          // NULL: skipped
    // The row that fails conversion is skipped as well: 74 staged rows less the three bad ones
    // give the 71 expected.
    s.rows.insert(s.rows.begin() + 65, StageRow{u"C:\\d", u"bad.txt", false, false, true});
    s.rows.push_back({u"C:\\", u"boot.ini"});
    provider_->stage(s);
    // The query text f1 scores rows but filters none, so all 71 remain; item 1, f1.txt, scores
    // above zero.
    ASSERT_EQ(ws_execute(kAll, u"f1", &rows_, 0), 0);
    ASSERT_EQ(rows_.count, 71);
    EXPECT_EQ(u8(text_view(rows_.items[0].path)), "C:\\d\\f0.txt");
    EXPECT_EQ(u8(text_view(rows_.items[69].title)), "f69.txt");
    EXPECT_EQ(u8(text_view(rows_.items[70].path)), "C:\\boot.ini");
    EXPECT_GT(rows_.items[1].score, 0);
    // Exactly one statement ran, the one passed.
    EXPECT_EQ(provider_->statements(), std::vector<std::string>{u8(kAll)});
    provider_->expect_released();

    // A request already stale runs no statement: cut short, and no failure.
    workers_fail_thread_start(3);
    workers_start();
    // Taking a second generation makes the first stale before ws_execute sees it.
    const int32_t stale = search_generation_next();
    search_generation_next();
    rowlist_init(&rows_, arena_);
    // A stale request returns 1 with no rows, and the statement count stays at one.
    EXPECT_EQ(ws_execute(kAll, nullptr, &rows_, stale), 1);
    EXPECT_EQ(rows_.count, 0);
    EXPECT_EQ(provider_->statements().size(), 1u);
    provider_->expect_released();
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Providers, OleDbProviderContract, ::testing::Values("fake", "peer"));
#else
INSTANTIATE_TEST_SUITE_P(Providers, OleDbProviderContract, ::testing::Values("fake"));
#endif

}  // namespace
