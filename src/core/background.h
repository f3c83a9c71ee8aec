// Slow one-off work that the window thread must never wait for: looking at a file on a sleeping
// drive or an unreachable share, running schtasks.exe, reading a terminal's settings. A few
// threads take jobs newest first (the rows on screen now matter more than those scrolled past);
// each job's work runs on one of them, and its done part runs afterwards on the window thread,
// when that thread calls background_run_done (the launcher does on the message the wake function
// posts after every finished job).
//
// Without started threads (kestrune-cli, most tests) nothing runs in the background, and callers
// look things up inline, as background_running() tells them.
#pragma once
#include <cstdint>
#include <functional>

using BackgroundFn = std::function<void()>;

constexpr int kBackgroundThreads = 3;

// Starts the threads (does nothing while started). wake is called on a worker thread after a job
// finished, at most once until the next background_run_done; it may be null. thread_begin and
// thread_end (when given) run on each thread as it starts and before it ends (the launcher sets up
// COM there, for ShellExecuteEx). False when no thread could be started.
bool background_start(int threads, void (*wake)(), void (*thread_begin)() = nullptr, void (*thread_end)() = nullptr);
// Drops the jobs not started yet, wakes the threads and joins them; a thread still inside a job
// after wait_ms is left to end on its own, and the done parts of unfinished jobs never run.
void background_stop(uint64_t wait_ms = 2000);
bool background_running();
// Queues work and, when given, its done part. False when no thread runs: nothing was queued.
bool background_post(BackgroundFn work, BackgroundFn done = nullptr);
// Runs the done parts of the jobs that finished, in the order they finished; returns how many.
// Window thread.
int background_run_done();
// Jobs queued or running.
int background_busy();
// Waits until no job is queued or running, up to wait_ms; true when idle (tests).
bool background_wait_idle(uint64_t wait_ms);
