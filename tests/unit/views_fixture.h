// The main view and its secondary views (help, options, terminal chooser, hotkey capture, the
// confirmation dialog) on a fake machine with a data directory, the shell's part played by
// counters, and frames read back from the UI core's command list.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/terminal.h"
#include "core/format.h"
#include "core/row.h"
#include "core/text.h"
#include "search/workers.h"
#include "store_fixture.h"
#include "ui/fake_text_measure.h"
#include "ui/key_names.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/renderer.h"
#include "store/theme_names.h"
#include "ui/view_draw.h"
#include "ui/view_shell.h"

struct ShellCalls {
    int registers = 0;
    int suppressed = 0;  // the last suppressed key
    int disarms = 0;
    int recenters = 0;
    // What RegisterHotKey does: false plays a combination another program holds.
    bool register_ok = true;
};
inline ShellCalls& shell_calls() {
    static ShellCalls calls;
    return calls;
}

struct FrameText {
    std::string text;
    UiVec pos;
    UiColor color;
};
struct Frame {
    std::vector<FrameText> texts;
    std::vector<UiRectCommand> rects;
    const FrameText* find(const std::string& s) const {
        for (const auto& t : texts)
            if (t.text == s) return &t;
        return nullptr;
    }
    bool has_fill(UiRect r, UiColor c) const {
        for (const auto& x : rects)
            if (x.rect == r && x.color == c) return true;
        return false;
    }
};

class ViewsTest : public StoreTest {
public:
    void SetUp() override {
        StoreTest::SetUp();
        terminal_default_clear();
        world.env.set(u"LOCALAPPDATA", u"C:\\Users\\me\\AppData\\Local");
        world.shell.add_search_result(u"cmd.exe", u"C:\\Windows\\System32\\cmd.exe");
        world.shell.add_search_result(u"powershell.exe", u"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
        world.files.add_file(u"C:\\Windows\\System32\\cmd.exe", "");
        world.files.add_folder(u"C:\\Work");
        // schtasks.exe: no task unless a test says otherwise.
        world.shell.program = [this](std::u16string_view line, std::u16string& out) { return schtasks(line, out); };
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        theme_set(kThemeDark);
        renderer_init(ui_ctx());
        view_free_all();
        // Key names as a layout would give them; no test depends on the real names.
        key_names_install([](int vk, char16_t* out, size_t cap) { return text_format(out, cap, "K%d", vk); });
        shell_calls() = ShellCalls{};
        ViewShell& vs = view_shell();
        vs.hotkey_change = [](int32_t, int32_t) {
            ShellCalls& c = shell_calls();
            ++c.registers;
            return c.register_ok;
        };
        vs.suppress_key = [](int vk) { shell_calls().suppressed = vk; };
        vs.hotkey_disarm = [] { ++shell_calls().disarms; };
        vs.window_recenter = [] { ++shell_calls().recenters; };
        view_show_reset();
        frame();
    }
    void TearDown() override {
        view_show_reset();
        view_free_all();
        view_shell() = ViewShell{};
        key_names_install(nullptr);
        terminal_default_clear();
        theme_set(kThemeDark);
        metrics_width_set(768);
        metrics_rows_set(7);
        StoreTest::TearDown();
    }

    virtual int32_t schtasks(std::u16string_view, std::u16string&) { return 1; }

    static UiContext* ctx() { return ui_ctx(); }
    static ViewState& s() { return view_state(); }
    static Frame frame() {
        ui_frame_begin(ctx());
        view_frame(ctx(), window_width(), window_height());
        ui_frame_end(ctx());
        Frame f;
        UiCommand* cmd = nullptr;
        while (ui_cmd_next(ctx(), &cmd)) {
            if (cmd->type == UI_COMMAND_TEXT) f.texts.push_back({cmd->text.str, cmd->text.pos, cmd->text.color});
            if (cmd->type == UI_COMMAND_RECT) f.rects.push_back(cmd->rect);
        }
        return f;
    }
    static void key(int vk, int mods = 0) {
        on_key_down(vk, mods);
        on_key_up(vk, mods);
    }
    // Opens the options view and selects the row of the kind.
    static void select_option(int32_t kind) {
        if (s().view != kViewOptions) key('O', kModCtrl);
        frame();
        ShownList& l = view_current_list();
        for (int32_t i = 0; l.rows && i < l.rows->count; ++i)
            if (l.rows->items[i].kind == kind) {
                l.selection = i;
                view_scroll_into_view();
                return;
            }
        ADD_FAILURE() << "no options row of kind " << kind;
    }
    static const Row* row_of(int32_t kind) {
        const ShownList& l = view_current_list();
        for (int32_t i = 0; l.rows && i < l.rows->count; ++i)
            if (l.rows->items[i].kind == kind) return &l.rows->items[i];
        return nullptr;
    }
    static std::string title_of(int32_t kind) {
        const Row* r = row_of(kind);
        return r ? u8(r->title) : std::string("(none)");
    }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        const ShownList& l = view_current_list();
        for (int32_t i = 0; l.rows && i < l.rows->count; ++i) out.push_back(u8(l.rows->items[i].title));
        return out;
    }
    // Moves the pointer to (x, y) and lets a frame see it there, then presses and releases.
    static void click(int x, int y) {
        on_mouse_move(x, y);
        frame();
        on_mouse_down(x, y, UI_MOUSE_LEFT, false, 0);
        frame();
        on_mouse_up(x, y, UI_MOUSE_LEFT);
        frame();
    }
    // Shows one search result of the kind, selected.
    static void show_result(int32_t kind, const char16_t* title) {
        RowList* list = view_list_new();
        rowlist_add_fields(list, title, u"sys", nullptr, u"C:\\Apps\\un.exe /S", kind, 100);
        on_results(search_generation_newest(), list);
        frame();
    }

    FakeTextScope text;
};
