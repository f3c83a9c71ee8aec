// Frames, keys and the options view never wait for the disk, the network or another process: on a
// fake machine whose drive E:, share \\nas and the user's local application data answer only after
// two seconds, and with a schtasks.exe that answers only when the test lets it, every such look is
// made on a background thread while the window thread goes on, and what it learns shows once the
// answer is in.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "actions/logon_task.h"
#include "actions/terminal.h"
#include "core/background.h"
#include "indexers/windows_search.h"
#include "store/data_dir.h"
#include "store/options.h"
#include "ui/file_facts.h"
#include "views_fixture.h"

namespace {

constexpr uint64_t kStallMs = 2000;

class OffThread : public ViewsTest {
public:
    void SetUp() override {
        ViewsTest::SetUp();
        said().clear();
        logon_task_prompts_set(LogonTaskPrompts{[](const char16_t* q) {
                                                    said().push_back("ask: " + u8(q));
                                                    return true;
                                                },
                                                [](const char16_t* t) { said().push_back("tell: " + u8(t)); }});
        ASSERT_TRUE(background_start(kBackgroundThreads, nullptr));
    }
    void TearDown() override {
        world.files.release_stalls();
        open_schtasks();
        background_stop(20000);
        file_facts_reset();
        terminal_catalog_clear();
        logon_task_status_clear();
        logon_task_prompts_set(LogonTaskPrompts{});
        ViewsTest::TearDown();
    }

    static std::vector<std::string>& said() {
        static std::vector<std::string> lines;
        return lines;
    }

    // schtasks.exe, held at a gate: a task named Kestrune that starts this executable, until deleted.
    int32_t schtasks(std::u16string_view line, std::u16string& out) override {
        std::unique_lock<std::mutex> l(task_m);
        task_threads.push_back(std::this_thread::get_id());
        task_cv.notify_all();
        task_cv.wait(l, [&] { return task_gate_open; });
        if (line.find(u" /delete ") != std::u16string_view::npos) {
            const bool had = task_exists;
            task_exists = false;
            return had ? 0 : 1;
        }
        if (!task_exists) return 1;
        if (line.find(u"/xml") != std::u16string_view::npos)
            out = u"<Command>\"C:\\Program Files\\Kestrune\\kestrune.exe\"</Command>";
        return 0;
    }
    void open_schtasks() {
        {
            std::lock_guard<std::mutex> l(task_m);
            task_gate_open = true;
        }
        task_cv.notify_all();
    }
    size_t schtasks_calls() {
        std::lock_guard<std::mutex> l(task_m);
        return task_threads.size();
    }
    bool schtasks_ran_here() {
        std::lock_guard<std::mutex> l(task_m);
        return std::count(task_threads.begin(), task_threads.end(), std::this_thread::get_id()) > 0;
    }

    // A look at a stalled path is under way on another thread while this one has gone on.
    bool stalled_elsewhere() {
        for (int i = 0; i < 4000 && world.files.stalls_waiting() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return world.files.stalls_waiting() > 0;
    }
    bool stalled_here() {
        const auto threads = world.files.stalled_threads();
        return std::count(threads.begin(), threads.end(), std::this_thread::get_id()) > 0;
    }
    // The answers that came in reach the window thread, as WM_APP_BACKGROUND hands them over.
    static void settle() {
        ASSERT_TRUE(background_wait_idle(20000));
        background_run_done();
        ASSERT_TRUE(background_wait_idle(20000));  // what the answers asked for in turn
        background_run_done();
    }
    static void type(const char16_t* text) {
        for (const char16_t* p = text; *p; ++p) on_char(*p);
        frame();
    }
    static std::string box() { return std::string(s().box.text, static_cast<size_t>(s().box.length)); }
    static bool footer_starts(const Frame& f, const std::string& prefix) {
        for (const FrameText& t : f.texts)
            if (t.text.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::mutex task_m;
    std::condition_variable task_cv;
    bool task_gate_open = false;
    bool task_exists = true;
    std::vector<std::thread::id> task_threads;
};

TEST_F(OffThread, RowsOnASleepingDriveArePaintedWithoutWaitingForTheirDetails) {
    world.files.add_file(u"E:\\archive\\report.docx", std::string(3000, 'x'), world.clock.now_filetime());
    world.files.stall_path(u"E:\\", kStallMs);
    RowList* list = view_list_new();
    rowlist_add_fields(list, u"report.docx", u"E:\\archive", u"E:\\archive\\report.docx", nullptr, kKindOpen, 100);
    on_results(search_generation_newest(), list);
    Frame f = frame();
    ASSERT_TRUE(stalled_elsewhere());  // the frame is done while the look at the file still waits
    EXPECT_FALSE(stalled_here());
    EXPECT_NE(f.find("1 result"), nullptr);  // no details yet
    frame();
    frame();
    EXPECT_EQ(world.files.stalled_threads().size(), 1u);  // asked once, not once per frame
    world.files.release_stalls();
    settle();
    f = frame();
    EXPECT_TRUE(footer_starts(f, "1 result \xC2\xB7 2.9 KiB \xC2\xB7 ")) << "the details once known";
    EXPECT_NE(f.find("Enter open | Tab menu"), nullptr);
    EXPECT_FALSE(stalled_here());
}

TEST_F(OffThread, TypingAShareOrASleepingDrivePathNeverWaitsForIt) {
    // A share that does not answer: the keys go on, the text is searched as text.
    world.files.stall_path(u"\\\\nas\\", kStallMs);
    type(u"\\\\nas\\share\\");
    ASSERT_TRUE(stalled_elsewhere());
    EXPECT_FALSE(stalled_here());
    type(u"x");
    EXPECT_EQ(box(), "\\\\nas\\share\\x");
    EXPECT_EQ(s().scope_folder[0], 0);
    world.files.release_stalls();
    settle();
    EXPECT_EQ(box(), "\\\\nas\\share\\x");

    struct Case {
        const char* name;
        const char16_t* typed;
        const char16_t* then_typed;  // before the answer
        const char* scope;
        const char* box;
    } cases[] = {
        {"a folder on a sleeping drive becomes the scope once it answers", u"E:\\projects\\", u"", "E:\\projects\\", ""},
        {"unless the text changed meanwhile", u"E:\\projects\\", u"zz", "", "E:\\projects\\zz"},
    };
    for (const Case& c : cases) {
        view_show_reset();
        file_facts_forget();
        world.files.add_folder(u"E:\\projects");
        world.files.stall_path(u"E:\\", kStallMs);
        type(c.typed);
        ASSERT_TRUE(stalled_elsewhere()) << c.name;
        EXPECT_EQ(s().scope_folder[0], 0) << c.name;
        type(c.then_typed);
        world.files.release_stalls();
        settle();
        frame();
        EXPECT_EQ(u8(s().scope_folder), c.scope) << c.name;
        EXPECT_EQ(box(), c.box) << c.name;
        EXPECT_FALSE(stalled_here()) << c.name;
    }
}

// A key pressed after a typed path acts on what the path turns out to be: while its folder is still
// being looked up, the text's own list is no final answer, because the path may yet become the scope.
TEST_F(OffThread, KeysAfterATypedPathWaitForItsLookup) {
    world.files.add_folder(u"E:\\projects");
    world.files.stall_path(u"E:\\", kStallMs);
    type(u"E:\\projects\\");
    ASSERT_TRUE(stalled_elsewhere());
    RowList* as_text = view_list_new();
    rowlist_add_fields(as_text, u"projects.txt", u"C:\\", u"C:\\projects.txt", nullptr, kKindOpen, 100);
    on_results(search_generation_newest(), as_text);
    EXPECT_FALSE(view_list_final());
    on_key_down(vk::kDown, 0);
    EXPECT_EQ(s().input.count, 1);  // waits for the answer, not for the list it already has

    world.files.release_stalls();
    settle();
    frame();
    EXPECT_EQ(u8(s().scope_folder), "E:\\projects\\");
    EXPECT_EQ(s().input.count, 1);  // now for the scope's own list
    RowList* inside = view_list_new();
    rowlist_add_fields(inside, u"a.txt", u"E:\\projects", u"E:\\projects\\a.txt", nullptr, kKindOpen, 90);
    rowlist_add_fields(inside, u"b.txt", u"E:\\projects", u"E:\\projects\\b.txt", nullptr, kKindOpen, 90);
    on_results(search_generation_newest(), inside);
    EXPECT_EQ(s().input.count, 0);
    EXPECT_EQ(view_current_list().selection, 1);
}

TEST_F(OffThread, TheOptionsViewAsksTaskSchedulerInTheBackground) {
    key('O', kModCtrl);
    frame();
    for (int i = 0; i < 4000 && schtasks_calls() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(schtasks_calls(), 1u);  // held at the gate while the view is up
    EXPECT_EQ(u8(row_of(kKindOptRunAtLogon)->subtitle), "Asking Task Scheduler...");
    // Changing another option rebuilds the rows without asking again.
    select_option(kKindOptStayOpen);
    key(vk::kReturn);
    frame();
    EXPECT_EQ(schtasks_calls(), 1u);
    open_schtasks();
    settle();
    frame();
    const Row* row = row_of(kKindOptRunAtLogon);
    EXPECT_EQ(u8(row->subtitle), "Task Scheduler starts this version at log on");
    EXPECT_EQ(row->number, 1);

    // Enter on the row: the question here, the removal in the background, then the notice and
    // the row's new state.
    select_option(kKindOptRunAtLogon);
    key(vk::kReturn);
    EXPECT_EQ(said(), (std::vector<std::string>{
                          "ask: Stop starting Kestrune at log on? (removes the Windows Task Scheduler task)"}));
    settle();
    EXPECT_EQ(said().back(), "tell: The log on task was removed.");
    EXPECT_EQ(u8(row_of(kKindOptRunAtLogon)->subtitle), "Off - Enter creates the scheduled task");
    EXPECT_FALSE(schtasks_ran_here());
}

TEST_F(OffThread, TabOnAFolderReadsTheTerminalSettingsInTheBackground) {
    const std::u16string local = u"C:\\Users\\me\\AppData\\Local";
    world.files.add_file(local + u"\\Microsoft\\WindowsApps\\wt.exe", "");
    world.files.add_file(local + u"\\Microsoft\\Windows Terminal\\settings.json",
                         R"({"profiles":{"list":[{"guid":"{a}","name":"Ubuntu"}]}})");
    world.files.stall_path(local, kStallMs);
    RowList* list = view_list_new();
    rowlist_add_fields(list, u"Work", u"C:\\", u"C:\\Work", nullptr, kKindOpen, 100);
    list->items[0].is_folder = 1;
    on_results(search_generation_newest(), list);
    frame();
    key(vk::kTab);
    frame();
    EXPECT_TRUE(s().menu.open);  // at once, with what is known
    ASSERT_TRUE(stalled_elsewhere());
    EXPECT_FALSE(stalled_here());
    world.files.release_stalls();
    settle();
    key(vk::kEscape);
    key(vk::kTab);
    frame();
    ASSERT_TRUE(s().menu.open);
    std::vector<std::string> t = titles();
    EXPECT_NE(std::find(t.begin(), t.end(), "Open in Terminal"), t.end());
    EXPECT_FALSE(stalled_here());
}

// With no shell chosen, the first shell the background look-up finds becomes the default, and the
// next save of the options writes it (the menus offer that shell, so the file says so too).
TEST_F(OffThread, TheFirstShellFoundIsTheDefaultTheNextSaveWrites) {
    const std::u16string local = u"C:\\Users\\me\\AppData\\Local";
    world.files.add_file(local + u"\\Microsoft\\WindowsApps\\wt.exe", "");
    world.files.add_file(local + u"\\Microsoft\\Windows Terminal\\settings.json",
                         R"({"profiles":{"list":[{"guid":"{a}","name":"Ubuntu"}]}})");
    options_set_terminal(u"");
    TerminalEntry first[1];
    ASSERT_EQ(terminal_entries(first, 1), 1);
    char16_t key[kTerminalPathCap + kProfileNameCap];
    terminal_entry_key(first[0], key, sizeof key / sizeof key[0]);
    ASSERT_NE(key[0], 0);

    terminal_catalog_refresh();
    settle();
    EXPECT_EQ(u8(options_terminal()), u8(key));
    ASSERT_TRUE(options_save());
    char16_t path[kDataPathCapacity];
    ASSERT_EQ(data_dir_file(u"settings.dat", path, kDataPathCapacity), 0);
    const auto saved = world.files.contents(path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("terminal=" + u8(key)), std::string::npos) << *saved;
}

}  // namespace
