/*
 * Keeps the fake regional number settings under one mutex, so a test thread can change them, or
 * force a failure, while another thread reads them.
 */
#include "platform/fake/fake_locale.h"

uint32_t FakeLocale::numbers(LocaleNumbers& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // While a failure is set, the caller gets empty settings along with the error, not the last
    // ones stored.
    if (error_) {
        out = LocaleNumbers{};
        return error_;
    }
    out = numbers_;
    return 0;
}

void FakeLocale::set(std::u16string_view decimal, std::u16string_view group, std::u16string_view grouping,
                     std::u16string_view list) {
    set(LocaleNumbers{std::u16string(decimal), std::u16string(group), std::u16string(grouping), std::u16string(list)});
}

void FakeLocale::set(const LocaleNumbers& numbers) {
    std::lock_guard<std::mutex> lock(mutex_);
    numbers_ = numbers;
}

void FakeLocale::fail_with(uint32_t error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
}
