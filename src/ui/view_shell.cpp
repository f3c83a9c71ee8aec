/*
 * One zero-initialised ViewShell per process, so every hook starts null.
 */
#include "ui/view_shell.h"

ViewShell& view_shell() {
    static ViewShell shell{};
    return shell;
}
