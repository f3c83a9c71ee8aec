// Keys act on what was typed, whatever the timing of the lists: scripts of keys, paints and list
// arrivals replayed through the handlers the window procedure calls, each checked against what
// the same keys do on a machine where every list arrives at once.
//
// A script is a string of steps separated by blanks:
//   t:TEXT     characters typed (WM_CHAR)           k:KEY   a key pressed and released
//   kd:KEY     a key pressed only                   ku:KEY  a key released only
//   f          a paint: the frame, then the shell runs the queued action (and hides if asked)
//   p:N        the fast lane's preview for the newest request: N rows "TEXT pI"
//   r:N        the final list of the newest request: N rows "TEXT I"; r-1:N that of the one before
//   v:N        the all-apps filter rows of the newest filter request: N rows "TEXT I"
//   w:MS       time passes                          m       a menu opens over the list at once
//   stay       the stay_open option goes on         hide    the window hides
// Rows are settings pages, so they stay open with stay_open. TEXT is the request's text, "top"
// for the empty one. KEY: Enter, Tab, Esc, Down, Up, Right, Left, Back, PgDn, PgUp, Home, End or a
// letter, after "Ctrl+" or "Shift+".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/row.h"
#include "core/text.h"
#include "sources/app_index.h"
#include "search/workers.h"
#include "store_fixture.h"
#include "ui/activation.h"
#include "ui/fake_text_measure.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/menu_layer.h"
#include "ui/metrics.h"
#include "ui/renderer.h"

namespace {

struct Key {
    int vk;
    int mods;
};

Key parse_key(std::string name) {
    Key k{0, 0};
    for (;;) {
        if (name.rfind("Ctrl+", 0) == 0) {
            k.mods |= kModCtrl;
            name = name.substr(5);
        } else if (name.rfind("Shift+", 0) == 0) {
            k.mods |= kModShift;
            name = name.substr(6);
        } else {
            break;
        }
    }
    const struct {
        const char* name;
        int vk;
    } names[] = {{"Enter", vk::kReturn}, {"Tab", vk::kTab},     {"Esc", vk::kEscape},   {"Down", vk::kDown},
                 {"Up", vk::kUp},        {"Right", vk::kRight}, {"Left", vk::kLeft},    {"Back", vk::kBack},
                 {"PgDn", vk::kPageDown}, {"PgUp", vk::kPageUp}, {"Home", vk::kHome},   {"End", vk::kEnd}};
    for (const auto& n : names)
        if (name == n.name) k.vk = n.vk;
    if (k.vk == 0 && name.size() == 1) k.vk = name[0] >= 'a' && name[0] <= 'z' ? name[0] - 32 : name[0];
    return k;
}

struct Outcome {
    std::string ran;     // titles of the actions run, in order, joined by ","
    int selection;       // in the list drawn at the end
    std::string search;  // the text of the newest search request
    bool hidden;
};

class InputReplayTest : public StoreTest {
public:
    void SetUp() override {
        StoreTest::SetUp();
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        renderer_init(ui_ctx());
        view_free_all();
        // The all-apps view lists two apps.
        const std::u16string programs = world.files.known_folder(KnownFolder::Programs);
        world.files.add_file(programs + u"\\all 0.lnk", "L");
        world.files.add_file(programs + u"\\all 1.lnk", "L");
        app_index_build();
        view_show_reset();
        requests_.clear();
        note_request();
    }
    void TearDown() override {
        view_show_reset();
        view_free_all();
        app_index_clear();
        StoreTest::TearDown();
    }

    Outcome replay(const std::string& script) {
        Outcome out{"", -1, "", false};
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            const size_t colon = step.find(':');
            const std::string op = step.substr(0, colon);
            const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
            if (op == "t") {
                for (char16_t c : u16(arg)) on_char(c);
            } else if (op == "k" || op == "kd" || op == "ku") {
                const Key k = parse_key(arg);
                if (op != "ku") on_key_down(k.vk, k.mods);
                if (op != "kd") on_key_up(k.vk, k.mods);
            } else if (op == "f") {
                paint(out);
            } else if (op == "p" || op == "r" || op == "r-1") {
                note_request();
                const auto& req = requests_[requests_.size() - (op == "r-1" ? 2 : 1)];
                RowList* list = rows(std::stoi(arg), req.text, op == "p" ? "p" : "");
                if (op == "p")
                    on_preview(req.generation, list);
                else
                    on_results(req.generation, list);
            } else if (op == "v") {
                const SearchRequest req = read_request();
                RowList* list = rows(std::stoi(arg), u8(text_view(req.apps_text)), "");
                list->view = kViewAllApps;
                on_view_rows(req.apps_generation, list);
            } else if (op == "w") {
                world.clock.advance_ms(std::stoull(arg));
            } else if (op == "m") {
                menu_open(view_selected_row());
            } else if (op == "stay") {
                options_toggle_stay_open();
            } else if (op == "hide") {
                view_hidden();
                out.hidden = true;
            } else {
                ADD_FAILURE() << "unknown step " << step;
            }
            note_request();
        }
        paint(out);
        out.selection = view_current_list().selection;
        out.search = u8(text_view(read_request().search_text));
        return out;
    }

private:
    struct Request {
        int32_t generation;
        std::string text;
    };

    // The search requests made so far, as the lanes would see them (each one answered by its own
    // generation).
    void note_request() {
        const SearchRequest req = read_request();
        if (!requests_.empty() && requests_.back().generation == req.search_generation) return;
        requests_.push_back({req.search_generation, u8(text_view(req.search_text))});
    }

    static RowList* rows(int n, const std::string& text, const std::string& mark) {
        RowList* list = view_list_new();
        const std::string name = text.empty() ? "top" : text;
        for (int i = 0; i < n; ++i) {
            const std::u16string title = u16(name + " " + mark + std::to_string(i));
            rowlist_add_fields(list, title.c_str(), u"", nullptr, u"ms-settings:x", kKindSettings, 100);
        }
        return list;
    }

    // The shell's paint: a frame, then the queued action runs and the window hides if asked.
    void paint(Outcome& out) {
        ui_frame_begin(ui_ctx());
        view_frame(ui_ctx(), window_width(), window_height());
        ui_frame_end(ui_ctx());
        Row row;
        int32_t mods = 0;
        if (view_take_pending(&row, &mods)) {
            if (!out.ran.empty()) out.ran += ",";
            out.ran += u8(row.title);
            // A menu entry is named with the row whose menu it is ("Open calc 0").
            const ViewState& s = view_state();
            if (s.running.from_menu && s.menu.has_target) out.ran += " " + u8(text_view(s.menu.target.title));
            after_action(&row, true);
        }
        if (view_state().hide_requested) {
            view_state().hide_requested = false;
            view_hidden();
            out.hidden = true;
        }
    }

    std::vector<Request> requests_;
    FakeTextScope text;
};

struct ReplayCase {
    const char* what;
    const char* script;
    const char* ran;
    int selection;
    const char* search;
    bool hidden;
};

TEST_F(InputReplayTest, KeysActOnTheListOfWhatWasTyped) {
    const ReplayCase cases[] = {
        // Enter waits for the rows of the text typed before it, however the lists come.
        {"type and Enter in one burst", "r:3 t:calc k:Enter r:3", "calc 0", 0, "calc", true},
        {"Enter before the paint that searches", "r:3 t:calc k:Enter f r:3", "calc 0", 0, "calc", true},
        {"a stale list does not release it", "r:3 t:ca f t:lc k:Enter r-1:3 r:3", "calc 0", 0, "calc", true},
        {"a preview does not release it (5)", "r:3 t:report k:Enter p:3 f r:3", "report 0", 0, "report", true},
        {"nothing runs while only the preview is in", "r:3 t:report k:Enter p:3 f", "", 0, "report", false},
        // Moves add up, apply in order, and survive the list they were aimed at (2, 3).
        {"three Downs and Enter in one burst (2)", "r:5 k:Down k:Down k:Down k:Enter", "top 3", 3, "", true},
        {"type, Downs and Enter in one burst (2)", "r:5 t:calc k:Down k:Down k:Enter r:5", "calc 2", 2, "calc", true},
        {"Down before the new rows is kept (3)", "r:5 t:calc k:Down f r:5", "", 1, "calc", false},
        {"Down on a preview acts on the final list", "r:5 t:calc f p:5 k:Down r:5 k:Enter", "calc 1", 1, "calc", true},
        {"End and Up wrap on the new list", "r:9 t:calc k:End k:Up r:4 k:Enter", "calc 2", 2, "calc", true},
        {"PgDn pages the new list", "r:2 t:calc k:PgDn r:20 k:Enter", "calc 7", 7, "calc", true},
        // Tab and Right open the menu of a row of the new list, and the text is searched (1).
        {"type and Tab: the text is searched (1)", "r:3 t:calc k:Tab", "", 0, "calc", false},
        {"Tab before the rows opens the new row's menu (1)", "r:3 t:calc k:Tab r:3 k:Enter", "Open calc 0", 0, "calc",
         true},
        {"type, Tab, Escape, Enter in one burst (1)", "r:3 t:calc k:Down k:Tab k:Esc k:Enter r:3", "calc 1", 1, "calc",
         true},
        {"Right at the end of the text opens the menu", "r:3 t:calc k:Right r:3 k:Enter", "Open calc 0", 0, "calc",
         true},
        {"the menu filters what is typed after Tab", "r:3 t:calc k:Tab t:copy k:Enter r:3", "Copy title calc 0", 0, "calc",
         true},
        {"closing a menu whose list never came searches again (1)", "r:3 t:calc f m k:Esc r:3 k:Enter", "calc 0", 0, "calc",
         true},
        // A held Enter waits as long as its search runs; characters after it wait behind it (6).
        {"a held Enter outlasts a slow search (6)", "r:3 t:calc k:Enter w:5000 r:3", "calc 0", 0, "calc", true},
        {"characters after Enter do not cancel it (6)", "r:3 t:calc k:Enter t:12 r:3", "calc 0", 0, "calc", true},
        {"... and type on when the window stays (6)", "stay r:3 t:calc k:Enter t:12 r:3 f", "calc 0", 0, "calc12",
         false},
        {"Escape drops a held Enter", "r:3 t:calc k:Enter k:Esc r:3 k:Down", "", 1, "calc", false},
        {"the next Enter replaces it: one launch", "stay r:3 t:calc k:Enter k:Enter r:3 f f", "calc 0", 0, "calc", false},
        {"hiding drops it", "r:3 t:calc k:Enter hide r:3", "", 0, "calc", true},
        // Escape released behind a waiting key still hides once it applies.
        {"Escape pressed and released behind a Down", "r:3 t:x k:Down k:Esc r:3", "", 1, "x", true},
        // Keys pressed while an action is queued act on what it leaves.
        {"Enter, Down, Enter with the window staying", "stay r:3 k:Enter k:Down k:Enter f f", "top 0,top 1", 1, "", false},
        // Ctrl+A selects what was typed; a filter in the all-apps view waits for its rows (4).
        {"Ctrl+A selects the typed text, typing replaces it", "r:3 t:calc k:Ctrl+A t:note k:Enter r:3", "note 0", 0,
         "note", true},
        {"Ctrl+A, a filter and Enter in one burst (4)", "r:3 k:Ctrl+A t:note k:Down k:Enter v:3", "note 1", 1, "", true},
        {"an emptied filter drops the late rows", "r:3 k:Ctrl+A t:n f k:Back f v:3 k:Enter", "all 0", 0, "", true},
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.script);
        TearDown();
        SetUp();
        const Outcome o = replay(c.script);
        EXPECT_EQ(o.ran, c.ran);
        EXPECT_EQ(o.selection, c.selection);
        EXPECT_EQ(o.search, c.search);
        EXPECT_EQ(o.hidden, c.hidden);
    }
}

// The queue keeps the order across its wrap-around, takes out only the key it is asked to, and
// drops what comes once it is full.
TEST(InputQueue, KeepsTheOrderDropsOneKeyAndRefusesWhenFull) {
    static InputQueue q{};
    input_clear(q);
    for (int i = 0; i < kInputQueueCap - 3; ++i) {  // moves the head near the end of the ring
        input_push(q, InputEvent{InputKind::Char, u'x', 0});
        input_pop(q);
    }
    const InputEvent events[] = {{InputKind::Char, u'a', 0},           {InputKind::KeyDown, vk::kReturn, 0},
                                 {InputKind::KeyDown, vk::kDown, 0},   {InputKind::KeyUp, vk::kReturn, 0},
                                 {InputKind::Char, vk::kReturn, 0},    {InputKind::KeyDown, vk::kReturn, kModCtrl}};
    for (const InputEvent& e : events) ASSERT_TRUE(input_push(q, e));
    EXPECT_EQ(input_drop_key(q, vk::kReturn), 2) << "two presses, their release, no character";
    std::string left;
    for (int32_t i = 0; const InputEvent* e = input_at(q, i); ++i)
        left += std::to_string(static_cast<int>(e->kind)) + ":" + std::to_string(e->code) + " ";
    EXPECT_EQ(left, "0:97 1:40 0:13 ");
    while (input_push(q, InputEvent{InputKind::Char, u'z', 0})) {
    }
    EXPECT_EQ(q.count, kInputQueueCap);
    EXPECT_EQ(input_front(q)->code, u'a');
    input_clear(q);
    EXPECT_EQ(input_front(q), nullptr);
}

}  // namespace
