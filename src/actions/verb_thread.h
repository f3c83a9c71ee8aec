// The verb thread: lists the Explorer verbs of the menu's target away from the window thread (shell
// extensions can take long to load) and posts them to the launcher window, labels first, then
// again with their icons. One job waits at most: a new request replaces and discards a waiting
// one, so the newest menu always wins.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/shell_verb.h"

constexpr uint32_t WM_APP_VERBS = 0x8000 + 6;  // wParam: menu generation; lParam: the VerbJob
constexpr size_t kVerbTargetCap = 260;         // 259 characters
constexpr size_t kVerbTypeKeyCap = 40;         // 39 characters
constexpr int32_t kVerbJobMaxVerbs = 64;

// One request and, once run, its answer. Allocated by the window thread with verb_job_new and
// handed over; whoever ends up with it frees it with verb_job_free.
struct VerbJob {
    int32_t generation;  // the menu generation it belongs to
    int32_t phase;       // 0: labels and verb names; 1: the same verbs with their icons
    char16_t target[kVerbTargetCap];
    char16_t type_key[kVerbTypeKeyCap];
    ShellVerb verbs[kVerbJobMaxVerbs];
    int32_t count;
};

// Null when out of memory (or when the target does not fit).
VerbJob* verb_job_new(int32_t generation, const char16_t* target, const char16_t* type_key);
void verb_job_free(VerbJob* job);

// What the thread waits with. The launcher's loop joins a single-threaded apartment and dispatches
// the window messages that COM and shell extensions send to the thread while it waits.
class VerbLoop {
public:
    virtual ~VerbLoop() = default;
    // On the verb thread, before the first job and after the last.
    virtual void begin() {}
    virtual void end() {}
    // Dispatches the messages waiting for the thread.
    virtual void pump() {}
    // Returns after wake() (a wake before the wait counts) or when a message arrives.
    virtual void wait() = 0;
    // From any thread.
    virtual void wake() = 0;
};
// The loop the thread is created with (installed once at start-up, before the first post). Without
// one, a plain event is used.
void verb_thread_use_loop(VerbLoop* (*make)());

using VerbJobFn = void (*)(VerbJob* job);
// Queues a job for the verb thread, creating the thread on first use. Every job still waiting is
// removed and handed to its discard function (outside the lock); the new one waits in their place.
// False when the thread cannot be created or is stopped: the caller keeps the job.
bool verb_thread_post(VerbJob* job, VerbJobFn run, VerbJobFn discard);
// Stops the thread: the waiting job is discarded, the running one finishes, the thread is joined
// (one whose job does not return within a few seconds is left to the end of the process).
// Afterwards posts fail until verb_thread_restart.
void verb_thread_stop();
// Allows posting again after a stop (tests).
void verb_thread_restart();

// The job's work on the verb thread: lists the target's verbs (without icons) and posts them as
// phase 0; when there were any, a copy gets the icons of its verbs and is posted as phase 1. A job
// the window does not take is freed here.
void verb_job_run(VerbJob* job);
// What the launcher's menu asks for: a job for that menu and target on the verb thread.
void verb_request(int32_t menu_generation, const char16_t* target, const char16_t* type_key);
