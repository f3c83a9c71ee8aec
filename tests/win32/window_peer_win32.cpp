// The processes contract's peer under wine: a copy of the marker program showing a window.
#include <windows.h>

#include <map>
#include <string>

#include "win32/marker_file.h"

namespace {

std::map<uint32_t, HANDLE> g_peers;  // by process id, the handle to end it with

}  // namespace

// Starts the marker with a window of that title and waits (up to 10 s) until the window is there;
// 0 when it cannot show one (no display) or does not start.
uint32_t win32_window_peer_start(const std::u16string& title) {
    const std::wstring wtitle(title.begin(), title.end());
    PROCESS_INFORMATION pi{};
    if (!marker_start(marker_exe(), L"--window \"" + wtitle + L"\" 60", &pi)) return 0;
    for (int i = 0; i < 200; ++i) {
        if (FindWindowW(L"KestruneMarkerWindow", wtitle.c_str())) {
            g_peers[pi.dwProcessId] = pi.hProcess;
            return pi.dwProcessId;
        }
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;  // no window could be made
    }
    TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hProcess);
    return 0;
}

void win32_window_peer_stop(uint32_t pid) {
    auto it = g_peers.find(pid);
    if (it == g_peers.end()) return;
    TerminateProcess(it->second, 9);
    WaitForSingleObject(it->second, 5000);
    CloseHandle(it->second);
    g_peers.erase(it);
}
