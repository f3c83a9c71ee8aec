// Pieces of the main view's frame shared by its drawing files.
#pragma once
#include "ui/view_state.h"
#include "uicore/uicore.h"

void view_draw_footer(UiContext* ctx, ViewState& s, int w);
// The footer's texts for the current state (UTF-8); exposed for tests.
struct FooterTexts {
    char badge[64];
    char count[512];
    char hint[128];
};
void view_footer_texts(FooterTexts* out);
