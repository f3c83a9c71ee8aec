// The help sheet, the options view and the terminal chooser: their rows, what Enter, Shift+Enter
// and the stepper buttons change and save, and where the chooser sends the shell it picks.
#include "views_fixture.h"

#include "ui/option_widgets.h"
#include "ui/terminal_chooser.h"

namespace {

class OptionsView : public ViewsTest {};

TEST_F(OptionsView, HelpTitlesComeFromTheBindings) {
    key('X', kModCtrl);
    frame();
    ASSERT_EQ(s().view, kViewHelp);
    const std::vector<std::string> expect = {
        "Ctrl+X - This help", "Ctrl+R - Recent launches", "Ctrl+A - All apps", "Ctrl+S - All settings",
        "Ctrl+O - Options", "Ctrl+P - Quick access pins", "Ctrl+T - Tools", "Ctrl+F - Folders only",
        ": - Scope to a drive", "Tab - Context menu", "Drag footer - Move window", "Enter - Open / dive",
        "kill - Kill a process", "gen / uninstall / sys - Tools", "switch - Switch windows",
        "ext:pdf / *.pdf - Filter by type", "2*(3+4) / 15% of 80 / sqrt(2) - Calculator",
        "5 km in mi / 72 f to c / 255 in hex - Conversions", "github.com / localhost:8080 - Open an address",
        "Search the web - Last row", "cafe / parametres - Accents optional"};
    EXPECT_EQ(titles(), expect);
    const RowList* rows = view_current_list().rows;
    EXPECT_EQ(rows->items[0].score, 100);
    EXPECT_EQ(rows->items[7].score, 93);
    EXPECT_EQ(rows->items[8].score, 80);
    EXPECT_EQ(rows->items[14].score, 74);
    for (int32_t i = 0; i < rows->count; ++i) {
        EXPECT_EQ(rows->items[i].kind, kKindInfo);
        EXPECT_EQ(rows->items[i].tag, 'H');
    }
    // Enter on a help row does nothing; typing narrows the sheet.
    key(vk::kReturn);
    EXPECT_FALSE(s().pending.set);
    on_char(u'k');
    on_char(u'i');
    on_char(u'l');
    frame();
    ASSERT_GE(view_row_count(), 1);
    EXPECT_EQ(u8(view_current_list().rows->items[0].title), "kill - Kill a process");
    // The same shortcut closes it again.
    key('X', kModCtrl);
    EXPECT_EQ(s().view, kViewSearch);
}

TEST_F(OptionsView, HotkeyTextNamesModifiersThenTheKey) {
    char16_t buf[96];
    struct Case {
        int32_t mods;
        int vk;
        std::string text;
    } cases[] = {
        {kKeyModCtrl | kKeyModAlt, 'T', "Ctrl+Alt+T"},
        {kKeyModWin | kKeyModShift | kKeyModAlt | kKeyModCtrl, '7', "Ctrl+Alt+Shift+Win+7"},
        {kKeyModAlt, 0x20, "Alt+K32"},  // other keys by the layout's name
        {kKeyModWin, 0x1B, "Win+K27"},
        {kKeyModCtrl, 0, "none"},
    };
    for (const Case& c : cases) {
        hotkey_text(c.mods, c.vk, buf, 96);
        EXPECT_EQ(u8(buf), c.text);
    }
    // Modifiers have fixed names; a key the layout cannot name reads "VK" and its code.
    key_name(0xA3, buf, 96);
    EXPECT_EQ(u8(buf), "Ctrl");
    key_name(0x5C, buf, 96);
    EXPECT_EQ(u8(buf), "Win");
    key_names_install([](int, char16_t*, size_t) -> size_t { return 0; });
    key_name(0xE9, buf, 96);
    EXPECT_EQ(u8(buf), "VKe9");
}

TEST_F(OptionsView, RowsShowEveryOptionWithItsState) {
    select_option(kKindOptStayOpen);
    struct Expect {
        const char* title;
        const char* subtitle;
        int32_t kind, score, state;
    } expect[] = {
        {"Stay open after launch", "Window hides after Enter", 25, 100, 0},
        {"No cap on results", "Vague searches stop at 50 rows", 29, 99, 0},
        {"Hide on focus loss", "Clicking away hides the window", 26, 96, 0},
        {"Run at log on (Task Scheduler)", "Off - Enter creates the scheduled task", 27, 95, 0},
        {"Hotkey", "Select to change the global hotkey", 30, 98, 0},
        {"Indexer: Windows", "Windows Search is off - turn it on or pick Everything", 31, 97, 1},
        {"Default terminal: Windows PowerShell", "Enter to choose the shell for folders", 37, 94, 0},
        {"Monitor: Primary", "Always opens on the primary display", 38, 93, 0},
        {"Theme: Dark", "- / + steps Dark, Light, High contrast", 41, 92, 0},
        {"Width: 768px", "- / + steps window width", 42, 91, 0},
        {"Rows: 7 rows", "- / + steps visible row count", 43, 90, 0},
        {"Clear copied passwords", "Taken off the clipboard after 30 seconds", 44, 89, 0},
        {"Web search: Bing", "https://www.bing.com/search?q=%s", 46, 88, 0},
    };
    const RowList* rows = view_current_list().rows;
    ASSERT_EQ(rows->count, 13);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows->items[i];
        EXPECT_EQ(u8(r.title), expect[i].title);
        EXPECT_EQ(u8(r.subtitle), expect[i].subtitle);
        EXPECT_EQ(r.kind, expect[i].kind);
        EXPECT_EQ(r.score, expect[i].score);
        EXPECT_EQ(r.state, expect[i].state);
        EXPECT_EQ(r.tag, 'O');
    }
    // The default terminal row carries the shell's icon.
    EXPECT_EQ(u8(rows->items[6].icon_source), "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    // A flagged row draws in the warning colours; the subtitle is shortened before the widget.
    const Frame f = frame();
    const FrameText* flagged = f.find("Indexer: Windows");
    ASSERT_NE(flagged, nullptr);
    EXPECT_EQ(flagged->color, palette_color(kSlotWarning));
    EXPECT_EQ(f.find("Stay open after launch")->color, palette_color(kSlotText));
}

class OptionsViewOutdatedTask : public ViewsTest {
    // The task exists and starts another executable.
    int32_t schtasks(std::u16string_view line, std::u16string& out) override {
        if (line.find(u"/xml") != std::u16string_view::npos) out = u"<Command>\"C:\\Old\\kestrune.exe\"</Command>";
        return 0;
    }
};

TEST_F(OptionsViewOutdatedTask, AnOutdatedTaskAsksForTheUpdate) {
    select_option(kKindOptRunAtLogon);
    const Row* r = row_of(kKindOptRunAtLogon);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(u8(r->title), "Run at log on (Task Scheduler) - update needed");
    EXPECT_EQ(u8(r->subtitle), "Task Scheduler still launches the old version - Enter fixes it now");
    EXPECT_EQ(r->state, 1);
    EXPECT_TRUE(option_toggle_on(r));
}

TEST_F(OptionsView, EnterAndShiftEnterChangeAndSaveEachOption) {
    struct Case {
        int32_t kind;
        int mods;
        const char* saved;  // a line of settings.dat afterwards
        const char* title;  // the row's title afterwards
    } cases[] = {
        {kKindOptStayOpen, 0, "stay_open=1", "Stay open after launch"},
        {kKindOptNoCap, 0, "uncapped=1", "No cap on results"},
        {kKindOptHideOnFocus, 0, "hide_on_focus=0", "Hide on focus loss"},
        {kKindOptIndexer, 0, "indexer=everything", "Indexer: Everything"},
        {kKindOptMonitor, 0, "monitor=cursor", "Monitor: Under cursor"},
        {kKindOptMonitor, kModShift, "monitor=primary", "Monitor: Primary"},
        {kKindOptMonitor, kModShift, "monitor=remember", "Monitor: Remember"},
        {kKindOptTheme, kModShift, "theme=hc", "Theme: High contrast"},
        {kKindOptTheme, 0, "theme=dark", "Theme: Dark"},
        {kKindOptTheme, 0, "theme=light", "Theme: Light"},
        {kKindOptWidth, 0, "ui_width=880", "Width: 880px"},
        {kKindOptWidth, kModShift, "ui_width=768", "Width: 768px"},
        {kKindOptRows, 0, "ui_rows=8", "Rows: 8 rows"},
        {kKindOptRows, kModShift, "ui_rows=7", "Rows: 7 rows"},
        {kKindOptClearClipboard, 0, "clear_clipboard=0", "Clear copied passwords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " mods " << c.mods);
        select_option(c.kind);
        const int32_t selected = view_current_list().selection;
        key(vk::kReturn, c.mods);
        frame();
        EXPECT_NE(file(u"settings.dat").value_or("").find(c.saved), std::string::npos);
        EXPECT_EQ(title_of(c.kind), c.title);
        EXPECT_EQ(view_current_list().selection, selected);  // the rows are rebuilt in place
        EXPECT_EQ(s().view, kViewOptions);
    }
    // The subtitles follow the switches.
    EXPECT_EQ(u8(row_of(kKindOptStayOpen)->subtitle), "Window stays up after Enter");
    EXPECT_EQ(u8(row_of(kKindOptNoCap)->subtitle), "Every search runs to completion");
    EXPECT_EQ(u8(row_of(kKindOptHideOnFocus)->subtitle), "Window stays until Esc or hotkey");
    EXPECT_EQ(u8(row_of(kKindOptClearClipboard)->subtitle), "Copied passwords stay on the clipboard");
    EXPECT_FALSE(option_toggle_on(row_of(kKindOptClearClipboard)));
    // The theme is the one drawn and the UI core's style follows it; the size steps resized the window.
    EXPECT_EQ(theme_current(), kThemeLight);
    EXPECT_EQ(ctx()->style->colors[UI_COLOR_WINDOWBG], palette_of(kThemeLight).slot[kSlotBackground]);
    EXPECT_EQ(metrics_width(), 768);
    EXPECT_EQ(metrics_rows(), 7);
    EXPECT_EQ(shell_calls().recenters, 4);
}

TEST_F(OptionsView, StepsAtTheEdges) {
    // Width 1024 wraps to 640; Dark backwards is High contrast; rows stop at 3.
    options_set_ui_width(1024);
    metrics_width_set(1024);
    select_option(kKindOptWidth);
    key(vk::kReturn);
    EXPECT_EQ(options_ui_width(), 640);
    EXPECT_EQ(metrics_width(), 640);
    options_set_ui_rows(3);
    metrics_rows_set(3);
    select_option(kKindOptRows);
    key(vk::kReturn, kModShift);
    EXPECT_EQ(options_ui_rows(), 3);
    EXPECT_EQ(title_of(kKindOptRows), "Rows: 3 rows");
}

TEST_F(OptionsView, StepperButtonsStepTheirOwnRow) {
    options_set_ui_rows(3);
    metrics_rows_set(3);
    select_option(kKindOptRows);  // the last row, scrolled into view; another row stays selected below
    view_current_list().selection = 10;
    view_scroll_into_view();
    frame();
    const int w = window_width();
    const int y = list_top() + 10 * row_height() - view_current_list().scroll + row_height() / 2;
    const int plus_x = 14 + (w - 28) - 12 - 28;
    const int minus_x = plus_x - 6 - 28;
    // "-" at 3 rows leaves 3 rows.
    click(minus_x + 14, y);
    EXPECT_EQ(ctx()->hover, option_stepper_id(10, -1));
    EXPECT_EQ(ctx()->hover, UiId(10020));
    EXPECT_EQ(options_ui_rows(), 3);
    // "+" adds one; the box keeps the keyboard after the click.
    click(plus_x + 14, y);
    EXPECT_EQ(options_ui_rows(), 4);
    EXPECT_NE(file(u"settings.dat").value_or("").find("ui_rows=4"), std::string::npos);
    frame();
    EXPECT_TRUE(s().box_has_focus);
    // The theme row's "+" is another control and steps the theme.
    view_current_list().selection = 8;
    view_scroll_into_view();
    frame();
    const int ty = list_top() + 8 * row_height() - view_current_list().scroll + row_height() / 2;
    click(plus_x + 14, ty);
    EXPECT_EQ(options_theme(), kThemeLight);
    EXPECT_EQ(options_ui_rows(), 4);
}

TEST_F(OptionsView, TogglesAndCapsAtTheRightEnd) {
    select_option(kKindOptStayOpen);
    Frame f = frame();
    // Row 0: the track off (slot 10) with its knob at the left end.
    const int w = window_width();
    const int right = 14 + (w - 28);
    const int track_x = right - 44 - 12, track_y = list_top() + (52 - 22) / 2;
    EXPECT_TRUE(f.has_fill(ui_rect(track_x, track_y, 44, 22), palette_color(kSlotToggleOff)));
    EXPECT_TRUE(f.has_fill(ui_rect(track_x + 3, track_y + 3, 16, 16), palette_color(kSlotKnob)));
    key(vk::kReturn);
    f = frame();
    EXPECT_TRUE(f.has_fill(ui_rect(track_x, track_y, 44, 22), palette_color(kSlotToggleOn)));
    EXPECT_TRUE(f.has_fill(ui_rect(track_x + 44 - 3 - 16, track_y + 3, 16, 16), palette_color(kSlotKnob)));
    // The Hotkey row shows the current hotkey as caps: Alt and the layout's name for Space.
    const FrameText* alt = f.find("Alt");
    const FrameText* space = f.find("K32");
    ASSERT_NE(alt, nullptr);
    ASSERT_NE(space, nullptr);
    EXPECT_LT(alt->pos.x, space->pos.x);
    EXPECT_NE(f.find("+"), nullptr);
}

TEST_F(OptionsView, TerminalChooserPicksTheDefaultOrOpensAFolder) {
    select_option(kKindChooseShell);
    key(vk::kReturn);
    frame();
    ASSERT_EQ(s().view, kViewTerminal);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Windows PowerShell", "Command Prompt"}));
    const RowList* rows = view_current_list().rows;
    EXPECT_EQ(u8(rows->items[0].subtitle), "powershell.exe - current default");
    EXPECT_EQ(u8(rows->items[1].subtitle), "cmd.exe");
    EXPECT_EQ(rows->items[0].target, nullptr);
    // Picking Command Prompt saves it and returns to the options.
    view_current_list().selection = 1;
    key(vk::kReturn);
    frame();
    EXPECT_EQ(s().view, kViewOptions);
    EXPECT_NE(file(u"settings.dat").value_or("").find("terminal=cmd.exe"), std::string::npos);
    EXPECT_EQ(title_of(kKindChooseShell), "Default terminal: Command Prompt");
    EXPECT_FALSE(s().pending.set);

    // From a folder's menu: Enter opens the shell there, not recorded as a launch.
    view_close();
    terminal_chooser_open(u"C:\\Work");
    frame();
    ASSERT_EQ(s().view, kViewTerminal);
    EXPECT_EQ(u8(view_current_list().rows->items[1].subtitle), "cmd.exe - current default");
    key(vk::kReturn);
    ASSERT_TRUE(s().pending.set);
    const Row& queued = s().pending.row;
    EXPECT_EQ(queued.kind, kKindOpenInTerminal);
    EXPECT_EQ(u8(queued.target), "C:\\Work");
    EXPECT_EQ(u8(queued.argument), "powershell.exe");
    EXPECT_EQ(queued.record_launch, 0);
}

}  // namespace
