#include "core/background.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Job {
    BackgroundFn work;
    BackgroundFn done;
};

// One start's threads and queues. Each thread holds its own reference, so a thread left inside
// a slow job at stop keeps what it uses until it ends.
struct Pool {
    std::mutex lock;
    std::condition_variable work_cv;
    std::condition_variable idle_cv;
    std::vector<Job> queue;  // newest at the back
    std::deque<BackgroundFn> finished;
    int running = 0;
    int alive = 0;
    bool stopping = false;
    std::atomic<bool> wake_posted{false};
    void (*wake)() = nullptr;
    void (*thread_begin)() = nullptr;
    void (*thread_end)() = nullptr;
};

std::mutex g_pool_lock;
std::shared_ptr<Pool> g_pool;
std::vector<std::thread> g_threads;

std::shared_ptr<Pool> current() {
    std::lock_guard<std::mutex> hold(g_pool_lock);
    return g_pool;
}

void worker(std::shared_ptr<Pool> p) {
    if (p->thread_begin) p->thread_begin();
    std::unique_lock<std::mutex> l(p->lock);
    for (;;) {
        p->work_cv.wait(l, [&] { return p->stopping || !p->queue.empty(); });
        if (p->stopping) break;
        Job job = std::move(p->queue.back());
        p->queue.pop_back();
        ++p->running;
        l.unlock();
        job.work();
        l.lock();
        --p->running;
        if (job.done) p->finished.push_back(std::move(job.done));
        const bool tell = !p->stopping && p->wake && !p->wake_posted.exchange(true);
        p->idle_cv.notify_all();
        if (tell) {
            l.unlock();
            p->wake();
            l.lock();
        }
    }
    l.unlock();
    if (p->thread_end) p->thread_end();
    l.lock();
    --p->alive;
    p->idle_cv.notify_all();
}

}  // namespace

bool background_start(int threads, void (*wake)(), void (*thread_begin)(), void (*thread_end)()) {
    std::lock_guard<std::mutex> hold(g_pool_lock);
    if (g_pool) return true;
    auto p = std::make_shared<Pool>();
    p->wake = wake;
    p->thread_begin = thread_begin;
    p->thread_end = thread_end;
    for (int i = 0; i < threads; ++i) {
        {
            std::lock_guard<std::mutex> l(p->lock);
            ++p->alive;
        }
        try {
            g_threads.emplace_back(worker, p);
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> l(p->lock);
            --p->alive;
            break;
        }
    }
    if (g_threads.empty()) return false;
    g_pool = std::move(p);
    return true;
}

void background_stop(uint64_t wait_ms) {
    std::shared_ptr<Pool> p;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(g_pool_lock);
        p = std::move(g_pool);
        threads.swap(g_threads);
    }
    if (!p) return;
    bool all_out;
    {
        std::unique_lock<std::mutex> l(p->lock);
        p->stopping = true;
        p->queue.clear();
        p->work_cv.notify_all();
        all_out = p->idle_cv.wait_for(l, std::chrono::milliseconds(wait_ms), [&] { return p->alive == 0; });
        p->finished.clear();
    }
    for (std::thread& t : threads) {
        if (all_out) t.join();
        else t.detach();
    }
}

bool background_running() { return current() != nullptr; }

bool background_post(BackgroundFn work, BackgroundFn done) {
    std::shared_ptr<Pool> p = current();
    if (!p || !work) return false;
    {
        std::lock_guard<std::mutex> l(p->lock);
        if (p->stopping) return false;
        p->queue.push_back(Job{std::move(work), std::move(done)});
    }
    p->work_cv.notify_one();
    return true;
}

int background_run_done() {
    std::shared_ptr<Pool> p = current();
    if (!p) return 0;
    p->wake_posted.store(false);
    std::deque<BackgroundFn> done;
    {
        std::lock_guard<std::mutex> l(p->lock);
        done.swap(p->finished);
    }
    for (BackgroundFn& fn : done) fn();
    return static_cast<int>(done.size());
}

int background_busy() {
    std::shared_ptr<Pool> p = current();
    if (!p) return 0;
    std::lock_guard<std::mutex> l(p->lock);
    return static_cast<int>(p->queue.size()) + p->running;
}

bool background_wait_idle(uint64_t wait_ms) {
    std::shared_ptr<Pool> p = current();
    if (!p) return true;
    std::unique_lock<std::mutex> l(p->lock);
    return p->idle_cv.wait_for(l, std::chrono::milliseconds(wait_ms),
                               [&] { return p->queue.empty() && p->running == 0; });
}
