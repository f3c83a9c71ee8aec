/*
 * Runs the InstanceOps callbacks in a fixed order. A held lock with no older copy starts at once;
 * otherwise, once the user agrees, a requested exit is tried before a forced end.
 */
#include "app/single_instance.h"

const char16_t kInstanceCannotEnd[] =
    u"The running Kestrune could not be ended (it may run as administrator).\n\nClose it, then start this version again.";

bool single_instance_claim(const InstanceOps& ops) {
    const bool locked = ops.take_lock(ops.ctx);
    if (locked && !ops.older_copy_running(ops.ctx)) return true;
    if (!ops.ask_restart(ops.ctx)) return false;
    if (ops.request_exit(ops.ctx, kInstanceExitWaitMs)) return true;
    if (ops.end_running(ops.ctx, kInstanceEndWaitMs)) return true;
    ops.tell(ops.ctx, kInstanceCannotEnd);
    return false;
}
