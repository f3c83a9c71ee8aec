// The Windows Search client: the SQL it sends, the rows it reads through the fake provider in
// batches, its failures and staleness, the merge of the two forms, the guidance rows and the
// status text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "indexers/windows_search.h"
#include "indexers/windows_search_sql.h"
#include "platform/fake/fake_world.h"
#include "platform/row_files.h"
#include "indexers/active_indexer.h"
#include "search/pipeline.h"
#include "search/query_cache.h"
#include "search/workers.h"
#include "store/options.h"
#include "support/u16.h"

namespace {

// Every statement with the default limit starts with this text: the top 50 rows, each giving the
// item's name and its folder path as Windows Search displays it.
const std::string kHead = "SELECT TOP 50 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX WHERE ";
// The same head with the limit raised to 2000. The folder and extension cases below use it, and so
// do searches that ask for many rows.
const std::string kHead2000 = "SELECT TOP 2000 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX WHERE ";
// The folder condition that the tables expect for C:\X\. It matches the folder itself, with the
// trailing backslash dropped, or any path below it through LIKE.
const std::string kFolderX =
    " AND (System.ItemFolderPathDisplay = 'C:\\X' OR System.ItemFolderPathDisplay LIKE 'C:\\X\\%')";
// Every statement that builds ends with this text. ordered() appends it, so the tables below leave
// it out.
const std::string kOrder = " ORDER BY System.Search.Rank DESC";
// The last condition of a folders-only statement. It comes after the folder condition and before
// the order.
const std::string kFoldersAlone = " AND System.Kind = 'folder'";

// One query with the statement expected from each form. An empty expectation means that form must
// refuse to build.
struct SqlCase {
    const char* query;
    const char16_t* folder;
    const char16_t* extensions;
    int32_t limit;
    std::string contains;  // without the order every statement ends with; empty: the form fails
    std::string like;
    bool folders_only = false;
};

// Fills a WsQuery from its arguments. folders_only stays false unless a case asks for it.
WsQuery ws_query(const char16_t* q, const char16_t* folder, const char16_t* extensions, int32_t limit,
                 bool folders_only = false) {
    WsQuery w;
    w.query = q;
    w.folder = folder;
    w.extensions = extensions;
    w.limit = limit;
    w.folders_only = folders_only;
    return w;
}

// Converts the case's query to UTF-16 and builds one form into a fixed buffer. The converted text
// is held in q for the whole call.
std::string build(bool contains_form, const SqlCase& c) {
    // kWsSqlCap is the capacity both builders are given here. LimitsAndCuts shows that running
    // past it fails the whole build.
    char16_t buf[kWsSqlCap];
    std::u16string q = u16(c.query);
    const WsQuery w = ws_query(q.c_str(), c.folder, c.extensions, c.limit, c.folders_only);
    bool ok = contains_form ? ws_sql_contains(w, buf, kWsSqlCap) : ws_sql_like(w, buf, kWsSqlCap);
    std::string text = u8(text_view(buf));
    EXPECT_EQ(ok, !text.empty()) << c.query;  // a failed build leaves no text behind
    return text;
}

// Appends the order only to a statement that is expected to build. An expected failure stays
// empty, so it compares against the empty text a failed build leaves.
std::string ordered(const std::string& statement) { return statement.empty() ? statement : statement + kOrder; }

// Each case is checked in both forms. CONTAINS turns every word into its own prefix term. For
// example, "quarterly report" gives two CONTAINS clauses joined by AND, while LIKE joins the words
// into one pattern, '%quarterly%report%'. An extension word becomes an equality on
// System.FileExtension.
TEST(WindowsSearchSql, BuildsBothFormsCharacterForCharacter) {
    // "*" and "" have no word left for CONTAINS, so only LIKE builds. In the case "50%_[a]
    // say\"hi? x", LIKE escapes % as [%], _ as [_] and [ as [[], turns ? into _ and spaces into %.
    // CONTAINS drops the * and ? wildcards, keeps % _ [ as plain text, and doubles the double
    // quote.
    const SqlCase cases[] = {
        {"terminal", nullptr, nullptr, 50, kHead + "CONTAINS(System.FileName, '\"terminal*\"')",
         kHead + "System.FileName LIKE '%terminal%'"},
        {"quarterly report", nullptr, nullptr, 50,
         kHead + "CONTAINS(System.FileName, '\"quarterly*\"') AND CONTAINS(System.FileName, '\"report*\"')",
         kHead + "System.FileName LIKE '%quarterly%report%'"},
        {"*.pdf", nullptr, nullptr, 50, kHead + "(System.FileExtension = '.pdf')",
         kHead + "System.FileName LIKE '%' AND (System.FileExtension = '.pdf')"},
        {"ext:.png", nullptr, nullptr, 50, kHead + "(System.FileExtension = '.png')",
         kHead + "System.FileName LIKE '%' AND (System.FileExtension = '.png')"},
        {"report*.pdf", nullptr, nullptr, 50, kHead + "CONTAINS(System.FileName, '\"report.pdf*\"')",
         kHead + "System.FileName LIKE '%report%.pdf%'"},
        {"o'brien", nullptr, nullptr, 50, kHead + "CONTAINS(System.FileName, '\"o''brien*\"')",
         kHead + "System.FileName LIKE '%o''brien%'"},
        {"report", u"C:\\X\\", u"exe;lnk", 2000,
         kHead2000 + "CONTAINS(System.FileName, '\"report*\"') AND (System.FileExtension = '.exe' OR "
                     "System.FileExtension = '.lnk')" + kFolderX,
         kHead2000 + "System.FileName LIKE '%report%' AND (System.FileExtension = '.exe' OR System.FileExtension = '.lnk')" +
             kFolderX},
        {"*", nullptr, nullptr, 50, "", kHead + "System.FileName LIKE '%%%'"},
        {"", nullptr, nullptr, 50, "", kHead + "System.FileName LIKE '%'"},
        // A folder alone is a condition; the first clause has no AND. A drive root keeps its backslash.
        {"*", u"C:\\o'b_x\\", nullptr, 50,
         kHead + "(System.ItemFolderPathDisplay = 'C:\\o''b_x' OR System.ItemFolderPathDisplay LIKE 'C:\\o''b[_]x\\%')",
         kHead + "System.FileName LIKE '%%%' AND (System.ItemFolderPathDisplay = 'C:\\o''b_x' OR "
                 "System.ItemFolderPathDisplay LIKE 'C:\\o''b[_]x\\%')"},
        {"a", u"C:\\", nullptr, 50,
         kHead + "CONTAINS(System.FileName, '\"a*\"') AND (System.ItemFolderPathDisplay = 'C:\\' OR "
                 "System.ItemFolderPathDisplay LIKE 'C:\\%')",
         kHead + "System.FileName LIKE '%a%' AND (System.ItemFolderPathDisplay = 'C:\\' OR "
                 "System.ItemFolderPathDisplay LIKE 'C:\\%')"},
        // Wildcards and quotes: LIKE escapes, CONTAINS drops the wildcards and doubles both quotes.
        {"50%_[a] say\"hi? x", nullptr, nullptr, 50,
         kHead + "CONTAINS(System.FileName, '\"50%_[a]*\"') AND CONTAINS(System.FileName, '\"say\"\"hi*\"') AND "
                 "CONTAINS(System.FileName, '\"x*\"')",
         kHead + "System.FileName LIKE '%50[%][_][[]a]%say\"hi_%x%'"},
        // Only the first extension word filters; a second one is an ordinary word.
        {"*.pdf *.doc report", nullptr, nullptr, 50,
         kHead + "CONTAINS(System.FileName, '\".doc*\"') AND CONTAINS(System.FileName, '\"report*\"') AND "
                 "(System.FileExtension = '.pdf')",
         kHead + "System.FileName LIKE '%%.doc%report%' AND (System.FileExtension = '.pdf')"},
        // Empty entries of a given list add nothing; the query's own extension words are then plain.
        {"*.txt", nullptr, u";a;;b;", 7, "SELECT TOP 7 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX WHERE "
                                         "CONTAINS(System.FileName, '\".txt*\"') AND (System.FileExtension = '.a' OR "
                                         "System.FileExtension = '.b')",
         "SELECT TOP 7 System.ItemName, System.ItemFolderPathDisplay FROM SYSTEMINDEX WHERE System.FileName LIKE "
         "'%%.txt%' AND (System.FileExtension = '.a' OR System.FileExtension = '.b')"},
        {"x", nullptr, u";", 50, "", ""},
        {"ext:;;", nullptr, nullptr, 50, "", ""},
        {"EXT:.Png's", nullptr, nullptr, 0, kHead + "(System.FileExtension = '.Png''s')",
         kHead + "System.FileName LIKE '%' AND (System.FileExtension = '.Png''s')"},
        // Folders alone: one more condition after the others, never the only CONTAINS condition.
        {"report", nullptr, nullptr, 2000, kHead2000 + "CONTAINS(System.FileName, '\"report*\"')" + kFoldersAlone,
         kHead2000 + "System.FileName LIKE '%report%'" + kFoldersAlone, true},
        {"report", u"C:\\X\\", u"exe", 50,
         kHead + "CONTAINS(System.FileName, '\"report*\"') AND (System.FileExtension = '.exe')" + kFolderX + kFoldersAlone,
         kHead + "System.FileName LIKE '%report%' AND (System.FileExtension = '.exe')" + kFolderX + kFoldersAlone, true},
        {"*", nullptr, nullptr, 50, "", kHead + "System.FileName LIKE '%%%'" + kFoldersAlone, true},
    };
    // Each form of each case is built and compared separately, so a failure message names the form
    // and the query.
    for (const SqlCase& c : cases) {
        EXPECT_EQ(build(true, c), ordered(c.contains)) << "CONTAINS of " << c.query;
        EXPECT_EQ(build(false, c), ordered(c.like)) << "LIKE of " << c.query;
    }
}

// Covers three cuts: the row limit, the length of one term or extension, and a whole statement too
// long for its buffer.
TEST(WindowsSearchSql, LimitsAndCuts) {
    // A limit as given and the limit that ws_limit is expected to put in the statement.
    struct Limit {
        int32_t given, used;
    };
    // Zero and negative limits fall back to 50. Limits above 10000 are clamped to 10000, which
    // holds even for INT32_MAX.
    for (Limit l : {Limit{0, 50}, Limit{-3, 50}, Limit{1, 1}, Limit{10000, 10000}, Limit{10001, 10000}, Limit{INT32_MAX, 10000}})
        EXPECT_EQ(ws_limit(l.given), l.used) << l.given;

    // A term stops at 253 units, an extension entry at 126.
    char16_t buf[kWsSqlCap];
    // A single 400-unit word. The CONTAINS term is expected to hold exactly 253 of its units,
    // still wrapped in quotes with the trailing star.
    std::u16string long_word(400, u'w');
    ASSERT_TRUE(ws_sql_contains(ws_query(long_word.c_str(), nullptr, nullptr, 50), buf, kWsSqlCap));
    EXPECT_NE(std::u16string(buf).find(u"'\"" + std::u16string(253, u'w') + u"*\"'"), std::u16string::npos);
    // An ext: word of 300 units is cut on its way into the extension list. The search looks for
    // the entry closed by a quote right after 63 units.
    std::u16string long_ext = u"ext:" + std::u16string(300, u'e');
    ASSERT_TRUE(ws_sql_contains(ws_query(long_ext.c_str(), nullptr, nullptr, 50), buf, kWsSqlCap));
    EXPECT_NE(std::u16string(buf).find(u"'." + std::u16string(63, u'e') + u"'"), std::u16string::npos);  // the list holds 63
    // A given list with one 200-unit entry is cut to the same 63 units as an extension taken from
    // the query.
    std::u16string given(200, u'g');
    ASSERT_TRUE(ws_sql_contains(ws_query(u"x", nullptr, given.c_str(), 50), buf, kWsSqlCap));
    EXPECT_NE(std::u16string(buf).find(u"'." + std::u16string(63, u'g') + u"'"), std::u16string::npos);

    // Too long for 4096 units: the whole build fails and leaves nothing.
    std::u16string many;
    // Three hundred two-letter words need 300 CONTAINS clauses, far past 4096 units. LIKE needs
    // only about 900 units for "%ab" repeated, so LIKE builds where CONTAINS fails.
    for (int i = 0; i < 300; ++i) many += u"ab ";
    EXPECT_FALSE(ws_sql_contains(ws_query(many.c_str(), nullptr, nullptr, 50), buf, kWsSqlCap));
    // The failed build leaves an empty string rather than a partial statement.
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(ws_sql_like(ws_query(many.c_str(), nullptr, nullptr, 50), buf, kWsSqlCap));
    // Every % in the query and in the folder is escaped to three units in LIKE. A thousand in the
    // query plus the folder, which appears twice, overflow the buffer.
    std::u16string percent_folder = u"C:\\" + std::u16string(250, u'%') + u"\\";
    std::u16string percents(1000, u'%');
    EXPECT_FALSE(ws_sql_like(ws_query(percents.c_str(), percent_folder.c_str(), nullptr, 50), buf, kWsSqlCap));
    EXPECT_EQ(buf[0], 0);
    // An exact fit and one unit more (the order at the end included).
    const WsQuery a = ws_query(u"a", nullptr, nullptr, 50, true);
    ASSERT_TRUE(ws_sql_like(a, buf, kWsSqlCap));
    size_t need = text_len(buf) + 1;
    EXPECT_TRUE(ws_sql_like(a, buf, need));
    EXPECT_FALSE(ws_sql_like(a, buf, need - 1));
    EXPECT_EQ(buf[0], 0);
}

// ws_split_extension moves the first extension word out of the query and gives back the remaining
// words. The cases show the rules. ext: keeps the dot as given (".png"), while *. and ?. drop it
// ("pdf"). The prefix is matched ignoring case, and an empty prefix stays a word. "report*.pdf",
// "*._x" and "*." stay plain words. The remaining words are joined by single spaces.
TEST(WindowsSearchSql, SplitsTheFirstExtensionWord) {
    struct Case {
        const char* query;
        const char* words;
        const char* extensions;
    };
    const Case cases[] = {
        {"ext:.png", "", ".png"},
        {"*.pdf", "", "pdf"},
        {"extension:pdf", "", "pdf"},
        {"ExTeNsIoN:a;b", "", "a;b"},
        {"report*.pdf", "report*.pdf", ""},
        {"ext:", "ext:", ""},
        {"extension:", "extension:", ""},
        {"*.p", "", "p"},
        {"?.7z", "", "7z"},
        {"*._x", "*._x", ""},
        {"*.", "*.", ""},
        {"  a   b  *.pdf c ", "a b c", "pdf"},
        {"*.pdf *.doc", "*.doc", "pdf"},
    };
    // The buffers use the sizes the header declares for words and extensions.
    for (const Case& c : cases) {
        char16_t words[kWsWordsCap], ext[kWsExtensionsCap];
        ws_split_extension(u16(c.query).c_str(), words, ext);
        EXPECT_EQ(u8(words), c.words) << c.query;
        EXPECT_EQ(u8(ext), c.extensions) << c.query;
    }
    // A word that would not fit the 1024-unit buffer is dropped; later short ones still come.
    std::u16string q = std::u16string(1000, u'a') + u" " + std::u16string(100, u'b') + u" c";
    char16_t words[kWsWordsCap], ext[kWsExtensionsCap];
    ws_split_extension(q.c_str(), words, ext);
    EXPECT_EQ(std::u16string(words), std::u16string(1000, u'a') + u" c");
}

// ---------------------------------------------------------------------------------------------

FakeOleDbRow result(std::u16string folder, std::u16string name) { return FakeOleDbRow{std::move(name), std::move(folder)}; }

// Builds n results in one folder, named prefix0.txt, prefix1.txt and so on. The names differ, so
// no two rows are duplicates.
std::vector<FakeOleDbRow> numbered(const char16_t* folder, int n, const char16_t* prefix = u"f") {
    std::vector<FakeOleDbRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back(result(folder, prefix + u16(std::to_string(i)) + u".txt"));
    return rows;
}

// world_ is declared before scope_, so it is constructed first and its platform exists when scope_
// installs it. connect_result 0 lets the client's connection succeed unless a test sets an error.
// All rows go into one 64 KB arena that is freed with the fixture.
class WindowsSearch : public ::testing::Test {
protected:
    WindowsSearch() : scope_(world_.platform()) {
        db().connect_result = 0;
        arena_ = arena_create(64 * 1024);
        rowlist_init(&rows_, arena_);
    }
    ~WindowsSearch() override { arena_destroy(arena_); }
    FakeOleDb& db() { return world_.ole_db; }
    // Checks that no rowset and no batch of row handles is left held by the client after
    // ws_execute returns, whether it succeeded or failed.
    void expect_all_released() {
        EXPECT_EQ(db().live_rowsets, 0);
        EXPECT_EQ(db().held_batches, 0);
    }
    // The full path of each row, in list order. It is used where order and dropped duplicates
    // matter.
    std::vector<std::string> paths() const {
        std::vector<std::string> p;
        for (int32_t i = 0; i < rows_.count; ++i) p.push_back(u8(text_view(rows_.items[i].path)));
        return p;
    }
    FakeWorld world_;
    PlatformScope scope_;
    Arena* arena_;
    RowList rows_{};
};

// Two ways of ending the rows: with the end flag on the last full batch, or with a following empty
// batch. The data source must survive both runs.
TEST_F(WindowsSearch, ReadsEveryBatchAndKeepsTheDataSource) {
    for (bool end_flag_with_rows : {true, false}) {
        // Rows are reset each pass, so the count checks only this pass.
        rowlist_init(&rows_, arena_);
        int calls = 0;
        // Counts the GetNextRows calls, which shows how many batches the client asked for.
        db().on_next_rows = [&](int32_t) { ++calls; };
        db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 150), .end_flag_with_rows = end_flag_with_rows});
        EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), 0);
        EXPECT_EQ(rows_.count, 150);
        // 150 rows come in batches of 64, so 64 + 64 + 22. Without the flag, the client needs one
        // more call that returns nothing before it stops.
        EXPECT_EQ(calls, end_flag_with_rows ? 3 : 4);  // 64 + 64 + 22, then an empty batch without the flag
        expect_all_released();
    }
    EXPECT_EQ(db().sources_created, 1);  // one data source for the thread, kept between queries
    EXPECT_TRUE(db().has_source);
    EXPECT_EQ(u8(db().statements.back()), "SELECT x");
    // An empty statement is answered with -1.
    EXPECT_EQ(ws_execute(u"", nullptr, &rows_, 0), -1);
}

// Nine rows are sent and only four are whole. A name or folder that reached its buffer's limit
// counts as cut, and so does a missing folder, an empty name or a failed GetData. Rows after a
// skipped one are still read.
TEST_F(WindowsSearch, SkipsRowsThatDidNotComeBackWhole) {
    FakeOleDbAnswer a;
    a.rows = {result(u"C:\\ok", u"one.txt"),
              result(u"C:\\ok", std::u16string(512, u'n')),   // name cut at 511 characters
              result(u"C:\\ok", std::u16string(511, u'm')),   // the longest whole name
              result(u"C:\\" + std::u16string(1021, u'f'), u"deep.txt"),  // folder of 1024: cut
              result(u"C:\\" + std::u16string(1020, u'g'), u"fits.txt"),  // folder of 1023: whole
              FakeOleDbRow{u"nofolder.txt", std::nullopt},
              result(u"C:\\ok", u""),
              result(u"C:\\ok", u"getdata-fails.txt"),
              result(u"C:\\ok", u"two.txt")};
    // Zero-based index 7 is "getdata-fails.txt". Only that row's GetData fails.
    a.fail_get_data = {7};
    db().answers.push_back(a);
    EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), 0);
    ASSERT_EQ(rows_.count, 4);
    EXPECT_EQ(text_view(rows_.items[0].title), u"one.txt");
    // This is the 511-unit name. The 512-unit one was cut and skipped, so it never reaches the
    // list.
    EXPECT_EQ(text_len(rows_.items[1].title), 511u);
    EXPECT_EQ(text_view(rows_.items[2].title), u"fits.txt");
    EXPECT_EQ(text_view(rows_.items[3].title), u"two.txt");
    expect_all_released();
}

// The folder and the name are joined with one backslash. A drive root that already ends in one
// gets no second backslash, which gives C:\boot.ini. The second argument is the text used for
// scoring, so a non-null one gives each row a positive score.
TEST_F(WindowsSearch, FileRowsJoinWithOneSeparator) {
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\dl", u".gitignore"), result(u"C:\\", u"boot.ini")}});
    ASSERT_EQ(ws_execute(u"SELECT x", u"gitignore", &rows_, 0), 0);
    ASSERT_EQ(rows_.count, 2);
    const Row& r = rows_.items[0];
    EXPECT_EQ(text_view(r.title), u".gitignore");
    EXPECT_EQ(text_view(r.path), u"C:\\dl\\.gitignore");
    EXPECT_EQ(text_view(r.subtitle), u"C:\\dl\\.gitignore");
    EXPECT_EQ(text_view(r.target), u"C:\\dl\\.gitignore");
    EXPECT_EQ(r.kind, kKindOpen);
    EXPECT_EQ(r.tag, tag::kWindowsSearch);
    EXPECT_GE(r.score, 1);
    EXPECT_EQ(r.is_folder, 0);
    EXPECT_EQ(r.has_size, 0);
    EXPECT_EQ(text_view(rows_.items[1].path), u"C:\\boot.ini");

    // Without a scoring text the same row scores 0.
    rowlist_init(&rows_, arena_);
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\dl", u".gitignore")}});
    ASSERT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), 0);
    EXPECT_EQ(rows_.items[0].score, 0);
}

// Each failing step gives -1, keeps only the rows read before it and drops the data source. The
// next call therefore creates a new source, which is why sources_created rises by one per case.
TEST_F(WindowsSearch, AFailedStepReleasesEverythingAndTheNextQueryStartsAfresh) {
    struct Case {
        const char* what;
        FakeOleDbAnswer answer;
        int32_t rows_kept;  // what the batches before the failure delivered
    };
    // A failed second batch keeps the 64 rows of the first. A failure at execute or at the first
    // batch keeps none.
    const Case cases[] = {
        {"execute", FakeOleDbAnswer{.execute_result = win::kEFail}, 0},
        {"first batch", FakeOleDbAnswer{.rows = numbered(u"C:\\d", 100), .fail_next_rows_call = 0}, 0},
        {"second batch", FakeOleDbAnswer{.rows = numbered(u"C:\\d", 100), .fail_next_rows_call = 1}, 64},
    };
    int created = 0;
    for (const Case& c : cases) {
        rowlist_init(&rows_, arena_);
        db().answers.push_back(c.answer);
        EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), -1) << c.what;
        EXPECT_EQ(rows_.count, c.rows_kept) << c.what;
        EXPECT_FALSE(db().has_source) << c.what;  // dropped: it may be stale
        expect_all_released();
        EXPECT_EQ(db().sources_created, ++created) << c.what;
    }
    // After the failures, a good answer is read in full through a freshly created data source.
    db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 3)});
    rowlist_init(&rows_, arena_);
    EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), 0);
    EXPECT_EQ(rows_.count, 3);
    EXPECT_EQ(db().sources_created, created + 1);

    // No provider at all (wine, a server without Windows Search): nothing is executed.
    FakeWorld bare;
    // Installs the bare world's platform for the rest of this test, in place of the fixture's.
    PlatformScope s(bare.platform());
    EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, 0), -1);
    EXPECT_TRUE(bare.ole_db.statements.empty());
}

// A request is live only while the lanes are not shut down, and an earlier lane test may have
// stopped them: this clears that without starting a lane thread.
void lanes_up_without_threads() {
    // Must come before workers_start, so that starting the lanes clears their shut-down state
    // without a lane thread running beside the test.
    workers_fail_thread_start(3);
    workers_start();
}

// A request becomes stale when a newer search generation is drawn. Here that happens during the
// first batch. The 64 rows already read are kept and the result is 1, not -1. Being stale is no
// failure, so the data source is kept.
TEST_F(WindowsSearch, AStaleRequestStopsBeforeTheNextBatch) {
    lanes_up_without_threads();
    int32_t generation = search_generation_next();
    // The callback runs inside the client's batch loop, so the bump lands before the client checks
    // for staleness.
    db().on_next_rows = [](int32_t call) {
        if (call == 0) search_generation_next();  // the user typed on while the first batch came
    };
    db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 200)});
    EXPECT_EQ(ws_execute(u"SELECT x", nullptr, &rows_, generation), 1);  // cut short, and says so
    EXPECT_EQ(rows_.count, 64);
    expect_all_released();
    EXPECT_TRUE(db().has_source);
}

// A stale request runs no further statement: the provider cannot stop one once it runs (the slow
// LIKE form least of all), and the next keystroke's search waits for this lane.
TEST_F(WindowsSearch, AStaleRequestRunsNoFurtherStatement) {
    // In every case the CONTAINS answer is not conclusive, so without staleness a LIKE statement
    // would follow. Each case expects at most the CONTAINS statement to have been sent.
    lanes_up_without_threads();
    struct Case {
        const char* what;
        int stale_at_call;  // the GetNextRows call of the CONTAINS rows during which the user types on; -1: before
        size_t statements;
    } cases[] = {
        {"stale before the search", -1, 0},
        {"stale while CONTAINS rows come", 0, 1},
        {"stale as the last CONTAINS rows came", 1, 1},
    };
    // Statements, answers and rows are cleared, so each case counts only its own statements.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().statements.clear();
        db().answers.clear();
        rowlist_init(&rows_, arena_);
        const int32_t generation = search_generation_next();
        // Stale before it starts: no statement at all is expected.
        if (c.stale_at_call < 0) search_generation_next();
        const int at = c.stale_at_call;
        db().on_next_rows = [at](int32_t call) {
            if (call == at) search_generation_next();
        };
        // CONTAINS finds 70 rows and no exact name: the LIKE form would be next.
        db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 70, u"quar")});
        // The LIKE answer is queued but never asked for, because the request is already stale.
        db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\e", 5, u"quar")});
        // ws_search reports 1, cut short, in all three cases, including the case where nothing was
        // sent.
        EXPECT_EQ(ws_search(ws_query(u"quar", nullptr, nullptr, 2000), u"quar", &rows_, generation), 1);
        EXPECT_EQ(db().statements.size(), c.statements);
        // A generation one behind the newest is already stale when the backend's search starts.
        // The backend then reports kIndexerCutShort rather than a failure or a finished search.
        EXPECT_EQ(kWindowsSearchBackend.search(u"quar", 0, nullptr, u"quar", &rows_, search_generation_newest() - 1, 0),
                  kIndexerCutShort);
        expect_all_released();
    }
    // Clears the callback, so later tests in this fixture see no generation bumps during batches.
    db().on_next_rows = nullptr;
}

// CONTAINS is conclusive in two cases: when a row's name equals the scoring text ignoring case
// ("Report" for "report"), or when as many rows came back as the limit.
TEST_F(WindowsSearch, LikeRunsOnlyWhenContainsIsNotConclusive) {
    // An exact title from CONTAINS: done.
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"Report"), result(u"C:\\a", u"report-2.txt")}});
    // The exact title ends the search after the CONTAINS statement.
    EXPECT_EQ(ws_search(ws_query(u"report", nullptr, nullptr, 50), u"report", &rows_, 0), 0);
    EXPECT_EQ(db().statements.size(), 1u);
    // As many rows as the limit: done.
    db().statements.clear();
    rowlist_init(&rows_, arena_);
    db().answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\a", 5, u"report-")});
    // Five rows against a limit of 5 also ends it.
    EXPECT_EQ(ws_search(ws_query(u"report", nullptr, nullptr, 5), u"report", &rows_, 0), 0);
    EXPECT_EQ(db().statements.size(), 1u);
    // Otherwise the LIKE form runs too, and what it finds again is dropped (ignoring case).
    db().statements.clear();
    rowlist_init(&rows_, arena_);
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"my-report.txt"), result(u"C:\\a", u"report.doc")}});
    // From the LIKE answer, "C:\A\REPORT.DOC" repeats C:\a\report.doc ignoring case, and
    // my-report.txt repeats exactly. The-Report.txt repeats the new the-report.txt within the same
    // answer. Only the-report.txt is added.
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\A", u"REPORT.DOC"), result(u"C:\\a", u"the-report.txt"),
                                                    result(u"C:\\a", u"The-Report.txt"), result(u"C:\\a", u"my-report.txt")}});
    EXPECT_EQ(ws_search(ws_query(u"report", nullptr, nullptr, 50), u"report", &rows_, 0), 0);
    ASSERT_EQ(db().statements.size(), 2u);
    EXPECT_TRUE(text_contains_ci(db().statements[0].c_str(), u"CONTAINS("));
    EXPECT_TRUE(text_contains_ci(db().statements[1].c_str(), u"LIKE '%report%'"));
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\a\\my-report.txt", "C:\\a\\report.doc", "C:\\a\\the-report.txt"}));
    // "*" has no CONTAINS form: the LIKE form alone.
    db().statements.clear();
    // With no CONTAINS form for "*", LIKE is the first and only statement. rows_ is not reset here
    // because only the statements are checked.
    EXPECT_EQ(ws_search(ws_query(u"*", nullptr, nullptr, 50), nullptr, &rows_, 0), 0);
    ASSERT_EQ(db().statements.size(), 1u);
    EXPECT_TRUE(text_contains_ci(db().statements[0].c_str(), u"LIKE '%%%'"));
}

// A LIKE failure after CONTAINS rows still counts as success with those rows.
TEST_F(WindowsSearch, ALikeFailureKeepsWhatContainsFound) {
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"notes.txt")}});
    db().answers.push_back(FakeOleDbAnswer{.execute_result = win::kEFail});
    EXPECT_EQ(ws_search(ws_query(u"note", nullptr, nullptr, 50), u"note", &rows_, 0), 0);
    EXPECT_EQ(paths(), std::vector<std::string>{"C:\\a\\notes.txt"});
    // With nothing found before it, the failure is the answer.
    rowlist_init(&rows_, arena_);
    // An empty CONTAINS answer followed by a failed LIKE has nothing to keep, so the result is -1.
    db().answers.push_back(FakeOleDbAnswer{});
    db().answers.push_back(FakeOleDbAnswer{.execute_result = win::kEFail});
    EXPECT_EQ(ws_search(ws_query(u"note", nullptr, nullptr, 50), u"note", &rows_, 0), -1);
    // A CONTAINS failure is one too.
    db().answers.push_back(FakeOleDbAnswer{.execute_result = win::kEFail});
    EXPECT_EQ(ws_search(ws_query(u"note", nullptr, nullptr, 50), u"note", &rows_, 0), -1);
    // And SQL that does not fit in its LIKE form.
    db().statements.clear();
    // A query of only % has no CONTAINS form, and its LIKE form overflows the buffer. Nothing is
    // sent, and the call still reports -1.
    std::u16string folder = u"C:\\" + std::u16string(250, u'%') + u"\\";
    EXPECT_EQ(ws_search(ws_query(std::u16string(1000, u'%').c_str(), folder.c_str(), nullptr, 50), nullptr, &rows_, 0), -1);
    EXPECT_TRUE(db().statements.empty());
}

// The two guidance rows: the first says what is wrong and opens Indexing Options, the second
// leads to Everything; both rank below any real result.
void expect_guidance(const RowList& rows, const char* title = "Windows Search is off",
                     const char* subtitle = "Turn it on in Indexing Options, or switch indexer in Options") {
    // Both guidance rows rank below any result with a higher score. The off row has no target and
    // opens Indexing Options by its kind. The second row's target is the download page.
    ASSERT_EQ(rows.count, 2);
    const Row& off = rows.items[0];
    EXPECT_EQ(u8(text_view(off.title)), title);
    EXPECT_EQ(u8(text_view(off.subtitle)), subtitle);
    EXPECT_EQ(off.target, nullptr);
    EXPECT_EQ(off.kind, kKindIndexingOptions);
    EXPECT_EQ(off.score, 2);
    const Row& get = rows.items[1];
    EXPECT_EQ(text_view(get.title), u"Get Everything");
    EXPECT_EQ(text_view(get.subtitle), u"Instant search by voidtools - www.voidtools.com/downloads/");
    EXPECT_EQ(text_view(get.target), u"https://www.voidtools.com/downloads/");
    EXPECT_EQ(get.kind, kKindSettings);
    EXPECT_EQ(get.score, 1);
    for (int32_t i = 0; i < rows.count; ++i) EXPECT_EQ(rows.items[i].tag, tag::kInfo);
}

TEST_F(WindowsSearch, TheRecordAnswersWithGuidanceWhenWindowsSearchIsOff) {
    // The backend record's id is 1. kIndexerWindowsSearch is not compared here.
    EXPECT_EQ(kWindowsSearchBackend.id, 1);
    // With the service not running, a failed connection yields the "is off" guidance from both the
    // search and the folder search, and no statement is sent.
    db().connect_result = win::kClassNotRegistered;
    kWindowsSearchBackend.search(u"anything", 0, nullptr, u"anything", &rows_, 0, 0);
    expect_guidance(rows_);
    rowlist_init(&rows_, arena_);
    kWindowsSearchBackend.search_in_folder(u"anything", u"C:\\X\\", nullptr, &rows_, 0);
    expect_guidance(rows_);
    EXPECT_TRUE(db().statements.empty());
}

// With the service running, the first row says which step failed instead of calling it off.
TEST_F(WindowsSearch, ARunningWindowsSearchThatFailsSaysWhatFailed) {
    // With the service running, each failing step gets its own subtitle naming the step, with the
    // error code in hex. The backend reports kIndexerFailed.
    db().service_running = true;
    struct Case {
        const char* what;
        int32_t connect;
        FakeOleDbAnswer answer;
        const char* subtitle;
    } cases[] = {
        {"the data source", win::kClassNotRegistered, {},
         "Its index could not be opened (error 0x80040154) - see Indexing Options, or switch indexer in Options"},
        {"the statement", 0, FakeOleDbAnswer{.execute_result = static_cast<int32_t>(0x80040E14u)},
         "It refused the query (error 0x80040E14) - see Indexing Options, or switch indexer in Options"},
        {"the rows", 0, FakeOleDbAnswer{.rows = numbered(u"C:\\d", 3), .fail_next_rows_call = 0},
         "Reading its results failed (error 0x80004005) - see Indexing Options, or switch indexer in Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rowlist_init(&rows_, arena_);
        // The connect result and the answers are set per case, so an earlier case's queue cannot
        // leak into the next one.
        db().connect_result = c.connect;
        db().answers.clear();
        db().answers.push_back(c.answer);
        EXPECT_EQ(kWindowsSearchBackend.search(u"notes", 0, nullptr, u"notes", &rows_, 0, 0), kIndexerFailed);
        expect_guidance(rows_, "Windows Search did not answer", c.subtitle);
    }
    // A statement too long to send is no failure of Windows Search at all.
    rowlist_init(&rows_, arena_);
    // A statement that cannot be built yields a single info row, not the guidance rows, even
    // though the service is running.
    db().connect_result = 0;
    std::u16string folder = u"C:\\" + std::u16string(250, u'%') + u"\\";
    kWindowsSearchBackend.search_in_folder(std::u16string(1000, u'%').c_str(), folder.c_str(), nullptr, &rows_, 0);
    ASSERT_EQ(rows_.count, 1);
    EXPECT_EQ(text_view(rows_.items[0].title), u"Search text too long");
    EXPECT_EQ(rows_.items[0].kind, kKindInfo);
}

// Both statements sent carry the folder condition just before the order, as the suffix shows. Both
// rows are marked as folders, so rowlist_keep_folders keeps them.
TEST_F(WindowsSearch, FoldersOnlyAsksTheIndexForFolders) {
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"reports"), result(u"C:\\b", u"reports old")}});
    db().answers.push_back(FakeOleDbAnswer{});
    EXPECT_EQ(kWindowsSearchBackend.search(u"reports", 1, nullptr, u"reports", &rows_, 0, 1), kIndexerDone);
    ASSERT_FALSE(db().statements.empty());
    for (const std::u16string& sql : db().statements)
        EXPECT_TRUE(text_contains_ci(sql.c_str(), u" AND System.Kind = 'folder' ORDER BY System.Search.Rank DESC")) << u8(sql);
    ASSERT_EQ(rows_.count, 2);
    // Known to be folders from the statement: keeping folders reads no attributes.
    for (int32_t i = 0; i < rows_.count; ++i) EXPECT_EQ(rows_.items[i].is_folder, 1);
    rowlist_keep_folders(&rows_);
    EXPECT_EQ(rows_.count, 2);
}

TEST_F(WindowsSearch, TheRecordsLimitsFolderAndScoring) {
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"zz.txt")}});
    db().answers.push_back(FakeOleDbAnswer{});
    // The CONTAINS answer is a single row, which is neither the limit nor an exact name, so LIKE
    // runs as well. That makes two statements.
    kWindowsSearchBackend.search(u"zz", 0, nullptr, nullptr, &rows_, 0, 1);  // many; the query scores
    ASSERT_EQ(db().statements.size(), 2u);
    EXPECT_TRUE(text_starts_with_ci(db().statements[0].c_str(), u"SELECT TOP 2000 "));
    ASSERT_EQ(rows_.count, 1);
    EXPECT_GT(rows_.items[0].score, 0);

    db().statements.clear();
    rowlist_init(&rows_, arena_);
    db().answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\X", u"zz.txt")}});
    db().answers.push_back(FakeOleDbAnswer{});
    // The folder search also asks for 2000 rows. Its folder condition drops the trailing backslash
    // of "C:\X\".
    kWindowsSearchBackend.search_in_folder(u"zz", u"C:\\X\\", nullptr, &rows_, 0);
    ASSERT_EQ(db().statements.size(), 2u);
    EXPECT_TRUE(text_starts_with_ci(db().statements[0].c_str(), u"SELECT TOP 2000 "));
    EXPECT_TRUE(text_contains_ci(db().statements[0].c_str(), u"System.ItemFolderPathDisplay = 'C:\\X'"));
    ASSERT_EQ(rows_.count, 1);
    EXPECT_EQ(rows_.items[0].score, 0);  // no highlight query: unscored, ordered by path later
}

// Code 0 means the selected indexer runs. Code 1 means the selected one is not running. Code 2
// means Windows Search runs while Everything is missing. With Everything selected, Windows Search
// being off still gives 0.
TEST(IndexerStatus, TextAndCodeForEveryState) {
    struct Case {
        int32_t selected;
        bool search, everything;
        const char* text;
        int32_t code;
    };
    const Case cases[] = {
        {kIndexerWindowsSearch, true, true, "Windows Search running - Everything also ready", 0},
        {kIndexerWindowsSearch, true, false, "Windows Search running - Everything not found", 2},
        {kIndexerWindowsSearch, false, true, "Windows Search is off - turn it on or pick Everything", 1},
        {kIndexerWindowsSearch, false, false, "Windows Search is off - turn it on or pick Everything", 1},
        {kIndexerEverything, true, true, "Everything running - Windows Search also ready", 0},
        {kIndexerEverything, false, true, "Everything running - Windows Search is off", 0},
        {kIndexerEverything, true, false, "Everything is not running - install it or pick Windows Search", 1},
    };
    for (const Case& c : cases) {
        char16_t buf[160];
        EXPECT_EQ(indexer_status_format(c.selected, c.search, c.everything, buf, 160), c.code) << c.text;
        EXPECT_EQ(u8(buf), c.text);
    }
    // An 8-unit buffer keeps the first 7 units and the terminator.
    char16_t small[8];
    indexer_status_format(kIndexerEverything, true, true, small, 8);
    EXPECT_EQ(u8(small), "Everyth");

    FakeWorld w;
    PlatformScope scope(w.platform());
    // options_reset selects Windows Search, as the comment on the following status call relies on.
    options_reset();
    w.ole_db.service_running = true;
    char16_t buf[160];
    int32_t code = -1;
    indexer_status_text(buf, 160, &code);  // Windows Search selected, no Everything probe joined
    // Without an Everything probe, the status is the "Everything not found" code, 2.
    EXPECT_EQ(code, 2);
    w.ole_db.service_running = false;
    // Service stopped: code 1. ws_service_running reads the same fake flag.
    indexer_status_text(buf, 160, &code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(ws_service_running());
}

// Typing "quar", then "t" while Windows Search still answers "quar", then Backspace: the second
// "quar" asks Windows Search again instead of serving the part of the answer the first one got.
TEST(CutShortSearch, TheSameTextAsksWindowsSearchAgain) {
    FakeWorld w;
    PlatformScope scope(w.platform());
    options_reset();
    const IndexerBackend* saved_indexer = indexer_backend_install(&kWindowsSearchBackend);
    lanes_up_without_threads();
    w.ole_db.connect_result = 0;
    // 100 rows, cut to the first 64 by the generation bump during the first batch. CONTAINS is not
    // conclusive, yet no LIKE follows because the request is stale.
    w.ole_db.answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 100, u"quarterly ")});
    w.ole_db.on_next_rows = [](int32_t call) {
        if (call == 0) search_generation_next();  // "t" typed while the first rows come
    };
    Arena* arena = arena_create(64 * 1024);
    RowList out;
    rowlist_init(&out, arena);
    // Each run_query draws a new generation, so the second search is not stale.
    run_query(u"quar", nullptr, &out, search_generation_next());
    EXPECT_EQ(w.ole_db.statements.size(), 1u);

    w.ole_db.on_next_rows = nullptr;
    w.ole_db.answers.push_back(FakeOleDbAnswer{.rows = numbered(u"C:\\d", 30, u"quarterly ")});
    rowlist_init(&out, arena);
    // The same text again sends two new statements instead of serving the 64 rows cut short.
    run_query(u"quar", nullptr, &out, search_generation_next());
    EXPECT_EQ(w.ole_db.statements.size(), 3u);  // CONTAINS and LIKE, not the cached part
    int files = 0;
    // Exactly 30 files come back, the fresh answer's rows. None of the 64 from the cut search are
    // among them.
    for (int32_t i = 0; i < out.count; ++i) files += out.items[i].tag == tag::kWindowsSearch;
    EXPECT_EQ(files, 30);
    arena_destroy(arena);
    // Frees the query cache and reinstalls the saved backend, so tests that run later are not
    // affected.
    cache_free();
    indexer_backend_install(saved_indexer);
}

// The mended scoped search: with Windows Search off (guidance rows), the folder is walked.
TEST(ScopedSearchWithWindowsSearchOff, WalksTheFolderAndKeepsEachFileOnce) {
    FakeWorld w;
    PlatformScope scope(w.platform());
    options_reset();
    const IndexerBackend* saved_indexer = indexer_backend_install(&kWindowsSearchBackend);
    // Two matching files, one at the folder's top and one two levels down. The third file matches
    // neither query.
    w.files.add_file(u"C:\\Work\\zzzshallow_a.txt", "");
    w.files.add_file(u"C:\\Work\\sub\\deeper\\zzzdeep_b.txt", "");
    w.files.add_file(u"C:\\Work\\sub\\other.txt", "");
    Arena* arena = arena_create(64 * 1024);
    RowList out;
    // With Windows Search off, each query still finds its one file by walking the folder, at
    // either depth. The row carries the folder tag.
    for (const char16_t* q : {u"zzzdeep", u"zzzshallow"}) {
        rowlist_init(&out, arena);
        run_query(q, u"C:\\Work\\", &out, 0);
        ASSERT_EQ(out.count, 1) << u8(q);
        EXPECT_EQ(out.items[0].tag, tag::kFolder);
        EXPECT_TRUE(text_contains_ci(out.items[0].title, q));
    }
    // out now holds the last query's single row, the shallow file. Its path is the folder joined
    // with the name.
    EXPECT_EQ(u8(text_view(out.items[0].path)), "C:\\Work\\zzzshallow_a.txt");
    rowlist_init(&out, arena);
    // A query that matches nothing in the walk yields a single info row, with the title shown
    // below.
    run_query(u"qqqnothing", u"C:\\Work\\", &out, 0);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.items[0].kind, kKindInfo);
    EXPECT_EQ(u8(text_view(out.items[0].title)), "No Everything results");
    arena_destroy(arena);
    cache_free();
    indexer_backend_install(saved_indexer);
}

// A search Windows Search could not answer is no answer to keep: once the provider is back, the
// same text asks again and lists the file.
TEST(WindowsSearchFailure, IsNeverCachedAsTheAnswer) {
    FakeWorld w;
    PlatformScope scope(w.platform());
    options_reset();
    const IndexerBackend* saved_indexer = indexer_backend_install(&kWindowsSearchBackend);
    // Clears any cached answer first, so the first query here has to ask Windows Search.
    cache_invalidate();
    Arena* arena = arena_create(64 * 1024);
    RowList out;
    w.ole_db.connect_result = 0;
    // The service flag is left off, so the failed execute shows the "off" guidance.
    w.ole_db.answers.push_back(FakeOleDbAnswer{.execute_result = win::kEFail});
    rowlist_init(&out, arena);
    run_query(u"zzqreport", nullptr, &out, 0);
    ASSERT_GE(out.count, 1);
    EXPECT_EQ(u8(text_view(out.items[0].title)), "Windows Search is off");

    // CONTAINS then LIKE: together with the failed statement that makes three. This shows that the
    // failure was not served from the cache.
    w.ole_db.answers.push_back(FakeOleDbAnswer{.rows = {result(u"C:\\a", u"zzqreport.txt")}});
    w.ole_db.answers.push_back(FakeOleDbAnswer{});
    rowlist_init(&out, arena);
    run_query(u"zzqreport", nullptr, &out, 0);
    ASSERT_GE(out.count, 1);
    EXPECT_EQ(u8(text_view(out.items[0].title)), "zzqreport.txt");
    EXPECT_EQ(w.ole_db.statements.size(), 3u);
    // A whole answer is kept: the same text again asks nothing.
    rowlist_init(&out, arena);
    // The whole answer was cached, so the statement count stays at three.
    run_query(u"zzqreport", nullptr, &out, 0);
    EXPECT_EQ(u8(text_view(out.items[0].title)), "zzqreport.txt");
    EXPECT_EQ(w.ole_db.statements.size(), 3u);
    arena_destroy(arena);
    cache_free();
    indexer_backend_install(saved_indexer);
}

}  // namespace
