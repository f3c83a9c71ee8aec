// The context menu as a layer over the list, and Enter pressed before the newest rows are shown,
// both driven through the handlers the window procedure calls.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "actions/context_menu.h"
#include "actions/shell_verbs.h"
#include "actions/verb_thread.h"
#include "core/row.h"
#include "core/text.h"
#include "search/workers.h"
#include "store/pins.h"
#include "store/verb_cache.h"
#include "store_fixture.h"
#include "ui/activation.h"
#include "ui/fake_text_measure.h"
#include "ui/keys.h"
#include "ui/main_view.h"
#include "ui/menu_layer.h"
#include "ui/metrics.h"
#include "ui/renderer.h"
#include "ui/terminal_chooser.h"

namespace {

constexpr const char16_t* kFile = u"C:\\Docs\\report.txt";

ShellVerb verb(const char16_t* name, const char16_t* label) {
    ShellVerb v{};
    std::u16string_view(name).copy(v.verb, 127);
    std::u16string_view(label).copy(v.label, 127);
    return v;
}

// The files whose verbs the shell-verb system was asked for (on the verb thread).
std::mutex listed_lock;
std::vector<std::string> listed;

class MenuLayerTest : public StoreTest {
public:
    void SetUp() override {
        StoreTest::SetUp();
        world.files.add_file(kFile, "text");
        dpi_set(96);
        metrics_width_set(768);
        metrics_rows_set(7);
        renderer_init(ui_ctx());
        view_free_all();
        saved_verbs = shell_verb_system();
        view_show_reset();
        frame();
    }
    void TearDown() override {
        view_show_reset();
        view_free_all();
        // A verb job still running is done with the fake machine before it goes.
        verb_thread_stop();
        verb_thread_restart();
        shell_verb_system() = saved_verbs;
        StoreTest::TearDown();
    }

    ViewState& s() { return view_state(); }
    void frame() {
        ui_frame_begin(ui_ctx());
        view_frame(ui_ctx(), window_width(), window_height());
        ui_frame_end(ui_ctx());
    }
    void key(int vk, int mods = 0) {
        on_key_down(vk, mods);
        on_key_up(vk, mods);
        frame();
    }
    void type(const char* utf8, bool paint = true) {
        for (char16_t c : u16(utf8)) on_char(c);
        if (paint) frame();
    }
    // Rows titled prefix0, prefix1, ...; row 1 is the text file.
    static RowList* rows(int n, const char* prefix) {
        RowList* list = view_list_new();
        for (int i = 0; i < n; ++i) {
            const std::u16string title = u16(prefix) + u16(std::to_string(i));
            const char16_t* path = i == 1 ? kFile : nullptr;
            rowlist_add_fields(list, title.c_str(), u"somewhere", path, path, kKindOpen, 100 - i);
        }
        return list;
    }
    std::string title_at(int i) {
        const ShownList& l = view_current_list();
        return l.rows && i >= 0 && i < l.rows->count ? u8(text_view(l.rows->items[i].title)) : "";
    }
    std::string box() { return std::string(s().box.text, static_cast<size_t>(s().box.length)); }

    FakeTextScope text;
    ShellVerbSystem saved_verbs;
};

TEST_F(MenuLayerTest, TabThenEscapeRestoresTheList) {
    // Explorer's side plays no verbs and notes the file it was asked about.
    shell_verb_system().list = [](const char16_t* path, ShellVerb*, int32_t) {
        std::lock_guard<std::mutex> hold(listed_lock);
        listed.push_back(u8(text_view(path)));
        return 0;
    };
    listed.clear();
    world.window.open_window();
    type("rep");
    on_results(search_generation_newest(), rows(4, "Item "));
    key(vk::kDown);
    ASSERT_EQ(view_current_list().selection, 1);
    key(vk::kTab);
    ASSERT_TRUE(s().menu.open);
    EXPECT_EQ(title_at(0), "Open");
    EXPECT_EQ(box(), "") << "the box filters the entries";
    EXPECT_EQ(u8(text_view(s().menu.target.title)), "Item 1") << "the menu keeps a copy of its row";
    // The verb thread is asked for the file's verbs and answers this menu.
    PostedMessage answer;
    ASSERT_TRUE(world.window.wait(answer, 20000));
    shell_verb_system() = saved_verbs;  // later menus ask nothing
    ASSERT_EQ(answer.message, WM_APP_VERBS);
    auto* job = static_cast<VerbJob*>(answer.lparam);
    EXPECT_EQ(job->generation, s().menu.generation);
    EXPECT_EQ(u8(text_view(job->target)), u8(kFile));
    EXPECT_EQ(u8(text_view(job->type_key)), "file:.txt");
    verb_job_free(job);
    {
        std::lock_guard<std::mutex> hold(listed_lock);
        EXPECT_EQ(listed, std::vector<std::string>{u8(kFile)});
    }

    // Typing filters while keeping the selected entry.
    key(vk::kDown);
    key(vk::kDown);
    ASSERT_EQ(title_at(view_current_list().selection), "Open with...");
    type("o");
    EXPECT_EQ(title_at(view_current_list().selection), "Open with...");
    type("py");  // "opy": only the copy entries
    EXPECT_EQ(title_at(0), "Copy path");

    key(vk::kEscape);
    EXPECT_FALSE(s().menu.open);
    EXPECT_EQ(title_at(1), "Item 1");
    EXPECT_EQ(view_current_list().selection, 1);
    EXPECT_EQ(box(), "rep");
    EXPECT_EQ(s().box.caret, 3);
    EXPECT_FALSE(s().hide_requested);
}

TEST_F(MenuLayerTest, VerbsFromTheCacheAtOnceAndLateAnswersDropped) {
    const ShellVerb cached[] = {verb(u"edit", u"Edit"), verb(u"print", u"Print")};
    verb_cache_load();
    verb_cache_store(u"file:.txt", cached, 2);
    on_results(search_generation_newest(), rows(3, "Item "));
    key(vk::kDown);
    key(vk::kTab);
    ASSERT_TRUE(s().menu.open);
    EXPECT_TRUE(s().menu.verbs_merged);
    const int32_t count = view_row_count();
    EXPECT_GE(menu_find_entry(s().menu.entries, kKindShellVerb, u"Print", u"print"), 0);

    const ShellVerb fresh[] = {verb(u"edit", u"Edit"), verb(u"print", u"Print"), verb(u"scan", u"Scan with Guard")};
    const int32_t gen = s().menu.generation;
    menu_on_verbs(gen - 1, kFile, fresh, 3, false);
    EXPECT_EQ(view_row_count(), count) << "an answer for an older menu is dropped";
    menu_on_verbs(gen, u"C:\\Docs\\other.txt", fresh, 3, false);
    EXPECT_EQ(view_row_count(), count) << "an answer for another file is dropped";
    menu_on_verbs(gen, kFile, fresh, 3, false);
    EXPECT_EQ(view_row_count(), count + 1);
    EXPECT_EQ(verb_cache_at(verb_cache_find(u"file:.txt"))->count, 3) << "changed verbs are cached";
    EXPECT_TRUE(file(u"shell_verbs.dat").has_value());

    // After the menu closed, its generation is over.
    key(vk::kEscape);
    key(vk::kTab);
    const int32_t reopened = view_row_count();
    menu_on_verbs(gen, kFile, fresh, 3, false);
    EXPECT_EQ(view_row_count(), reopened);
}

// A verb cached for the type that the fresh answer no longer has (its program was removed, or it
// does not apply to this file) leaves the open menu and the cache; one the answer keeps stays.
TEST_F(MenuLayerTest, VerbsMissingFromTheFreshAnswerLeaveTheMenuAndTheCache) {
    const ShellVerb cached[] = {verb(u"edit", u"Edit"), verb(u"gone", u"Open in Gone"), verb(u"print", u"Print")};
    verb_cache_load();
    verb_cache_store(u"file:.txt", cached, 3);
    on_results(search_generation_newest(), rows(3, "Item "));
    key(vk::kDown);
    key(vk::kTab);
    ASSERT_TRUE(s().menu.open);
    ASSERT_GE(menu_find_entry(s().menu.entries, kKindShellVerb, u"Open in Gone", u"gone"), 0);

    const ShellVerb fresh[] = {verb(u"edit", u"Edit"), verb(u"print", u"Print"), verb(u"scan", u"Scan")};
    menu_on_verbs(s().menu.generation, kFile, fresh, 3, false);
    frame();
    EXPECT_LT(menu_find_entry(s().menu.entries, kKindShellVerb, u"Open in Gone", u"gone"), 0);
    for (const ShellVerb& v : fresh)
        EXPECT_GE(menu_find_entry(s().menu.entries, kKindShellVerb, v.label, v.verb), 0) << u8(v.label);
    for (int32_t i = 0; i < view_row_count(); ++i) EXPECT_NE(title_at(i), "Open in Gone");
    const VerbCacheEntry* entry = verb_cache_at(verb_cache_find(u"file:.txt"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->count, 3);
    for (int32_t i = 0; i < entry->count; ++i) EXPECT_NE(u8(entry->verbs[i].verb), "gone");
    const std::optional<std::string> saved = file(u"shell_verbs.dat");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->find("gone"), std::string::npos);

    // The next menu of the type starts without it.
    key(vk::kEscape);
    key(vk::kTab);
    ASSERT_TRUE(s().menu.open);
    EXPECT_LT(menu_find_entry(s().menu.entries, kKindShellVerb, u"Open in Gone", u"gone"), 0);
}

// Verbs arrive while the user filters and moves: the text and the selected entry stay, the new
// verbs join the filtered list, and the icon pass gives the verb entries their icons.
TEST_F(MenuLayerTest, LateVerbsKeepTheFilterAndTheSelection) {
    on_results(search_generation_newest(), rows(3, "Item "));
    key(vk::kDown);
    key(vk::kTab);
    ASSERT_TRUE(s().menu.open);
    type("op");
    key(vk::kDown);
    const std::string selected = title_at(view_current_list().selection);
    ASSERT_FALSE(selected.empty());
    const int32_t shown = view_row_count();

    ShellVerb fresh[] = {verb(u"orbit", u"Open in Orbit"), verb(u"scan", u"Scan"), verb(u"copy", u"Copy")};
    const int32_t gen = s().menu.generation;
    menu_on_verbs(gen, kFile, fresh, 3, false);
    frame();
    EXPECT_EQ(box(), "op");
    EXPECT_EQ(title_at(view_current_list().selection), selected);
    EXPECT_EQ(view_row_count(), shown + 1) << "only the verb that matches the filter shows";
    const int32_t orbit = menu_find_entry(s().menu.entries, kKindShellVerb, u"Open in Orbit", u"orbit");
    ASSERT_GE(orbit, 0);
    EXPECT_LT(menu_find_entry(s().menu.entries, kKindShellVerb, u"Copy", u"copy"), 0) << "a blocked verb";
    EXPECT_EQ(s().menu.entries->items[orbit].icon_source ? u8(text_view(s().menu.entries->items[orbit].icon_source)) : "",
              u8(kFile))
        << "until its own icon comes, a verb shows the file's";

    std::u16string_view(u"C:\\Tools\\orbit.exe").copy(fresh[0].icon, 259);
    menu_on_verbs(gen, kFile, fresh, 3, true);
    frame();
    const int32_t again = menu_find_entry(s().menu.entries, kKindShellVerb, u"Open in Orbit", u"orbit");
    ASSERT_GE(again, 0);
    EXPECT_EQ(u8(text_view(s().menu.entries->items[again].icon_source)), "C:\\Tools\\orbit.exe");
    EXPECT_EQ(box(), "op");
    EXPECT_EQ(title_at(view_current_list().selection), selected);
    EXPECT_EQ(view_row_count(), shown + 1) << "the icon pass adds nothing";
    const VerbCacheEntry* cached = verb_cache_at(verb_cache_find(u"file:.txt"));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(u8(cached->verbs[0].icon), "C:\\Tools\\orbit.exe") << "the cache learns the icon";
}

TEST_F(MenuLayerTest, PinFromTheMenuRebuildsItForTheSameRow) {
    options_toggle_stay_open();
    on_results(search_generation_newest(), rows(3, "Item "));
    key(vk::kDown);
    key(vk::kTab);
    type("pin");
    ASSERT_EQ(title_at(0), "Pin to Quick Access");
    key(vk::kReturn);
    Row r;
    int32_t mods;
    ASSERT_TRUE(view_take_pending(&r, &mods));
    ASSERT_TRUE(s().running.from_menu);
    EXPECT_EQ(pin_toggle(kFile, nullptr, u"Item 1", nullptr, kKindOpen), 1);  // what the action does
    after_action(&r, true);
    ASSERT_TRUE(s().menu.open) << "a pin keeps the menu open";
    EXPECT_EQ(menu_usage_count(kKindPinToggle, u"Pin to Quick Access", nullptr), 1);
    EXPECT_EQ(menu_find_entry(s().menu.entries, kKindPinToggle, u"Remove from Quick Access", nullptr), 0)
        << "rebuilt for the row, with the used entry first";
    EXPECT_EQ(u8(text_view(s().menu.target.title)), "Item 1");
    EXPECT_FALSE(s().hide_requested);
}

TEST_F(MenuLayerTest, ChooseShellHandsTheFolderOver) {
    RowList* entries = view_list_new();
    rowlist_add_fields(entries, u"Choose shell...", u"All shells and profiles", nullptr, u"C:\\Docs", kKindChooseShell, 100);
    view_menu_open(entries, u"Docs");
    frame();
    key(vk::kReturn);
    EXPECT_EQ(s().view, kViewTerminal);
    EXPECT_EQ(u8(text_view(terminal_chooser_folder())), "C:\\Docs");
    EXPECT_FALSE(s().menu.open);
    EXPECT_FALSE(s().pending.set);
}

// Ctrl+Enter after typing and a move waits for the new rows too, and acts on the row moved to.
TEST_F(MenuLayerTest, HeldEnterKeepsAMoveMadeAfterTyping) {
    on_results(search_generation_newest(), rows(3, "Old "));
    type("n");
    key(vk::kDown);
    key(vk::kReturn, kModCtrl);  // Ctrl+Enter on the second row waits too
    EXPECT_FALSE(s().pending.set);
    on_results(search_generation_newest(), rows(3, "New "));
    Row r;
    int32_t mods;
    ASSERT_TRUE(view_take_pending(&r, &mods));
    EXPECT_EQ(r.kind, kKindContainingFolder) << "Ctrl+Enter on the file row of the new list";
    EXPECT_EQ(text_view(r.target), std::u16string_view(kFile));
}

}  // namespace
