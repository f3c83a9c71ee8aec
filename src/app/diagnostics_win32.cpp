// Gathers the launcher's counters for the diagnostics line and appends it to the file named by
// KESTRUNE_DIAG_FILE. Without the variable every call here returns at once.
#include <windows.h>
#include <psapi.h>

#include <string>

#include "app/diagnostics.h"
#include "app/launcher_window.h"
#include "ui/icon_loader.h"

namespace {

// State shared by the diag_* entry points below; diag_begin fills the clocks and path, and every
// other call does nothing while path is empty.
struct Diagnostics {
    std::wstring path;  // empty: off
    LARGE_INTEGER frequency{};
    LARGE_INTEGER started{};
    ShowTimes show = show_times_new();
    double start_paint_ms = -1.0;
    bool first_paint_seen = false;
};
Diagnostics g_diag;

// Milliseconds from the performance counter; yields 0 if the frequency was never read.
double now_ms() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return g_diag.frequency.QuadPart ? static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(g_diag.frequency.QuadPart)
                                     : 0.0;
}

// Joins the two 32-bit halves into one count of 100 ns units.
uint64_t filetime_value(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Process creation to now, from the system's own record of the creation time.
double ms_since_process_start() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1.0;
    GetSystemTimeAsFileTime(&now);
    const uint64_t a = filetime_value(created), b = filetime_value(now);
    // Dividing by 10000 turns 100 ns units into milliseconds: a difference of 25,000,000 gives
    // 2500.0; a creation time later than now gives -1.
    return b >= a ? static_cast<double>(b - a) / 10000.0 : -1.0;
}

void append_line(const char* event) {
    DiagSample s{};
    s.event = event;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Integer arithmetic from the counter read in diag_begin: 30,000,000 counts at a frequency of
    // 10,000,000 give 3000 ms.
    s.uptime_ms = g_diag.frequency.QuadPart ? (now.QuadPart - g_diag.started.QuadPart) * 1000 / g_diag.frequency.QuadPart : 0;
    s.arena = arena_stats();
    HANDLE self = GetCurrentProcess();
    s.gdi_objects = GetGuiResources(self, GR_GDIOBJECTS);
    s.user_objects = GetGuiResources(self, GR_USEROBJECTS);
    DWORD handles = 0;
    // When the call fails, handles stays 0 from the zeroed sample.
    if (GetProcessHandleCount(self, &handles)) s.handles = handles;
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    // The EX structure is passed as the plain one with its own size so PrivateUsage gets filled;
    // on failure all three values stay 0.
    if (GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
        s.private_bytes = static_cast<int64_t>(pmc.PrivateUsage);
        s.working_set = static_cast<int64_t>(pmc.WorkingSetSize);
        s.peak_working_set = static_cast<int64_t>(pmc.PeakWorkingSetSize);
    }
    s.icons_cached = icons_stats().cached;
    s.gdi = gdi_tally();
    s.show = g_diag.show;
    s.start_paint_ms = g_diag.start_paint_ms;
    char line[1024];
    const size_t n = diag_format(s, line, sizeof line);
    // A line longer than the 1024-byte buffer formats to 0 and nothing is written.
    if (!n) return;
    // Opened for each line and closed again: the file is complete whenever the process ends.
    HANDLE file = CreateFileW(g_diag.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(file, line, static_cast<DWORD>(n), &put, nullptr);
    CloseHandle(file);
}

}  // namespace

void diag_begin() {
    QueryPerformanceFrequency(&g_diag.frequency);
    QueryPerformanceCounter(&g_diag.started);
    // Sized with the terminator, and copied character by character into a wide string.
    wchar_t name[sizeof kDiagFileVariable];
    for (size_t i = 0; i < sizeof kDiagFileVariable; ++i) name[i] = static_cast<wchar_t>(kDiagFileVariable[i]);
    wchar_t path[MAX_PATH + 1];
    const DWORD len = GetEnvironmentVariableW(name, path, MAX_PATH + 1);
    // A return of 0 means the variable is missing; one above MAX_PATH is the size a longer value
    // would need. In both cases path stays empty and diagnostics stay off.
    if (len > 0 && len <= MAX_PATH) g_diag.path.assign(path, len);
}

void diag_hotkey() {
    if (!g_diag.path.empty()) show_times_hotkey(g_diag.show, now_ms());
}

void diag_shown() {
    if (!g_diag.path.empty()) show_times_shown(g_diag.show);
}

void diag_painted() {
    if (g_diag.path.empty()) return;
    show_times_painted(g_diag.show, now_ms());
    // Every paint goes to the show bookkeeping; only the first one writes the start line.
    if (g_diag.first_paint_seen) return;
    g_diag.first_paint_seen = true;
    // Measured from the process's creation time, not from diag_begin, so it includes the time
    // before entry.
    g_diag.start_paint_ms = ms_since_process_start();
    append_line("start");
}

void diag_hidden() {
    if (!g_diag.path.empty()) append_line("hide");
}
