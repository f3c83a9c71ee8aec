/*
 * Tests single_instance_claim, which drives the whole decision through an InstanceOps table of
 * callbacks. Each callback receives ctx, which points at a Machine that scripts the other copy and
 * the user. The calls the test watches are appended to Machine::calls, so each case checks the
 * result, the order of calls and any message shown. The lock is always tried first, asking happens
 * only when another copy exists, and ending a copy is tried only after a polite exit request
 * fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/single_instance.h"
#include "support/u16.h"

namespace {

// The other copy and the user, as the single-instance rule meets them.
struct Machine {
    // The order of these fields is the order of the braced values in the case table below.
    bool lock_free = true;
    bool older_copy = false;  // a launcher window without the lock
    bool answer_yes = false;
    bool exits_when_asked = false;
    bool can_be_ended = false;
    std::vector<std::string> calls;
    std::string told;
};

// The lambdas capture nothing, so they can stand as plain callbacks; they recover the Machine from
// ctx. older_copy_running is not logged, so calls shows only lock, ask, request and end.
InstanceOps ops_for(Machine& m) {
    InstanceOps ops{};
    ops.ctx = &m;
    ops.take_lock = [](void* c) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("lock");
        return m->lock_free;
    };
    ops.older_copy_running = [](void* c) { return static_cast<Machine*>(c)->older_copy; };
    ops.ask_restart = [](void* c) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("ask");
        return m->answer_yes;
    };
    ops.request_exit = [](void* c, uint32_t ms) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("request " + std::to_string(ms));
        return m->exits_when_asked;
    };
    ops.end_running = [](void* c, uint32_t) {
        auto* m = static_cast<Machine*>(c);
        m->calls.push_back("end");
        return m->can_be_ended;
    };
    ops.tell = [](void* c, const char16_t* text) { static_cast<Machine*>(c)->told = u8(text); };
    return ops;
}

TEST(SingleInstance, NeverTwoCopies) {
    // The exit request is expected to carry kInstanceExitWaitMs.
    const std::string ask = "request " + std::to_string(kInstanceExitWaitMs);
    struct Case {
        const char* name;
        Machine m;
        bool go_on;
        std::vector<std::string> calls;
        bool told;
    } cases[] = {
        {"alone", {true, false, false, false, false, {}, ""}, true, {"lock"}, false},
        {"running, No", {false, false, false, false, false, {}, ""}, false, {"lock", "ask"}, false},
        {"running, Yes, it exits", {false, false, true, true, false, {}, ""}, true, {"lock", "ask", ask}, false},
        {"running, Yes, it hangs and is ended", {false, false, true, false, true, {}, ""}, true,
         {"lock", "ask", ask, "end"}, false},
        {"running as administrator, Yes: cannot be ended", {false, false, true, false, false, {}, ""}, false,
         {"lock", "ask", ask, "end"}, true},
        {"an older copy without the lock, No", {true, true, false, false, false, {}, ""}, false, {"lock", "ask"}, false},
        {"an older copy without the lock, Yes", {true, true, true, true, false, {}, ""}, true, {"lock", "ask", ask},
         false},
    };
    // Each case gets a fresh ops table built over its own Machine, so calls and told never carry
    // over between cases. For example, the administrator case asks, requests an exit, fails to end
    // the copy, then tells kInstanceCannotEnd and returns false.
    for (Case& c : cases) {
        const bool go_on = single_instance_claim(ops_for(c.m));
        EXPECT_EQ(go_on, c.go_on) << c.name;
        EXPECT_EQ(c.m.calls, c.calls) << c.name;
        EXPECT_EQ(c.m.told, c.told ? u8(kInstanceCannotEnd) : std::string()) << c.name;
    }
}

}  // namespace
