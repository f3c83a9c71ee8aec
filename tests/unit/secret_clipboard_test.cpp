// A copied password: marked to stay out of clipboard history and cloud sync, and taken off the
// clipboard 30 seconds later if it is still there. Driven the way a user meets it: the "gen" row,
// Enter (or its menu's "Copy title"), then time passing on the fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <string>

#include "actions/actions.h"
#include "actions/context_menu.h"
#include "actions/secret_clipboard.h"
#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/fake/fake_world.h"
#include "sources/password.h"
#include "store/options.h"

namespace {

class SecretClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
        w.files.add_folder(u"C:\\KData");
        options_reset();
        options_load();
        secret_clipboard_reset();
        rowlist_init(&rows, arena);
    }
    void TearDown() override {
        secret_clipboard_reset();
        options_reset();
        arena_destroy(arena);
    }
    // The password row for the text after "gen"; its title is the password.
    const Row& password(const char16_t* text) {
        password_rows(text, &rows);
        return rows.items[rows.count - 1];
    }
    void later(uint64_t ms) {
        w.clock.advance_ms(ms);
        secret_clipboard_poll();
    }

    FakeWorld w;
    PlatformScope scope{w.platform()};
    Arena* arena = arena_create(16 * 1024);
    RowList rows{};
};

TEST_F(SecretClipboard, EnterCopiesItMarkedAndItIsGoneThirtySecondsLater) {
    const Row& row = password(u"words");
    ASSERT_TRUE(action_execute(&row));
    EXPECT_EQ(w.clipboard.text(), text_view(row.title));
    EXPECT_TRUE(w.clipboard.has_secret());
    EXPECT_EQ(secret_clipboard_due_in_ms(), int64_t(kSecretClearMs));
    later(kSecretClearMs - 1);
    EXPECT_TRUE(w.clipboard.has_text());
    later(1);
    EXPECT_FALSE(w.clipboard.has_text());
    EXPECT_EQ(secret_clipboard_due_in_ms(), -1);
}

TEST_F(SecretClipboard, WhatTheUserCopiedSinceIsLeftAlone) {
    ASSERT_TRUE(action_execute(&password(u"24")));
    w.clipboard.put(u"an address the user copied");
    later(kSecretClearMs);
    EXPECT_EQ(w.clipboard.text(), u"an address the user copied");

    // A second password replaces the first one's clearing: it goes at its own time.
    ASSERT_TRUE(action_execute(&password(u"24")));
    later(kSecretClearMs / 2);
    const Row& second = password(u"pin 8");
    ASSERT_TRUE(action_execute(&second));
    later(kSecretClearMs / 2);
    EXPECT_EQ(w.clipboard.text(), text_view(second.title));
    later(kSecretClearMs / 2);
    EXPECT_FALSE(w.clipboard.has_text());
}

TEST_F(SecretClipboard, TheOptionTurnsClearingOffAndIsSaved) {
    options_toggle_clear_clipboard();
    EXPECT_FALSE(options_clear_clipboard());
    const Row& row = password(u"alpha");
    ASSERT_TRUE(action_execute(&row));
    EXPECT_TRUE(w.clipboard.has_secret()) << "still kept out of history";
    EXPECT_EQ(secret_clipboard_due_in_ms(), -1);
    later(10 * kSecretClearMs);
    EXPECT_EQ(w.clipboard.text(), text_view(row.title));

    const std::optional<std::string> saved = w.files.contents(u"C:\\KData\\settings.dat");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("clear_clipboard=0"), std::string::npos);
    options_reset();
    options_load();
    EXPECT_FALSE(options_clear_clipboard());
}

// The launcher's clearer thread does the same on its own once the time has come.
TEST_F(SecretClipboard, TheClearerThreadTakesItOffWhenDue) {
    secret_clipboard_start();
    ASSERT_TRUE(action_execute(&password(u"24")));
    w.clock.advance_ms(kSecretClearMs);
    for (int i = 0; i < 500 && secret_clipboard_due_in_ms() != -1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    secret_clipboard_stop();  // joined: what it did to the clipboard is done
    EXPECT_FALSE(w.clipboard.has_text());

    // At exit a secret still waiting is cleared at once.
    ASSERT_TRUE(action_execute(&password(u"24")));
    secret_clipboard_stop();
    EXPECT_FALSE(w.clipboard.has_text());
}

// The menu's "Copy title" of a password row copies the same password: just as secret. Other rows'
// copies stay plain text.
TEST_F(SecretClipboard, TheMenuCopiesAPasswordAsASecretToo) {
    const Row& row = password(u"16");
    RowList entries;
    rowlist_init(&entries, arena);
    menu_build(&row, &entries, false);
    const int32_t at = menu_find_entry(&entries, kKindCopyText, u"Copy title", nullptr);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(action_execute(&entries.items[at]));
    EXPECT_TRUE(w.clipboard.has_secret());
    EXPECT_EQ(w.clipboard.text(), text_view(row.title));

    Row plain{};
    plain.kind = kKindCopyText;
    plain.target = const_cast<char16_t*>(u"C:\\Docs\\a.txt");
    ASSERT_TRUE(action_execute(&plain));
    EXPECT_FALSE(w.clipboard.has_secret());
    later(kSecretClearMs);
    EXPECT_EQ(w.clipboard.text(), u"C:\\Docs\\a.txt");
}

}  // namespace
