// The backends the contract tests run against, each with a fresh sandbox folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/locale.h"
#include "platform/platform.h"

struct ContractBackend {
    Platform platform;
    std::u16string sandbox;  // an empty folder for this test, removed afterwards
    std::shared_ptr<void> owner;
};

bool contract_backend_open(const std::string& name, ContractBackend& out);
void contract_backend_close(ContractBackend& b);

// A process with a visible main window of that title: the fake adds one to its process table, Win32
// starts the marker program (tests/win32/marker) with --window, which needs a display. Its id, or
// 0 when there is none; stop ends it.
uint32_t contract_window_peer_start(ContractBackend& b, const std::u16string& title);
void contract_window_peer_stop(ContractBackend& b, uint32_t pid);

// Sets the user's number format as the regional settings would: the fake's locale, or the real
// user settings through SetLocaleInfoW (a test puts the previous values back the same way).
bool contract_locale_customise(ContractBackend& b, const LocaleNumbers& numbers);

// A contract fixture over one backend (the test's parameter), installed for the length of the test.
class BackendContract : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!contract_backend_open(GetParam(), backend_)) GTEST_SKIP() << GetParam() << " is not available here";
        scope_ = std::make_unique<PlatformScope>(backend_.platform);
    }
    void TearDown() override {
        scope_.reset();
        contract_backend_close(backend_);
    }

    ContractBackend backend_;
    std::unique_ptr<PlatformScope> scope_;
};
