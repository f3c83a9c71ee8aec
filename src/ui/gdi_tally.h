// A running count of the GDI and USER objects the launcher makes and deletes itself (brushes,
// clip regions, memory DCs, DIB sections, fonts, row icons), for the diagnostics line: made minus
// deleted is what the launcher holds, which must not grow over hours of use. Any thread.
#pragma once
#include <cstdint>

struct GdiTally {
    int64_t made;
    int64_t deleted;
};

void gdi_tally_made(int64_t n = 1);
void gdi_tally_deleted(int64_t n = 1);
GdiTally gdi_tally();
