// The real hand-off: results posted to a window arrive in its queue with their generation and
// list pointer intact; once the window is gone, posting fails and the lane keeps the result.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "core/arena.h"
#include "core/row.h"
#include "platform/win32/win32_platform.h"
#include "search/result_messages.h"
#include "search/workers.h"
#include "store/options.h"
#include "unit/search_test_sources.h"

namespace {

// A message-only window (parent HWND_MESSAGE) of the built-in STATIC class: it has a queue that
// posts can reach, but it is never shown, so no display is needed.
HWND message_window() {
    return CreateWindowExW(0, L"STATIC", L"kestrune-test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(WindowPostWin32, PostedMessagesReachTheWindowQueue) {
    Platform p = win32_platform();
    HWND hwnd = message_window();
    ASSERT_NE(hwnd, nullptr);
    // window_post sends to whichever window was set here; the test reads the queue back on this
    // thread, which created the window.
    win32_set_result_window(hwnd);
    int payload = 0;
    ASSERT_TRUE(p.window_post->post(WM_APP_RESULTS, 42, &payload));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_APP_RESULTS, WM_APP_RESULTS, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
    // lParam travels through unchanged, so it equals the local's address; the pointer is only
    // compared and never dereferenced.
    EXPECT_EQ(reinterpret_cast<int*>(msg.lParam), &payload);
    DestroyWindow(hwnd);
    // After DestroyWindow the handle is stale and posting fails; once no window is set, posting
    // fails as well.
    EXPECT_FALSE(p.window_post->post(WM_APP_RESULTS, 43, &payload));
    win32_set_result_window(nullptr);
    EXPECT_FALSE(p.window_post->post(WM_APP_RESULTS, 44, &payload));
}

// The lanes on real threads, posting to a real window on this thread.
TEST(WindowPostWin32, LanesPostResultsToTheWindow) {
    Platform p = win32_platform();
    // Only window_post is taken from the Win32 platform; the rest of the test platform stays in
    // place for the scope.
    Platform mixed = platform();
    mixed.window_post = p.window_post;
    PlatformScope scope(mixed);
    options_reset();
    SearchTestSources sources(0);
    sources.world().echo_search = true;
    HWND hwnd = message_window();
    ASSERT_NE(hwnd, nullptr);
    win32_set_result_window(hwnd);
    workers_start();
    search_request("qqq", nullptr);
    // Read after the request, so it is the generation that this request produced; messages from
    // other generations are drained and freed.
    int32_t g = search_generation_newest();
    MSG msg;
    bool got = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < until) {
        // The message range takes every result-message kind from WM_APP_RESULTS through
        // WM_APP_PREVIEW, and each one's lParam is treated as a RowList.
        if (PeekMessageW(&msg, hwnd, WM_APP_RESULTS, WM_APP_PREVIEW, PM_REMOVE)) {
            auto* list = reinterpret_cast<RowList*>(msg.lParam);
            if (msg.message == WM_APP_RESULTS && static_cast<int32_t>(msg.wParam) == g) {
                got = true;
                ASSERT_GE(list->count, 1);
                EXPECT_EQ(u8s(list->items[0].title), "qqq");
            }
            // Every removed message's list is destroyed, whether or not it matched, so none is
            // left behind.
            result_destroy(list);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(got);
    // The lanes are stopped before the window is unset and destroyed, so none of them is still
    // posting while it goes.
    workers_stop();
    win32_set_result_window(nullptr);
    DestroyWindow(hwnd);
}

}  // namespace
