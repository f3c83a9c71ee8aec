// Folders the Windows tests work in: the folder of the test program (where the peer programs are
// built) and the user's temporary folder.
#pragma once
#include <windows.h>

#include <string>

// The folder that holds the running test program, without a trailing backslash.
inline std::wstring module_folder() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    return p.substr(0, p.rfind(L'\\'));
}

// The temporary folder, with its trailing backslash.
inline std::wstring temp_folder() {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    return std::wstring(buf, n);
}
