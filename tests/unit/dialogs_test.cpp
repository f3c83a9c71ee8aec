// Hotkey capture and the confirmation dialog: which keys make a hotkey and what completing one
// saves and registers; which keys move the dialog's highlight, what Enter presses, and that a
// confirmed session or power row reaches the (fake) shell only after "Confirm".
#include "views_fixture.h"

#include "actions/actions.h"
#include "ui/activation.h"
#include "ui/confirm_dialog.h"
#include "ui/hotkey_capture.h"

namespace {

constexpr int kCtrl = 0x11, kAlt = 0x12, kShift = 0x10, kLWin = 0x5B;

class Dialogs : public ViewsTest {
public:
    // Enter on the options view's Hotkey row.
    static void begin_capture() {
        select_option(kKindOptHotkey);
        key(vk::kReturn);
        ASSERT_TRUE(s().capture_active);
    }
    // Opens the dialog for a selected search row of the kind and draws its first frame.
    static void open_dialog(int32_t kind, const char16_t* title = u"Log off") {
        show_result(kind, title);
        key(vk::kReturn);
        ASSERT_TRUE(s().dialog_open);
        frame();
    }
    static std::string shell_log(const FakeWorld& w) {
        std::string out;
        for (const auto& line : w.shell.log) out += u8(line) + "\n";
        return out;
    }
};

TEST_F(Dialogs, CaptureRules) {
    struct Step {
        int vk;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t mod, vk;  // the hotkey afterwards
        bool still_capturing;
    } cases[] = {
        {"Escape alone cancels", {{vk::kEscape, true}}, 1, 0x20, false},
        {"Win+Escape", {{kLWin, true}, {vk::kEscape, true}}, 8, 0x1B, false},
        {"Ctrl, Alt, T", {{kCtrl, true}, {kAlt, true}, {'T', true}}, 3, 'T', false},
        {"T alone is ignored", {{'T', true}}, 1, 0x20, true},
        {"three modifiers and a letter capture nothing",
         {{kCtrl, true}, {kAlt, true}, {kShift, true}, {'T', true}, {vk::kEscape, true}}, 1, 0x20, true},
        {"Enter and a repeated modifier are ignored",
         {{kCtrl, true}, {kCtrl, true}, {vk::kReturn, true}, {'K', true}}, 2, 'K', false},
        {"a released key leaves the list", {{kCtrl, true}, {kCtrl, false}, {kShift, true}, {'9', true}}, 4, '9', false},
        {"right-hand modifiers count", {{0xA3, true}, {0xA5, true}, {0x70, true}}, 3, 0x70, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options_set_hotkey(1, 0x20);
        shell_calls() = ShellCalls{};
        begin_capture();
        for (const Step& st : c.steps) (st.down ? on_key_down : on_key_up)(st.vk, 0);
        EXPECT_EQ(options_hotkey_mod(), c.mod);
        EXPECT_EQ(options_hotkey_vk(), c.vk);
        EXPECT_EQ(s().capture_active, c.still_capturing);
        const bool captured = !c.still_capturing && c.vk != 0x20;
        EXPECT_EQ(shell_calls().registers, captured ? 1 : 0);
        EXPECT_EQ(shell_calls().suppressed, captured ? c.vk : 0);
        if (captured) {
            const std::string dat = file(u"settings.dat").value_or("");
            EXPECT_NE(dat.find("hotkey_mod=" + std::to_string(c.mod) + "\r\n"), std::string::npos) << dat;
            EXPECT_NE(dat.find("hotkey_vk=" + std::to_string(c.vk) + "\r\n"), std::string::npos) << dat;
        }
        if (s().capture_active) capture_end();
        EXPECT_EQ(capture_keys().count, 0);
    }
}

TEST_F(Dialogs, CaptureKeepsKeysFromTheViewAndShowsThemHeld) {
    begin_capture();
    Frame f = frame();
    EXPECT_NE(f.find("Press the new hotkey"), nullptr);
    EXPECT_NE(f.find("hold Alt, Ctrl, Shift, Win..."), nullptr);
    // Keys held so far are caps in press order; nothing reaches the box, the list or a shortcut.
    const int32_t selected = view_current_list().selection;
    on_key_down(kCtrl, kModCtrl);
    on_key_down(vk::kDown, kModCtrl);  // a key with one modifier held completes: the list stays
    EXPECT_FALSE(s().capture_active);
    EXPECT_EQ(options_hotkey_mod(), 2);
    EXPECT_EQ(options_hotkey_vk(), vk::kDown);
    EXPECT_EQ(view_current_list().selection, selected);
    on_key_up(vk::kDown, kModCtrl);
    on_key_up(kCtrl, 0);

    begin_capture();
    on_key_down(kAlt, kModAlt);
    on_key_down(kShift, kModAlt | kModShift);
    on_key_down(kCtrl, kModAlt | kModShift | kModCtrl);
    on_char(u'x');
    key('O', kModCtrl);  // three modifiers: no combination, and no shortcut either
    on_key_up(kCtrl, kModAlt | kModShift);
    f = frame();
    EXPECT_EQ(s().view, kViewOptions);
    EXPECT_EQ(s().box.length, 0);
    const FrameText* alt = f.find("Alt");
    const FrameText* shift = f.find("Shift");
    ASSERT_NE(alt, nullptr);
    ASSERT_NE(shift, nullptr);
    EXPECT_LT(alt->pos.x, shift->pos.x);
    EXPECT_EQ(f.find("hold Alt, Ctrl, Shift, Win..."), nullptr);
    // Releasing Shift and pressing K completes Alt+K; the options view shows it.
    on_key_up(kShift, kModAlt);
    on_key_down('K', kModAlt);
    EXPECT_EQ(options_hotkey_mod(), 1);
    EXPECT_EQ(options_hotkey_vk(), 'K');
    // A repeat of the key after the capture changes nothing.
    on_key_down('K', kModAlt);
    EXPECT_EQ(options_hotkey_vk(), 'K');
    EXPECT_EQ(s().box.length, 0);
    f = frame();
    EXPECT_NE(f.find("K75"), nullptr);
}

TEST_F(Dialogs, CaptureCancelButtonAndTakenHotkey) {
    begin_capture();
    frame();
    // "Cancel": a 34 px button across the popup's fourth row.
    const int pw = 480, ph = 192;
    const int px = (window_width() - pw) / 2, py = (window_height() - ph) / 2;
    const int cancel_y = py + 5 + 26 + 4 + 24 + 4 + 8 + 4 + 17;
    click(px + pw / 2, cancel_y);
    EXPECT_FALSE(s().capture_active);
    frame();
    EXPECT_TRUE(s().box_has_focus);  // typing goes on in the box
    // A press outside the popup ends the capture too.
    begin_capture();
    frame();
    click(20, 20);
    EXPECT_FALSE(s().capture_active);
    // A working Ctrl+Alt+K first.
    begin_capture();
    on_key_down(kCtrl, 0);
    on_key_down(kAlt, 0);
    on_key_down('K', 0);
    on_key_up('K', 0);
    on_key_up(kAlt, 0);
    on_key_up(kCtrl, 0);
    EXPECT_EQ(options_hotkey_vk(), 'K');
    const std::optional<std::string> saved = file(u"settings.dat");
    ASSERT_TRUE(saved);
    // A combination another program holds: Ctrl+Alt+K stays, in the row and in the file.
    shell_calls().register_ok = false;
    begin_capture();
    on_key_down(kCtrl, 0);
    on_key_down(kAlt, 0);
    on_key_down('J', 0);
    EXPECT_EQ(shell_calls().registers, 2);
    EXPECT_EQ(options_hotkey_mod(), 3);
    EXPECT_EQ(options_hotkey_vk(), 'K');
    EXPECT_EQ(file(u"settings.dat"), saved);
    const Frame f = frame();
    EXPECT_NE(f.find("Ctrl"), nullptr);
    EXPECT_NE(f.find("K75"), nullptr);
    EXPECT_EQ(f.find("K74"), nullptr);
}

TEST_F(Dialogs, DialogKeysMoveTheHighlight) {
    struct Case {
        std::vector<std::pair<int, int>> keys;  // vk, mods
        ConfirmButton expect;
    } cases[] = {
        {{}, kConfirmNo},
        {{{vk::kLeft, 0}}, kConfirmYes},
        {{{vk::kLeft, 0}, {vk::kRight, 0}}, kConfirmNo},
        {{{vk::kTab, 0}}, kConfirmYes},
        {{{vk::kTab, 0}, {vk::kTab, 0}}, kConfirmNo},
        {{{vk::kTab, kModShift}}, kConfirmYes},
        {{{vk::kTab, kModShift}, {vk::kTab, kModShift}}, kConfirmYes},
        {{{vk::kUp, 0}}, kConfirmYes},
        {{{vk::kPageUp, 0}}, kConfirmYes},
        {{{vk::kHome, 0}}, kConfirmYes},
        {{{vk::kHome, 0}, {vk::kDown, 0}}, kConfirmNo},
        {{{vk::kUp, 0}, {vk::kPageDown, 0}}, kConfirmNo},
        {{{vk::kUp, 0}, {vk::kEnd, 0}}, kConfirmNo},
    };
    RowList* list = view_list_new();
    for (int i = 0; i < 5; ++i) rowlist_add_fields(list, u"Row", u"sub", nullptr, nullptr, kKindOpen, 100);
    rowlist_add_fields(list, u"Log off", u"sys", nullptr, nullptr, kKindLogOff, 100);
    on_results(search_generation_newest(), list);
    frame();
    for (const Case& c : cases) {
        view_current_list().selection = 5;
        key(vk::kReturn);
        ASSERT_TRUE(s().dialog_open);
        frame();
        for (auto [vk, mods] : c.keys) key(vk, mods);
        frame();
        EXPECT_EQ(confirm_highlight(), c.expect);
        // The list underneath did not move; Escape closes the dialog and the window stays.
        EXPECT_EQ(view_current_list().selection, 5);
        key(vk::kEscape);
        frame();
        EXPECT_FALSE(s().dialog_open);
        EXPECT_FALSE(s().hide_requested);
        EXPECT_FALSE(s().pending.set);
        EXPECT_EQ(view_current_list().selection, 5);
    }
}

TEST_F(Dialogs, EnterWithoutMovingPressesNo) {
    open_dialog(kKindLogOff);
    const Frame f = frame();
    EXPECT_NE(f.find("Log off now?"), nullptr);
    EXPECT_NE(f.find("Confirmation required"), nullptr);
    EXPECT_NE(f.find("Confirm"), nullptr);
    EXPECT_NE(f.find("No"), nullptr);
    on_char(u'z');  // typing does not reach the box under the dialog
    key(vk::kReturn);
    frame();
    EXPECT_FALSE(s().dialog_open);
    EXPECT_FALSE(s().pending.set);
    EXPECT_TRUE(s().hide_requested);  // "No" hides unless stay_open is on
    EXPECT_EQ(s().box.length, 0);
    EXPECT_TRUE(world.shell.log.empty());

    // With stay_open on, "No" keeps the window and the box gets the keyboard back.
    s().hide_requested = false;
    options_toggle_stay_open();
    open_dialog(kKindLogOff);
    key(vk::kReturn);
    frame();
    EXPECT_FALSE(s().dialog_open);
    EXPECT_FALSE(s().hide_requested);
    EXPECT_TRUE(s().box_has_focus);
}

TEST_F(Dialogs, EnterBeforeTheFirstFrameDoesNothing) {
    show_result(kKindShutdown, u"Shut down");
    key(vk::kReturn);
    key(vk::kLeft);
    key(vk::kReturn);  // the dialog has not been drawn yet
    frame();
    EXPECT_TRUE(s().dialog_open);
    EXPECT_EQ(confirm_highlight(), kConfirmNo);  // the first frame highlights No
    EXPECT_FALSE(s().pending.set);
}

TEST_F(Dialogs, ConfirmedKindsReachTheShellOnlyAfterConfirm) {
    struct Case {
        int32_t kind;
        const char* question;
        const char* log;  // the fake shell's line for it
    } cases[] = {
        {kKindShutdown, "Shut down this computer?", "file=\"shutdown.exe\" params=\"/s /t 0\""},
        {kKindRestart, "Restart this computer?", "file=\"shutdown.exe\" params=\"/r /t 0\""},
        {kKindRestartAdvanced, "Restart into Advanced Boot?", "file=\"shutdown.exe\" params=\"/r /o /t 0\""},
        {kKindLogOff, "Log off now?", "file=\"shutdown.exe\" params=\"/l\""},
        {kKindSleep, "Put this computer to sleep?", "SetSuspendState hibernate=0"},
        {kKindHibernate, "Hibernate this computer?", "SetSuspendState hibernate=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        world.shell.log.clear();
        s().hide_requested = false;
        open_dialog(c.kind, u"System");
        EXPECT_NE(frame().find(c.question), nullptr);
        EXPECT_TRUE(world.shell.log.empty());
        key(vk::kLeft);
        key(vk::kReturn);
        frame();
        EXPECT_FALSE(s().dialog_open);
        EXPECT_TRUE(s().hide_requested);  // hidden before the command runs
        ASSERT_TRUE(s().pending.set);
        EXPECT_TRUE(s().pending.from_dialog);
        EXPECT_EQ(s().pending.row.record_launch, 1);
        // What the paint handler does next.
        Row row;
        ASSERT_TRUE(view_take_pending(&row, nullptr));
        const bool ok = action_execute(&row);
        after_action(&row, ok);
        EXPECT_NE(shell_log(world).find(c.log), std::string::npos) << shell_log(world);
    }
    // The uninstall kinds have their own texts.
    EXPECT_STREQ(confirm_question(kKindUninstall), "Uninstall this program?");
    EXPECT_STREQ(confirm_detail(kKindQuietUninstall), "Runs without prompts; the program is removed silently.");
}

TEST_F(Dialogs, MouseHoverHighlightsAndAPressOutsideCloses) {
    options_toggle_stay_open();
    open_dialog(kKindSleep, u"Sleep");
    const int pw = 480, ph = 192;
    const int px = (window_width() - pw) / 2, py = (window_height() - ph) / 2;
    // The buttons' row: below the caption, the question, two lines of detail and the gap.
    int buttons_y = -1;
    for (int y = py; y < py + ph && buttons_y < 0; ++y) {
        on_mouse_move(px + pw / 4, y);
        frame();
        if (confirm_highlight() == kConfirmYes) buttons_y = y;
    }
    ASSERT_GT(buttons_y, py);
    on_mouse_move(px + 3 * pw / 4, buttons_y + 5);
    frame();
    EXPECT_EQ(confirm_highlight(), kConfirmNo);
    // A key moves the highlight while the pointer rests on a button.
    key(vk::kLeft);
    frame();
    EXPECT_EQ(confirm_highlight(), kConfirmYes);
    // A press outside: closed, nothing queued, the box has the keyboard.
    click(20, window_height() - 10);
    EXPECT_FALSE(s().dialog_open);
    EXPECT_FALSE(s().pending.set);
    EXPECT_FALSE(s().hide_requested);
    frame();
    EXPECT_TRUE(s().box_has_focus);
    // Clicking "No" with stay_open on closes the dialog and keeps the window.
    open_dialog(kKindSleep, u"Sleep");
    click(px + 3 * pw / 4, buttons_y + 5);
    EXPECT_FALSE(s().dialog_open);
    EXPECT_FALSE(s().pending.set);
    EXPECT_FALSE(s().hide_requested);
}

TEST_F(Dialogs, ShowingTheWindowClosesTheDialog) {
    open_dialog(kKindRestart, u"Restart");
    view_show_reset();
    frame();
    EXPECT_FALSE(s().dialog_open);
    key(vk::kReturn);
    frame();
    EXPECT_FALSE(s().pending.set);
}

}  // namespace
