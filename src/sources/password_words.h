// The words passphrases are made of: common English words of 3 to 7 lower-case ASCII letters, at
// least 4096 of them, in alphabetical order (password_words_data.cpp, made by
// tools/make_password_words.py; their licence is in password_words_NOTICE.txt).
#pragma once
#include <span>
#include <string_view>

std::span<const std::u16string_view> password_words();
