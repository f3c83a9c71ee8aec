// The kill rows and the terminate operations against the fake process table: filters, protected
// names, same-name groups and their counts, service image paths, and the checks that keep a kill
// from ending the wrong process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "core/arena.h"
#include "core/row.h"
#include "platform/fake/fake_world.h"
#include "sources/processes.h"
#include "support/rows.h"
#include "support/u16.h"

namespace {


std::string s8(const char16_t* s) { return s ? u8(s) : std::string("<null>"); }

class KillRows : public ::testing::Test {
protected:
    KillRows() : scope_(world_.platform()) {
        world_.processes.clear();
        world_.processes.set_self_pid(700);
    }
    FakeProcesses& procs() { return world_.processes; }
    std::vector<std::string> titles(const char16_t* filter) {
        Rows r;
        kill_rows(filter, &r.list);
        std::vector<std::string> t;
        for (int32_t i = 0; i < r.count(); ++i) t.push_back(s8(r[i].title));
        return t;
    }
    FakeWorld world_;
    PlatformScope scope_;
};

TEST_F(KillRows, ProtectedProcessesAreNeverListedNorEnded) {
    struct Case {
        uint32_t pid;
        const char16_t* exe;
        bool is_protected;
    } cases[] = {
        {0, u"idle.exe", true},     {4, u"anything.exe", true},  {700, u"kestrune.exe", true},  // the launcher itself
        {12, u"", true},             {13, u"svchost.exe", true},  {14, u"SVCHOST.EXE", true},
        {15, u"Explorer", true},     {16, u"csrss.exe", true},    {17, u"System Idle Process", true},
        {18, u"Memory Compression", true}, {19, u"lsass.exe", true}, {20, u"smss.exe", true},
        {21, u"explorer.exe.exe", false},  // only one ending is removed
        {22, u"notepad.exe", false}, {23, u"svchost2.exe", false}, {24, u".exe", false},
        {25, u"kestrune.exe", false},  // another instance of the launcher
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process_is_protected(c.pid, c.exe), c.is_protected) << c.pid << " " << s8(c.exe);
        procs().add(c.pid, c.exe, u"C:\\x\\" + std::u16string(c.exe));
    }
    Rows r;
    kill_rows(u"", &r.list);
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < r.count(); ++i) listed.push_back(r[i].number);
    EXPECT_EQ(listed, (std::vector<int32_t>{24, 21, 25, 22, 23}));  // by title with the same score
    for (const auto& c : cases) {
        if (c.is_protected) {
            EXPECT_FALSE(kill_process(c.pid, c.exe)) << c.pid;
        }
    }
    EXPECT_FALSE(kill_process(19, u"lsass.exe"));  // not by id either
    EXPECT_EQ(kill_all_named(u"svchost.exe"), 0);
    EXPECT_TRUE(procs().ended().empty());
}

TEST_F(KillRows, RowsOfOneProcessAndFilters) {
    procs().add(1234, u"notepad.exe", u"C:\\Windows\\notepad.exe");
    procs().add(88, u"calc.exe", u"", /*openable=*/false);
    procs().add(4411, u"Code.exe", u"C:\\Apps\\Code.exe");
    Rows all;
    kill_rows(u"  ", &all.list);
    ASSERT_EQ(all.count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].score, 50);
        EXPECT_EQ(all[i].kind, kKindProcess);
        EXPECT_EQ(all[i].tag, 'K');
    }
    const Row& calc = all[0];
    EXPECT_EQ(s8(calc.title), "Kill calc.exe");
    EXPECT_EQ(s8(calc.subtitle), "PID 88 - End process");
    EXPECT_EQ(calc.icon_source, nullptr);
    EXPECT_EQ(calc.number, 88);
    EXPECT_EQ(s8(calc.argument), "calc.exe");
    const Row& note = all[2];
    EXPECT_EQ(s8(note.subtitle), "PID 1234 - C:\\Windows\\notepad.exe");
    EXPECT_EQ(s8(note.icon_source), "C:\\Windows\\notepad.exe");

    struct Case {
        const char16_t* filter;
        std::vector<std::string> titles;
        int32_t score;  // of the first row
    } cases[] = {
        {u"note", {"Kill notepad.exe"}, 90},
        {u"notepad.exe", {"Kill notepad.exe"}, 100},
        {u" \tNOTE", {"Kill notepad.exe"}, 90},
        {u"4", {"Kill Code.exe", "Kill notepad.exe"}, 90},  // ids holding the digit
        {u"441", {"Kill Code.exe"}, 90},
        {u"zzz", {}, 0},
    };
    for (const auto& c : cases) {
        Rows r;
        kill_rows(c.filter, &r.list);
        std::vector<std::string> t;
        for (int32_t i = 0; i < r.count(); ++i) t.push_back(s8(r[i].title));
        EXPECT_EQ(t, c.titles) << s8(c.filter);
        if (r.count() > 0) {
            EXPECT_EQ(r[0].score, c.score) << s8(c.filter);
        }
    }
}

TEST_F(KillRows, GroupRowCountsEveryProcessItEnds) {
    procs().add(101, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add(102, u"Chrome.exe", u"C:\\CHROME\\chrome.exe");
    procs().add(203, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add(310, u"code.exe", u"C:\\A\\code.exe");
    procs().add(311, u"code.exe", u"C:\\B\\code.exe");
    procs().add(402, u"calc.exe", u"C:\\calc.exe");

    Rows r;
    kill_rows(u"chrome", &r.list);
    ASSERT_EQ(r.count(), 4);
    EXPECT_EQ(s8(r[0].title), "Kill all chrome.exe (3)");
    EXPECT_EQ(r[0].number, 0);
    EXPECT_EQ(r[0].score, r[1].score + 1);
    EXPECT_EQ(s8(r[0].subtitle), "End all 3 processes at once - C:\\Chrome\\chrome.exe");  // same path in any case
    EXPECT_EQ(s8(r[0].icon_source), "C:\\Chrome\\chrome.exe");
    for (int32_t i = 1; i < 4; ++i) EXPECT_NE(r[i].number, 0);

    // Different paths: no path in the subtitle and no icon.
    Rows code;
    kill_rows(u"code", &code.list);
    ASSERT_GE(code.count(), 1);
    EXPECT_EQ(s8(code[0].subtitle), "End all 2 processes at once");
    EXPECT_EQ(code[0].icon_source, nullptr);

    // The group row ends every process of the name.
    Row group = r[0];
    Row action{};
    action.kind = group.kind;
    action.number = group.number;
    action.argument = group.argument;
    EXPECT_TRUE(action_execute(&action));
    EXPECT_EQ(procs().ended(), (std::vector<uint32_t>{101, 102, 203}));
    EXPECT_TRUE(procs().alive(310));
}

// "kill" and a number: the process with that id comes first, and only processes whose name the
// text matched make a group. Forty copies of one program must not all end for one of them.
TEST_F(KillRows, ANumberListsThatProcessFirstAndGroupsComeOnlyFromNames) {
    for (uint32_t i = 0; i < 40; ++i) procs().add(1200 + i, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add(512, u"app12.exe", u"C:\\A\\app12.exe");
    procs().add(513, u"app12.exe", u"C:\\A\\app12.exe");
    struct Case {
        const char16_t* filter;
        int32_t first_number;  // the first row's process id (0: a group row, -1: any)
        std::vector<std::string> groups;
    } cases[] = {
        {u"1234", 1234, {}},                  // exactly one process's id: nothing else can end
        {u"12", -1, {"Kill all app12.exe (2)"}},  // the name matches; the chromes only by id
        {u"chrome", 0, {"Kill all chrome.exe (40)"}},
        {u"513", 513, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s8(c.filter));
        Rows r;
        kill_rows(c.filter, &r.list);
        rowlist_sort_by_score(&r.list);  // as the search pipeline shows them
        ASSERT_GT(r.count(), 0);
        if (c.first_number >= 0) {
            EXPECT_EQ(r[0].number, c.first_number);
        }
        std::vector<std::string> groups;
        for (int32_t i = 0; i < r.count(); ++i)
            if (r[i].number == 0) groups.push_back(s8(r[i].title));
        EXPECT_EQ(groups, c.groups);
    }
    // Enter on the first row of "kill 1234" ends that one process only.
    Rows r;
    kill_rows(u"1234", &r.list);
    rowlist_sort_by_score(&r.list);
    EXPECT_TRUE(action_execute(&r.list.items[0]));
    EXPECT_EQ(procs().ended(), (std::vector<uint32_t>{1234}));
}

// A program deep in the folders (an image path of 260 units or more) is listed with its path and
// ends like any other; the icon keeps its tile (the loader takes MAX_PATH paths).
TEST_F(KillRows, LongImagePathsWork) {
    std::u16string deep = u"C:\\Apps";
    while (deep.size() < 300) deep += u"\\a-rather-long-folder-name";
    deep += u"\\deep.exe";
    procs().add(77, u"deep.exe", deep);
    Rows r;
    kill_rows(u"deep", &r.list);
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(s8(r[0].subtitle).substr(0, 16), "PID 77 - C:\\Apps");
    EXPECT_EQ(r[0].icon_source, nullptr);
    EXPECT_TRUE(kill_process(77, u"deep.exe"));
    EXPECT_FALSE(procs().alive(77));
}

// Ten chrome.exe rows are told apart by their main windows' titles.
TEST_F(KillRows, RowsShowTheirMainWindowTitle) {
    procs().add(31, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add(32, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add(33, u"chrome.exe", u"C:\\Chrome\\chrome.exe");
    procs().add_window(31, u"Hidden", /*visible=*/false);
    procs().add_window(31, u"Inbox - Mail");
    procs().add_window(31, u"Later window");  // behind the first: not the main one
    procs().add_window(32, u"Find", true, /*owned=*/true);
    procs().add_window(32, u"Issue 28 - Tracker");
    procs().add_window(700, u"Kestrune");  // this process: never asked
    Rows r;
    kill_rows(u"chrome", &r.list);
    std::vector<std::string> t;
    for (int32_t i = 0; i < r.count(); ++i) t.push_back(s8(r[i].title));
    EXPECT_EQ(t, (std::vector<std::string>{"Kill all chrome.exe (3)", "Kill chrome.exe \u00B7 Inbox - Mail",
                                           "Kill chrome.exe \u00B7 Issue 28 - Tracker", "Kill chrome.exe"}));
    EXPECT_EQ(s8(r[1].argument), "chrome.exe");  // what the action checks stays the name
}

// A refused end says why: the list asked again after it starts with a note, while the process is
// still there and for a minute at most.
TEST_F(KillRows, ARefusedEndIsExplainedInTheList) {
    procs().add(13, u"admin.exe", u"C:\\admin.exe", /*openable=*/false);  // elevated: access denied
    procs().add(14, u"stuck.exe", u"C:\\stuck.exe");
    procs().set_terminate_ok(14, false);
    struct Case {
        uint32_t pid;
        const char16_t* exe;
        const char16_t* filter;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {13, u"admin.exe", u"admin", "Could not end admin.exe (PID 13)",
         "Access denied - it runs with higher rights than Kestrune (as administrator or another user)"},
        {14, u"stuck.exe", u"stuck", "Could not end stuck.exe (PID 14)",
         "Access denied - it runs with higher rights than Kestrune (as administrator or another user)"},
        {14, u"other.exe", u"stuck", "Could not end other.exe (PID 14)",
         "Its process ID now belongs to another program - nothing was ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_FALSE(kill_process(c.pid, c.exe));
        Rows r;
        kill_rows(c.filter, &r.list);
        ASSERT_EQ(r.count(), 2);
        EXPECT_EQ(s8(r[0].title), c.title);
        EXPECT_EQ(s8(r[0].subtitle), c.subtitle);
        EXPECT_EQ(r[0].kind, kKindInfo);
        EXPECT_EQ(r[0].tag, '?');
        EXPECT_GT(r[0].score, r[1].score);
    }
    EXPECT_EQ(titles(u"admin"), (std::vector<std::string>{"Kill admin.exe"})) << "the note is of the last refusal";
    world_.clock.advance_ms(60000);
    EXPECT_EQ(titles(u"stuck"), (std::vector<std::string>{"Kill stuck.exe"})) << "a minute later it is gone";

    // "Kill all" that ends only some: not done, and the note counts them.
    procs().add(20, u"note.exe", u"C:\\note.exe");
    procs().add(21, u"note.exe", u"C:\\note.exe");
    procs().add(22, u"note.exe", u"C:\\note.exe", /*openable=*/false);
    Row all{};
    all.kind = kKindProcess;
    all.argument = const_cast<char16_t*>(u"note.exe");
    EXPECT_FALSE(action_execute(&all));
    Rows r;
    kill_rows(u"note", &r.list);
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(s8(r[0].title), "Ended 2 of 3 note.exe processes");
    EXPECT_EQ(s8(r[0].subtitle), "Access denied - it runs with higher rights than Kestrune (as administrator or another user)");
}

TEST_F(KillRows, AtMostTwentyProcessRowsAfterTheGroups) {
    for (uint32_t i = 0; i < 30; ++i) procs().add(1000 + i, u"worker.exe", u"C:\\w\\worker.exe");
    procs().add(5000, u"other.exe", u"C:\\other.exe");
    Rows r;
    kill_rows(nullptr, &r.list);
    ASSERT_EQ(r.count(), 21);
    EXPECT_EQ(s8(r[0].title), "Kill all worker.exe (30)");
    EXPECT_EQ(r[0].score, 51);
}

TEST_F(KillRows, NoSnapshotNoRows) {
    procs().add(10, u"notepad.exe");
    procs().snapshot_fails = true;
    EXPECT_TRUE(titles(u"").empty());
    EXPECT_EQ(kill_all_named(u"notepad.exe"), 0);
}

TEST_F(KillRows, ServicesNameTheExecutableOfProcessesThatDoNotOpen) {
    world_.files.add_file(u"C:\\Program Files\\Svc Host\\agent.exe", "MZ");
    const char16_t* key = u"SYSTEM\\CurrentControlSet\\Services\\";
    struct Case {
        uint32_t pid;
        const char16_t* service;
        const char16_t* image;  // null: no value
        uint32_t kind;
        const char* subtitle;
    } cases[] = {
        {501, u"Quoted", u"\"C:\\Program Files\\Quoted App\\q.exe\" -service --log \"x y\"", win::kRegSz,
         "PID 501 - C:\\Program Files\\Quoted App\\q.exe"},
        {502, u"Spaced", u"C:\\Program Files\\Svc Host\\agent.exe -k run", win::kRegSz,
         "PID 502 - C:\\Program Files\\Svc Host\\agent.exe"},  // the boundary that names a file
        {503, u"Plain", u"C:\\Tools\\plain.exe /run", win::kRegSz, "PID 503 - C:\\Tools\\plain.exe"},
        {504, u"Expand", u"%SystemRoot%\\System32\\spoolx.exe", win::kRegExpandSz,
         "PID 504 - C:\\Windows\\System32\\spoolx.exe"},
        {505, u"Empty", u"", win::kRegSz, "PID 505 - End process"},
        {506, u"NoValue", nullptr, 0, "PID 506 - End process"},
        {507, u"", nullptr, 0, "PID 507 - End process"},
        {508, u"Blanks", u"   \t ", win::kRegSz, "PID 508 - End process"},
    };
    for (const auto& c : cases) {
        procs().add(c.pid, u"svc.exe", u"", /*openable=*/false);
        procs().add_service(c.pid, c.service);
        if (c.image) world_.registry.set_string(RegistryRoot::LocalMachine, std::u16string(key) + c.service, u"ImagePath", c.image, c.kind);
    }
    procs().add_service(0, u"Stopped");  // not running: no process
    Rows r;
    kill_rows(u"50", &r.list);
    ASSERT_EQ(r.count(), 8);  // each process; found by id, they make no group
    for (const auto& c : cases) {
        bool found = false;
        for (int32_t i = 0; i < r.count(); ++i) {
            if (uint32_t(r[i].number) != c.pid) continue;
            found = true;
            EXPECT_EQ(s8(r[i].subtitle), c.subtitle) << s8(c.service);
        }
        EXPECT_TRUE(found) << c.pid;
    }
    ServicePid buf[4];
    EXPECT_EQ(service_pids(buf, 4), 4);  // stopped services are left out; the capacity holds
    EXPECT_EQ(buf[0].pid, 501u);
    procs().services_fail = true;
    EXPECT_EQ(service_pids(buf, 4), 0);
}

TEST_F(KillRows, KillProcessChecksTheProcessOnTheHandleThatEndsIt) {
    procs().add(10, u"notepad.exe", u"C:\\Windows\\notepad.exe");
    EXPECT_FALSE(kill_process(10, u"calc.exe"));  // the row named another program
    EXPECT_TRUE(procs().alive(10));
    EXPECT_TRUE(kill_process(10, u"NOTEPAD.EXE"));
    EXPECT_FALSE(procs().alive(10));

    // The id went to another program since the row was built.
    procs().add(11, u"notepad.exe", u"C:\\Windows\\notepad.exe");
    procs().add(11, u"winword.exe", u"C:\\Office\\winword.exe");
    EXPECT_FALSE(kill_process(11, u"notepad.exe"));
    EXPECT_TRUE(procs().alive(11));

    // Nothing to check the name with: refused, not ended blind.
    procs().add(12, u"secret.exe", u"");
    EXPECT_FALSE(kill_process(12, u"secret.exe"));
    procs().add(13, u"locked.exe", u"C:\\locked.exe", /*openable=*/false);
    EXPECT_FALSE(kill_process(13, u"locked.exe"));
    procs().snapshot_fails = true;
    EXPECT_FALSE(kill_process(12, u"secret.exe"));
    EXPECT_TRUE(procs().alive(12));
    procs().snapshot_fails = false;

    // A terminate that fails is not a success.
    procs().add(14, u"stuck.exe", u"C:\\stuck.exe");
    procs().set_terminate_ok(14, false);
    EXPECT_FALSE(kill_process(14, u"stuck.exe"));
    EXPECT_FALSE(kill_process(99, u"gone.exe"));
    EXPECT_FALSE(kill_process(10, nullptr));
}

TEST_F(KillRows, KillAllNamedCountsTheProcessesEnded) {
    procs().add(20, u"note.exe", u"C:\\note.exe");
    procs().add(21, u"NOTE.exe", u"C:\\note.exe");
    procs().add(22, u"note.exe", u"C:\\note.exe");
    procs().set_terminate_ok(22, false);
    procs().add(23, u"notes.exe", u"C:\\notes.exe");
    EXPECT_EQ(kill_all_named(u"note.exe"), 2);
    EXPECT_TRUE(procs().alive(22));
    EXPECT_TRUE(procs().alive(23));
    EXPECT_EQ(kill_all_named(u"nothing.exe"), 0);
    EXPECT_EQ(kill_all_named(u""), 0);
    EXPECT_EQ(kill_all_named(nullptr), 0);
}

TEST(ImagePathExecutable, Forms) {
    FakeWorld w;
    PlatformScope scope{w.platform()};
    w.files.add_file(u"C:\\Program Files\\A B\\svc.exe", "MZ");
    struct Case {
        const char16_t* value;
        const char* exe;  // "" for none
    } cases[] = {
        {u"\"C:\\Program Files\\X\\x.exe\" -k", "C:\\Program Files\\X\\x.exe"},
        {u"\"C:\\unterminated", "C:\\unterminated"},
        {u"C:\\Program Files\\A B\\svc.exe /flag", "C:\\Program Files\\A B\\svc.exe"},
        {u"C:\\Program Files\\Missing\\m.exe /flag", "C:\\Program"},
        {u"  \tC:\\a.exe", "C:\\a.exe"},
        {u"\"\"", ""},
        {u"", ""},
    };
    for (const auto& c : cases) {
        std::u16string out;
        bool ok = image_path_executable(c.value, out);
        EXPECT_EQ(u8(out), c.exe) << u8(c.value);
        EXPECT_EQ(ok, *c.exe != 0) << u8(c.value);
    }
    std::u16string longer(300, u'a');
    std::u16string out;
    EXPECT_FALSE(image_path_executable(longer, out));
}

}  // namespace
