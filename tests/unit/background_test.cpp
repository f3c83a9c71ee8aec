/*
 * Tests the background job runner. Jobs posted after background_start run on worker threads,
 * newest first. Their done parts wait until the posting thread calls background_run_done, which
 * runs them there in the same order and returns how many ran. A Gate holds a worker inside a job
 * so the test can fill the queue behind it. The fixture zeroes the wake counter before each test
 * and stops the runner after it, so a test that fails midway leaves no workers running into the
 * next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/background.h"

namespace {

// A gate a job waits at until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;
    void pass() {
        std::unique_lock<std::mutex> l(m);
        // Counting and notifying before blocking lets wait_for_waiters see that the job has
        // arrived; one condition variable serves both waits, so notify_all is needed.
        ++waiting;
        cv.notify_all();
        cv.wait(l, [&] { return open; });
    }
    void wait_for_waiters(int n) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return waiting >= n; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            open = true;
        }
        // Notifying after the lock is dropped wakes the held job into an unlocked mutex.
        cv.notify_all();
    }
};

std::atomic<int> g_wakes{0};

class Background : public ::testing::Test {
protected:
    void SetUp() override { g_wakes = 0; }
    void TearDown() override { background_stop(); }
};

TEST_F(Background, WorkRunsElsewhereAndItsDonePartOnTheCallerNewestFirst) {
    EXPECT_FALSE(background_post([] {}));  // not started: nothing is queued
    ASSERT_TRUE(background_start(1, [] { ++g_wakes; }));
    Gate gate;
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id worked_on;
    ASSERT_TRUE(background_post([&] {
        worked_on = std::this_thread::get_id();
        gate.pass();
    }));
    gate.wait_for_waiters(1);  // the only thread is held: the next three queue up
    std::vector<int> order, done_order;
    std::vector<std::thread::id> done_on;
    for (int i = 1; i <= 3; ++i)
        background_post([&order, i] { order.push_back(i); },
                        [&done_order, &done_on, i] {
                            done_order.push_back(i);
                            done_on.push_back(std::this_thread::get_id());
                        });
    // The held job plus the three queued behind it.
    EXPECT_EQ(background_busy(), 4);
    gate.release();
    ASSERT_TRUE(background_wait_idle(10000));
    EXPECT_NE(worked_on, here);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));  // newest first
    EXPECT_TRUE(done_order.empty());               // nothing of it ran here yet
    EXPECT_GE(g_wakes.load(), 1);
    EXPECT_EQ(background_run_done(), 3);
    EXPECT_EQ(done_order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(done_on, (std::vector<std::thread::id>(3, here)));
    EXPECT_EQ(background_run_done(), 0);
}

TEST_F(Background, StopDoesNotWaitForAStuckJobAndItsDonePartNeverRuns) {
    ASSERT_TRUE(background_start(2, nullptr));
    auto gate = std::make_shared<Gate>();  // outlives the test: the stuck thread still holds it
    bool done_ran = false;
    background_post([gate] { gate->pass(); }, [&done_ran] { done_ran = true; });
    gate->wait_for_waiters(1);
    // Stop returns once its short wait runs out, with the job still blocked in the gate.
    background_stop(50);
    EXPECT_FALSE(background_running());
    EXPECT_FALSE(background_post([] {}));
    // Releasing the stuck worker lets it finish, but its done part has been dropped, so nothing is
    // left for run_done.
    gate->release();
    EXPECT_EQ(background_run_done(), 0);
    EXPECT_FALSE(done_ran);
    // A new start works as the first did.
    ASSERT_TRUE(background_start(1, nullptr));
    int ran = 0;
    background_post([&ran] { ++ran; });
    ASSERT_TRUE(background_wait_idle(10000));
    EXPECT_EQ(ran, 1);
}

}  // namespace
