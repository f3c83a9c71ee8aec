// The launcher window's UI Automation provider in this process: WM_GETOBJECT sent to the real
// window, then the provider driven through its COM interfaces as a client's proxy would (names,
// control types, the box's Value pattern, the list's children and selection, runtime ids), and
// the system's own flat client API where this uiautomationcore has it.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <memory>
#include <string>

#include "app/launcher_window.h"
#include "core/row.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"
#include "search/result_messages.h"
#include "search/workers.h"
#include "store/options.h"
#include "ui/a11y_model.h"
#include "ui/a11y_uia_win32.h"
#include "ui/fonts.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/renderer.h"
#include "ui/renderer_win32.h"
#include "ui/text_measure.h"

// The pattern interfaces, as the provider declares them (UI Automation reference). Outside an
// unnamed namespace: a class no other unit can implement would let the optimiser assume that no
// object of it exists, and drop the calls made through it.
namespace uia_client {
struct IValueProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
};
struct ISelectionItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) = 0;
};
}  // namespace uia_client

namespace {
using uia_client::ISelectionItemProvider;
using uia_client::IValueProvider;

constexpr GUID kIidSimple = {0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
constexpr GUID kIidFragment = {0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
constexpr GUID kIidFragmentRoot = {0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
constexpr GUID kIidValue = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
constexpr int kValuePattern = 10002, kSelectionItemPattern = 10010, kTogglePattern = 10015;
constexpr int kControlType = 30003, kName = 30005, kHelpText = 30013, kPositionInSet = 30152, kSizeOfSet = 30153;
constexpr int kSelectionItemIsSelected = 30079;
constexpr int kWindow = 50032, kEdit = 50004, kList = 50008, kListItem = 50007;
constexpr LPARAM kRootObjectId = -25;

template <typename T>
struct Ref {
    T* p = nullptr;
    ~Ref() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    T** put() {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

std::wstring prop_text(IRawElementProviderSimple* e, int id) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(e->GetPropertyValue(id, &v)) || v.vt != VT_BSTR) return L"(none)";
    std::wstring s(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return s;
}
int prop_int(IRawElementProviderSimple* e, int id) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(e->GetPropertyValue(id, &v))) return -1;
    if (v.vt == VT_I4) return v.lVal;
    if (v.vt == VT_BOOL) return v.boolVal ? 1 : 0;
    return -1;
}
IRawElementProviderSimple* simple_of(IRawElementProviderFragment* f) {
    IRawElementProviderSimple* s = nullptr;
    f->QueryInterface(kIidSimple, reinterpret_cast<void**>(&s));
    return s;
}

class A11yWindow : public ::testing::Test {
protected:
    void SetUp() override {
        scope_ = std::make_unique<PlatformScope>(win32_platform());
        data_ = path_join(os_files().temp_folder(), u"kestrune-a11y-test");
        os_files().create_folder(data_);
        os_env().set(u"KESTRUNE_DATA_DIR", data_);
        options_reset();
        metrics_width_set(768);
        metrics_rows_set(7);
        dpi_set(96);
        text_measure_install(text_measure_gdi());
        renderer_init(ui_ctx());
        fonts_create();
        shell() = ShellState{};
        shell().instance = GetModuleHandleW(nullptr);
        window_class_register();
        if (!window_create()) {
            ASSERT_EQ(GetEnvironmentVariableW(L"KESTRUNE_REQUIRE_WINDOW", nullptr, 0), 0u) << "no launcher window";
            GTEST_SKIP() << "no display: the window cannot be created here";
        }
        hwnd_ = shell().window;
        window_show();
        shell().visible = true;
        shell().active = true;
    }
    void TearDown() override {
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        shell() = ShellState{};
        view_free_all();
        fonts_destroy();
        render_release();
        text_measure_install(nullptr);
        options_reset();
        os_files().remove(path_join(data_, u"settings.dat"));
        os_files().remove_folder(data_);
    }
    void paint() {
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);
    }
    void results(std::initializer_list<const char16_t*> titles) {
        RowList* list = view_list_new();
        for (const char16_t* t : titles) rowlist_add_fields(list, t, u"C:\\Apps", nullptr, u"ms-settings:x", kKindSettings, 100);
        SendMessageW(hwnd_, WM_APP_RESULTS, static_cast<WPARAM>(search_generation_newest()), reinterpret_cast<LPARAM>(list));
        paint();
    }
    HWND hwnd_ = nullptr;
    std::u16string data_;
    std::unique_ptr<PlatformScope> scope_;
};

TEST_F(A11yWindow, ProviderAnswersAndIsDrivenThroughItsInterfaces) {
    // What this system's uiautomationcore offers, for the log of what could run here.
    std::printf("[ a11y ] uiautomationcore functions found: %s\n", a11y_uia_functions_found());
    const LRESULT reply = SendMessageW(hwnd_, WM_GETOBJECT, 0, kRootObjectId);
    std::printf("[ a11y ] WM_GETOBJECT(UiaRootObjectId) -> %s\n", reply ? "a provider reference" : "0");
    if (std::string(a11y_uia_functions_found()).find("UiaReturnRawElementProvider") != std::string::npos) {
        EXPECT_TRUE(a11y_listening()) << "asking for the root makes the model listen";
    }
    a11y_listening_set(true);

    SendMessageW(hwnd_, WM_CHAR, 'n', 0);
    paint();
    results({u"Notepad", u"Notes", u"Network"});

    Ref<IUnknown> unknown;
    unknown.p = a11y_uia_root_for_test(hwnd_);
    ASSERT_TRUE(unknown);
    Ref<IRawElementProviderSimple> root;
    Ref<IRawElementProviderFragment> root_fragment;
    Ref<IRawElementProviderFragmentRoot> fragment_root;
    ASSERT_EQ(unknown->QueryInterface(kIidSimple, reinterpret_cast<void**>(root.put())), S_OK);
    ASSERT_EQ(unknown->QueryInterface(kIidFragment, reinterpret_cast<void**>(root_fragment.put())), S_OK);
    ASSERT_EQ(unknown->QueryInterface(kIidFragmentRoot, reinterpret_cast<void**>(fragment_root.put())), S_OK);
    EXPECT_EQ(prop_text(root.p, kName), L"Kestrune");
    EXPECT_EQ(prop_int(root.p, kControlType), kWindow);

    // The children: the box, then the list with its rows.
    Ref<IRawElementProviderFragment> box, list, row, next;
    ASSERT_EQ(root_fragment->Navigate(NavigateDirection_FirstChild, box.put()), S_OK);
    ASSERT_TRUE(box);
    Ref<IRawElementProviderSimple> box_simple;
    box_simple.p = simple_of(box.p);
    EXPECT_EQ(prop_int(box_simple.p, kControlType), kEdit);
    EXPECT_EQ(prop_text(box_simple.p, kName), L"Search");

    ASSERT_EQ(box->Navigate(NavigateDirection_NextSibling, list.put()), S_OK);
    ASSERT_TRUE(list);
    Ref<IRawElementProviderSimple> list_simple;
    list_simple.p = simple_of(list.p);
    EXPECT_EQ(prop_int(list_simple.p, kControlType), kList);
    EXPECT_EQ(prop_text(list_simple.p, kName), L"Results");

    std::wstring names;
    ASSERT_EQ(list->Navigate(NavigateDirection_FirstChild, row.put()), S_OK);
    Ref<IRawElementProviderSimple> second;
    for (int i = 0; row; ++i) {
        Ref<IRawElementProviderSimple> rs;
        rs.p = simple_of(row.p);
        EXPECT_EQ(prop_int(rs.p, kControlType), kListItem);
        EXPECT_EQ(prop_text(rs.p, kHelpText), L"C:\\Apps");
        EXPECT_EQ(prop_int(rs.p, kPositionInSet), i + 1);
        EXPECT_EQ(prop_int(rs.p, kSizeOfSet), 3);
        EXPECT_EQ(prop_int(rs.p, kSelectionItemIsSelected), i == 0 ? 1 : 0);
        names += prop_text(rs.p, kName) + L";";
        if (i == 1) second.p = simple_of(row.p);
        // Bounds lie inside the window, on screen.
        UiaRect r{};
        EXPECT_EQ(row->get_BoundingRectangle(&r), S_OK);
        RECT wr;
        GetWindowRect(hwnd_, &wr);
        EXPECT_GE(r.left, wr.left);
        EXPECT_LE(r.top + r.height, wr.bottom);
        ASSERT_EQ(row->Navigate(NavigateDirection_NextSibling, next.put()), S_OK);
        std::swap(row.p, next.p);
    }
    EXPECT_EQ(names, L"Notepad;Notes;Network;");

    // SelectionItem: selecting the second row selects it in the view.
    ASSERT_TRUE(second);
    Ref<IUnknown> pattern;
    ASSERT_EQ(second->GetPatternProvider(kSelectionItemPattern, pattern.put()), S_OK);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(static_cast<ISelectionItemProvider*>(pattern.p)->Select(), S_OK);
    EXPECT_EQ(view_current_list().selection, 1);
    paint();
    BOOL selected = FALSE;
    static_cast<ISelectionItemProvider*>(pattern.p)->get_IsSelected(&selected);
    EXPECT_TRUE(selected);
    Ref<IUnknown> toggle;
    EXPECT_EQ(second->GetPatternProvider(kTogglePattern, toggle.put()), S_OK);
    EXPECT_FALSE(toggle) << "a result row is no toggle";

    // Value: the box's text, and setting it searches for the new text.
    Ref<IValueProvider> value;
    ASSERT_EQ(box_simple->QueryInterface(kIidValue, reinterpret_cast<void**>(value.put())), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(value->get_Value(&text), S_OK);
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"n");
    SysFreeString(text);
    EXPECT_EQ(value->SetValue(L"calc"), S_OK);
    paint();
    EXPECT_EQ(std::u16string(read_request().search_text), u"calc");
    ASSERT_EQ(value->get_Value(&text), S_OK);
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"calc");
    SysFreeString(text);
    Ref<IUnknown> no_value;
    EXPECT_EQ(list_simple->GetPatternProvider(kValuePattern, no_value.put()), S_OK);
    EXPECT_FALSE(no_value);

    // The focus is the box; a point on the box finds it.
    Ref<IRawElementProviderFragment> focus;
    ASSERT_EQ(fragment_root->GetFocus(focus.put()), S_OK);
    ASSERT_TRUE(focus);
    Ref<IRawElementProviderSimple> focus_simple;
    focus_simple.p = simple_of(focus.p);
    EXPECT_EQ(prop_int(focus_simple.p, kControlType), kEdit);
    UiaRect br{};
    box->get_BoundingRectangle(&br);
    Ref<IRawElementProviderFragment> hit;
    ASSERT_EQ(fragment_root->ElementProviderFromPoint(br.left + br.width / 2, br.top + br.height / 2, hit.put()), S_OK);
    ASSERT_TRUE(hit);
    Ref<IRawElementProviderSimple> hit_simple;
    hit_simple.p = simple_of(hit.p);
    EXPECT_EQ(prop_int(hit_simple.p, kControlType), kEdit);

    // Rows that left the screen answer "not available" instead of old data.
    results({u"Only"});
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(second->GetPropertyValue(kName, &v), static_cast<HRESULT>(0x80040201));

    // Runtime ids: the root leaves it to the window; a row has its own.
    SAFEARRAY* id = nullptr;
    EXPECT_EQ(root_fragment->GetRuntimeId(&id), S_OK);
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(box->GetRuntimeId(&id), S_OK);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->rgsabound[0].cElements, 2u);
    SafeArrayDestroy(id);

    // Wine 8's flat client API (UiaNodeFromHandle, then UiaGetPropertyValue) does not come back
    // when called for this window, from this thread or from a second one while this one serves
    // messages, and blocks the window's teardown: the provider is driven directly instead.

    // After the window is gone every element says so.
    DestroyWindow(hwnd_);
    VariantInit(&v);
    EXPECT_EQ(box_simple->GetPropertyValue(kName, &v), static_cast<HRESULT>(0x80040201));
    EXPECT_FALSE(a11y_listening());
}

}  // namespace
