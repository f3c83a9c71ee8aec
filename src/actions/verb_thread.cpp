/*
 * Lists verbs on one worker thread that is started on first use and holds at most one waiting job.
 * verb_request makes a job, and verb_thread_post puts it in the single pending slot, starting the
 * thread and its loop on first use and discarding any job it displaces. thread_main pumps
 * messages, takes the slot under the lock and runs the job, or else waits on the loop.
 * verb_thread_stop sets the leave flag, wakes the loop and waits a bounded time before joining or
 * detaching the thread.
 */
#include "actions/verb_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "actions/shell_verbs.h"
#include "core/auto_event.h"
#include "core/text.h"
#include "platform/platform.h"

namespace {

// How long verb_thread_stop waits for the running job to return before leaving the thread behind.
constexpr auto kStopWait = std::chrono::seconds(3);

// The loop used when no maker is installed: no apartment and no message pumping, only an event to
// wait on and wake.
class EventLoop : public VerbLoop {
public:
    void wait() override { event_.wait(); }
    void wake() override { event_.signal(); }

private:
    AutoEvent event_;
};

// One thread's leave flag (guarded by the slot's lock) and exit notice; shared with the thread so
// that one left behind at stop still has its own.
struct Exit {
    bool leave = false;
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
};

// The single thread's state, reached through vt(). While started is true, thread, loop and exit
// are all set.
struct VerbThread {
    std::mutex lock;  // guards everything below but the thread object, which only post and stop touch
    VerbJob* pending = nullptr;
    VerbJobFn pending_run = nullptr;
    VerbJobFn pending_discard = nullptr;
    bool started = false;
    bool stopped = false;  // posts fail
    VerbLoop* loop = nullptr;
    std::shared_ptr<Exit> exit;
    std::thread thread;
    VerbLoop* (*make_loop)() = nullptr;
};

VerbThread& vt() {
    // A function-local static, so it is built on first use by whichever thread gets there first.
    static VerbThread t;
    return t;
}

// Pumps messages before each check, so they are dispatched between jobs. Leave is checked before a
// job is taken, and stop has already emptied the slot by then.
void thread_main(VerbLoop* loop, std::shared_ptr<Exit> exit) {
    VerbThread& t = vt();
    loop->begin();
    for (;;) {
        loop->pump();
        VerbJob* job = nullptr;
        VerbJobFn run = nullptr;
        {
            std::lock_guard<std::mutex> hold(t.lock);
            if (exit->leave) break;
            job = t.pending;
            run = t.pending_run;
            // Only pending is cleared, so a following post sees it as null and discards nothing.
            t.pending = nullptr;
        }
        if (job) {
            run(job);
            continue;
        }
        loop->wait();
    }
    loop->end();
    std::lock_guard<std::mutex> hold(exit->lock);
    exit->done = true;
    exit->cv.notify_all();
}

bool post_to_window(VerbJob* job) {
    // Fails when the platform has no window posting, and the caller then still owns the job.
    return platform().window_post && os_window_post().post(WM_APP_VERBS, static_cast<uintptr_t>(job->generation), job);
}

}  // namespace

VerbJob* verb_job_new(int32_t generation, const char16_t* target, const char16_t* type_key) {
    if (!target || !target[0] || text_len(target) >= kVerbTargetCap) return nullptr;
    VerbJob* job = new (std::nothrow) VerbJob{};
    if (!job) return nullptr;
    job->generation = generation;
    text_copy_to(job->target, kVerbTargetCap, text_view(target));
    text_copy_to(job->type_key, kVerbTypeKeyCap, text_view(type_key));
    return job;
}

void verb_job_free(VerbJob* job) { delete job; }

void verb_thread_use_loop(VerbLoop* (*make)()) {
    VerbThread& t = vt();
    std::lock_guard<std::mutex> hold(t.lock);
    t.make_loop = make;
}

bool verb_thread_post(VerbJob* job, VerbJobFn run, VerbJobFn discard) {
    if (!job || !run) return false;
    VerbThread& t = vt();
    VerbJob* old = nullptr;
    VerbJobFn old_discard = nullptr;
    VerbLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        if (t.stopped) return false;
        if (!t.started) {
            // The loop and thread are created under the lock, so two first posts cannot start two
            // threads. If thread creation throws, the loop is deleted and the caller keeps the
            // job.
            VerbLoop* fresh = t.make_loop ? t.make_loop() : new (std::nothrow) EventLoop();
            if (!fresh) return false;
            auto exit = std::make_shared<Exit>();
            try {
                t.thread = std::thread(thread_main, fresh, exit);
            } catch (const std::system_error&) {
                delete fresh;
                return false;
            }
            t.loop = fresh;
            t.exit = exit;
            t.started = true;
        }
        old = t.pending;
        old_discard = t.pending_discard;
        t.pending = job;
        t.pending_run = run;
        t.pending_discard = discard;
        loop = t.loop;
    }
    // The wake and the discard happen outside the lock, and the discard runs on the posting
    // thread.
    loop->wake();
    if (old && old_discard) old_discard(old);
    return true;
}

void verb_thread_stop() {
    VerbThread& t = vt();
    VerbJob* old = nullptr;
    VerbJobFn old_discard = nullptr;
    VerbLoop* loop = nullptr;
    std::shared_ptr<Exit> exit;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.stopped = true;
        old = t.pending;
        old_discard = t.pending_discard;
        t.pending = nullptr;
        if (!t.started) {
            loop = nullptr;
        } else {
            // leave is set under the lock that thread_main checks it under, so the thread sees it
            // on its next turn.
            t.exit->leave = true;
            loop = t.loop;
            exit = t.exit;
        }
    }
    if (old && old_discard) old_discard(old);
    if (!loop) return;
    loop->wake();
    bool ended;
    {
        std::unique_lock<std::mutex> hold(exit->lock);
        ended = exit->cv.wait_for(hold, kStopWait, [&] { return exit->done; });
    }
    // Only a joined thread's loop is deleted, because a detached thread still uses its own.
    // started is reset either way, so a restart can later create a fresh thread.
    if (ended) {
        t.thread.join();
        delete loop;
    } else {
        t.thread.detach();  // stuck in a shell extension: it keeps its loop until the process ends
    }
    std::lock_guard<std::mutex> hold(t.lock);
    t.started = false;
    t.loop = nullptr;
    t.exit.reset();
}

void verb_thread_restart() {
    VerbThread& t = vt();
    std::lock_guard<std::mutex> hold(t.lock);
    // Clears stopped only once no thread counts as started.
    if (!t.started) t.stopped = false;
}

void verb_job_run(VerbJob* job) {
    if (!job) return;
    job->phase = 0;
    // count is whatever shell_verbs_list returns; a count of zero or less sends phase 0 alone,
    // with no icon pass.
    job->count = shell_verbs_list(job->target, job->verbs, kVerbJobMaxVerbs, false);
    // The copy is made before the labels leave: once posted, the job is the window's.
    VerbJob* icons = nullptr;
    if (job->count > 0) {
        icons = new (std::nothrow) VerbJob;
        if (icons) std::memcpy(icons, job, sizeof(VerbJob));
    }
    if (!post_to_window(job)) verb_job_free(job);
    if (!icons) return;
    for (int32_t i = 0; i < icons->count; ++i) {
        ShellVerb& v = icons->verbs[i];
        // A verb that already has an icon keeps it; the rest get one from shell_verb_icon, cut to
        // kVerbIconCap.
        if (!v.icon[0]) text_copy_to(v.icon, kVerbIconCap, shell_verb_icon(icons->target, v.verb, v.label));
    }
    icons->phase = 1;
    if (!post_to_window(icons)) verb_job_free(icons);
}

void verb_request(int32_t menu_generation, const char16_t* target, const char16_t* type_key) {
    // When this returns early no job is made, so the thread is never created.
    if (!shell_verb_system().list) return;  // nothing could list the verbs
    VerbJob* job = verb_job_new(menu_generation, target, type_key);
    if (!job) return;
    // If the post fails (stopped, or the thread could not start), the job comes back and is freed
    // here.
    if (!verb_thread_post(job, verb_job_run, verb_job_free)) verb_job_free(job);
}
