// What the clipboard must do, against the fake natively and against both the fake and Win32 under wine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/backends.h"
#include "core/text.h"

namespace {

// Every case runs once per backend the fixture opens; cb() is that backend's clipboard.
class ClipboardContract : public BackendContract {
protected:
    Clipboard& cb() { return *backend_.platform.clipboard; }
};

TEST_P(ClipboardContract, TextRoundTrips) {
    // The empty string is included, so setting nothing must read back as empty text with Ok, not
    // as NoText.
    const std::u16string cases[] = {
        u"plain text",
        u"caf\u00e9 \U0001F600 \u4e2d\u6587 end",  // a non-BMP character in the middle
        u"",
        u"line one\r\nline two\t",
    };
    for (const auto& text : cases) {
        ASSERT_EQ(cb().set_text(text), ClipboardResult::Ok);
        // Seeded with other text so a get_text that left the string untouched fails the check.
        std::u16string back = u"stale";
        ASSERT_EQ(cb().get_text(back, 1 << 20), ClipboardResult::Ok);
        EXPECT_EQ(back, text);
    }
}

TEST_P(ClipboardContract, ReadsAreCutToTheLimitAndAtTheFirstNul) {
    ASSERT_EQ(cb().set_text(u"abcdef"), ClipboardResult::Ok);
    std::u16string back;
    ASSERT_EQ(cb().get_text(back, 4), ClipboardResult::Ok);
    EXPECT_EQ(back, u"abcd");
    // A limit of zero gives an empty string and still Ok.
    ASSERT_EQ(cb().get_text(back, 0), ClipboardResult::Ok);
    EXPECT_EQ(back, u"");
    // The length is given so the string keeps its embedded NUL; the read stops before it.
    std::u16string with_nul(u"ab\0cd", 5);
    ASSERT_EQ(cb().set_text(with_nul), ClipboardResult::Ok);
    ASSERT_EQ(cb().get_text(back, 100), ClipboardResult::Ok);
    EXPECT_EQ(back, u"ab");
}

TEST_P(ClipboardContract, OneMebibyteOfText) {
    std::u16string big(1 << 20, u'x');
    // Every 997th unit becomes a letter, so a read that dropped or shifted units would differ.
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char16_t>(u'a' + i % 26);
    ASSERT_EQ(cb().set_text(big), ClipboardResult::Ok);
    std::u16string back;
    ASSERT_EQ(cb().get_text(back, big.size() + 10), ClipboardResult::Ok);
    EXPECT_TRUE(back == big);
    // A limit of 1023 keeps the markers at 0 and 997 and cuts the rest.
    ASSERT_EQ(cb().get_text(back, 1023), ClipboardResult::Ok);
    EXPECT_TRUE(back == big.substr(0, 1023));
}

TEST_P(ClipboardContract, AFileListReplacesTheText) {
    ASSERT_EQ(cb().set_text(u"before"), ClipboardResult::Ok);
    std::u16string path = backend_.sandbox + u"\\a.txt";
    // A 20-byte header, then the path.
    std::string payload("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20);
    // Each path unit goes in as two bytes, low byte first.
    for (char16_t c : path) payload += std::string{char(c & 0xFF), char(c >> 8)};
    // Four zero bytes end the list.
    payload.append(4, '\0');
    ASSERT_EQ(cb().set_file_drop(payload), ClipboardResult::Ok);
    std::u16string out;
    // Once a file list is set, the earlier text is no longer readable.
    EXPECT_EQ(cb().get_text(out, 100), ClipboardResult::NoText);
    ASSERT_EQ(cb().set_text(u"after"), ClipboardResult::Ok);
    EXPECT_EQ(cb().get_text(out, 100), ClipboardResult::Ok);
    EXPECT_EQ(out, u"after");
}

// A secret carries the formats that keep it out of clipboard history and cloud sync, and can be
// taken off again only while it is still what the clipboard holds.
TEST_P(ClipboardContract, ASecretIsMarkedAndClearedOnlyWhileItIsThere) {
    // The token given here is what clear_secret must match later.
    ASSERT_EQ(cb().set_secret_text(u"hunter2-secret", 0x1234567890ABCDEFull), ClipboardResult::Ok);
    std::u16string back;
    ASSERT_EQ(cb().get_text(back, 100), ClipboardResult::Ok);
    EXPECT_EQ(back, u"hunter2-secret");
    for (const char16_t* format : {u"ExcludeClipboardContentFromMonitorProcessing", u"CanIncludeInClipboardHistory",
                                   u"CanUploadToCloudClipboard"}) {
        // Seeded with 7 so the check sees format_dword actually write 0.
        uint32_t value = 7;
        EXPECT_TRUE(cb().format_dword(format, value)) << std::string(format, format + text_len(format));
        EXPECT_EQ(value, 0u);
    }
    // A token one lower than the secret's leaves it in place, and the text stays readable.
    EXPECT_EQ(cb().clear_secret(0x1234567890ABCDEEull), ClipboardResult::NoText);  // another secret's token
    ASSERT_EQ(cb().get_text(back, 100), ClipboardResult::Ok);
    EXPECT_EQ(cb().clear_secret(0x1234567890ABCDEFull), ClipboardResult::Ok);
    EXPECT_EQ(cb().get_text(back, 100), ClipboardResult::NoText);

    // Something copied since is left alone, and it carries none of the marks.
    ASSERT_EQ(cb().set_secret_text(u"second", 42), ClipboardResult::Ok);
    ASSERT_EQ(cb().set_text(u"copied by the user"), ClipboardResult::Ok);
    EXPECT_EQ(cb().clear_secret(42), ClipboardResult::NoText);
    ASSERT_EQ(cb().get_text(back, 100), ClipboardResult::Ok);
    EXPECT_EQ(back, u"copied by the user");
    uint32_t value = 0;
    // Text set through set_text carries no history mark, so format_dword reports it absent.
    EXPECT_FALSE(cb().format_dword(u"CanIncludeInClipboardHistory", value));
}

#ifdef _WIN32
// The Win32 backend is instantiated only where _WIN32 is defined.
INSTANTIATE_TEST_SUITE_P(Backends, ClipboardContract, ::testing::Values("fake", "win32"));
#else
INSTANTIATE_TEST_SUITE_P(Backends, ClipboardContract, ::testing::Values("fake"));
#endif

}  // namespace
