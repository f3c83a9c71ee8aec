// One launcher per user. A per-user lock, held for the life of the process, decides which copy
// runs; a start that finds it held asks the user whether to keep the running copy or to restart
// with this one. A restart asks the running copy to exit (so that it ends through its normal
// shutdown), ends it only when it does not, and never goes on while it still runs. Portable: the
// lock, the question and the process calls come through InstanceOps.
#pragma once
#include <cstdint>

constexpr uint32_t kInstanceExitWaitMs = 5000;  // for the running copy to exit by itself
constexpr uint32_t kInstanceEndWaitMs = 3000;   // for it to be gone once ended

struct InstanceOps {
    void* ctx;
    // Takes the lock if it is free; true when this process holds it now.
    bool (*take_lock)(void* ctx);
    // With the lock held: a launcher window of another process, a copy from before the lock.
    bool (*older_copy_running)(void* ctx);
    // "Kestrune is already running..." with Yes and No; true for Yes.
    bool (*ask_restart)(void* ctx);
    // Asks the running copy to exit and waits up to wait_ms for it to be gone and the lock to be
    // this process's; true when both happened.
    bool (*request_exit)(void* ctx, uint32_t wait_ms);
    // Ends the running copy and waits likewise; true when it is gone and the lock is ours.
    bool (*end_running)(void* ctx, uint32_t wait_ms);
    // A message to the user.
    void (*tell)(void* ctx, const char16_t* text);
};

// True when this process may go on starting (it holds the lock and no other copy runs); false when
// it must exit (the user kept the running copy, or the running copy could not be ended).
bool single_instance_claim(const InstanceOps& ops);

extern const char16_t kInstanceCannotEnd[];
