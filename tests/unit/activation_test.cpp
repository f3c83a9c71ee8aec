// Activation: which rows Enter queues and how, and what the window does after the shell ran the
// queued action (history, menu usage, hide, stay, exit), driven like the paint handler drives it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "core/row.h"
#include "search/workers.h"
#include "store_fixture.h"
#include "ui/activation.h"
#include "ui/confirm_dialog.h"
#include "ui/fake_text_measure.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/renderer.h"
#include "ui/view_shell.h"

namespace {

class ActivationTest : public StoreTest {
public:
    void SetUp() override {
        StoreTest::SetUp();
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        renderer_init(ui_ctx());
        view_free_all();
        view_show_reset();
    }
    void TearDown() override {
        view_show_reset();
        view_free_all();
        StoreTest::TearDown();
    }

    // Shows one row of the kind as the search results, selected.
    static void show(int32_t kind, const char16_t* title = u"Notepad", const char16_t* target = u"C:\\Tools\\np.exe") {
        RowList* list = view_list_new();
        rowlist_add_fields(list, title, u"C:\\Tools", target, target, kind, 100);
        on_results(search_generation_newest(), list);
    }
    // What the paint handler does: take the pending row, "run" it, and hand the outcome over.
    static bool run(bool succeeded, Row* ran = nullptr) {
        Row row;
        int32_t mods = 0;
        if (!view_take_pending(&row, &mods)) return false;
        if (ran) *ran = row;
        after_action(&row, succeeded);
        return true;
    }
    static int32_t history_count() {
        std::lock_guard<std::mutex> hold(history_lock());
        history_ensure_loaded_locked();
        return history_store().count;
    }

    FakeTextScope text;
};

TEST_F(ActivationTest, EnterQueuesByKind) {
    struct Case {
        int32_t kind;
        bool queued, record, then_exit, exits;
    };
    const Case cases[] = {
        {kKindOpen, true, true, false, false},          {kKindSettings, true, true, false, false},
        {kKindProcess, true, false, false, false},      {kKindCopyText, true, false, false, false},
        {kKindPinToggle, true, false, false, false},    {kKindLock, true, true, false, false},
        {kKindOpenInTerminal, true, true, false, false}, {kKindRestartLauncher, true, true, true, false},
        {kKindExit, false, false, false, true},         {kKindShutdown, false, false, false, false},
        {kKindQuietUninstall, false, false, false, false}, {kKindInfo, false, false, false, false},
        {kKindSwitchWindow, true, false, false, false}, {kKindCloseWindow, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        view_state().exit_requested = false;
        show(c.kind);
        on_key_down(vk::kReturn, 0);
        const PendingAction p = view_state().pending;
        EXPECT_EQ(p.set, c.queued);
        if (c.queued) {
            EXPECT_EQ(p.row.record_launch != 0, c.record);
            EXPECT_EQ(p.then_exit, c.then_exit);
            EXPECT_FALSE(p.from_menu);
            EXPECT_EQ(u8(p.row.title), "Notepad");
        }
        EXPECT_EQ(view_state().exit_requested, c.exits);
        const bool needs_dialog = c.kind == kKindShutdown || c.kind == kKindQuietUninstall;
        EXPECT_EQ(confirm_current_kind(), needs_dialog ? c.kind : -1);
        confirm_close();
        if (view_take_pending(nullptr, nullptr)) view_action_finished();
    }
}

// "Move to monitor N" is the launcher window's business: the view hands the number to its shell and
// queues nothing; without a shell (kestrune-cli) the row does nothing.
TEST_F(ActivationTest, MoveToMonitorGoesToTheShell) {
    static int32_t moved_to;
    moved_to = 0;
    const ViewShell saved = view_shell();
    for (const bool with_shell : {true, false}) {
        SCOPED_TRACE(with_shell);
        view_shell().move_to_monitor = nullptr;
        if (with_shell) view_shell().move_to_monitor = [](int32_t n) { moved_to = n; };
        show(kKindMoveToMonitor, u"Move to monitor 2", u"");
        view_current_list().rows->items[0].number = 2;
        on_key_down(vk::kReturn, 0);
        EXPECT_EQ(moved_to, with_shell ? 2 : 0);
        EXPECT_FALSE(view_state().pending.set);
        EXPECT_FALSE(view_state().hide_requested);
        moved_to = 0;
    }
    view_shell() = saved;
}

TEST_F(ActivationTest, SuccessRecordsAndHidesFailureChangesNothing) {
    show(kKindOpen);
    activate_selected(0);
    ASSERT_TRUE(run(false));
    EXPECT_EQ(history_count(), 0);
    EXPECT_FALSE(view_state().hide_requested);
    EXPECT_EQ(view_row_count(), 1);

    activate_selected(0);
    Row ran;
    ASSERT_TRUE(run(true, &ran));
    EXPECT_EQ(history_count(), 1);
    EXPECT_TRUE(view_state().hide_requested);
    EXPECT_TRUE(file(u"history.dat").has_value());

    // Kinds that are not launches are not remembered, but still hide.
    view_state().hide_requested = false;
    show(kKindCopyText, u"Copy", u"some text");
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_EQ(history_count(), 1);
    EXPECT_TRUE(view_state().hide_requested);
}

// A process that would not end: the launcher stays and asks for the list again (which then says
// why); other failures leave everything as it was.
TEST_F(ActivationTest, ARefusedKillAsksForTheListAgain) {
    show(kKindProcess, u"Kill admin.exe", nullptr);
    const int32_t before = search_generation_newest();
    activate_selected(0);
    ASSERT_TRUE(run(false));
    EXPECT_GT(search_generation_newest(), before);
    EXPECT_FALSE(view_state().hide_requested);

    show(kKindOpen);
    const int32_t after = search_generation_newest();
    activate_selected(0);
    ASSERT_TRUE(run(false));
    EXPECT_EQ(search_generation_newest(), after);
}

// A window that has gone since the list was made: the launcher stays and lists the windows again.
// Switching to one hides the launcher even when it stays open after other actions.
TEST_F(ActivationTest, WindowRowsRelistWhenGoneAndHideWhenSwitched) {
    options_toggle_stay_open();
    for (int32_t kind : {kKindSwitchWindow, kKindCloseWindow}) {
        SCOPED_TRACE(kind);
        show(kind, u"Notepad", u"0x1A2B");
        const int32_t before = search_generation_newest();
        activate_selected(0);
        ASSERT_TRUE(run(false));
        EXPECT_GT(search_generation_newest(), before);
        EXPECT_FALSE(view_state().hide_requested);
    }
    show(kKindSwitchWindow, u"Notepad", u"0x1A2B");
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(view_state().hide_requested);
    EXPECT_EQ(history_count(), 0);
}

TEST_F(ActivationTest, StayOpenKeepsTheWindowExceptForOpeningKinds) {
    options_toggle_stay_open();
    ASSERT_TRUE(options_stay_open());
    show(kKindSettings, u"Bluetooth", u"ms-settings:bluetooth");
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_FALSE(view_state().hide_requested);
    EXPECT_EQ(history_count(), 1);

    show(kKindOpen);
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(view_state().hide_requested);
    view_state().hide_requested = false;

    // A killed process: the box empties and the search runs again for the empty text.
    show(kKindProcess, u"notepad.exe", u"1234");
    box_set_text(view_state().box, "kill note", 9);
    const int32_t before = search_generation_newest();
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_FALSE(view_state().hide_requested);
    EXPECT_EQ(view_state().box.length, 0);
    EXPECT_GT(search_generation_newest(), before);
}

// "Use Windows Search" under a search Everything could not answer: the window stays with the text
// typed and searches it again with the indexer just chosen; nothing goes into the history.
TEST_F(ActivationTest, SwitchingTheIndexerFromARowSearchesTheTextAgain) {
    show(kKindOptIndexer, u"Use Windows Search", u"");
    box_set_text(view_state().box, "report", 6);
    const int32_t before = search_generation_newest();
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_FALSE(view_state().hide_requested);
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(view_state().box.length, 6);
    EXPECT_GT(search_generation_newest(), before);
    EXPECT_EQ(std::u16string(read_request().search_text), u"report");
}

TEST_F(ActivationTest, RestartExitsAfterSuccessOnly) {
    show(kKindRestartLauncher, u"Restart Kestrune", u"");
    activate_selected(0);
    ASSERT_TRUE(run(false));
    EXPECT_FALSE(view_state().exit_requested);
    activate_selected(0);
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(view_state().exit_requested);
    EXPECT_FALSE(view_state().hide_requested);
}

TEST_F(ActivationTest, MenuEntriesCountInMenuUsageNotHistory) {
    options_toggle_stay_open();
    world.files.add_file(u"C:\\Tools\\np.exe", "MZ");
    show(kKindOpen);
    on_key_down(vk::kTab, 0);
    ui_frame_begin(ui_ctx());
    view_frame(ui_ctx(), window_width(), window_height());
    ui_frame_end(ui_ctx());
    ASSERT_TRUE(view_state().menu.open);
    ShownList& entries = view_current_list();
    entries.selection = -1;
    for (int32_t i = 0; i < entries.rows->count; ++i)
        if (u8(entries.rows->items[i].title) == "Copy path") entries.selection = i;
    ASSERT_GE(entries.selection, 0);
    activate_selected(0);
    ASSERT_TRUE(view_state().pending.from_menu);
    EXPECT_EQ(view_state().pending.row.record_launch, 0);
    ASSERT_TRUE(run(true));
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(menu_usage_count(kKindCopyText, u"Copy path", nullptr), 1);
    EXPECT_TRUE(view_state().menu.open);  // a copy keeps the menu open on its row
    EXPECT_FALSE(view_state().hide_requested);
}

TEST_F(ActivationTest, QueuedRowOutlivesTheListItCameFrom) {
    show(kKindOpen, u"First", u"C:\\a.exe");
    activate_selected(kModCtrl);
    show(kKindOpen, u"Second", u"C:\\b.exe");  // frees the first list
    activate_selected(0);                       // replaces the pending row
    show(kKindOpen, u"Third", u"C:\\c.exe");
    Row ran;
    ASSERT_TRUE(run(false, &ran));
    EXPECT_EQ(u8(ran.title), "Second");
    EXPECT_EQ(u8(ran.target), "C:\\b.exe");
    // The running row stays readable while the next one is queued.
    activate_selected(0);
    EXPECT_EQ(u8(ran.title), "Second");
    EXPECT_EQ(u8(view_state().pending.row.title), "Third");
}

// An action that runs a modal loop (a confirmation box) sees the user's keys arrive inside it: they
// wait, no second action is taken before the first has finished, and the first row's strings stay
// whole until its history entry is written. Then the keys go, in order.
TEST_F(ActivationTest, NoActionRunsInsideAnother) {
    options_toggle_stay_open();
    RowList* list = view_list_new();
    rowlist_add_fields(list, u"Empty Recycle Bin", u"", nullptr, u"x", kKindSettings, 100);
    rowlist_add_fields(list, u"Bluetooth", u"", nullptr, u"ms-settings:bluetooth", kKindSettings, 90);
    on_results(search_generation_newest(), list);
    on_key_down(vk::kReturn, 0);
    Row first;
    int32_t mods = 0;
    ASSERT_TRUE(view_take_pending(&first, &mods));

    // Inside the action's modal loop: Down, Enter and a paint.
    on_key_down(vk::kDown, 0);
    on_key_down(vk::kReturn, 0);
    ui_frame_begin(ui_ctx());
    view_frame(ui_ctx(), window_width(), window_height());
    ui_frame_end(ui_ctx());
    EXPECT_FALSE(view_state().pending.set) << "the keys wait for the running action";
    Row second;
    EXPECT_FALSE(view_take_pending(&second, &mods)) << "never a second action inside the first";
    EXPECT_EQ(view_current_list().selection, 0);

    after_action(&first, true);
    EXPECT_EQ(history_count(), 1);
    EXPECT_EQ(u8(first.title), "Empty Recycle Bin");
    ASSERT_TRUE(view_take_pending(&second, &mods)) << "the waiting keys went once it finished";
    EXPECT_EQ(u8(second.title), "Bluetooth");
    after_action(&second, true);
    EXPECT_EQ(history_count(), 2);
}

}  // namespace
