// Passphrases from the system's own generator under wine: forty of them draw on far more words
// than a short list holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/arena.h"
#include "core/row.h"
#include "core/text.h"
#include "platform/win32/win32_platform.h"
#include "sources/password.h"

namespace {

TEST(RealPassphrases, FortyUseFarMoreThanFortyEightWords) {
    PlatformScope scope{win32_platform()};
    Arena* arena = arena_create(64 * 1024);
    RowList rows;
    rowlist_init(&rows, arena);
    std::set<std::u16string> used;
    for (int i = 0; i < 40; ++i) {
        password_rows(u"words", &rows);
        ASSERT_EQ(rows.items[rows.count - 1].kind, kKindCopyText);
        std::u16string_view text = text_view(rows.items[rows.count - 1].title);
        for (size_t start = 0, dash; (dash = text.find(u'-', start)) != std::u16string_view::npos; start = dash + 1)
            used.emplace(text.substr(start, dash - start));  // every part before a dash is a word
    }
    EXPECT_GT(used.size(), 150u);  // 200 draws from thousands of words
    arena_destroy(arena);
}

}  // namespace
