// The marker program (tests/win32/marker/) for the Windows tests: where it is, how to start it, and
// the file it writes its command line to when the launcher (or the code under test) starts it.
#pragma once
#include <windows.h>

#include <string>

#include "win32/test_folders_win32.h"

// The marker program, built beside the test program.
inline std::wstring marker_exe() { return module_folder() + L"\\kestrune_marker.exe"; }

// Starts `exe` (the marker or a copy of it) with the arguments; the thread handle is closed, the
// process handle is the caller's. False, with *pi zeroed, when it could not be started.
inline bool marker_start(const std::wstring& exe, const std::wstring& args, PROCESS_INFORMATION* pi) {
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    *pi = PROCESS_INFORMATION{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi)) {
        *pi = PROCESS_INFORMATION{};
        return false;
    }
    CloseHandle(pi->hThread);
    pi->hThread = nullptr;
    return true;
}

// The marker file of a test: while this lives, KESTRUNE_MARKER names it, so every marker program
// started from here on (directly or through the code under test) writes its command line there.
// The file is removed when this is made and when it goes.
class MarkerFile {
public:
    explicit MarkerFile(std::wstring path) : path_(std::move(path)) {
        DeleteFileW(path_.c_str());
        SetEnvironmentVariableW(L"KESTRUNE_MARKER", path_.c_str());
    }
    ~MarkerFile() {
        SetEnvironmentVariableW(L"KESTRUNE_MARKER", nullptr);
        DeleteFileW(path_.c_str());
    }
    MarkerFile(const MarkerFile&) = delete;
    MarkerFile& operator=(const MarkerFile&) = delete;

    const std::wstring& path() const { return path_; }

    // The command line the marker program wrote, once it has run: polls every 50 ms, 300 times
    // (15 s; a marker started under a loaded wine can take seconds). The file is removed once read,
    // so the next wait sees the next run. Says so in the text when the program never ran.
    std::wstring wait() const {
        for (int i = 0; i < 300; ++i) {
            std::wstring text;
            if (read(text)) {
                DeleteFileW(path_.c_str());
                return text;
            }
            Sleep(50);
        }
        return L"(the marker program did not run)";
    }

private:
    // The whole file as UTF-16 text (the marker writes it beside its name and moves it into place,
    // so a file that opens is complete); false while there is none.
    bool read(std::wstring& text) const {
        HANDLE h = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size{};
        const bool sized = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= 1 << 20;
        text.assign(sized ? static_cast<size_t>(size.QuadPart) / sizeof(wchar_t) : 0, L'\0');
        DWORD got = 0;
        if (!text.empty() && !ReadFile(h, text.data(), DWORD(text.size() * sizeof(wchar_t)), &got, nullptr)) got = 0;
        CloseHandle(h);
        text.resize(got / sizeof(wchar_t));
        return true;
    }

    std::wstring path_;
};
