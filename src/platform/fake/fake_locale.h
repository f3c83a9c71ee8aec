// The fake machine's regional settings: English (United States) until a test sets others in a line,
// e.g. locale.set(u",", u".", u"3;0", u";") for German.
#pragma once
#include <mutex>

#include "platform/locale.h"

class FakeLocale : public Locale {
public:
    uint32_t numbers(LocaleNumbers& out) override;

    void set(std::u16string_view decimal, std::u16string_view group, std::u16string_view grouping, std::u16string_view list);
    void set(const LocaleNumbers& numbers);
    // Makes numbers() fail with this Win32 error; 0 makes it work again.
    void fail_with(uint32_t error);

private:
    std::mutex mutex_;
    LocaleNumbers numbers_{u".", u",", u"3;0", u","};
    uint32_t error_ = 0;
};
