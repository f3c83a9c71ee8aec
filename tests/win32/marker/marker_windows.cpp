// "kestrune_marker.exe --window-set TITLE LOG [SECONDS] [minimised]": a program with one window a
// switcher should offer (TITLE, shown minimised when asked) beside windows it should not: a hidden
// one, a tool window, an owned one and one without a title, plus a tool window that asks for the
// task bar ("TITLE (task bar)"), which it should offer. Each change of the main window's state is
// appended to LOG as a line "front normal", "back iconic" and so on; "closed" when it was closed,
// after which the program exits. It runs for the seconds (120 unless told).
#include <windows.h>

#include <string>

namespace {

HWND g_main = nullptr;
const wchar_t* g_log = nullptr;

void log_line(const char* line) {
    HANDLE h = CreateFileW(g_log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::string text = std::string(line) + "\n";
    DWORD put = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(h);
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY && hwnd == g_main) {
        g_main = nullptr;
        log_line("closed");
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND make(const std::wstring& title, DWORD ex, DWORD style, HWND owner, int y) {
    return CreateWindowExW(ex, L"KestruneMarkerSet", title.c_str(), style, 40, y, 360, 160, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int run_window_set(const wchar_t* title, const wchar_t* log, const wchar_t* seconds, bool minimised) {
    g_log = log;
    DWORD s = seconds ? static_cast<DWORD>(_wtoi(seconds)) : 0;
    if (s == 0 || s > 3600) s = 120;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KestruneMarkerSet";
    RegisterClassW(&wc);
    const std::wstring t(title);
    g_main = make(t, 0, WS_OVERLAPPEDWINDOW, nullptr, 40);
    if (!g_main) return 7;
    ShowWindow(g_main, minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    make(t + L" (hidden)", 0, WS_OVERLAPPEDWINDOW, nullptr, 220);
    make(t + L" (tool)", WS_EX_TOOLWINDOW, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 240);
    make(t + L" (owned)", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, g_main, 260);
    make(L"", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 280);
    make(t + L" (task bar)", WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 300);

    std::string last;
    const ULONGLONG end = GetTickCount64() + s * 1000ull;
    while (GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!g_main) return 0;
        const std::string state = std::string(GetForegroundWindow() == g_main ? "front" : "back") +
                                  (IsIconic(g_main) ? " iconic" : " normal");
        if (state != last) log_line(state.c_str());
        last = state;
    }
    return 0;
}
