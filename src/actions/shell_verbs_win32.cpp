/*
 * Supplies the Windows half of ShellVerbSystem. list_verbs and invoke_verb each hold a
 * ComApartment, get the item's IContextMenu, and have it fill a temporary popup menu with command
 * ids 1 to 0x6FFF. Listing walks the top-level items, turning each id into an offset and asking
 * for its verb name. Invoking searches one submenu level deeper for the named verb, fills a
 * CMINVOKECOMMANDINFOEX through verb_invoke_record and calls InvokeCommand.
 * shell_verbs_install_win32 stores these functions and gives the verb thread a message-pumping
 * apartment loop.
 */
#include "actions/shell_verbs_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <new>

#include "actions/shell_verbs.h"
#include "actions/verb_thread.h"
#include "platform/win32/com_ref.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/wide.h"

namespace {

constexpr UINT kAsyncVerbState = 0x400;  // CMF_ASYNCVERBSTATE: extensions may skip slow state checks
constexpr int kMenuTextCap = 256;

// Owns a popup menu handle and destroys it at scope exit; get() is null when creation failed,
// which callers check.
class PopupMenu {
public:
    PopupMenu() : h_(CreatePopupMenu()) {}
    ~PopupMenu() {
        if (h_) DestroyMenu(h_);
    }
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    HMENU get() const { return h_; }

private:
    HMENU h_;
};

// The item's context-menu handler: parse the path, bind to its parent folder, ask it for the
// child's IContextMenu.
bool context_menu_for(const wchar_t* path, ComRef<IContextMenu>& out) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    // child points into pidl, so pidl is freed only after GetUIObjectOf has used it; a failed bind
    // leaves hr failed and out empty.
    if (FAILED(SHParseDisplayName(path, nullptr, &pidl, 0, nullptr)) || !pidl) return false;
    ComRef<IShellFolder> parent;
    PCUITEMID_CHILD child = nullptr;
    HRESULT hr = SHBindToParent(pidl, IID_IShellFolder, parent.out_void(), &child);
    if (SUCCEEDED(hr) && parent && child)
        hr = parent->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, out.out_void());
    CoTaskMemFree(pidl);
    return SUCCEEDED(hr) && out;
}

// The verb name of a command; empty when the handler has none for it.
std::wstring command_verb(IContextMenu* cm, UINT offset) {
    // GCS_VERBW writes wide characters despite the LPSTR parameter type, with the size in
    // characters; the last unit is forced to 0 in case the handler fills the buffer.
    wchar_t verb[kVerbNameCap] = {};
    if (FAILED(cm->GetCommandString(offset, GCS_VERBW, nullptr, reinterpret_cast<LPSTR>(verb), kVerbNameCap))) return {};
    verb[kVerbNameCap - 1] = 0;
    return verb;
}

struct MenuItem {
    UINT id;
    HMENU submenu;
    bool separator;
    wchar_t text[kMenuTextCap];
};

bool menu_item(HMENU menu, int position, MenuItem* item) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
    item->text[0] = 0;
    mi.dwTypeData = item->text;
    mi.cch = kMenuTextCap;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mi)) return false;
    item->text[kMenuTextCap - 1] = 0;
    item->id = mi.wID;
    item->submenu = mi.hSubMenu;
    item->separator = (mi.fType & MFT_SEPARATOR) != 0;
    return true;
}

// id 1 gives offset 0 and 0x6FFF gives 28670; id 0 and ids above 0x6FFF are not the handler's and
// fail. An id below 1 is rejected before the unsigned subtraction, so it cannot wrap.
bool offset_of(UINT id, UINT* offset) {
    if (id < kVerbFirstCommand || id - kVerbFirstCommand > kVerbMaxOffset) return false;
    *offset = id - kVerbFirstCommand;
    return true;
}

// Lists only top-level commands: separators, submenus, out-of-range ids, items with no verb name
// and labels that clean to nothing are skipped, and the loop stops at max.
int32_t list_verbs(const char16_t* path, ShellVerb* out, int32_t max) {
    ComApartment com;
    if (!com.usable()) return 0;
    ComRef<IContextMenu> cm;
    if (!context_menu_for(as_wide(path), cm)) return 0;
    PopupMenu menu;
    if (!menu.get()) return 0;
    if (FAILED(cm->QueryContextMenu(menu.get(), 0, kVerbFirstCommand, kVerbLastCommand, kAsyncVerbState))) return 0;
    const int items = GetMenuItemCount(menu.get());
    int32_t n = 0;
    for (int i = 0; i < items && n < max; ++i) {
        MenuItem item;
        UINT offset = 0;
        if (!menu_item(menu.get(), i, &item) || item.separator || item.submenu || !offset_of(item.id, &offset)) continue;
        const std::wstring verb = command_verb(cm.get(), offset);
        if (verb.empty()) continue;
        ShellVerb& v = out[n];
        v = ShellVerb{};
        // v was zeroed, so the verb, copied as at most 127 units, stays terminated; a skipped
        // item's slot is reused by the next item.
        if (shell_verb_label_clean(from_wide(item.text, wcslen(item.text)), v.label, kVerbLabelCap) == 0) continue;
        from_wide(verb).copy(v.verb, kVerbNameCap - 1);
        ++n;
    }
    return n;
}

// The offset of the command whose verb name is verb (ASCII case ignored), among the top-level
// items and, one level down, their submenus; -1 when none.
int find_command(IContextMenu* cm, HMENU menu, const wchar_t* verb, int depth) {
    const int items = GetMenuItemCount(menu);
    for (int i = 0; i < items; ++i) {
        MenuItem item;
        if (!menu_item(menu, i, &item) || item.separator) continue;
        // Submenus are searched only from depth 0, so deeper nesting is not visited.
        if (item.submenu) {
            if (depth == 0) {
                const int inner = find_command(cm, item.submenu, verb, 1);
                if (inner >= 0) return inner;
            }
            continue;
        }
        UINT offset = 0;
        if (!offset_of(item.id, &offset)) continue;
        const std::wstring name = command_verb(cm, offset);
        if (!name.empty() && CompareStringOrdinal(name.c_str(), -1, verb, -1, TRUE) == CSTR_EQUAL)
            return static_cast<int>(offset);
    }
    return -1;
}

// text in the ANSI code page; false when it cannot be said there exactly.
bool to_ansi(const std::wstring& text, std::string* out) {
    // Converts twice, first to size the buffer (n counts the terminator because the length is -1),
    // then to fill it; a default-character substitution in either pass fails.
    out->clear();
    if (text.empty()) return true;
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    out->assign(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out->data(), n, nullptr, &lossy) != n || lossy) return false;
    out->pop_back();  // the terminator
    return true;
}

// When find_command finds nothing, offset -1 makes verb_invoke_record pass the verb by name. The
// record owns the strings its info points into and lives until InvokeCommand returns.
bool invoke_verb(const char16_t* path, const char16_t* verb, void* owner) {
    ComApartment com;
    if (!com.usable()) return false;
    ComRef<IContextMenu> cm;
    if (!context_menu_for(as_wide(path), cm)) return false;
    PopupMenu menu;
    if (!menu.get()) return false;
    if (FAILED(cm->QueryContextMenu(menu.get(), 0, kVerbFirstCommand, kVerbLastCommand, CMF_NORMAL))) return false;
    const int offset = find_command(cm.get(), menu.get(), as_wide(verb), 0);
    const DWORD attributes = GetFileAttributesW(as_wide(path));
    const bool is_directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    VerbInvokeRecord record;
    if (!verb_invoke_record(path, verb, offset, is_directory, static_cast<HWND>(owner), &record)) return false;
    return SUCCEEDED(cm->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(record.info)));
}

bool icon_loads(const char16_t* file, int32_t index) {
    HICON large = nullptr;
    // The count answers 0xFFFFFFFF for a missing or non-PE file: only the handle tells.
    ExtractIconExW(as_wide(file), index, &large, nullptr, 1);
    if (!large) return false;
    DestroyIcon(large);
    return true;
}

// With ASSOCF_NOTRUNCATE, a result longer than the 1024-unit buffer fails instead of coming back
// cut; a result other than S_OK, or an empty string, counts as none.
bool assoc_query(const char16_t* association, const char16_t* verb, bool command, std::u16string* out) {
    wchar_t buf[1024];
    DWORD cch = 1024;
    const HRESULT hr = AssocQueryStringW(ASSOCF_NOTRUNCATE, command ? ASSOCSTR_COMMAND : ASSOCSTR_EXECUTABLE,
                                         as_wide(association), as_wide(verb), buf, &cch);
    if (hr != S_OK) return false;
    buf[1023] = 0;
    *out = from_wide(buf, wcslen(buf));
    return !out->empty();
}

// The verb thread's loop: a single-threaded apartment whose window messages are dispatched while
// it waits for the next job.
class Win32VerbLoop : public VerbLoop {
public:
    // Uses an auto-reset event: each wake() releases one wait(), and wait() also returns on any
    // input message so pump() can dispatch the thread's messages.
    Win32VerbLoop() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Win32VerbLoop() override {
        if (event_) CloseHandle(event_);
    }
    bool ready() const { return event_ != nullptr; }
    // end() uninitializes only when CoInitializeEx succeeded, S_FALSE included, keeping the calls
    // paired; com_ starts at E_FAIL, so end() without begin() does nothing.
    void begin() override { com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void end() override {
        if (SUCCEEDED(com_)) CoUninitialize();
    }
    void pump() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void wait() override { MsgWaitForMultipleObjects(1, &event_, FALSE, INFINITE, QS_ALLINPUT); }
    void wake() override { SetEvent(event_); }

private:
    HANDLE event_;
    HRESULT com_ = E_FAIL;
};

// Returns null when allocation or event creation fails.
VerbLoop* make_loop() {
    auto* loop = new (std::nothrow) Win32VerbLoop();
    if (loop && !loop->ready()) {
        delete loop;
        return nullptr;
    }
    return loop;
}

}  // namespace

VerbInvokeRecord::VerbInvokeRecord() : info(new CMINVOKECOMMANDINFOEX{}) {}
VerbInvokeRecord::~VerbInvokeRecord() { delete info; }

// A positive offset passes the command by id in both fields; otherwise the verb goes by name and
// fails without an exact ANSI spelling. The work folder's wide form is set whenever it is not
// empty; its ANSI form only when exact and under 520 bytes.
bool verb_invoke_record(const char16_t* path, const char16_t* verb, int offset, bool is_directory, HWND owner,
                        VerbInvokeRecord* out) {
    if (!path || !path[0] || !verb || !verb[0] || !out) return false;
    CMINVOKECOMMANDINFOEX& info = *out->info;
    info = CMINVOKECOMMANDINFOEX{};
    info.cbSize = sizeof info;
    info.fMask = CMIC_MASK_UNICODE;
    info.hwnd = owner;
    info.nShow = SW_SHOWNORMAL;
    if (offset > 0) {
        info.lpVerb = MAKEINTRESOURCEA(offset);
        info.lpVerbW = MAKEINTRESOURCEW(offset);
    } else {
        out->verb_wide = verb;
        if (!to_ansi(to_wide(out->verb_wide), &out->verb_ansi)) return false;
        info.lpVerb = out->verb_ansi.c_str();
        info.lpVerbW = as_wide(out->verb_wide.c_str());
    }
    out->dir_wide = shell_verb_work_dir(path, is_directory);
    if (!out->dir_wide.empty()) {
        info.lpDirectoryW = as_wide(out->dir_wide.c_str());
        // A folder the ANSI code page cannot spell is left out of the ANSI field rather than
        // handed over misspelt; Unicode handlers read lpDirectoryW.
        if (to_ansi(to_wide(out->dir_wide), &out->dir_ansi) && out->dir_ansi.size() < 520) info.lpDirectory = out->dir_ansi.c_str();
    }
    return true;
}

// Overwrites all four functions and the owner, then registers the loop factory with the verb
// thread.
void shell_verbs_install_win32(HWND owner) {
    ShellVerbSystem& s = shell_verb_system();
    s.list = list_verbs;
    s.invoke = invoke_verb;
    s.icon_loads = icon_loads;
    s.assoc_query = assoc_query;
    s.owner = owner;
    verb_thread_use_loop(make_loop);
}
