/*
 * Tests action_execute and its helpers against a FakeWorld. Each case builds a Row, runs it, and
 * compares the fake shell's log of system calls, turned into UTF-8, with expected lines, most of
 * them built by open_call. The fixture points KESTRUNE_DATA_DIR at C:\KData and clears history and
 * options before and after every test, so pins, settings and history are saved there and nothing
 * leaks between tests. Other effects are read back from the fake clipboard, files, registry and
 * process table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "actions/shell_actions.h"
#include "actions/shell_verbs.h"
#include "actions/terminal.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/fake/fake_world.h"
#include "indexers/active_indexer.h"
#include "sources/app_index.h"
#include "sources/uninstall.h"
#include "store/history.h"
#include "store/options.h"
#include "store/pins.h"
#include "support/u16.h"

namespace {

// A row whose strings live as long as the fixture.
struct TestRow {
    // Owns the strings the Row points into, so the object must stay alive for as long as its row
    // is used.
    std::u16string target, argument, path;
    Row row{};
    TestRow(int32_t kind, std::u16string t = {}, std::u16string a = {}, int32_t number = 0, int32_t sub_kind = 0,
            std::u16string p = {})
        : target(std::move(t)), argument(std::move(a)), path(std::move(p)) {
        row.kind = kind;
        row.number = number;
        row.sub_kind = sub_kind;
        // An empty string becomes a null pointer, which is how cases such as {kKindOpen, ""} reach
        // the no-target path and are not done.
        row.target = target.empty() ? nullptr : target.data();
        row.argument = argument.empty() ? nullptr : argument.data();
        row.path = path.empty() ? nullptr : path.data();
    }
};

class Actions : public ::testing::Test {
protected:
    // The data folder is both named in the environment and created in the fake files, so saves
    // such as settings.dat and quick_access.dat have somewhere to land.
    void SetUp() override {
        w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
        w.files.add_folder(u"C:\\KData");
        history_unload();
        options_reset();
    }
    void TearDown() override {
        history_unload();
        options_reset();
    }

    std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const auto& line : w.shell.log) out.push_back(u8(line));
        return out;
    }

    // w is declared first, so it exists before the scope is built from w.platform(), and members
    // are destroyed in reverse order, so the scope goes first.
    FakeWorld w;
    PlatformScope scope{w.platform()};
};

// For example, open_call("shutdown.exe", "/s /t 0", 0) gives: ShellExecuteW verb="open"
// file="shutdown.exe" params="/s /t 0" dir="" show=0.
std::string open_call(const std::string& file, const std::string& params, int show) {
    return "ShellExecuteW verb=\"open\" file=\"" + file + "\" params=\"" + params + "\" dir=\"\" show=" + std::to_string(show);
}

// One row kind with its target, whether action_execute reports it done, and the exact calls it
// must log in order.
struct KindCase {
    int32_t kind;
    const char* target;
    bool done;
    std::vector<std::string> calls;
};

// Power and control-panel calls are logged with show=0, and launches and folders with show=1. Open
// With is logged but reported not done, and the terminal case fails only after searching four
// shell names.
TEST_F(Actions, EachKindMakesItsCallsAndReportsItsResult) {
    const KindCase cases[] = {
        {kKindOpen, "C:\\Tools\\app.exe", true, {open_call("C:\\Tools\\app.exe", "", 1)}},
        {kKindOpen, "", false, {}},
        {kKindSettings, "ms-settings:display", true, {open_call("ms-settings:display", "", 1)}},
        {kKindSettings, "", false, {}},
        {kKindContainingFolder, "C:\\Docs\\a.txt", true, {open_call("explorer.exe", "/select,\"C:\\Docs\\a.txt\"", 1)}},
        {kKindInstallLocation, "C:\\Program Files\\App\\app.exe", true,
         {open_call("explorer.exe", "/select,\"C:\\Program Files\\App\\app.exe\"", 1)}},
        {kKindOpenWith, "C:\\Docs\\a.txt", false,
         {"ShellExecuteExW verb=\"openas\" file=\"C:\\Docs\\a.txt\" params=\"\" dir=\"\" show=1 mask=0xc owner=1 idlist=1"}},
        {kKindOpenWith, "", false, {}},
        {kKindRunAsAdmin, "C:\\Tools\\app.exe", true,
         {"ShellExecuteW verb=\"runas\" file=\"C:\\Tools\\app.exe\" params=\"\" dir=\"\" show=1"}},
        {kKindRunAsAdmin, "", false, {}},
        {kKindShutdown, "", true, {open_call("shutdown.exe", "/s /t 0", 0)}},
        {kKindRestart, "", true, {open_call("shutdown.exe", "/r /t 0", 0)}},
        {kKindRestartAdvanced, "", true, {open_call("shutdown.exe", "/r /o /t 0", 0)}},
        {kKindLogOff, "", true, {open_call("shutdown.exe", "/l", 0)}},
        {kKindLock, "", true, {"LockWorkStation"}},
        {kKindSleep, "", true, {"SetSuspendState hibernate=0 force=1 disable_wake=0"}},
        {kKindHibernate, "", true, {"SetSuspendState hibernate=1 force=1 disable_wake=0"}},
        {kKindIndexingOptions, "", true, {open_call("control.exe", "/name Microsoft.IndexingOptions", 0)}},
        {kKindEmptyRecycleBin, "", true, {"SHEmptyRecycleBinW flags=0x0"}},
        {kKindOpenRecycleBin, "", true, {open_call("explorer.exe", "shell:RecycleBinFolder", 1)}},
        {kKindRestartLauncher, "", true, {open_call("C:\\Program Files\\Kestrune\\kestrune.exe", "", 1)}},
        // Kinds the views handle do nothing.
        {kKindInfo, "C:\\x.exe", false, {}},
        {kKindExit, "C:\\x.exe", false, {}},
        {kKindChooseShell, "C:\\x.exe", false, {}},
        {kKindToolPage, "C:\\x.exe", false, {}},
        {kKindOptTheme, "C:\\x.exe", false, {}},
        {kKindUnused28, "C:\\x.exe", false, {}},
        {99, "C:\\x.exe", false, {}},
        // No shell of that name is found; no verb system on this machine; nothing to forget.
        {kKindOpenInTerminal, "C:\\x", false,
         {"SearchPathW \"wt.exe\"", "SearchPathW \"wtp.exe\"", "SearchPathW \"powershell.exe\"", "SearchPathW \"cmd.exe\""}},
        {kKindShellVerb, "C:\\x", false, {}},
        {kKindForget, "C:\\x", false, {}},
        {kKindReloadApps, "", true, {}},
        {kKindOpenDataFolder, "", true, {open_call("C:\\KData", "", 1)}},
        {kKindUninstall, "C:\\u.exe", true, {open_call("C:\\u.exe", "", 1)}},
        {kKindProcess, "", false, {}},  // no process of the name runs
    };
    // The log is cleared per case, and every row gets the argument "name". A null row is not done.
    for (const KindCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " target " + c.target);
        w.shell.log.clear();
        TestRow r(c.kind, u16(c.target), u"name");
        EXPECT_EQ(action_execute(&r.row), c.done);
        EXPECT_EQ(log(), c.calls);
    }
    EXPECT_FALSE(action_execute(nullptr));
}

// ShellExecute results of 32 or less count as failures here (2 and 32) and 33 as success. The same
// row is reused as the queued result changes.
TEST_F(Actions, FailedSystemCallsAreNotDone) {
    w.shell.execute_results = {2};
    TestRow open(kKindOpen, u"C:\\missing.exe");
    EXPECT_FALSE(action_execute(&open.row));
    w.shell.execute_results = {32};
    TestRow shutdown(kKindShutdown);
    EXPECT_FALSE(action_execute(&shutdown.row));
    w.shell.execute_results = {33};
    EXPECT_TRUE(action_execute(&shutdown.row));

    w.shell.lock_result = false;
    w.shell.suspend_result = false;
    // A negative HRESULT fails emptying the bin, and the lock and suspend calls fail on a false
    // result.
    w.shell.recycle_result = int32_t(0x80004005);  // E_FAIL
    for (int32_t kind : {kKindLock, kKindSleep, kKindHibernate, kKindEmptyRecycleBin}) {
        TestRow r(kind);
        EXPECT_FALSE(action_execute(&r.row)) << kind;
    }
    w.shell.recycle_result = 1;  // S_FALSE: nothing to empty is still a success
    TestRow empty_bin(kKindEmptyRecycleBin);
    EXPECT_TRUE(action_execute(&empty_bin.row));

    // Access denied on a plain launch is not retried elevated; only command strings are.
    w.shell.log.clear();
    // Error 5 on a plain kKindOpen gives a single logged call and not done; the elevated retry is
    // only for command strings, as the next test shows.
    w.shell.execute_results = {5};
    EXPECT_FALSE(action_execute(&open.row));
    EXPECT_EQ(log().size(), 1u);
}

struct CommandCase {
    const char* text;
    const char* file;
    const char* params;
};

// A URI or URL is opened whole, spaces included. Otherwise the text is split at the first space
// into file and parameters, %VAR% references are expanded, and a quoted program runs to its
// closing quote.
TEST_F(Actions, CommandStringsAreOpenedWholeOrSplitAtTheFirstSpace) {
    w.env.set(u"SystemRoot", u"C:\\Windows");
    const CommandCase cases[] = {
        {"ms-settings:network status", "ms-settings:network status", ""},
        {"MS-Settings:display", "MS-Settings:display", ""},
        {"https://example.com/a b", "https://example.com/a b", ""},
        {"control", "control", ""},
        {"control /name Microsoft.IndexingOptions", "control", "/name Microsoft.IndexingOptions"},
        {"rundll32.exe shell32.dll,Control_RunDLL  \"x y\"", "rundll32.exe", "shell32.dll,Control_RunDLL  \"x y\""},
        {"%SystemRoot%\\system32\\control.exe /name Microsoft.Mouse", "C:\\Windows\\system32\\control.exe",
         "/name Microsoft.Mouse"},
        {"%Unknown%\\tool.exe", "%Unknown%\\tool.exe", ""},
        // A quoted program runs to its closing quote (Start Everything's row).
        {"\"C:\\Program Files\\Everything\\Everything.exe\" -startup", "C:\\Program Files\\Everything\\Everything.exe",
         "-startup"},
        {"\"C:\\Program Files\\x.exe\"", "C:\\Program Files\\x.exe", ""},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.text);
        w.shell.log.clear();
        EXPECT_TRUE(run_command_string(u16(c.text)));
        EXPECT_EQ(log(), std::vector<std::string>{open_call(c.file, c.params, 1)});
    }
    // An empty command string makes no call.
    EXPECT_FALSE(run_command_string(u""));

    // An expansion that would not fit in 1024 units is not used.
    w.env.set(u"BIG", std::u16string(1100, u'x'));
    w.shell.log.clear();
    EXPECT_TRUE(run_command_string(u"%BIG%"));
    EXPECT_EQ(log(), std::vector<std::string>{open_call("%BIG%", "", 1)});
    // An expansion to nothing is not used either.
    w.env.set(u"NOTHING", u"");
    w.shell.log.clear();
    EXPECT_TRUE(run_command_string(u"%NOTHING%"));
    EXPECT_EQ(log(), std::vector<std::string>{open_call("%NOTHING%", "", 1)});
}

// The Settings row carries a command string, so ShellExecute's error 5 leads to one
// ShellExecuteExW "runas" with the same file and parameters, and that success makes the row done.
TEST_F(Actions, AccessDeniedCommandIsRetriedOnceElevated) {
    const std::string elevated =
        "ShellExecuteExW verb=\"runas\" file=\"control\" params=\"/name Microsoft.UserAccounts\" dir=\"\" show=1 mask=0x0 "
        "owner=0 idlist=0";
    TestRow r(kKindSettings, u"control /name Microsoft.UserAccounts");
    w.shell.execute_results = {5};
    EXPECT_TRUE(action_execute(&r.row));
    EXPECT_EQ(log(), (std::vector<std::string>{open_call("control", "/name Microsoft.UserAccounts", 1), elevated}));

    // The user refuses the prompt: not done, and no further attempt.
    w.shell.log.clear();
    // A cancelled elevation leaves exactly the two calls and reports not done.
    w.shell.execute_results = {5};
    w.shell.execute_ex_results = {win::kErrCancelled};
    EXPECT_FALSE(action_execute(&r.row));
    EXPECT_EQ(log().size(), 2u);

    // Other failures are not retried.
    w.shell.log.clear();
    // Error 2 is not access denied, so there is no second call.
    w.shell.execute_results = {2};
    EXPECT_FALSE(action_execute(&r.row));
    EXPECT_EQ(log().size(), 1u);
}

struct HandlerCase {
    const char* command;  // the HKCU default value; null: none registered
    const char* machine;  // the HKCR default value; null: none registered
    const char* path;
    std::string call;
};

// The handler is the default value under the per-user key, else the one under the classes root.
// %1, %L and %l become the folder, while %2 and a stray % stay as written. For C:\a.txt the folder
// is "C:\". An Explorer handler or an empty program name falls back to explorer.exe /select on the
// file itself.
TEST_F(Actions, ContainingFolderUsesTheRegisteredHandlerOrExplorerSelect) {
    w.env.set(u"ProgramFiles", u"C:\\Program Files");
    const char* kUser = "Software\\Classes\\Directory\\shell\\open\\command";
    const char* kMachine = "Directory\\shell\\open\\command";
    const HandlerCase cases[] = {
        {nullptr, nullptr, "C:\\Docs\\a.txt", open_call("explorer.exe", "/select,\"C:\\Docs\\a.txt\"", 1)},
        {"\"C:\\Tools\\fm.exe\" \"%1\"", nullptr, "C:\\Docs\\a.txt", open_call("C:\\Tools\\fm.exe", "\"C:\\Docs\"", 1)},
        {"C:\\Tools\\fm.exe   /open=%L /l=%l %2 100%", nullptr, "C:\\Docs\\Sub\\a.txt",
         open_call("C:\\Tools\\fm.exe", "/open=C:\\Docs\\Sub /l=C:\\Docs\\Sub %2 100%", 1)},
        {"\"%ProgramFiles%\\FM\\fm.exe\"", nullptr, "C:\\Docs\\a.txt", open_call("C:\\Program Files\\FM\\fm.exe", "", 1)},
        // A file in a drive root: the folder is the root itself.
        {"fm.exe %1", nullptr, "C:\\a.txt", open_call("fm.exe", "C:\\", 1)},
        // Explorer registered as the handler: the /select form keeps the item selected.
        {"C:\\Windows\\EXPLORER.EXE /idlist,%I,%L", "\"C:\\Tools\\fm.exe\" \"%1\"", "C:\\Docs\\a.txt",
         open_call("explorer.exe", "/select,\"C:\\Docs\\a.txt\"", 1)},
        // The per-user entry wins; an empty one is skipped in favour of the machine's.
        {"\"C:\\User\\fm.exe\" %1", "\"C:\\Machine\\fm.exe\" %1", "C:\\Docs\\a.txt", open_call("C:\\User\\fm.exe", "C:\\Docs", 1)},
        {"", "\"C:\\Machine\\fm.exe\" %1", "C:\\Docs\\a.txt", open_call("C:\\Machine\\fm.exe", "C:\\Docs", 1)},
        {"\"\" %1", nullptr, "C:\\Docs\\a.txt", open_call("explorer.exe", "/select,\"C:\\Docs\\a.txt\"", 1)},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(std::string(c.command ? c.command : "(none)") + " / " + (c.machine ? c.machine : "(none)"));
        // Both keys are removed per case, so a value from an earlier case cannot win.
        w.registry.remove_key(RegistryRoot::CurrentUser, u16(kUser));
        w.registry.remove_key(RegistryRoot::ClassesRoot, u16(kMachine));
        // The user value is stored as an expandable string, which is what lets the %ProgramFiles%
        // case expand; the machine value is a plain string.
        if (c.command) w.registry.set_string(RegistryRoot::CurrentUser, u16(kUser), u"", u16(c.command), win::kRegExpandSz);
        if (c.machine) w.registry.set_string(RegistryRoot::ClassesRoot, u16(kMachine), u"", u16(c.machine));
        w.shell.log.clear();
        TestRow r(kKindContainingFolder, u16(c.path));
        EXPECT_TRUE(action_execute(&r.row));
        EXPECT_EQ(log(), std::vector<std::string>{c.call});
    }
}

// "C:\" plus 1005 letters makes 1008 units and is opened; one more letter (1009) is refused
// without any shell call. An empty path is refused too.
TEST_F(Actions, ContainingFolderOfAnOverlongPathIsNotOpened) {
    std::u16string fits = u"C:\\" + std::u16string(1024 - 16 - 3, u'a');
    EXPECT_TRUE(open_containing_folder(fits));
    w.shell.log.clear();
    EXPECT_FALSE(open_containing_folder(fits + u"a"));
    EXPECT_TRUE(w.shell.log.empty());
    EXPECT_FALSE(open_containing_folder(u""));
}

// Copy text puts the target on the clipboard as text. Copy file resolves the relative "a.txt"
// against the current folder C:\Docs and puts only a file-drop payload there.
TEST_F(Actions, CopyTextAndCopyFile) {
    TestRow text(kKindCopyText, u"C:\\Docs\\ä b.txt");
    EXPECT_TRUE(action_execute(&text.row));
    EXPECT_EQ(w.clipboard.text(), u"C:\\Docs\\ä b.txt");

    w.files.set_cwd(u"C:\\Docs");
    TestRow file(kKindCopyFile, u"a.txt");
    EXPECT_TRUE(action_execute(&file.row));
    ASSERT_TRUE(w.clipboard.has_file_drop());
    EXPECT_FALSE(w.clipboard.has_text());
    // DROPFILES {pFiles 20, pt (0, 0), fNC 0, fWide 1}, "C:\Docs\a.txt" in UTF-16LE, two zero units.
    std::string expected("\x14\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x01\0\0\0", 20);
    // Each ASCII character becomes a low byte followed by a zero byte, which is UTF-16LE.
    for (char c : std::string("C:\\Docs\\a.txt")) expected += std::string{c, '\0'};
    // Four zero bytes are the two zero units: one ends the path and one ends the list.
    expected.append(4, '\0');
    EXPECT_EQ(w.clipboard.file_drop(), expected);
    // 20 header bytes + 13 characters × 2 bytes + 4 = 50 bytes.
    EXPECT_EQ(w.clipboard.file_drop().size(), 20u + 2 * 13 + 4);
    // ä (U+00E4) follows the header as bytes e4 00, then the four terminating zero bytes.
    EXPECT_EQ(hdrop_payload(u"\u00e4").substr(20), std::string("\xe4\0\0\0\0\0", 6));

    // A busy clipboard, a path that does not fit MAX_PATH, and no target at all are not done.
    w.clipboard.busy_opens = 100;
    EXPECT_FALSE(action_execute(&text.row));
    EXPECT_FALSE(action_execute(&file.row));
    w.clipboard.busy_opens = 0;
    TestRow longer(kKindCopyFile, u"C:\\" + std::u16string(257, u'a'));
    EXPECT_FALSE(action_execute(&longer.row));
    TestRow fits(kKindCopyFile, u"C:\\" + std::u16string(256, u'a'));
    EXPECT_TRUE(action_execute(&fits.row));
    TestRow none(kKindCopyText);
    EXPECT_FALSE(action_execute(&none.row));
}

// Exit codes are handed out in order: 3, then -1. The 3000-unit command is cut so its logged line
// is as long as CreateProcessW "" plus 2047 units.
TEST_F(Actions, RunAndWaitCutsTheCommandLineAndReturnsTheExitCode) {
    w.shell.exit_codes = {3, -1};
    EXPECT_EQ(run_and_wait(u"schtasks.exe /query"), 3);
    EXPECT_EQ(run_and_wait(std::u16string(3000, u'x')), -1);
    ASSERT_EQ(w.shell.log.size(), 2u);
    EXPECT_EQ(w.shell.log[1].size(), std::u16string(u"CreateProcessW \"\"").size() + 2047);
}

struct PinCase {
    int32_t sub_kind;
    const char* target;
    const char* path;
    PinToggleArgs expected;
};

// Sub-kinds 0 and 1 put the target in path and give kind 1, while sub-kind 2 puts it in param,
// takes path as the subtitle and gives kind 2. Built-in command kinds get a fixed subtitle, and 99
// gets none.
TEST_F(Actions, PinToggleArgumentsBySubKind) {
    const PinCase cases[] = {
        {0, "C:\\Docs\\a.txt", "", {u"C:\\Docs\\a.txt", u"", u"Title", u"", 1}},
        {1, "C:\\Docs", "", {u"C:\\Docs", u"", u"Title", u"", 1}},
        {2, "ms-settings:display", "System > Display", {u"", u"ms-settings:display", u"Title", u"System > Display", 2}},
        {kKindSleep, "", "", {u"", u"", u"Title", u"Put the computer to sleep", kKindSleep}},
        {kKindLock, "", "", {u"", u"", u"Title", u"Lock this computer", kKindLock}},
        {99, "", "", {u"", u"", u"Title", u"", 99}},  // no built-in command: no subtitle
    };
    std::vector<PinToggleArgs> seen;
    for (const PinCase& c : cases) {
        TestRow r(kKindPinToggle, u16(c.target), u"Title", 0, c.sub_kind, u16(c.path));
        seen.push_back(pin_toggle_args(r.row));
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].sub_kind);
        EXPECT_EQ(u8(seen[i].path), u8(cases[i].expected.path));
        EXPECT_EQ(u8(seen[i].param), u8(cases[i].expected.param));
        EXPECT_EQ(u8(seen[i].title), u8(cases[i].expected.title));
        EXPECT_EQ(u8(seen[i].sub), u8(cases[i].expected.sub));
        EXPECT_EQ(seen[i].kind, cases[i].expected.kind);
    }
}

// The first toggle pins Sleep and writes quick_access.dat with its subtitle; the second unpins it.
// A settings page is pinned by its target and sub-kind 2.
TEST_F(Actions, PinEntriesToggleThePinAndOptionEntriesReportNotDone) {
    TestRow sleep(kKindPinToggle, u"", u"Sleep", 0, kKindSleep);
    EXPECT_TRUE(action_execute(&sleep.row));
    EXPECT_TRUE(pin_is_pinned(nullptr, nullptr, kKindSleep));
    auto saved = w.files.contents(u"C:\\KData\\quick_access.dat");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("Put the computer to sleep"), std::string::npos);
    EXPECT_TRUE(action_execute(&sleep.row));
    EXPECT_FALSE(pin_is_pinned(nullptr, nullptr, kKindSleep));
    TestRow page(kKindPinToggle, u"ms-settings:display", u"Display", 0, 2, u"System");
    EXPECT_TRUE(action_execute(&page.row));
    EXPECT_TRUE(pin_is_pinned(nullptr, u"ms-settings:display", 2));

    // The toggles flip and save, and report not done so the window stays on the changed option.
    TestRow stay(kKindOptStayOpen);
    // Each call flips stay_open and rewrites settings.dat: first 1, then 0.
    EXPECT_FALSE(action_execute(&stay.row));
    auto settings = w.files.contents(u"C:\\KData\\settings.dat");
    ASSERT_TRUE(settings);
    EXPECT_NE(settings->find("stay_open=1"), std::string::npos) << *settings;
    EXPECT_FALSE(action_execute(&stay.row));
    EXPECT_NE(w.files.contents(u"C:\\KData\\settings.dat")->find("stay_open=0"), std::string::npos);
    bool uncapped = options().uncapped;
    TestRow cap(kKindOptNoCap);
    EXPECT_FALSE(action_execute(&cap.row));
    EXPECT_NE(bool(options().uncapped), uncapped);

    // A row that names an indexer chooses it and saves; done, so the view searches again.
    options_set_indexer(kIndexerEverything);
    TestRow use_search(kKindOptIndexer, u"", u"", kIndexerWindowsSearch);
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_TRUE(action_execute(&use_search.row));
        EXPECT_EQ(options_indexer(), kIndexerWindowsSearch);
        EXPECT_EQ(indexer_backend()->id, kIndexerWindowsSearch);
    }
    EXPECT_NE(w.files.contents(u"C:\\KData\\settings.dat")->find("indexer=windows"), std::string::npos);
    TestRow nonsense(kKindOptIndexer, u"", u"", 7);
    EXPECT_FALSE(action_execute(&nonsense.row));
    EXPECT_EQ(options_indexer(), kIndexerWindowsSearch);
}

// A recorded entry is forgotten once: true, then false on the second try, and false for a target
// never recorded.
TEST_F(Actions, ForgetRemovesTheHistoryEntry) {
    TestRow open(kKindOpen, u"C:\\Docs\\a.txt");
    std::u16string title = u"a.txt";
    open.row.title = title.data();
    history_record(&open.row);
    TestRow forget(kKindForget, u"C:\\Docs\\a.txt", u"a.txt");
    EXPECT_TRUE(action_execute(&forget.row));
    EXPECT_FALSE(action_execute(&forget.row));
    TestRow unknown(kKindForget, u"C:\\never.txt");
    EXPECT_FALSE(action_execute(&unknown.row));
}

// The modules behind kinds 3, 22, 33 to 36 and 40, run on the fake machine: what each one did
// there, and that a refusal of the module is not done.
struct Verbs {
    // Static so the capture-less invoke lambda can reach them: invoked logs "target verb" plus "
    // owned" when an owner arrives, and answer is what the verb returns.
    static inline std::vector<std::string> invoked;
    static inline bool answer = true;
};

// A process row with a pid in number ends that process, and number 0 ends every process of that
// name. The fake's ended list accumulates, so 1234 stays in it.
TEST_F(Actions, KindsBackedByOtherModulesDoTheirWork) {
    // Processes to end, an uninstaller, a shell to open folders in, and Explorer's verbs.
    w.processes.add(1234, u"notepad.exe", u"C:\\Windows\\notepad.exe");
    w.processes.add(1300, u"calc.exe", u"C:\\Windows\\calc.exe");
    w.processes.add(1301, u"calc.exe", u"C:\\Windows\\calc.exe");
    w.files.add_file(u"C:\\App\\unins000.exe", "MZ");
    w.files.add_file(u"C:\\Windows\\System32\\cmd.exe", "MZ");
    w.shell.add_search_result(u"cmd.exe", u"C:\\Windows\\System32\\cmd.exe");
    w.files.add_folder(u"C:\\Src");
    // The real verb system is copied here and put back at the end, so later tests see it
    // unchanged.
    const ShellVerbSystem saved_verbs = shell_verb_system();
    shell_verb_system().owner = &Verbs::answer;
    shell_verb_system().invoke = [](const char16_t* target, const char16_t* verb, void* owner) {
        Verbs::invoked.push_back(u8(text_view(target)) + " " + u8(text_view(verb)) + (owner ? " owned" : ""));
        return Verbs::answer;
    };
    auto ended = [&] {
        std::vector<uint32_t> e = w.processes.ended();
        return e;
    };

    TestRow one(kKindProcess, u"", u"notepad.exe", 1234);
    EXPECT_TRUE(action_execute(&one.row));
    EXPECT_EQ(ended(), std::vector<uint32_t>{1234});
    TestRow all(kKindProcess, u"", u"calc.exe", 0);
    EXPECT_TRUE(action_execute(&all.row));
    EXPECT_EQ(ended(), (std::vector<uint32_t>{1234, 1300, 1301}));

    // Reloading rescans the Programs folder: the one .lnk added there gives one shortcut, and the
    // index is cleared after the check.
    w.files.add_file(w.files.known_folder(KnownFolder::Programs) + u"\\Probe.lnk", "L");
    TestRow reload(kKindReloadApps);
    EXPECT_TRUE(action_execute(&reload.row));
    EXPECT_EQ(app_index_counts().shortcuts, 1);
    app_index_clear();

    // The uninstaller starts, and the list of installed programs is read again afterwards.
    const std::u16string key = std::u16string(kUninstallLocations[0].key) + u"\\Later";
    RowList before;
    rowlist_init(&before, nullptr);
    uninstall_rows(u"", &before);
    EXPECT_EQ(before.count, 0);
    rowlist_free(&before);
    w.registry.add_key(RegistryRoot::LocalMachine, key);
    w.registry.set_string(RegistryRoot::LocalMachine, key, u"DisplayName", u"Later");
    w.registry.set_string(RegistryRoot::LocalMachine, key, u"UninstallString", u"C:\\App\\unins000.exe");
    TestRow uninstall(kKindUninstall, u"\"C:\\App\\unins000.exe\"");
    EXPECT_TRUE(action_execute(&uninstall.row));
    TestRow quiet(kKindQuietUninstall, u"\"C:\\App\\unins000.exe\" /SILENT");
    EXPECT_TRUE(action_execute(&quiet.row));
    RowList after;
    rowlist_init(&after, nullptr);
    uninstall_rows(u"", &after);
    EXPECT_EQ(after.count, 1);
    rowlist_free(&after);

    // The shell named in the argument is found through the fake search path and opened in C:\Src.
    // A row with no shell name, or one naming an unknown shell, is not done.
    TestRow terminal(kKindOpenInTerminal, u"C:\\Src", u"cmd.exe");
    EXPECT_TRUE(action_execute(&terminal.row));
    TestRow no_shell(kKindOpenInTerminal, u"C:\\Src");
    EXPECT_FALSE(action_execute(&no_shell.row));
    TestRow unknown_shell(kKindOpenInTerminal, u"C:\\Src", u"nosuch.exe");
    EXPECT_FALSE(action_execute(&unknown_shell.row));

    TestRow verb(kKindShellVerb, u"C:\\a.txt", u"print");
    EXPECT_TRUE(action_execute(&verb.row));
    TestRow no_target(kKindShellVerb, u"", u"print");
    EXPECT_FALSE(action_execute(&no_target.row));
    EXPECT_EQ(Verbs::invoked, std::vector<std::string>{"C:\\a.txt print owned"});  // owned by the launcher window

    // Only ShellExecute lines are kept: the two uninstaller starts, with and without /SILENT, and
    // cmd.exe run with C:\Src as its folder.
    std::vector<std::string> shell;  // what was started (the shells' look-ups left out)
    for (const std::string& line : log())
        if (line.rfind("ShellExecute", 0) == 0) shell.push_back(line);
    ASSERT_EQ(shell.size(), 3u);
    EXPECT_EQ(shell[0], open_call("C:\\App\\unins000.exe", "", 1));
    EXPECT_EQ(shell[1], open_call("C:\\App\\unins000.exe", "/SILENT", 1));
    EXPECT_EQ(shell[2].rfind("ShellExecuteExW verb=\"open\" file=\"C:\\Windows\\System32\\cmd.exe\" params=\"\" dir=\"C:\\Src\"", 0), 0u)
        << shell[2];

    // Refusals are not done: a process that will not end, a group ended in part, a failed verb,
    // an uninstaller that does not start (and then the list is not read again).
    w.processes.add(1400, u"stubborn.exe", u"C:\\stubborn.exe");
    w.processes.set_terminate_ok(1400, false);
    TestRow refused(kKindProcess, u"", u"stubborn.exe", 1400);
    EXPECT_FALSE(action_execute(&refused.row));
    w.processes.add(1401, u"stubborn.exe", u"C:\\stubborn.exe");
    TestRow part(kKindProcess, u"", u"stubborn.exe", 0);
    EXPECT_FALSE(action_execute(&part.row));
    Verbs::answer = false;
    EXPECT_FALSE(action_execute(&verb.row));
    Verbs::answer = true;
    w.registry.add_key(RegistryRoot::LocalMachine, key + u"2");
    w.registry.set_string(RegistryRoot::LocalMachine, key + u"2", u"DisplayName", u"Later2");
    w.registry.set_string(RegistryRoot::LocalMachine, key + u"2", u"UninstallString", u"C:\\App\\unins000.exe");
    // Error 2 keeps the uninstaller from starting, so Later2 is never read in and the list still
    // has 1 row.
    w.shell.execute_results = {2};
    EXPECT_FALSE(action_execute(&uninstall.row));
    rowlist_init(&after, nullptr);
    uninstall_rows(u"", &after);
    EXPECT_EQ(after.count, 1);
    rowlist_free(&after);
    // A target of only spaces is not done.
    TestRow blank(kKindUninstall, u"   ");
    EXPECT_FALSE(action_execute(&blank.row));
    // The uninstall list, the verb system and the static log are all reset, so later tests start
    // clean.
    uninstall_invalidate();
    shell_verb_system() = saved_verbs;
    Verbs::invoked.clear();
}

}  // namespace
