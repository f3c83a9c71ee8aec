// The accessibility tree and its announcements, driven by key scripts through the same handlers
// the window procedure calls: what a screen reader would be given after each frame.
#include <string>

#include "a11y_fixture.h"
#include "ui/a11y_model.h"
#include "ui/confirm_dialog.h"
#include "ui/option_widgets.h"

namespace {

// Gives the names used in the tree dumps; a value outside the listed roles prints "?".
const char* role_name(A11yRole r) {
    switch (r) {
        case kA11yWindow: return "Window";
        case kA11yEdit: return "Edit";
        case kA11yList: return "List";
        case kA11yListItem: return "ListItem";
        case kA11yMenu: return "Menu";
        case kA11yMenuItem: return "MenuItem";
        case kA11yToggle: return "Toggle";
        case kA11yStepper: return "Stepper";
        case kA11yDialog: return "Dialog";
        case kA11yButton: return "Button";
        case kA11yText: return "Text";
        case kA11yGroup: return "Group";
        case kA11yCrumb: return "Crumb";
    }
    return "?";
}

// An A11yText is read as x.length UTF-16 units starting at a11y_text(t, x), then converted to
// UTF-8.
std::string text_of(const A11yTree& t, A11yText x) { return u8(std::u16string(a11y_text(t, x), static_cast<size_t>(x.length))); }

// One line per node, indented by depth: role 'name' =value (help) [flags] #position/size.
void dump(const A11yTree& t, int32_t i, int depth, std::string& out) {
    // Children are followed from first_child through next until a negative index, one level deeper
    // each, two spaces per level. For example, a row at depth 2 prints "    ListItem 'Notepad'
    // (C:\Windows\notepad.exe) #1/3".
    const A11yNode& n = t.nodes[i];
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + role_name(n.role) + " '" + text_of(t, n.name) + "'";
    if (n.value.length) out += " =" + text_of(t, n.value);
    if (n.help.length) out += " (" + text_of(t, n.help) + ")";
    if (n.flags & kA11ySelected) out += " [selected]";
    if (n.flags & kA11yFocused) out += " [focused]";
    if (n.flags & kA11yToggledOn) out += " [on]";
    if (n.flags & kA11yOffscreen) out += " [offscreen]";
    // Position and set size are printed only when set_size is non-zero, so the window, edit and
    // list lines carry none.
    if (n.set_size) out += " #" + std::to_string(n.position) + "/" + std::to_string(n.set_size);
    out += "\n";
    for (int32_t c = n.first_child; c >= 0; c = t.nodes[c].next) dump(t, c, depth + 1, out);
}

// Starts at node 0, the window, unless a node index such as the menu's or the dialog's is given.
std::string tree_text(int32_t from_node = 0) {
    std::string out;
    dump(a11y_current(), from_node, 0, out);
    return out;
}

}  // namespace

// "no" then three rows: Down moves the selection from Notepad (row 0) to Notes (row 1). Guide has
// an empty subtitle, so no help is printed for it, yet it still counts in the set size of 3.
TEST_F(A11yTest, SearchTreeNamesTheBoxTheListAndEachRow) {
    type("no");
    results({{u"Notepad", u"C:\\Windows\\notepad.exe"}, {u"Notes", u"C:\\Notes"}, {u"Guide", u"", '?'}});
    key(vk::kDown);
    after_frame();
    EXPECT_EQ(tree_text(),
              "Window 'Kestrune'\n"
              "  Edit 'Search' =no [focused]\n"
              "  List 'Results'\n"
              "    ListItem 'Notepad' (C:\\Windows\\notepad.exe) #1/3\n"
              "    ListItem 'Notes' (C:\\Notes) [selected] #2/3\n"
              "    ListItem 'Guide' #3/3\n");
    // Rows lie where the frame draws them, one row height apart, inside the list.
    const A11yTree& t = a11y_current();
    // Row nodes are keyed kA11yKeyRowBase plus the row index, so base + 1 is the second row.
    const A11yNode& first = t.nodes[a11y_find(t, kA11yKeyRowBase)];
    const A11yNode& second = t.nodes[a11y_find(t, kA11yKeyRowBase + 1)];
    EXPECT_EQ(first.bounds.y, list_top());
    EXPECT_EQ(second.bounds.y - first.bounds.y, row_height());
    // a11y_hit returns the node index under a point: 5 px into the second row finds that row, and
    // 40 px into the box finds the edit.
    EXPECT_EQ(a11y_hit(t, second.bounds.x + 5, second.bounds.y + 5), a11y_find(t, kA11yKeyRowBase + 1));
    EXPECT_EQ(a11y_hit(t, s().box_x + 40, s().box_y + 5), a11y_find(t, kA11yKeyEdit));
    EXPECT_EQ(a11y_focus(t), a11y_find(t, kA11yKeyEdit));
}

// With 12 rows, row 11 lies below the visible area and row 6 does not. End moves the selection to
// the last row, and the list scrolls so that row 0 goes off screen instead.
TEST_F(A11yTest, RowsScrolledAwayAreOffscreenAndNotHit) {
    std::vector<TestRow> many;
    for (int i = 0; i < 12; ++i) many.push_back({u"Row", u""});
    results(many);
    after_frame();
    const A11yTree& t = a11y_current();
    const A11yNode& last = t.nodes[a11y_find(t, kA11yKeyRowBase + 11)];
    EXPECT_TRUE(last.flags & kA11yOffscreen);
    EXPECT_EQ(last.set_size, 12);
    EXPECT_FALSE(t.nodes[a11y_find(t, kA11yKeyRowBase + 6)].flags & kA11yOffscreen);
    key(vk::kEnd);
    after_frame();
    const A11yTree& u = a11y_current();
    EXPECT_FALSE(u.nodes[a11y_find(u, kA11yKeyRowBase + 11)].flags & kA11yOffscreen);
    EXPECT_TRUE(u.nodes[a11y_find(u, kA11yKeyRowBase)].flags & kA11yOffscreen);
}

// What is said after each step of a script: previews and keystrokes say nothing, the final list
// says its count once, a move says the row, a view or the menu says its name.
TEST_F(A11yTest, AnnouncementsFollowTheKeys) {
    // Hiding the window and showing it again is what produces the focus event on the edit box.
    EXPECT_EQ(announced(), "");  // the first frame after a client came only looks
    s().visible = false;
    announced();
    s().visible = true;
    EXPECT_EQ(announced(), "focus:Edit");

    // Typing and a preview stay silent. Only the final list speaks, and the '?' row leaves "2
    // results" out of three.
    type("n");
    EXPECT_EQ(announced(), "");
    preview({{u"Preview", u""}});
    EXPECT_EQ(announced(), "");
    type("o");
    results({{u"Notepad", u""}, {u"Notes", u""}, {u"Hint", u"", '?'}});
    EXPECT_EQ(announced(), "say:2 results");
    EXPECT_EQ(announced(), "");  // once per list
    key(vk::kDown);
    EXPECT_EQ(announced(), "selected:Notes");
    key(vk::kUp);
    EXPECT_EQ(announced(), "selected:Notepad");

    // An empty final list says "No results". Backspace and a frame start a new request, whose
    // single row is spoken in the singular.
    type("x");
    results({});
    EXPECT_EQ(announced(), "say:No results");
    key(vk::kBack);
    frame();
    results({{u"Notepad", u""}});
    EXPECT_EQ(announced(), "say:1 result");

    // The menu is named "Context menu: " plus the title given to view_menu_open, and its first
    // entry starts selected.
    view_menu_open(menu_entries({u"Open", u"Copy path"}), u"Notepad");
    EXPECT_EQ(announced(), "menu-opened say:Context menu: Notepad");
    EXPECT_EQ(tree_text(a11y_find(a11y_current(), kA11yKeyMenu)),
              "Menu 'Context menu: Notepad'\n"
              "  MenuItem 'Open' [selected] #1/2\n"
              "  MenuItem 'Copy path' #2/2\n");
    key(vk::kDown);
    EXPECT_EQ(announced(), "selected:Copy path");
    key(vk::kEscape);
    EXPECT_EQ(announced(), "menu-closed");

    // Ctrl+O opens the options view and Escape goes back; each view change speaks the view's name.
    key('O', kModCtrl);
    EXPECT_EQ(announced(), "say:Options");
    key(vk::kEscape);
    EXPECT_EQ(announced(), "say:Results");
}

// With no listener, a11y_after_frame returns false and yields no events. A client that arrives
// later first gets a silent baseline frame, and Down on a one-row list changes nothing to say.
TEST_F(A11yTest, NothingIsBuiltWhileNoClientListens) {
    a11y_listening_set(false);
    a11y_reset();
    type("no");
    results({{u"Notepad", u""}});
    A11yEvents ev;
    EXPECT_FALSE(a11y_after_frame(&ev));
    EXPECT_EQ(ev.count, 0);
    // A client arriving later hears only what changes from then on.
    a11y_listening_set(true);
    EXPECT_EQ(announced(), "");
    key(vk::kDown);
    EXPECT_EQ(announced(), "");  // one row: the selection stays
}

// The options view is expected to hold 5 toggles and 4 steppers. Each node's row field indexes the
// shown list's rows, so its on flag can be checked against option_toggle_on for that row.
TEST_F(A11yTest, OptionsAreTogglesAndSteppersWithTheirValues) {
    key('O', kModCtrl);
    frame();
    after_frame();
    const A11yTree& t = a11y_current();
    int32_t toggles = 0, steppers = 0;
    for (int32_t i = 0; i < t.count; ++i) {
        const A11yNode& n = t.nodes[i];
        if (n.role == kA11yToggle) {
            ++toggles;
            const Row& row = view_current_list().rows->items[n.row];
            EXPECT_EQ(static_cast<bool>(n.flags & kA11yToggledOn), option_toggle_on(&row)) << text_of(t, n.name);
        }
        if (n.role == kA11yStepper) ++steppers;
    }
    EXPECT_EQ(toggles, 5);
    EXPECT_EQ(steppers, 4);
    const int32_t width = a11y_find(t, kA11yKeyRowBase + static_cast<uint32_t>(row_index(kKindOptWidth)));
    ASSERT_GE(width, 0);
    EXPECT_EQ(text_of(t, t.nodes[width].name), "Width");
    EXPECT_EQ(text_of(t, t.nodes[width].value), "768px");

    // Toggling through the client flips and saves the option as Enter does.
    const uint32_t stay = kA11yKeyRowBase + static_cast<uint32_t>(row_index(kKindOptStayOpen));
    // The state is read before the toggle, so the check after the frame can expect the opposite;
    // the next snapshot must then show the flipped flag.
    const bool before = option_toggle_on(row_of(kKindOptStayOpen));
    ASSERT_TRUE(a11y_toggle(stay));
    frame();
    EXPECT_NE(option_toggle_on(row_of(kKindOptStayOpen)), before);
    after_frame();
    const A11yTree& u = a11y_current();
    EXPECT_EQ(static_cast<bool>(u.nodes[a11y_find(u, stay)].flags & kA11yToggledOn), !before);
    // A stepper is no toggle.
    EXPECT_FALSE(a11y_toggle(kA11yKeyRowBase + static_cast<uint32_t>(row_index(kKindOptWidth))));
}

// Setting the edit's value replaces the box text and, after a frame, the text of the search
// request; an empty value clears both. The list takes no value.
TEST_F(A11yTest, ClientActionsWorkAsTheUsersInput) {
    ASSERT_TRUE(a11y_set_value(kA11yKeyEdit, u"calc", 4));
    frame();
    EXPECT_EQ(std::string(s().box.text, static_cast<size_t>(s().box.length)), "calc");
    EXPECT_EQ(u8(search_request_text()), "calc");
    ASSERT_TRUE(a11y_set_value(kA11yKeyEdit, u"", 0));
    EXPECT_EQ(s().box.length, 0);
    frame();
    EXPECT_EQ(u8(search_request_text()), "");
    EXPECT_FALSE(a11y_set_value(kA11yKeyList, u"x", 1));

    results({{u"One", u""}, {u"Two", u""}});
    // Selecting row 1 moves the view's selection there; key base + 2 names no row and is refused.
    // Invoking row 0 leaves "One" pending as the row to run.
    EXPECT_TRUE(a11y_select(kA11yKeyRowBase + 1));
    EXPECT_EQ(view_current_list().selection, 1);
    EXPECT_FALSE(a11y_select(kA11yKeyRowBase + 2));  // no such row
    EXPECT_TRUE(a11y_invoke(kA11yKeyRowBase));
    ASSERT_TRUE(s().pending.set);
    EXPECT_EQ(u8(s().pending.row.title), "One");
    // Keys still waiting for a list keep the box as it is: the text would jump under them.
    s().pending.set = false;
    type("z");
    key(vk::kReturn);
    EXPECT_FALSE(a11y_set_value(kA11yKeyEdit, u"other", 5));
    EXPECT_EQ(std::string(s().box.text, static_cast<size_t>(s().box.length)), "z");
}

// Return on a kKindShutdown row opens the confirmation dialog instead of running the row. Focus
// starts on No, and invoking No closes the dialog and drops the pending row, so focus goes back to
// the edit box.
TEST_F(A11yTest, TheConfirmationDialogIsAWindowWithTwoButtons) {
    results({{u"Shut down", u"", 0, kKindShutdown}});
    after_frame();
    key(vk::kReturn);
    frame();
    EXPECT_EQ(announced(), "dialog-opened say:Shut down this computer? focus:No");
    EXPECT_EQ(tree_text(a11y_find(a11y_current(), kA11yKeyDialog)),
              "Dialog 'Confirm'\n"
              "  Text 'Shut down this computer?'\n"
              "  Text 'All open apps will close and the PC will power off. Unsaved work may be lost.'\n"
              "  Button 'Confirm'\n"
              "  Button 'No' [focused]\n");
    const A11yTree& t = a11y_current();
    const A11yNode& no = t.nodes[a11y_find(t, kA11yKeyNo)];
    EXPECT_EQ(a11y_hit(t, no.bounds.x + 2, no.bounds.y + 2), a11y_find(t, kA11yKeyNo));
    EXPECT_TRUE(a11y_invoke(kA11yKeyNo));
    frame();
    EXPECT_FALSE(s().dialog_open);
    EXPECT_FALSE(s().pending.set);
    EXPECT_EQ(announced(), "focus:Edit");
}

// Ctrl+X switches to the help view: the list node is named "Help" and each of its children is
// plain text.
TEST_F(A11yTest, TheHelpSheetIsText) {
    key('X', kModCtrl);
    frame();
    ASSERT_EQ(s().view, kViewHelp);
    after_frame();
    const A11yTree& t = a11y_current();
    const A11yNode& list = t.nodes[a11y_find(t, kA11yKeyList)];
    EXPECT_EQ(text_of(t, list.name), "Help");
    ASSERT_GE(list.first_child, 0);
    for (int32_t c = list.first_child; c >= 0; c = t.nodes[c].next) EXPECT_EQ(t.nodes[c].role, kA11yText);
}

// 0 gives "No results", 1 the singular, and any other count "<n> results", written into a 32-unit
// buffer.
TEST_F(A11yTest, CountTexts) {
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{0, "No results"}, {1, "1 result"}, {2, "2 results"}, {50, "50 results"}};
    for (const auto& c : cases) {
        char16_t buf[32];
        a11y_count_text(c.n, buf, 32);
        EXPECT_EQ(u8(buf), c.text);
    }
}
