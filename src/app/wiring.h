// Assembles the program: the one place where a module is joined to the modules that call it. The
// search pipeline's source table, the operations the action executor and the context menu run
// for other modules and the options' terminal hooks are all filled here. The launcher and
// kestrune-cli both call it at start-up, before the options load, so the CLI's rows are the
// launcher's rows.
#pragma once

// Safe to call more than once (every entry is set to the same operation again).
void wiring_join_all();
