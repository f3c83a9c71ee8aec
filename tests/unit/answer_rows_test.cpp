// The answers to the whole typed text: the calculator's row first, the "Open" row of a typed
// address, the "Search the web" row last; what Enter and Tab do with them; the search address option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "core/arena.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "search/pipeline.h"
#include "search/query_cache.h"
#include "sources/calc_rows.h"
#include "sources/web.h"
#include "store/history.h"
#include "store/options.h"
#include "support/u16.h"
#include "unit/search_test_sources.h"

namespace {

class AnswerRows : public ::testing::Test {
protected:
    // Members are built in declaration order, so world exists before scope_ takes its platform.
    // The data folder is set and history and options are cleared before anything reads them. The
    // two apps registered through sources_ give "7-zip" and "notepad++" matching rows ahead of the
    // search row.
    AnswerRows() : scope_(world.platform()) {
        world.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
        world.files.add_folder(u"C:\\KData");
        history_unload();
        options_reset();
        arena_ = arena_create(64 * 1024);
        sources_.apps({u"7-Zip File Manager", u"Notepad++"});
    }
    // Options are reset again because a test changes the web-search template, and that must not
    // reach the next test.
    ~AnswerRows() override {
        options_reset();
        arena_destroy(arena_);
    }
    // Writes a file into the C:\KData folder named by KESTRUNE_DATA_DIR.
    void put(std::u16string_view name, std::string_view bytes) {
        world.files.add_file(std::u16string(u"C:\\KData\\").append(name), bytes);
    }

    // "tag|title|target" of every row.
    std::vector<std::string> run(const char16_t* text) {
        // Each run starts the list again on the arena. out_ stays a member so a test can still
        // read fields beyond title and target, such as the subtitle, after run returns.
        rowlist_init(&out_, arena_);
        run_query(text, nullptr, &out_, 0);
        std::vector<std::string> rows;
        for (int32_t i = 0; i < out_.count; ++i) {
            const Row& r = out_.items[i];
            // Produces strings like "=|4|4": the tag character, then the UTF-8 title and target.
            rows.push_back(std::string(1, r.tag) + "|" + u8(text_view(r.title)) + "|" + u8(text_view(r.target)));
        }
        return rows;
    }

    FakeWorld world;
    PlatformScope scope_;
    SearchTestSources sources_{world, 0};
    Arena* arena_;
    RowList out_{};
};

// For each case, the rows in `first` must lead the list exactly. Every later row must be neither a
// calculator row (tag '=') nor an "Open" row. The last row is checked only when `last` is set, so
// a null `last` leaves the list's end unchecked. `rfind(prefix, 0)` returns 0 when the string
// starts with the prefix and npos otherwise.
TEST_F(AnswerRows, ValueFirstAddressOpenAndSearchLast) {
    // A value row carries the digit-grouped number as its title and the plain digits as its
    // target. For "2^64" that is 18,446,744,073,709,551,616 shown and 18446744073709551616 kept.
    // "1/0" gives an error title with an empty target. The query is percent-encoded into the
    // search address as UTF-8: '+' becomes %2B, a space %20, and é the two bytes %C3%A9.
    struct Case {
        const char16_t* text;
        std::vector<std::string> first;  // the rows that lead the list
        const char* last;                // the last row
    } cases[] = {
        {u"2+2", {"=|4|4"}, "B|Search the web|https://www.bing.com/search?q=2%2B2"},
        {u"2^64", {"=|18,446,744,073,709,551,616|18446744073709551616"}, "B|Search the web|https://www.bing.com/search?q=2%5E64"},
        {u"1/0", {"=|Cannot divide by zero|"}, nullptr},
        {u"github.com/x", {"B|Open github.com/x|https://github.com/x"}, "B|Search the web|https://www.bing.com/search?q=github.com%2Fx"},
        {u"localhost:8080", {"B|Open localhost:8080|http://localhost:8080"}, nullptr},
        {u"  https://example.org/a?b=c  ", {"B|Open https://example.org/a?b=c|https://example.org/a?b=c"}, nullptr},
        // Not a whole expression, or a bare number: the matches lead, nothing is computed.
        {u"7-zip", {}, "B|Search the web|https://www.bing.com/search?q=7-zip"},
        {u"notepad++", {}, "B|Search the web|https://www.bing.com/search?q=notepad%2B%2B"},
        {u"win 11", {}, "B|Search the web|https://www.bing.com/search?q=win%2011"},
        {u"42", {}, "B|Search the web|https://www.bing.com/search?q=42"},
        {u"2+", {}, "B|Search the web|https://www.bing.com/search?q=2%2B"},
        {u"caf\u00e9 cr\u00e8me", {}, "B|Search the web|https://www.bing.com/search?q=caf%C3%A9%20cr%C3%A8me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.text));
        const std::vector<std::string> rows = run(c.text);
        // An ASSERT inside the loop returns from the whole test, so the cases after a too-short
        // list are not run.
        ASSERT_GE(rows.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(rows[i], c.first[i]);
        for (size_t i = c.first.size(); i < rows.size(); ++i) {
            // Only the leading rows may be computed values or "Open" rows. A second one further
            // down the list fails here, with the row printed.
            EXPECT_NE(rows[i][0], '=') << rows[i];
            EXPECT_EQ(rows[i].rfind("B|Open", 0), std::string::npos) << rows[i];
        }
        if (c.last) {
            EXPECT_EQ(rows.back(), c.last);
        }
    }
    // One character is no web search.
    for (const char16_t* text : {u"a", u"\U0001F600"}) {
        // The emoji is a single character but two UTF-16 units, so this also requires that the
        // rule counts characters, not units. EXPECT_NE against 0 means no row may begin with
        // "B|Search the web".
        for (const std::string& row : run(text)) EXPECT_NE(row.rfind("B|Search the web", 0), 0u) << row;
    }
}

// calc_rows gives a single value row for "1234.5 * 2" = 2469. Enter copies its target, the plain
// digits. The row's menu offers the grouped form and "expression = value" as further copies.
TEST_F(AnswerRows, EnterCopiesTheValueAndTabOffersTheOtherForms) {
    rowlist_init(&out_, arena_);
    ASSERT_EQ(calc_rows(u"1234.5 * 2", &out_), 1);
    const Row& value = out_.items[0];
    EXPECT_TRUE(calc_row_is_value(&value));
    EXPECT_EQ(u8(text_view(value.title)), "2,469");
    // action_execute copies the value row's target, not its grouped title, so the clipboard gets
    // "2469".
    ASSERT_TRUE(action_execute(&value));
    EXPECT_EQ(u8(world.clipboard.text()), "2469");

    RowList menu;
    rowlist_init(&menu, arena_);
    menu_build(&value, &menu, false);
    std::vector<std::string> entries;
    for (int32_t i = 0; i < menu.count; ++i)
        entries.push_back(u8(text_view(menu.items[i].title)) + "=" + u8(text_view(menu.items[i].target)));
    // Each entry is shown as title=target, and the target is what that entry copies. The third one
    // joins the typed expression and the value with " = ".
    EXPECT_EQ(entries, (std::vector<std::string>{"Copy value=2469", "Copy with digit grouping=2,469",
                                                 "Copy expression = value=1234.5 * 2 = 2469"}));
    // Running the third menu row puts its target on the fake clipboard.
    ASSERT_TRUE(action_execute(&menu.items[2]));
    EXPECT_EQ(u8(world.clipboard.text()), "1234.5 * 2 = 2469");

    // A unit goes with the grouped value's row but not into what is copied.
    rowlist_init(&out_, arena_);
    // 1500 m is 1.5 km. The title carries the unit, while the target, which is what is copied, is
    // the bare number.
    ASSERT_EQ(calc_rows(u"1500 m in km", &out_), 1);
    EXPECT_EQ(u8(text_view(out_.items[0].title)), "1.5 km");
    EXPECT_EQ(u8(text_view(out_.items[0].target)), "1.5");
    // A value without digit groups offers no second copy of the same text.
    rowlist_init(&out_, arena_);
    ASSERT_EQ(calc_rows(u"2+2", &out_), 1);
    rowlist_init(&menu, arena_);
    menu_build(&out_.items[0], &menu, false);
    // 4 has no digit groups, so its grouped copy would be the same text as the plain one. Only two
    // entries remain, and the expression copy moves to index 1.
    ASSERT_EQ(menu.count, 2);
    EXPECT_EQ(u8(text_view(menu.items[1].title)), "Copy expression = value");
    // A comma locale reads and writes its own numbers.
    world.locale.set(u",", u".", u"3;0", u";");
    rowlist_init(&out_, arena_);
    ASSERT_EQ(calc_rows(u"1,5 + 2,25", &out_), 1);
    EXPECT_EQ(u8(text_view(out_.items[0].title)), "3,75");
}

TEST(WebAddress, WhatCountsAsAnAddress) {
    const struct {
        const char16_t* text;
        const char* url;  // "" for no address
    } cases[] = {
        {u"github.com/x", "https://github.com/x"},
        {u"GitHub.COM", "https://GitHub.COM"},
        {u"www.example.museum", "https://www.example.museum"},
        {u"https://x", "https://x"},
        {u"HTTP://Example.org/a b", ""},
        {u"localhost", "http://localhost"},
        {u"localhost:8080/api?q=1", "http://localhost:8080/api?q=1"},
        {u"192.168.1.1", "http://192.168.1.1"},
        {u"10.0.0.1:3000", "http://10.0.0.1:3000"},
        {u"bücher.de", "https://bücher.de"},
        {u"localhost:99999", ""},
        {u"256.1.1.1", ""},
        {u"1.2.3", ""},
        {u"readme.md", ""},
        {u"setup.py", ""},
        {u"notepad.exe", ""},
        {u"report.docx", ""},
        {u"user@example.com", ""},
        {u"-bad.com", ""},
        {u"a..com", ""},
        {u"example.com.", ""},
        {u"https://", ""},
        {u"http:///path", ""},
        {u"ftp://example.com", ""},
        {u"2.5", ""},
        {u"win 11", ""},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(web_address_of(c.text)), c.url) << u8(c.text);
}

// Unreserved characters (letters, digits, ~ . _ -) stay as they are. Every other character is
// percent-encoded byte by byte from UTF-8, so € becomes three bytes and 😀 four.
TEST(WebSearch, QueryIsEncodedAsUtf8IntoTheAddress) {
    EXPECT_EQ(u8(web_percent_encode(u"a b&c=d/é€😀~._-")), "a%20b%26c%3Dd%2F%C3%A9%E2%82%AC%F0%9F%98%80~._-");
    // The %s in the template is replaced by the encoded query, and the rest of the template,
    // "&lang=en" here, is kept.
    EXPECT_EQ(u8(web_search_url(u"https://s.example/?q=%s&lang=en", u"x y")), "https://s.example/?q=x%20y&lang=en");
    // A template without %s gets the query appended. A literal "%s" typed as the query is encoded
    // to %25s and is never substituted a second time.
    EXPECT_EQ(u8(web_search_url(u"https://s.example/search?q=", u"%s")), "https://s.example/search?q=%25s");
    // An address that is no web address is never what a search opens.
    for (const char16_t* address : {u"cmd.exe /c calc", u"file:///C:/x?%s", u"C:\\Windows\\notepad.exe", u"", u"https://"})
        EXPECT_FALSE(web_search_address_valid(address)) << u8(address);
    EXPECT_TRUE(web_search_address_valid(u"https://duckduckgo.com/?q=%s"));
    // An address without a known engine name is shown by its host, while the Google address is
    // shown by name.
    EXPECT_EQ(u8(web_engine_name(u"https://search.example.org/find?q=%s")), "search.example.org");
    EXPECT_EQ(u8(web_engine_name(u"https://www.google.com/search?q=%s")), "Google");
}

// Bing is the default template. options_load reads the "web_search" key of the [set] section in
// settings.dat, which lives in the data folder set up by the fixture.
TEST_F(AnswerRows, TheSearchAddressIsAnOptionKeptInSettingsAndEnterOpensIt) {
    EXPECT_EQ(u8(options_web_search()), "https://www.bing.com/search?q=%s");
    put(u"settings.dat", "[set]\nweb_search=https://duckduckgo.com/?q=%s\n");
    options_reset();
    options_load();
    // Drops any cached query results before the next search is run with the loaded template.
    cache_flush();
    EXPECT_EQ(run(u"kestrune").back(), "B|Search the web|https://duckduckgo.com/?q=kestrune");
    // The subtitle names the engine found from the template and puts the typed text in curly
    // quotes.
    EXPECT_EQ(u8(text_view(out_.items[out_.count - 1].subtitle)), "Search DuckDuckGo for \u201ckestrune\u201d");

    // A setting that is no web address falls back to the default, and Enter opens only web addresses.
    options_set_web_search(u"cmd.exe /c del %s");
    // An invalid template is not used. The search row falls back to the Bing default instead.
    EXPECT_EQ(run(u"kestrune").back(), "B|Search the web|https://www.bing.com/search?q=kestrune");
    // A hand-built web-search row whose target is a command line: action_execute refuses it and
    // leaves the shell log empty. The check is therefore also made when a row is run, not only
    // when rows are built.
    Row bad{};
    bad.kind = kKindWebSearch;
    char16_t target[] = u"cmd.exe /c del x";
    bad.target = target;
    EXPECT_FALSE(action_execute(&bad));
    EXPECT_TRUE(world.shell.log.empty());
    // The fallback row does open, through a single shell call whose logged text contains the Bing
    // address.
    ASSERT_TRUE(action_execute(&out_.items[out_.count - 1]));
    ASSERT_EQ(world.shell.log.size(), 1u);
    EXPECT_NE(u8(world.shell.log[0]).find("https://www.bing.com/search?q=kestrune"), std::string::npos);

    options_set_web_search(u"https://www.google.com/search?q=%s");
    // The option round-trips: options_save writes it, and options_reset followed by options_load
    // brings it back from the file.
    ASSERT_TRUE(options_save());
    options_reset();
    options_load();
    EXPECT_EQ(u8(options_web_search()), "https://www.google.com/search?q=%s");
}

}  // namespace
