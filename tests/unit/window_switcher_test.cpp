// The window switcher over the fake desktop: which windows are offered, the rows they make in the
// merged search and on the switcher's page, what Enter and the context menu do with them, and
// what happens when the window has gone or its handle was reused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/desktop_windows.h"
#include "core/generation.h"
#include "match/fuzzy.h"
#include "search/pipeline.h"
#include "search/query_cache.h"
#include "sources/processes.h"
#include "sources/tools.h"
#include "sources/tools_table.h"
#include "sources/app_index.h"
#include "sources/window_switcher.h"
#include "store_fixture.h"

namespace {

constexpr const char16_t* kNotepad = u"C:\\Windows\\notepad.exe";
constexpr const char16_t* kCode = u"C:\\Program Files\\Code\\Code.exe";

struct Rows {
    Arena* arena = arena_create(16 * 1024);
    RowList list;
    Rows() { rowlist_init(&list, arena); }
    ~Rows() { arena_destroy(arena); }
    const Row& operator[](int32_t i) const { return list.items[i]; }
    int32_t count() const { return list.count; }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (int32_t i = 0; i < list.count; ++i) t.push_back(u8(text_view(list.items[i].title)));
        return t;
    }
    const Row* find(const char* title) const {
        for (int32_t i = 0; i < list.count; ++i)
            if (u8(text_view(list.items[i].title)) == title) return &list.items[i];
        return nullptr;
    }
};

std::string s8(const char16_t* s) { return s ? u8(s) : std::string("<null>"); }

class WindowSwitcher : public StoreTest {
public:
    void SetUp() override {
        StoreTest::SetUp();
        desk().clear();
        world.processes.clear();
        world.processes.set_self_pid(7000);
        desk().set_self_pid(7000);
    }
    FakeDesktopWindows& desk() { return world.desktop_windows; }
    // A window and its process in the fake process table.
    uint64_t window(uint32_t pid, const char16_t* title, const char16_t* image, const char16_t* exe = nullptr) {
        world.processes.add(pid, exe ? exe : path_name_part(image), image);
        return desk().add(pid, title, image);
    }
};

TEST(WindowRule, OnlyWindowsTheTaskBarWouldShow) {
    struct Case {
        WindowTraits t;
        bool shown;
    } cases[] = {
        {{.visible = true, .has_title = true}, true},
        {{.visible = false, .has_title = true}, false},
        {{.visible = true, .cloaked = true, .has_title = true}, false},  // another virtual desktop
        {{.visible = true, .tool_window = true, .has_title = true}, false},
        {{.visible = true, .tool_window = true, .app_window = true, .has_title = true}, true},
        {{.visible = true, .app_window = true, .has_title = true}, true},
        {{.visible = true, .owned = true, .has_title = true}, false},  // a dialog of another window
        {{.visible = true, .has_title = false}, false},
        {{.visible = true, .has_title = true, .shell = true}, false},  // the desktop, the task bar
    };
    for (const Case& c : cases) EXPECT_EQ(window_is_switchable(c.t), c.shown) << (&c - cases);
}

TEST(WindowIds, TextRoundTripsAndRejectsAnythingElse) {
    for (uint64_t id : {uint64_t{1}, uint64_t{0x1A2B}, uint64_t{0xFFFFFFFF}, ~uint64_t{0}})
        EXPECT_EQ(window_id_parse(window_id_text(id).c_str()), id);
    EXPECT_EQ(s8(window_id_text(0x1A2B).c_str()), "0x1A2B");
    for (const char16_t* bad : {static_cast<const char16_t*>(nullptr), u"", u"0x", u"1A2B", u"0x1G", u"0x 1",
                                u"0x12345678901234567", u"C:\\Windows\\notepad.exe"})
        EXPECT_EQ(window_id_parse(bad), 0u) << (bad ? s8(bad) : "null");
}

// The page lists every window front to back; each row carries the window, its process and its
// program. A program that keeps its path to itself is named from the process table, or by its id.
TEST_F(WindowSwitcher, PageRowsCarryWindowProcessAndProgram) {
    const uint64_t np = window(40, u"notes.txt - Notepad", kNotepad);
    world.processes.add(41, u"admin.exe", u"", false);
    desk().add(41, u"Admin console");
    desk().add(42, u"Orphan");
    desk().add(7000, u"Kestrune");  // the launcher's own window
    const uint64_t hidden = desk().add(43, u"Hidden helper", kCode);
    desk().window(hidden)->traits.visible = false;

    Rows r;
    window_switcher_rows(u"", &r.list);
    ASSERT_EQ(r.titles(), (std::vector<std::string>{"notes.txt - Notepad", "Admin console", "Orphan"}));
    EXPECT_GT(r[0].score, r[1].score);
    EXPECT_GT(r[1].score, r[2].score);
    const Row& n = r[0];
    EXPECT_EQ(n.kind, kKindSwitchWindow);
    EXPECT_EQ(n.tag, 'N');
    EXPECT_EQ(s8(n.subtitle), u8(kNotepad));
    EXPECT_EQ(s8(n.icon_source), u8(kNotepad));
    EXPECT_EQ(s8(n.argument), "notepad.exe");
    EXPECT_EQ(n.number, 40);
    EXPECT_EQ(window_id_parse(n.target), np);
    EXPECT_EQ(s8(r[1].subtitle), "admin.exe");
    EXPECT_EQ(s8(r[1].argument), "admin.exe");
    EXPECT_EQ(r[1].icon_source, nullptr);
    EXPECT_EQ(s8(r[2].subtitle), "PID 42");
    EXPECT_EQ(r[2].argument, nullptr);

    // A filter matches the title or the program's name; the best match first.
    Rows f;
    window_switcher_rows(u"  notepad", &f.list);
    ASSERT_EQ(f.count(), 1);
    EXPECT_EQ(s8(f[0].title), "notes.txt - Notepad");
    Rows none;
    window_switcher_rows(u"zzzz", &none.list);
    ASSERT_EQ(none.count(), 1);
    EXPECT_EQ(none[0].kind, kKindInfo);
    EXPECT_EQ(s8(none[0].title), "No open window matches");

    desk().list_fails = true;
    Rows failed;
    window_switcher_rows(u"", &failed.list);
    EXPECT_EQ(failed.count(), 0);
}

// Two windows of one title and program stay two rows through the merge, each one point below what
// the same match scores for an app, so an app of equal match comes first; letters scattered
// through a long title do not bring a window into the merged search.
TEST_F(WindowSwitcher, MergedSearchSitsBelowAppsOfEqualMatch) {
    // One app on the Start Menu.
    world.files.add_file(world.files.known_folder(KnownFolder::Programs) + u"\\Notepad.lnk", "L");
    app_index_build();
    cache_flush();
    window(40, u"Notepad", kNotepad);
    window(41, u"Notepad", kNotepad);
    window(50, u"main.cpp - Visual Studio", kCode);
    window(60, u"Notes on the apartment deal", u"C:\\Mail\\mail.exe");

    Rows r;
    run_query(u"notepad", nullptr, &r.list, 0);
    ASSERT_GE(r.count(), 3);  // settings pages match too, further down
    const std::vector<std::string> titles = r.titles();
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3),
              (std::vector<std::string>{"Notepad", "Notepad", "Notepad"}));
    EXPECT_EQ(std::string({r[0].tag, r[1].tag, r[2].tag}), "ANN");
    EXPECT_EQ(r[1].score, r[0].score - 1);
    EXPECT_NE(r[1].number, r[2].number);

    Rows by_program;
    run_query(u"code", nullptr, &by_program.list, 0);
    ASSERT_NE(by_program.find("main.cpp - Visual Studio"), nullptr);

    Rows scattered;
    run_query(u"ntdl", nullptr, &scattered.list, 0);
    EXPECT_EQ(scattered.find("Notes on the apartment deal"), nullptr);
    // The page takes every match.
    Rows page;
    run_query(u"switch ntdl", nullptr, &page.list, 0);
    EXPECT_NE(page.find("Notes on the apartment deal"), nullptr);
    Rows all;
    run_query(u"switch", nullptr, &all.list, 0);
    EXPECT_EQ(all.count(), 4);
    cache_flush();
    app_index_clear();
}

// Enter brings the window forward, restored; a window that went away, or whose handle now names
// another program's window, is refused and the next search lists the windows again.
TEST_F(WindowSwitcher, SwitchAndCloseActOnlyOnTheWindowListed) {
    const uint64_t np = window(40, u"Notepad", kNotepad);
    const uint64_t code = window(50, u"Code", kCode);
    desk().window(code)->minimised = true;
    Rows r;
    window_switcher_rows(u"", &r.list);
    ASSERT_EQ(r.count(), 2);

    EXPECT_TRUE(action_execute(&r[1]));
    EXPECT_EQ(desk().foreground(), code);
    EXPECT_FALSE(desk().window(code)->minimised);
    EXPECT_TRUE(action_execute(&r[0]));
    EXPECT_EQ(desk().foreground(), np);

    desk().front_refused = true;
    EXPECT_FALSE(action_execute(&r[1]));
    desk().front_refused = false;

    Row close = r[0];
    close.kind = kKindCloseWindow;
    const uint32_t before_close = cache_generation();
    EXPECT_TRUE(action_execute(&close));
    EXPECT_EQ(desk().closed(), std::vector<uint64_t>{np});
    EXPECT_NE(cache_generation(), before_close);

    // Gone: nothing is switched to or closed, and the cached lists go stale.
    const uint32_t before = cache_generation();
    EXPECT_FALSE(action_execute(&r[0]));
    EXPECT_FALSE(action_execute(&close));
    EXPECT_NE(cache_generation(), before);
    EXPECT_EQ(desk().closed().size(), 1u);

    // The same handle now belongs to another program's window.
    desk().window(code)->pid = 51;
    EXPECT_FALSE(action_execute(&r[1]));
    Row bad = r[1];
    bad.target = const_cast<char16_t*>(u"not a window");
    EXPECT_FALSE(action_execute(&bad));
}

// Tab on a window: switch, close, end its process through the kill path (never for a process
// Windows needs), copy the title. A refused end is explained on the page.
TEST_F(WindowSwitcher, MenuOffersSwitchCloseEndAndCopy) {
    window(40, u"Notepad", kNotepad);
    window(8, u"Downloads", u"C:\\Windows\\explorer.exe");
    world.processes.set_terminate_ok(40, false);
    Rows r;
    window_switcher_rows(u"", &r.list);
    ASSERT_EQ(r.count(), 2);

    auto shape = [](const Rows& m) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < m.count(); ++i) out.push_back(std::to_string(m[i].kind) + " " + s8(m[i].title));
        return out;
    };
    Rows menu;
    menu_build(&r[0], &menu.list, false);
    ASSERT_EQ(shape(menu), (std::vector<std::string>{"47 Switch to", "48 Close window", "3 End process", "9 Copy title"}));
    EXPECT_EQ(menu[0].number, 40);
    EXPECT_EQ(s8(menu[0].target), s8(r[0].target));
    EXPECT_EQ(s8(menu[2].argument), "notepad.exe");
    EXPECT_EQ(menu[2].number, 40);
    EXPECT_EQ(s8(menu[2].subtitle), "PID 40 - C:\\Windows\\notepad.exe \u00B7 Kestrune");
    EXPECT_EQ(s8(menu[3].target), "Notepad");

    Rows explorer;
    menu_build(&r[1], &explorer.list, false);
    EXPECT_EQ(shape(explorer), (std::vector<std::string>{"47 Switch to", "48 Close window", "9 Copy title"}));

    // The end is refused by the system: the process lives on and the page says why.
    EXPECT_FALSE(action_execute(&menu[2]));
    EXPECT_TRUE(world.processes.alive(40));
    Rows after;
    window_switcher_rows(u"", &after.list);
    ASSERT_GE(after.count(), 1);
    EXPECT_EQ(after[0].kind, kKindInfo);
    EXPECT_EQ(s8(after[0].title), "Could not end notepad.exe (PID 40)");

    world.processes.set_terminate_ok(40, true);
    EXPECT_TRUE(action_execute(&menu[2]));
    EXPECT_FALSE(world.processes.alive(40));
}

}  // namespace
