// The Windows side of shell verbs: the item's IContextMenu (listing and invoking), the icon checks
// (ExtractIconExW, AssocQueryStringW) and the verb thread's apartment and message loop.
#pragma once
#include <string>

struct HWND__;
struct _CMINVOKECOMMANDINFOEX;

// Fills shell_verb_system() with the calls of shell_verbs_win32.cpp and gives the verb thread its
// loop. owner is the launcher window, the owner of whatever UI an invoked verb shows (may be null).
void shell_verbs_install_win32(HWND__* owner);

// The record InvokeCommand gets (a CMINVOKECOMMANDINFOEX): the Unicode verb and folder
// (CMIC_MASK_UNICODE) with their ANSI twins, which ANSI-only handlers read. It points into its own
// strings, so it is filled in place and never copied.
struct VerbInvokeRecord {
    VerbInvokeRecord();
    ~VerbInvokeRecord();
    VerbInvokeRecord(const VerbInvokeRecord&) = delete;
    VerbInvokeRecord& operator=(const VerbInvokeRecord&) = delete;
    _CMINVOKECOMMANDINFOEX* info;  // owned
    std::string verb_ansi, dir_ansi;
    std::u16string verb_wide, dir_wide;
};
// offset > 0 names the command by its offset, otherwise the verb name is passed. The folder is the
// file's folder or the directory itself. False for an empty path or verb, or a verb name the ANSI
// code page cannot spell.
bool verb_invoke_record(const char16_t* path, const char16_t* verb, int offset, bool is_directory, HWND__* owner,
                        VerbInvokeRecord* out);
