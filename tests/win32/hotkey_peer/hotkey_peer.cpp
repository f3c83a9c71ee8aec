// Plays another program around the launcher's global hotkey, for the end-to-end tests.
//
// "kestrune_hotkey_peer.exe --hold MOD VK [SECONDS]" registers the hotkey MOD+VK (RegisterHotKey
// flags and virtual-key code, decimal or 0x hex) on a hidden top-level window of its own, prints
// "registered" (or "failed N" with the error code and exits 2), and keeps it for SECONDS (60
// unless told).
//
// "kestrune_hotkey_peer.exe --press VK..." posts a key-down for each VK, then the key-ups in
// reverse order, to the launcher window (class "Kestrune"), as if they were typed there. Keys
// typed at the keyboard that make a combination another program holds reach that program, not the
// launcher; posting them is how a test gets a taken combination into the hotkey capture.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

UINT number(const wchar_t* text) { return static_cast<UINT>(std::wcstoul(text, nullptr, 0)); }

int hold(UINT mod, UINT vk, DWORD seconds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KestruneHotkeyPeer";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"hotkey peer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                             nullptr);
    if (!w) return 3;
    if (!RegisterHotKey(w, 1, mod, vk)) {
        std::printf("failed %lu\n", GetLastError());
        std::fflush(stdout);
        return 2;
    }
    std::printf("registered\n");
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnregisterHotKey(w, 1);
    DestroyWindow(w);
    return 0;
}

int press(int count, wchar_t** keys) {
    HWND launcher = FindWindowW(L"Kestrune", nullptr);
    if (!launcher) return 4;
    for (int i = 0; i < count; ++i) PostMessageW(launcher, WM_KEYDOWN, number(keys[i]), 1);
    for (int i = count - 1; i >= 0; --i) PostMessageW(launcher, WM_KEYUP, number(keys[i]), 0xC0000001u);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 4 && std::wcscmp(argv[1], L"--hold") == 0)
        return hold(number(argv[2]), number(argv[3]), argc >= 5 ? number(argv[4]) : 60);
    if (argc >= 3 && std::wcscmp(argv[1], L"--press") == 0) return press(argc - 2, argv + 2);
    std::printf("usage: kestrune_hotkey_peer --hold MOD VK [SECONDS] | --press VK...\n");
    return 1;
}
