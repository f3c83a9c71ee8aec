// UI Automation over the accessibility model. One COM object per element asked for, holding the
// window and the element's key: every call looks the key up in the model's current tree, so an
// element that has left the screen answers UIA_E_ELEMENTNOTAVAILABLE instead of stale data.
// The provider is server-side without COM threading: UI Automation calls it on the window thread.
//
// mingw declares the fragment interfaces but not the control patterns, and has no import library
// for uiautomationcore.dll: the patterns, their IIDs and the ids used are declared below from
// Microsoft's UI Automation reference, and every function is looked up with GetProcAddress.
#include "ui/a11y_uia_win32.h"

#include <ole2.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <cstring>
#include <string>

#include "ui/a11y_model.h"
#include "ui/main_view.h"

namespace {

// --- declarations from the UI Automation reference ------------------------------------------------
namespace uia {

// Interface ids compared in QueryInterface. Each one selects which of Element's interfaces is
// handed out.
constexpr GUID kIidSimple = {0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
constexpr GUID kIidFragment = {0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
constexpr GUID kIidFragmentRoot = {0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
constexpr GUID kIidValue = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
constexpr GUID kIidSelection = {0xfb8b03af, 0x3bdf, 0x48d4, {0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68}};
constexpr GUID kIidSelectionItem = {0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
constexpr GUID kIidToggle = {0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
constexpr GUID kIidInvoke = {0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};

// Only a WM_GETOBJECT carrying this object id in its lParam is answered with the provider.
constexpr LONG kRootObjectId = -25;  // UiaRootObjectId
// The first of the two integers in a non-root element's runtime id; the element's key follows it.
constexpr int kAppendRuntimeId = 3;
// Returned when an element's key is no longer in the current tree.
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
// Returned when an element exists but refuses the action.
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

// Pattern ids checked by has_pattern, QueryInterface's callers and GetPatternProvider.
enum Pattern : int {
    kInvokePattern = 10000,
    kSelectionPattern = 10001,
    kValuePattern = 10002,
    kSelectionItemPattern = 10010,
    kTogglePattern = 10015,
};
// Properties that GetPropertyValue answers; any id not listed here leaves the VARIANT empty.
enum Property : int {
    kControlType = 30003,
    kName = 30005,
    kHasKeyboardFocus = 30008,
    kIsKeyboardFocusable = 30009,
    kIsEnabled = 30010,
    kAutomationId = 30011,
    kHelpText = 30013,
    kIsOffscreen = 30022,
    kFrameworkId = 30024,
    kValueValue = 30045,
    kValueIsReadOnly = 30046,
    kSelectionItemIsSelected = 30079,
    kToggleState = 30086,
    kPositionInSet = 30152,
    kSizeOfSet = 30153,
};
// The control types that control_type maps roles onto.
enum ControlType : int {
    kButton = 50000,
    kCheckBox = 50002,
    kEdit = 50004,
    kListItem = 50007,
    kList = 50008,
    kMenu = 50009,
    kMenuItem = 50011,
    kSpinner = 50016,
    kText = 50020,
    kGroup = 50026,
    kWindow = 50032,
};
// The event ids that raise() passes to UiaRaiseAutomationEvent.
enum Event : int {
    kMenuOpened = 20003,
    kFocusChanged = 20005,
    kMenuClosed = 20007,
    kElementSelected = 20012,
    kWindowOpened = 20016,
};
// The kind and processing values passed with every notification in raise().
enum NotificationKind : int { kNotificationActionCompleted = 2 };
enum NotificationProcessing : int { kProcessingMostRecent = 3 };
enum ToggleState : int { kToggleOff = 0, kToggleOn = 1 };

// Hand-declared pattern interfaces. UI Automation calls them through their vtable slots, so the
// method order must stay as declared.
struct IValueProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
};
struct ISelectionProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* out) = 0;
};
struct ISelectionItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) = 0;
};
struct IToggleProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) = 0;  // ToggleState
};
struct IInvokeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

}  // namespace uia

// --- uiautomationcore.dll, looked up at run time ---------------------------------------------------------
struct Api {
    // loaded is set before the lookups, so the library is tried once even when it is missing. Any
    // function not found stays null, and every caller checks its pointer before use.
    bool loaded;
    LRESULT(WINAPI* return_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    HRESULT(WINAPI* host_from_hwnd)(HWND, IRawElementProviderSimple**);
    HRESULT(WINAPI* raise_event)(IRawElementProviderSimple*, EVENTID);
    HRESULT(WINAPI* raise_notification)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
    BOOL(WINAPI* clients_listening)();
    HRESULT(WINAPI* disconnect)(IRawElementProviderSimple*);
    // The names of the functions found, separated by spaces, reported by a11y_uia_functions_found.
    char found[256];
};

// A null module gives a null pointer. Each name found is appended after a space, and strncat is
// bounded by the room left in found.
template <typename Fn>
void look_up(HMODULE dll, const char* name, Fn* out, Api& api) {
    *out = dll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
    if (*out) {
        if (api.found[0]) strncat(api.found, " ", sizeof api.found - std::strlen(api.found) - 1);
        strncat(api.found, name, sizeof api.found - std::strlen(api.found) - 1);
    }
}

// Loads the library on first use and keeps it loaded for the life of the process, since nothing
// here frees it.
Api& api() {
    static Api a{};
    if (!a.loaded) {
        a.loaded = true;
        HMODULE dll = LoadLibraryW(L"uiautomationcore.dll");
        look_up(dll, "UiaReturnRawElementProvider", &a.return_provider, a);
        look_up(dll, "UiaHostProviderFromHwnd", &a.host_from_hwnd, a);
        look_up(dll, "UiaRaiseAutomationEvent", &a.raise_event, a);
        look_up(dll, "UiaRaiseNotificationEvent", &a.raise_notification, a);
        look_up(dll, "UiaClientsAreListening", &a.clients_listening, a);
        look_up(dll, "UiaDisconnectProvider", &a.disconnect, a);
    }
    return a;
}

// Copies exactly length units from the pool, since pool text is not terminated; a length of 0
// gives an empty BSTR.
BSTR bstr(const A11yTree& t, A11yText x) { return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(a11y_text(t, x)), static_cast<UINT>(x.length)); }

// The dialog is reported as a window, a crumb as a button, a toggle as a check box and a stepper
// as a spinner. A value outside the enum falls back to group.
int control_type(A11yRole role) {
    switch (role) {
        case kA11yWindow: return uia::kWindow;
        case kA11yEdit: return uia::kEdit;
        case kA11yList: return uia::kList;
        case kA11yListItem: return uia::kListItem;
        case kA11yMenu: return uia::kMenu;
        case kA11yMenuItem: return uia::kMenuItem;
        case kA11yToggle: return uia::kCheckBox;
        case kA11yStepper: return uia::kSpinner;
        case kA11yDialog: return uia::kWindow;
        case kA11yButton: return uia::kButton;
        case kA11yText: return uia::kText;
        case kA11yGroup: return uia::kGroup;
        case kA11yCrumb: return uia::kButton;
    }
    return uia::kGroup;
}

// The single rule for which patterns an element exposes, shared by QueryInterface,
// GetPatternProvider and the pattern properties. Steppers take the value pattern but read only.
// Selection items are the nodes that add_rows flags selectable.
bool has_pattern(const A11yNode& n, int pattern) {
    switch (pattern) {
        case uia::kValuePattern: return n.role == kA11yEdit || n.role == kA11yStepper;
        case uia::kSelectionPattern: return n.role == kA11yList || n.role == kA11yMenu;
        case uia::kSelectionItemPattern: return (n.flags & kA11ySelectable) != 0;
        case uia::kTogglePattern: return n.role == kA11yToggle;
        case uia::kInvokePattern:
            return n.role == kA11yButton || n.role == kA11yCrumb || n.role == kA11yMenuItem || n.role == kA11yListItem;
        default: return false;
    }
}

class Element;
Element* g_root = nullptr;  // the window's root, held from the first WM_GETOBJECT to WM_DESTROY

// One COM object per element handed out. It holds only the window and the key and resolves its
// node on every call. The reference count starts at 1 for the creator, and the root object is
// shared through g_root.
class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public uia::IValueProvider,
                      public uia::ISelectionProvider,
                      public uia::ISelectionItemProvider,
                      public uia::IToggleProvider,
                      public uia::IInvokeProvider {
public:
    Element(HWND hwnd, uint32_t key) : hwnd_(hwnd), key_(key) {}

    // The node now, or null when the element is gone (or the window is).
    const A11yNode* node() const {
        // A destroyed window makes every element unavailable. Otherwise the key is looked up in
        // the last frame's tree, so a row that has left the list is reported gone.
        if (!IsWindow(hwnd_)) return nullptr;
        const A11yTree& t = a11y_current();
        const int32_t i = a11y_find(t, key_);
        return i < 0 ? nullptr : &t.nodes[i];
    }
    // The window key returns the shared root with a new reference when one exists; any other key
    // gets a fresh object. Either way the caller owns one reference.
    static Element* make(HWND hwnd, uint32_t key) {
        if (key == kA11yKeyWindow && g_root) {
            g_root->AddRef();
            return g_root;
        }
        return new Element(hwnd, key);
    }
    // An index of -1 (no parent, sibling or child) gives null; any other index gives a new element
    // for that node's key.
    Element* at(int32_t index) const {
        if (index < 0) return nullptr;
        return make(hwnd_, a11y_current().nodes[index].key);
    }
    uint32_t key() const { return key_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // IUnknown and the simple provider return the same base pointer, so the object keeps one
        // identity. The fragment-root interface is given only for the window key. Pattern
        // interfaces are given only while the node exists and has_pattern allows them.
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, uia::kIidSimple)) {
            *out = static_cast<IRawElementProviderSimple*>(this);
        } else if (IsEqualIID(iid, uia::kIidFragment)) {
            *out = static_cast<IRawElementProviderFragment*>(this);
        } else if (IsEqualIID(iid, uia::kIidFragmentRoot) && key_ == kA11yKeyWindow) {
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        } else if (n && IsEqualIID(iid, uia::kIidValue) && has_pattern(*n, uia::kValuePattern)) {
            *out = static_cast<uia::IValueProvider*>(this);
        } else if (n && IsEqualIID(iid, uia::kIidSelection) && has_pattern(*n, uia::kSelectionPattern)) {
            *out = static_cast<uia::ISelectionProvider*>(this);
        } else if (n && IsEqualIID(iid, uia::kIidSelectionItem) && has_pattern(*n, uia::kSelectionItemPattern)) {
            *out = static_cast<uia::ISelectionItemProvider*>(this);
        } else if (n && IsEqualIID(iid, uia::kIidToggle) && has_pattern(*n, uia::kTogglePattern)) {
            *out = static_cast<uia::IToggleProvider*>(this);
        } else if (n && IsEqualIID(iid, uia::kIidInvoke) && has_pattern(*n, uia::kInvokePattern)) {
            *out = static_cast<uia::IInvokeProvider*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    // The element deletes itself when the last reference goes; the destructor is private, so
    // Release is the only way to delete it.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    // An unsupported pattern returns success with a null provider. A gone element returns not
    // available. The default case serves invoke, because has_pattern accepts only the five ids
    // listed.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        if (!has_pattern(*n, pattern)) return S_OK;
        AddRef();
        switch (pattern) {
            case uia::kValuePattern: *out = static_cast<uia::IValueProvider*>(this); break;
            case uia::kSelectionPattern: *out = static_cast<uia::ISelectionProvider*>(this); break;
            case uia::kSelectionItemPattern: *out = static_cast<uia::ISelectionItemProvider*>(this); break;
            case uia::kTogglePattern: *out = static_cast<uia::IToggleProvider*>(this); break;
            default: *out = static_cast<uia::IInvokeProvider*>(this); break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* out) override {
        if (!out) return E_POINTER;
        // Initialised empty, so properties that are not answered, or that have no text, go back as
        // VT_EMPTY.
        VariantInit(out);
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        const A11yTree& t = a11y_current();
        auto set_bool = [&](bool v) {
            out->vt = VT_BOOL;
            out->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        };
        auto set_int = [&](int v) {
            out->vt = VT_I4;
            out->lVal = v;
        };
        auto set_text = [&](A11yText x) {
            out->vt = VT_BSTR;
            out->bstrVal = bstr(t, x);
        };
        auto set_literal = [&](const wchar_t* s) {
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocString(s);
        };
        switch (id) {
            case uia::kControlType: set_int(control_type(n->role)); break;
            case uia::kName: if (n->name.length) set_text(n->name); break;
            case uia::kHelpText: if (n->help.length) set_text(n->help); break;
            // Only the box, list, menu and dialog get fixed automation ids; every other element
            // has none.
            case uia::kAutomationId:
                if (n->key == kA11yKeyEdit) set_literal(L"SearchBox");
                else if (n->key == kA11yKeyList) set_literal(L"ResultList");
                else if (n->key == kA11yKeyMenu) set_literal(L"ContextMenu");
                else if (n->key == kA11yKeyDialog) set_literal(L"ConfirmDialog");
                break;
            case uia::kFrameworkId: set_literal(L"Kestrune"); break;
            case uia::kIsEnabled: set_bool(true); break;
            case uia::kIsKeyboardFocusable: set_bool((n->flags & kA11yFocusable) != 0); break;
            // The model flag alone is not enough: the window must also hold the Win32 keyboard
            // focus.
            case uia::kHasKeyboardFocus: set_bool((n->flags & kA11yFocused) && ::GetFocus() == hwnd_); break;
            case uia::kIsOffscreen: set_bool((n->flags & kA11yOffscreen) != 0); break;
            // Position and set size are reported only for elements that belong to a set (set_size
            // non-zero).
            case uia::kPositionInSet: if (n->set_size) set_int(n->position); break;
            case uia::kSizeOfSet: if (n->set_size) set_int(n->set_size); break;
            case uia::kValueValue: if (has_pattern(*n, uia::kValuePattern)) set_text(n->value); break;
            // Read only for steppers; only the box takes a value.
            case uia::kValueIsReadOnly: if (has_pattern(*n, uia::kValuePattern)) set_bool(n->role != kA11yEdit); break;
            case uia::kSelectionItemIsSelected:
                if (has_pattern(*n, uia::kSelectionItemPattern)) set_bool((n->flags & kA11ySelected) != 0);
                break;
            case uia::kToggleState:
                if (n->role == kA11yToggle) set_int(n->flags & kA11yToggledOn ? uia::kToggleOn : uia::kToggleOff);
                break;
            default: break;
        }
        return S_OK;
    }
    // Only the root reports the host provider for the window; every other element returns null
    // with success.
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (key_ == kA11yKeyWindow && api().host_from_hwnd) return api().host_from_hwnd(hwnd_, out);
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        int32_t to = -1;
        switch (direction) {
            case NavigateDirection_Parent: to = n->parent; break;
            case NavigateDirection_NextSibling: to = n->next; break;
            case NavigateDirection_PreviousSibling: to = n->prev; break;
            case NavigateDirection_FirstChild: to = n->first_child; break;
            case NavigateDirection_LastChild: to = n->last_child; break;
        }
        if (Element* e = at(to)) *out = static_cast<IRawElementProviderFragment*>(e);
        return S_OK;
    }
    // The root returns no array, so the host window's id is used. Every other element reports two
    // integers, the append marker and its key. Since keys are stable, an element keeps its runtime
    // id across rebuilds.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!node()) return uia::kElementNotAvailable;
        if (key_ == kA11yKeyWindow) return S_OK;  // the host window's id stands for the root
        SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, 0, 2);
        if (!sa) return E_OUTOFMEMORY;
        LONG i = 0;
        int v = uia::kAppendRuntimeId;
        SafeArrayPutElement(sa, &i, &v);
        i = 1;
        v = static_cast<int>(key_);
        SafeArrayPutElement(sa, &i, &v);
        *out = sa;
        return S_OK;
    }
    // Model bounds are client pixels and are moved to screen coordinates here. The root reports a
    // zero rectangle.
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (!out) return E_POINTER;
        *out = UiaRect{0, 0, 0, 0};
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        if (key_ == kA11yKeyWindow) return S_OK;  // the host window gives its own
        POINT p{n->bounds.x, n->bounds.y};
        ClientToScreen(hwnd_, &p);
        *out = UiaRect{static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(n->bounds.w),
                       static_cast<double>(n->bounds.h)};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    // Only the box acts: it sets the view's focus request and asks for a repaint, which carries
    // the request out. Other elements succeed without doing anything.
    HRESULT STDMETHODCALLTYPE SetFocus() override {
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        if (n->role == kA11yEdit) {
            view_state().req.focus_box = true;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return S_OK;
    }
    // Returns the shared root with a new reference, or a fresh root when none exists yet.
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsWindow(hwnd_)) return uia::kElementNotAvailable;
        Element* root = make(hwnd_, kA11yKeyWindow);
        *out = static_cast<IRawElementProviderFragmentRoot*>(root);
        return S_OK;
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsWindow(hwnd_)) return uia::kElementNotAvailable;
        POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
        ScreenToClient(hwnd_, &p);
        if (Element* e = at(a11y_hit(a11y_current(), p.x, p.y))) *out = static_cast<IRawElementProviderFragment*>(e);
        return S_OK;
    }
    // A focus index of 0 (the root, or no focused node) leaves the result null; only a focused
    // child is returned.
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsWindow(hwnd_)) return uia::kElementNotAvailable;
        const int32_t f = a11y_focus(a11y_current());
        if (f > 0) *out = static_cast<IRawElementProviderFragment*>(at(f));
        return S_OK;
    }

    // Value
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        if (n->role != kA11yEdit) return uia::kInvalidOperation;
        const size_t len = value ? wcslen(value) : 0;
        if (!a11y_set_value(key_, reinterpret_cast<const char16_t*>(value), static_cast<int32_t>(len)))
            return uia::kInvalidOperation;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        *out = bstr(a11y_current(), n->value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
        if (!out) return E_POINTER;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        *out = n->role != kA11yEdit;
        return S_OK;
    }

    // Selection
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        const A11yTree& t = a11y_current();
        int32_t selected = -1;
        for (int32_t c = n->first_child; c >= 0; c = t.nodes[c].next)
            if (t.nodes[c].flags & kA11ySelected) selected = c;
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UNKNOWN, 0, selected >= 0 ? 1 : 0);
        if (!sa) return E_OUTOFMEMORY;
        if (selected >= 0) {
            Element* e = at(selected);
            LONG i = 0;
            SafeArrayPutElement(sa, &i, static_cast<IUnknown*>(static_cast<IRawElementProviderSimple*>(e)));
            e->Release();  // the array holds its own reference
        }
        *out = sa;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* out) override {
        if (!out) return E_POINTER;
        *out = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* out) override {
        if (!out) return E_POINTER;
        *out = FALSE;
        return S_OK;
    }

    // SelectionItem
    HRESULT STDMETHODCALLTYPE Select() override { return act(a11y_select(key_)); }
    // Since at most one entry is selected, adding succeeds only for the entry that is already
    // selected.
    HRESULT STDMETHODCALLTYPE AddToSelection() override {
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        return (n->flags & kA11ySelected) ? S_OK : uia::kInvalidOperation;  // one selected entry at most
    }
    // The selected entry cannot be deselected; for any other entry, removal succeeds and changes
    // nothing.
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        return (n->flags & kA11ySelected) ? uia::kInvalidOperation : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override {
        if (!out) return E_POINTER;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        *out = (n->flags & kA11ySelected) != 0;
        return S_OK;
    }
    // The container is the node's parent, the list or the menu.
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        if (Element* e = at(n->parent)) *out = static_cast<IRawElementProviderSimple*>(e);
        return S_OK;
    }

    // Toggle
    HRESULT STDMETHODCALLTYPE Toggle() override { return act(a11y_toggle(key_)); }
    // The state comes from the flag that add_rows set from option_toggle_on when the frame was
    // built.
    HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) override {
        if (!out) return E_POINTER;
        const A11yNode* n = node();
        if (!n) return uia::kElementNotAvailable;
        *out = n->flags & kA11yToggledOn ? uia::kToggleOn : uia::kToggleOff;
        return S_OK;
    }

    // Invoke
    HRESULT STDMETHODCALLTYPE Invoke() override { return act(a11y_invoke(key_)); }

private:
    ~Element() = default;
    // The model action has already run when act is entered, since its result is the argument. act
    // then reports not available if the element has gone since, invalid operation if the action
    // was refused, and otherwise success with a repaint request.
    HRESULT act(bool done) {
        if (!node()) return uia::kElementNotAvailable;
        if (!done) return uia::kInvalidOperation;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return S_OK;
    }

    HWND hwnd_;
    uint32_t key_;
    // Starts at 1: the reference belongs to whoever created the object.
    LONG refs_ = 1;
};

// Created once, and holds the initial reference until a11y_uia_window_destroyed releases it.
Element* root_of(HWND hwnd) {
    if (!g_root) g_root = new Element(hwnd, kA11yKeyWindow);
    return g_root;
}

// Each event gets its own element for the event's key, released once the event is raised; the root
// key reuses g_root. Notifications about the list carry a separate activity id from all the
// others.
void raise(HWND hwnd, const A11yEvent& e) {
    Api& a = api();
    Element* el = Element::make(hwnd, e.key);
    IRawElementProviderSimple* p = static_cast<IRawElementProviderSimple*>(el);
    switch (e.kind) {
        case kA11yEventFocus: if (a.raise_event) a.raise_event(p, uia::kFocusChanged); break;
        case kA11yEventSelected: if (a.raise_event) a.raise_event(p, uia::kElementSelected); break;
        case kA11yEventMenuOpened: if (a.raise_event) a.raise_event(p, uia::kMenuOpened); break;
        case kA11yEventMenuClosed: if (a.raise_event) a.raise_event(p, uia::kMenuClosed); break;
        case kA11yEventDialogOpened: if (a.raise_event) a.raise_event(p, uia::kWindowOpened); break;
        case kA11yEventNotify:
            if (a.raise_notification) {
                BSTR text = SysAllocString(reinterpret_cast<const OLECHAR*>(e.text));
                BSTR activity = SysAllocString(e.key == kA11yKeyList ? L"Kestrune.Results" : L"Kestrune.View");
                a.raise_notification(p, uia::kNotificationActionCompleted, uia::kProcessingMostRecent, text, activity);
                SysFreeString(text);
                SysFreeString(activity);
            }
            break;
    }
    el->Release();
}

}  // namespace

// Returns false for any other object id, or when the platform function is missing, so the caller
// can fall back to its default handling. Answering turns listening on, which starts per-frame
// building in the model.
bool a11y_uia_get_object(HWND hwnd, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (static_cast<LONG>(lp) != uia::kRootObjectId) return false;
    Api& a = api();
    if (!a.return_provider) return false;
    a11y_listening_set(true);
    *result = a.return_provider(hwnd, wp, lp, static_cast<IRawElementProviderSimple*>(root_of(hwnd)));
    return true;
}

// The model is updated even when UI Automation reports no listening clients, so its snapshot stays
// current; in that case nothing is raised.
void a11y_uia_after_frame(HWND hwnd) {
    if (!a11y_listening()) return;
    A11yEvents events;
    if (!a11y_after_frame(&events) || events.count == 0) return;
    Api& a = api();
    if (a.clients_listening && !a.clients_listening()) return;
    for (int32_t i = 0; i < events.count; ++i) raise(hwnd, events.items[i]);
}

// The order matters here. First the window's provider is cleared, then the root is disconnected
// and its reference released, and finally the model stops listening and forgets its state, so a
// new window starts by seeding.
void a11y_uia_window_destroyed(HWND hwnd) {
    Api& a = api();
    if (g_root) {
        // A null provider tells UI Automation the window no longer serves one.
        if (a.return_provider) a.return_provider(hwnd, 0, 0, nullptr);
        if (a.disconnect) a.disconnect(static_cast<IRawElementProviderSimple*>(g_root));
        g_root->Release();
        g_root = nullptr;
    }
    a11y_listening_set(false);
    a11y_reset();
}

// Returns the root with an added reference, which the caller must release.
IUnknown* a11y_uia_root_for_test(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    Element* r = root_of(hwnd);
    r->AddRef();
    return static_cast<IRawElementProviderSimple*>(r);
}

// Loads the library on first call if needed, then returns the space-separated list of functions
// found.
const char* a11y_uia_functions_found() { return api().found; }
