// The single executor of every RowKind: what Enter on a row or a context-menu entry does.
#pragma once
#include <cstdint>
#include <string>

struct Row;

// What a pin toggle (kind 8) passes to the pin store: the pinned item's path or its parameter
// (a settings page), its title, its subtitle and the kind it runs as.
struct PinToggleArgs {
    std::u16string path;
    std::u16string param;
    std::u16string title;
    std::u16string sub;
    int32_t kind = 0;
};

// Runs the row's action; true when it is done (the activation path then records and hides).
// A null row is not done.
bool action_execute(const Row* row);

// The pin store's arguments for a kind 8 entry, chosen by its sub_kind.
PinToggleArgs pin_toggle_args(const Row& row);
