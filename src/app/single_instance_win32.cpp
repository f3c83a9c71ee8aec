// The per-user lock behind the single-instance rule: a named mutex in the session's namespace whose
// name carries the user's SID, owned from start-up to the end of the process (the system releases
// it when the process ends, however it ends). The running copy is found by its launcher window.
#include <windows.h>

#include <string>

#include "app/single_instance.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace {

constexpr wchar_t kClassName[] = L"Kestrune";
constexpr DWORD kPollMs = 100;

struct Instance {
    std::wstring name;
    HANDLE mutex = nullptr;  // never closed: held for the life of the process once owned
    bool owned = false;
    bool older = false;      // the copy to end runs without the lock (a version from before it)
    HWND other = nullptr;
    DWORD other_pid = 0;
    UniqueHandle other_process;
};

Instance g;

std::wstring lock_name() {
    std::u16string user = os_shell().user_sid();
    if (user.empty()) user = os_env().get(u"USERNAME").value_or(u"");
    for (char16_t& c : user)
        if (c == u'\\') c = u'_';  // the namespace separator
    return L"Local\\Kestrune-" + to_wide(user);
}

// The lock, if it can be had now or within wait_ms. A mutex made by a copy running as
// administrator may refuse to be opened; it is asked for again until it is gone.
bool take_within(DWORD wait_ms) {
    if (g.owned) return true;
    const ULONGLONG deadline = GetTickCount64() + wait_ms;
    for (;;) {
        if (!g.mutex) g.mutex = CreateMutexW(nullptr, FALSE, g.name.c_str());
        const ULONGLONG now = GetTickCount64();
        const DWORD slice = now >= deadline ? 0 : static_cast<DWORD>(deadline - now < kPollMs ? deadline - now : kPollMs);
        if (g.mutex) {
            const DWORD r = WaitForSingleObject(g.mutex, slice);
            if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return g.owned = true;
        } else if (slice) {
            Sleep(slice);
        }
        if (GetTickCount64() >= deadline) return false;
    }
}

// A launcher window of another process: the copy that runs.
HWND find_other() {
    const DWORD me = GetCurrentProcessId();
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, kClassName, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid != 0 && pid != me) {
            g.other = found;
            if (pid != g.other_pid) {
                g.other_pid = pid;
                g.other_process.reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
            }
            return found;
        }
    }
    return nullptr;
}

// Gone: the lock is ours (and, for an older copy, its process has ended).
bool wait_gone(ULONGLONG deadline) {
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD slice = now >= deadline ? 0 : static_cast<DWORD>(deadline - now < kPollMs ? deadline - now : kPollMs);
        if (g.older) {
            if (g.other_process.valid()) {
                if (WaitForSingleObject(g.other_process.get(), slice) == WAIT_OBJECT_0) return true;
            } else if (!IsWindow(g.other)) {
                return true;
            } else if (slice) {
                Sleep(slice);
            }
        } else if (take_within(slice)) {
            return true;
        }
        if (GetTickCount64() >= deadline) return false;
        if (!g.older && !g.other) find_other();  // a copy that is still starting has no window yet
    }
}

bool take_lock(void*) {
    g.name = lock_name();
    return take_within(0);
}

bool older_copy_running(void*) {
    g.older = find_other() != nullptr;
    return g.older;
}

// Above every window, the running launcher's included: a copy that has just started claims the
// foreground and stays on top, and would hide the question.
bool ask_restart(void*) {
    return MessageBoxW(nullptr,
                       L"Kestrune is already running.\n\nYes = restart it with this version\n"
                       L"No = keep the running one and exit",
                       L"Kestrune", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST | MB_SETFOREGROUND) == IDYES;
}

// WM_CLOSE ends the running copy through its normal shutdown (every version handles it so). A copy
// that runs as administrator refuses messages from this one: it is not waited for then.
bool request_exit(void*, uint32_t wait_ms) {
    const ULONGLONG deadline = GetTickCount64() + wait_ms;
    bool asked = false;
    for (;;) {
        if (!asked && (g.other || find_other())) {
            if (!PostMessageW(g.other, WM_CLOSE, 0, 0)) return false;
            asked = true;
        }
        const ULONGLONG step = GetTickCount64() + kPollMs;
        if (wait_gone(step < deadline ? step : deadline)) return true;
        if (GetTickCount64() >= deadline) return false;
    }
}

bool end_running(void*, uint32_t wait_ms) {
    if (!g.other_process.valid() && !(find_other() && g.other_process.valid())) return false;
    if (!TerminateProcess(g.other_process.get(), 0)) return false;
    return wait_gone(GetTickCount64() + wait_ms);
}

void tell(void*, const char16_t* text) {
    MessageBoxW(nullptr, as_wide(text), L"Kestrune", MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
}

}  // namespace

bool single_instance_claim_win32() {
    const InstanceOps ops{nullptr, take_lock, older_copy_running, ask_restart, request_exit, end_running, tell};
    const bool go_on = single_instance_claim(ops);
    g.other_process.reset();
    return go_on;
}
