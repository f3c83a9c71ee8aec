// The views with an automation client listening: lists delivered as the workers post them, and
// what the accessibility model says after each frame as one line ("say:2 results selected:Notes").
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/a11y_model.h"
#include "views_fixture.h"

// A result row as the tests spell it: tag and kind default to 0 and kKindSettings, so most cases
// need only {title, subtitle}. The announcement test gives a '?'-tagged row to a three-row list
// and hears "2 results", so such a row is left out of the spoken count.
struct TestRow {
    const char16_t* title;
    const char16_t* subtitle;
    char tag = 0;
    int32_t kind = kKindSettings;
};

class A11yTest : public ViewsTest {
public:
    // The model is reset and listening turned on before the window is marked visible. The closing
    // after_frame drains the first snapshot's events, so each test starts from a baseline that has
    // already been looked at.
    void SetUp() override {
        ViewsTest::SetUp();
        a11y_reset();
        a11y_listening_set(true);
        s().visible = true;
        after_frame();
    }
    // Listening is switched off before the reset, so nothing rebuilds the model between the reset
    // and the views' own teardown.
    void TearDown() override {
        a11y_listening_set(false);
        a11y_reset();
        ViewsTest::TearDown();
    }
    static void type(const char* utf8) {
        for (char16_t c : u16(utf8)) on_char(c);
        frame();
    }
    // Every row gets the target "ms-settings:x" and 100 as its last field. The tag is written onto
    // the row just appended at count - 1, since rowlist_add_fields takes no tag.
    static RowList* list_of(const std::vector<TestRow>& rows) {
        RowList* list = view_list_new();
        for (const TestRow& r : rows) {
            rowlist_add_fields(list, r.title, r.subtitle, nullptr, u"ms-settings:x", r.kind, 100);
            list->items[list->count - 1].tag = r.tag;
        }
        return list;
    }
    // The final list of the newest request, then a frame.
    static void results(const std::vector<TestRow>& rows) {
        // The list is tagged with the newest generation, so the views take it as the answer to the
        // current request and not a stale one.
        on_results(search_generation_newest(), list_of(rows));
        frame();
    }
    static void preview(const std::vector<TestRow>& rows) {
        on_preview(search_generation_newest(), list_of(rows));
        frame();
    }
    static RowList* menu_entries(std::initializer_list<const char16_t*> titles) {
        RowList* list = view_list_new();
        for (const char16_t* t : titles) rowlist_add_fields(list, t, u"", nullptr, nullptr, kKindCopyText, 100);
        return list;
    }
    // Takes a snapshot and throws its events away, for steps whose announcements the test does not
    // check.
    static void after_frame() {
        A11yEvents ev;
        a11y_after_frame(&ev);
    }
    // A frame, then its announcements: kind and the element's name or the spoken text.
    static std::string announced() {
        // Each event becomes "kind:name" joined by spaces, for example "menu-opened say:Context
        // menu: Notepad". The edit box is always printed as "Edit", and a key no longer in the
        // tree prints "?".
        frame();
        A11yEvents ev;
        a11y_after_frame(&ev);
        const A11yTree& t = a11y_current();
        std::string out;
        for (int32_t i = 0; i < ev.count; ++i) {
            const A11yEvent& e = ev.items[i];
            const int32_t n = a11y_find(t, e.key);
            const std::string name =
                n < 0 ? "?" : u8(std::u16string(a11y_text(t, t.nodes[n].name), static_cast<size_t>(t.nodes[n].name.length)));
            if (!out.empty()) out += " ";
            switch (e.kind) {
                case kA11yEventFocus: out += "focus:" + (e.key == kA11yKeyEdit ? std::string("Edit") : name); break;
                case kA11yEventSelected: out += "selected:" + name; break;
                case kA11yEventMenuOpened: out += "menu-opened"; break;
                case kA11yEventMenuClosed: out += "menu-closed"; break;
                case kA11yEventDialogOpened: out += "dialog-opened"; break;
                case kA11yEventNotify: out += "say:" + u8(e.text); break;
            }
        }
        return out;
    }
    // Returns the index of the first shown row of that kind, or -1 when there is none or no list.
    // Tests add it to kA11yKeyRowBase to get the row's automation key.
    static int32_t row_index(int32_t kind) {
        const ShownList& l = view_current_list();
        for (int32_t i = 0; l.rows && i < l.rows->count; ++i)
            if (l.rows->items[i].kind == kind) return i;
        return -1;
    }
    static std::u16string search_request_text() { return read_request().search_text; }
};
