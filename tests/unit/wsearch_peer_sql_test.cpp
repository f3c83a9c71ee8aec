// The Windows Search peer's SQL evaluator, natively: the statements the client builds answered over
// a fixture index (so the client's SQL and the peer agree before either meets wine), the ranked and
// folder forms, the documented LIKE and CONTAINS details, three-valued NULL logic, and errors for
// what the peer does not answer. Also the peer's two input files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexers/windows_search_sql.h"
#include "support/u16.h"
#include "tools/wsearch-peer/peer_files.h"
#include "tools/wsearch-peer/peer_sql.h"

namespace {

// The fixture index in the peer's listing format: one path per line, optional tab-separated flags
// (folder, null-name), CRLF and LF endings mixed, a comment line and a blank line. Names with
// quotes, percent, underscore and brackets test escaping in both the client's SQL and the peer's
// LIKE. Line order is the index order the expectations use, and the listing test checks items[3]
// and items[11] by position.
const char kListing[] =
    "\xEF\xBB\xBF# the fixture index\r\n"
    "C:\\Work\\report.docx\r\n"
    "C:\\Work\\report-2.txt\n"
    "C:\\Work\\my-report.txt\n"
    "C:\\Work\\Reports\tfolder\n"
    "C:\\Work\\Reports\\Q1 report.pdf\n"
    "C:\\Work\\notes\\o'brien.txt\n"
    "C:\\Work\\50%_[a].txt\n"
    "C:\\Work\\.gitignore\n"
    "C:\\boot.ini\n"
    "C:\\Work\\Terminal.lnk\n"
    "C:\\Work\\quarterly report.xlsx\n"
    "\n"
    "C:\\Work\\notes\\\tfolder, null-name\n";

// Reparsed on every call, so each run gets a new vector of items in listing order.
std::vector<wsp::Item> fixture() { return wsp::parse_listing(kListing); }

// Parses and evaluates one statement and flattens the answer to text: rows joined by "|", columns
// by ",". On a parse failure it returns "error: " plus the message and also stores the bare
// message when error is given, which is what the error test compares. No rows gives "", so an
// empty answer and a failed parse differ by the prefix.
std::string run(const std::u16string& sql, const std::vector<wsp::Item>& items, std::string* error = nullptr) {
    wsp::Statement s;
    wsp::ParseError e;
    if (!wsp::parse_statement(sql, s, e)) {
        if (error) *error = e.message;
        return "error: " + e.message;
    }
    std::string out;
    for (const wsp::ResultRow& r : wsp::evaluate(s, items)) {
        if (!out.empty()) out += "|";
        for (size_t c = 0; c < r.values.size(); ++c) {
            if (c) out += ",";
            // A column without a value prints NULL; this is how the fixture's null-name and
            // null-folder flags appear in the expectations.
            out += r.values[c] ? u8(*r.values[c]) : "NULL";
        }
    }
    return out;
}

// Shortcut for most tests: narrow SQL run against a fresh fixture.
std::string run(const char* sql) { return run(u16(sql), fixture()); }

// Builds the statement with the real client builder, CONTAINS or LIKE form, with a fixed limit of
// 50, then answers it with the peer. "no statement" means the builder refused the query, as it
// does for a CONTAINS of "*".
std::string client(bool contains, const char* query, const char16_t* folder = nullptr, const char16_t* ext = nullptr) {
    char16_t buf[kWsSqlCap];
    const std::u16string text = u16(query);
    WsQuery q;
    q.query = text.c_str();
    q.folder = folder;
    q.extensions = ext;
    q.limit = 50;
    // The builder writes into buf with kWsSqlCap as its capacity, and run reads buf back as a
    // UTF-16 string.
    bool ok = contains ? ws_sql_contains(q, buf, kWsSqlCap) : ws_sql_like(q, buf, kWsSqlCap);
    if (!ok) return "no statement";
    std::string result = run(buf, fixture());
    // Names only: the second column (the folder) is checked by the column test.
    std::string names;
    size_t i = 0;
    // Splits the flattened answer on "|" and cuts each row at its first ","; for example "a,b|c,d"
    // becomes "a|c". The fixture has no name containing "," or "|", so this split gives whole
    // names.
    while (i < result.size()) {
        size_t end = result.find('|', i);
        if (end == std::string::npos) end = result.size();
        std::string row = result.substr(i, end - i);
        if (!names.empty()) names += "|";
        names += row.substr(0, row.find(','));
        i = end + 1;
    }
    return names;
}

// One table runs every query through both builders, so it pins down where the forms differ. For
// example, "port" is no word prefix of any name and gets nothing from CONTAINS, but LIKE finds it
// as a substring in all six report names.
TEST(WindowsSearchPeerSql, AnswersTheStatementsTheClientBuilds) {
    struct Case {
        const char* query;
        const char16_t* folder;
        const char16_t* ext;
        const char* contains;  // names, in index order
        const char* like;
    };
    const std::string all_report = "report.docx|report-2.txt|my-report.txt|Reports|Q1 report.pdf|quarterly report.xlsx";
    const Case cases[] = {
        // CONTAINS: word prefixes; LIKE: substrings.
        // Ranked: the name that is the word itself, then the names that start with it.
        {"report", nullptr, nullptr, "report.docx|report-2.txt|Reports|my-report.txt|Q1 report.pdf|quarterly report.xlsx",
         all_report.c_str()},
        {"port", nullptr, nullptr, "", all_report.c_str()},
        {"quarterly report", nullptr, nullptr, "quarterly report.xlsx", "quarterly report.xlsx"},
        {"*.pdf", nullptr, nullptr, "Q1 report.pdf", "Q1 report.pdf"},
        {"ext:.LNK", nullptr, nullptr, "Terminal.lnk", "Terminal.lnk"},
        {"o'brien", nullptr, nullptr, "o'brien.txt", "o'brien.txt"},
        {"50%_[a]", nullptr, nullptr, "50%_[a].txt", "50%_[a].txt"},
        {"gitignore", nullptr, nullptr, ".gitignore", ".gitignore"},
        {"boot", u"C:\\", nullptr, "boot.ini", "boot.ini"},
        // Inside a folder: its files and everything below, never the folder itself.
        {"report", u"C:\\Work\\Reports\\", nullptr, "Q1 report.pdf", "Q1 report.pdf"},
        {"rep", u"C:\\Work\\", u"txt;pdf", "report-2.txt|my-report.txt|Q1 report.pdf",
         "report-2.txt|my-report.txt|Q1 report.pdf"},
        {"*", u"C:\\Work\\notes\\", nullptr, "o'brien.txt", "o'brien.txt"},
    };
    // The query in the failure message shows which case and which form failed.
    for (const Case& c : cases) {
        EXPECT_EQ(client(true, c.query, c.folder, c.ext), c.contains) << "CONTAINS of " << c.query;
        EXPECT_EQ(client(false, c.query, c.folder, c.ext), c.like) << "LIKE of " << c.query;
    }
    // "*" alone has no CONTAINS form; its LIKE form lists every named item.
    EXPECT_EQ(client(true, "*"), "no statement");
    // Only the lengths are compared: a LIKE of "*" is expected to answer exactly what a LIKE of
    // the empty query answers.
    EXPECT_EQ(client(false, "*").size(), client(false, "").size());
}

// The rank column makes the scoring visible. In these expectations the exact name scores 1000, a
// first word 900, a first-word prefix 800 and a later word 700.
TEST(WindowsSearchPeerSql, RankOrderAndTop) {
    const char* head = "SELECT TOP 3 System.ItemName, System.Search.Rank FROM SYSTEMINDEX WHERE ";
    // Without ORDER BY, TOP keeps the first items of the index, whatever they are.
    EXPECT_EQ(run((std::string(head) + "CONTAINS(System.FileName, '\"report*\"')").c_str()),
              "report.docx,1000|report-2.txt,900|my-report.txt,700");
    // Ranked: the whole name, then its first word, then a first-word prefix ("Reports").
    EXPECT_EQ(run("SELECT TOP 4 System.ItemName, System.Search.Rank FROM SYSTEMINDEX WHERE CONTAINS(System.FileName, "
                  "'\"report*\"') ORDER BY System.Search.Rank DESC"),
              "report.docx,1000|report-2.txt,900|Reports,800|my-report.txt,700");
    // The exact name sorts first even when the index lists it last.
    std::vector<wsp::Item> many;
    // Sixty copies come before the exact name, so TOP 1 without ordering would return a copy. Only
    // ORDER BY rank brings report.docx to the top.
    for (int i = 0; i < 60; ++i) many.push_back({u"C:\\d\\report copy " + u16(std::to_string(i)) + u".docx"});
    many.push_back({u"C:\\d\\report.docx"});
    EXPECT_EQ(run(u"SELECT TOP 1 System.ItemName FROM SystemIndex WHERE CONTAINS(System.FileName, '\"report*\"') "
                  u"ORDER BY System.Search.Rank DESC",
                  many),
              "report.docx");
    // Ranks of AND take the weaker side, OR the stronger; without full-text conditions all are 1000.
    EXPECT_EQ(run("SELECT System.ItemName, System.Search.Rank FROM SYSTEMINDEX WHERE CONTAINS(System.FileName, "
                  "'\"quarterly*\" AND \"rep*\"')"),
              "quarterly report.xlsx,600");
    // No WHERE, so there is no full-text condition: the single row kept by TOP 1 has rank 1000.
    EXPECT_EQ(run("SELECT TOP 1 System.Search.Rank FROM SYSTEMINDEX"), "1000");
    // Several keys, NULLs first ascending; TOP 0 answers nothing.
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE DIRECTORY='file:C:/Work' AND System.ItemName LIKE 'r%' "
                  "ORDER BY System.FileExtension, System.ItemName DESC"),
              "Reports|report.docx|report-2.txt");
    // TOP 0 gives "", the same text as a query that matches no row.
    EXPECT_EQ(run("SELECT TOP 0 System.ItemName FROM SYSTEMINDEX"), "");
}

TEST(WindowsSearchPeerSql, FoldersKindsAndScopes) {
    EXPECT_EQ(run("SELECT System.ItemPathDisplay FROM SYSTEMINDEX WHERE System.Kind = 'folder'"),
              "C:\\Work\\Reports|C:\\Work\\notes");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE System.ItemType = 'Directory' AND CONTAINS(System.FileName, "
                  "'\"rep*\"')"),
              "Reports");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE System.FileAttributes = 16 AND System.ItemName LIKE 'r%'"),
              "Reports");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE System.Kind = 'document' AND System.ItemName LIKE '%rep%'"),
              "report.docx|report-2.txt|my-report.txt|Q1 report.pdf|quarterly report.xlsx");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE SCOPE='file:C:/Work/Reports'"), "Q1 report.pdf");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE SCOPE='file:///c:/work/notes/'"), "o'brien.txt");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE DIRECTORY='file:C:/Work' AND NOT System.ItemName LIKE '%r%'"),
              "50%_[a].txt|NULL");  // the folder "notes", whose name the fixture reads back as NULL
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE SCOPE='file:C:/' AND NOT SCOPE='file:C:/Work'"), "boot.ini");
    // AND binds before OR; NULL compares as unknown, so a folder (no extension) passes neither
    // "<> '.txt'" nor "NOT = '.txt'".
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE System.FileExtension <> '.txt' AND SCOPE='file:C:/Work/Reports' "
                  "OR System.ItemName = 'Reports'"),
              "Reports|Q1 report.pdf");
    EXPECT_EQ(run("SELECT System.ItemName FROM SYSTEMINDEX WHERE NOT System.FileExtension = '.txt' AND System.Kind = 'folder'"),
              "");
    // IS NULL is the one test that is true for a NULL extension, so exactly the two folders
    // answer.
    EXPECT_EQ(run("SELECT System.ItemPathDisplay FROM SYSTEMINDEX WHERE System.FileExtension IS NULL"),
              "C:\\Work\\Reports|C:\\Work\\notes");
}

// 'BOOT.INI' still finds boot.ini, so name equality ignores case. For this file ItemType repeats
// the extension and Kind is NULL.
TEST(WindowsSearchPeerSql, ColumnValues) {
    EXPECT_EQ(run("SELECT System.ItemName, System.ItemFolderPathDisplay, System.ItemNameDisplay, System.FileExtension, "
                  "System.ItemUrl, System.Kind, \"System.ItemType\" FROM SYSTEMINDEX WHERE System.ItemName = 'BOOT.INI'"),
              "boot.ini,C:\\,boot,.ini,file:C:/boot.ini,NULL,.ini");
    // A name that starts with a dot keeps its whole text as the display name, and the whole name
    // also serves as its extension.
    EXPECT_EQ(run("SELECT System.ItemNameDisplay, System.FileExtension, System.Kind FROM SYSTEMINDEX WHERE "
                  "System.FileName = '.gitignore'"),
              ".gitignore,.gitignore,NULL");
    // The fixture's NULL flags apply to what is read back, not to what matched.
    EXPECT_EQ(run("SELECT System.ItemName, System.ItemFolderPathDisplay, System.ItemType FROM SYSTEMINDEX WHERE "
                  "System.ItemPathDisplay = 'C:\\Work\\notes'"),
              "NULL,C:\\Work,Directory");
}

// Covers LIKE bracket escapes ([%], [_], [[]), ranges, [^...] negation, "_" as a single character
// and case-insensitive matching. On the full-text side: bare words and "&" combine like AND, an
// apostrophe splits words, a quoted word without "*" must match a whole word, CONTAINS works with
// no column or with "*", FREETEXT takes either word, and a trailing locale argument is accepted.
TEST(WindowsSearchPeerSql, LikePatternsAndFullTextTerms) {
    struct Case {
        const char* condition;
        const char* names;
    };
    const Case cases[] = {
        {"System.ItemName LIKE '50[%][_][[]a]%'", "50%_[a].txt"},
        {"System.ItemName LIKE '50%[_]%'", "50%_[a].txt"},
        {"System.ItemName LIKE '[m-r]%.txt'", "report-2.txt|my-report.txt|o'brien.txt"},
        {"System.ItemName LIKE '[^a-z]%'", "50%_[a].txt|.gitignore"},
        {"System.ItemName LIKE 'REPORT_2.TXT'", "report-2.txt"},
        {"System.ItemName LIKE '%.%.%'", ""},
        {"System.ItemName NOT LIKE '%r%' AND System.Kind IS NOT NULL", "50%_[a].txt|NULL"},
        {"System.ItemFolderPathDisplay LIKE 'C:\\Work\\%'", "Q1 report.pdf|o'brien.txt"},
        {"CONTAINS(System.FileName, 'quarterly rep*')", "quarterly report.xlsx"},
        {"CONTAINS(System.FileName, '\"report\" AND NOT \"docx\"')", "report-2.txt|my-report.txt|Q1 report.pdf|quarterly report.xlsx"},
        {"CONTAINS(System.FileName, '(\"q1\" OR \"my\") & report')", "my-report.txt|Q1 report.pdf"},
        {"CONTAINS(System.FileName, '\"o brien*\"')", "o'brien.txt"},
        {"CONTAINS(System.FileName, '\"rep\"')", ""},
        {"CONTAINS('\"terminal*\"')", "Terminal.lnk"},
        {"CONTAINS(*, '\"notes*\"')", "o'brien.txt|NULL"},
        {"CONTAINS(System.FileName, 'quarterly report and xlsx')", "quarterly report.xlsx"},
        {"CONTAINS(System.FileName, 'sandwich')", ""},
        {"FREETEXT(System.FileName, 'boot terminal')", "boot.ini|Terminal.lnk"},
        {"CONTAINS(System.FileName, '\"report*\"', 1033) AND System.FileExtension = '.txt'", "report-2.txt|my-report.txt"},
    };
    // The condition labels each failure, since all cases share one SELECT.
    for (const Case& c : cases)
        EXPECT_EQ(run((std::string("SELECT System.ItemName FROM SYSTEMINDEX WHERE ") + c.condition).c_str()), c.names)
            << c.condition;
}

TEST(WindowsSearchPeerSql, WhatItDoesNotAnswerIsAnErrorNeverAGuess) {
    struct Case {
        std::string sql;
        const char* error;
    };
    // 5000 open parentheses, 5000 NOTs and 5000 parentheses inside a full-text string each have to
    // end in a depth error, not an answer.
    const std::string deep_parens = "SELECT System.ItemName FROM SYSTEMINDEX WHERE " + std::string(5000, '(');
    std::string deep_not = "SELECT System.ItemName FROM SYSTEMINDEX WHERE ";
    for (int i = 0; i < 5000; ++i) deep_not += "NOT ";
    const std::string deep_terms = "SELECT System.ItemName FROM SYSTEMINDEX WHERE CONTAINS('" + std::string(5000, '(') + "')";
    const Case cases[] = {
        {"SELECT * FROM SYSTEMINDEX", "SELECT * is not supported: name the columns"},
        {"SELECT System.Size FROM SYSTEMINDEX", "unknown column System.Size"},
        {"SELECT System.ItemName FROM Files", "unknown catalog"},
        {"SELECT System.ItemName FROM SYSTEMINDEX GROUP ON System.Kind", "unsupported: GROUP ON"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE WITH (System.ItemName) AS #x #x = 'a'", "unsupported: WITH ... AS group aliases"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE RANKBY(CONTAINS('a'), 10)", "unsupported function RANKBY"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE System.ItemName = 'unterminated", "unterminated string"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE System.ItemName LIKE 5", "a pattern expected after LIKE"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE CONTAINS(System.FileName, '\"*\"')", "an empty full-text term"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE CONTAINS(System.FileName, '\"open')", "unterminated phrase"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE SCOPE='mapi:x'", "only file: scopes are indexed here"},
        {"SELECT System.ItemName FROM SYSTEMINDEX ORDER BY", "a column expected"},
        {"SELECT System.ItemName FROM SYSTEMINDEX; DROP", "unexpected text after the statement"},
        {"SELECT TOP x System.ItemName FROM SYSTEMINDEX", "TOP takes a whole number"},
        {"SELECT TOP 99999999999999999999 System.ItemName FROM SYSTEMINDEX", "number too large"},
        {"SELECT System.ItemName FROM SYSTEMINDEX WHERE System.ItemName = 'a' \x01", "unexpected character"},
        {deep_parens, "conditions nested too deeply"},
        {deep_not, "conditions nested too deeply"},
        {deep_terms, "terms nested too deeply"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The returned text is ignored. If a statement parsed, error stays empty and the
        // comparison fails, so accepting any of these statements counts as a failure.
        run(u16(c.sql), fixture(), &error);
        EXPECT_EQ(error, c.error) << c.sql.substr(0, 120);
    }
}

// The listing has fourteen lines but only twelve items, because the comment line and the blank
// line give no item.
TEST(WindowsSearchPeerFiles, ListingAndMode) {
    std::vector<wsp::Item> items = fixture();
    ASSERT_EQ(items.size(), 12u);  // the BOM, the comment and the blank line skipped
    EXPECT_EQ(u8(items[0].path), "C:\\Work\\report.docx");
    // items[3] is "Reports", marked as a folder by its tab flag.
    EXPECT_TRUE(items[3].folder);
    EXPECT_EQ(u8(items[11].path), "C:\\Work\\notes");  // the trailing backslash dropped
    EXPECT_TRUE(items[11].folder && items[11].null_name && !items[11].null_folder);
    // One line with invalid bytes and three flags, one of them unknown and ignored; a line that is
    // only a tab and a line that is only a backslash both yield no item.
    std::vector<wsp::Item> odd = wsp::parse_listing("C:\\a\xff\xc3(.txt\tcant-convert,unknown,null-folder\n\t\n\\\n");
    ASSERT_EQ(odd.size(), 1u);
    // Each byte that does not convert becomes one U+FFFD, and the line is flagged cant_convert.
    EXPECT_EQ(odd[0].path, u"C:\\a\uFFFD\uFFFD(.txt");
    EXPECT_TRUE(odd[0].cant_convert && odd[0].null_folder && !odd[0].folder);
    // Converting UTF-8 to UTF-16 and back must return multi-byte text unchanged.
    EXPECT_EQ(wsp::u16_to_utf8(wsp::utf8_to_u16("\xF0\x9F\x93\x81 r\xC3\xA9sum\xC3\xA9")), "\xF0\x9F\x93\x81 r\xC3\xA9sum\xC3\xA9");

    // The mode file holds key=value lines and tolerates CRLF. The non-numeric rows_delay_ms keeps
    // its default of 0, the line without "=" is skipped, and the over-long fail_at leaves the
    // earlier value of 2 in place.
    wsp::Mode m = wsp::parse_mode("fail=rows\r\nfail_at=2\nhr=0x80040E14\nexecute_delay_ms=250\nrows_delay_ms=x\n"
                                  "max_open_rows=10\nbogus\nfail_at=99999999999\n");
    EXPECT_EQ(m.fail, wsp::Step::Rows);
    EXPECT_EQ(m.fail_at, 2);  // the over-long number is ignored
    EXPECT_EQ(m.hr, 0x80040E14u);
    EXPECT_EQ(m.execute_delay_ms, 250);
    EXPECT_EQ(m.rows_delay_ms, 0);
    EXPECT_EQ(m.max_open_rows, 10);
    // An unrecognised fail value gives Step::None, so the peer fails nothing.
    EXPECT_EQ(wsp::parse_mode("fail=nothing").fail, wsp::Step::None);
}

}  // namespace
