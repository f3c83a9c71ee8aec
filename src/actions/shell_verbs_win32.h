// The Windows side of shell verbs: the item's IContextMenu (listing and invoking), the icon checks
// (ExtractIconExW, AssocQueryStringW) and the verb thread's apartment and message loop.
#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <string>

// Fills shell_verb_system() with the calls below and gives the verb thread its loop. owner is the
// launcher window, the owner of whatever UI an invoked verb shows (may be null).
void shell_verbs_install_win32(HWND owner);

// The record InvokeCommand gets: Unicode verb and folder (CMIC_MASK_UNICODE) with their ANSI
// twins, which the ANSI-only handlers read. offset > 0 names the command by its offset, otherwise
// the verb name is passed. False when the verb name cannot be put into the ANSI code page.
// The record points into its own strings: it is filled in place and never copied.
struct VerbInvokeRecord {
    VerbInvokeRecord() = default;
    VerbInvokeRecord(const VerbInvokeRecord&) = delete;
    VerbInvokeRecord& operator=(const VerbInvokeRecord&) = delete;
    CMINVOKECOMMANDINFOEX info{};
    std::string verb_ansi, dir_ansi;
    std::wstring verb_wide, dir_wide;
};
bool verb_invoke_record(const wchar_t* path, const wchar_t* verb, int offset, bool is_directory, HWND owner,
                        VerbInvokeRecord* out);
