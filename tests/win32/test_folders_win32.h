// Folders the Windows tests work in: the folder of the test program (where the peer programs are
// built), the user's temporary folder, and removing the sandbox folders the tests make there.
#pragma once
#include <windows.h>
#include <shellapi.h>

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

// Deletes the folder (a trailing backslash is allowed) and everything in it, without any UI.
inline void remove_folder_tree(std::wstring folder) {
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    folder += L'\0';  // the shell takes a list of names, ended by an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = folder.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}
