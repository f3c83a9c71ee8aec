// The launcher window's UI Automation provider: a thin COM layer over the accessibility model
// (a11y_model.h). uiautomationcore.dll is loaded at run time, so the program starts where it is
// missing or partial; without it WM_GETOBJECT is left to DefWindowProc. Window thread only.
#pragma once
#include <windows.h>

struct IUnknown;

// WM_GETOBJECT: true (with the reply in *result) when it asked for the UI Automation root; the
// model starts listening from then on.
bool a11y_uia_get_object(HWND hwnd, WPARAM wp, LPARAM lp, LRESULT* result);
// After each paint: the model's announcements raised as UI Automation events while a client
// listens; nothing at all before the first client asked.
void a11y_uia_after_frame(HWND hwnd);
// WM_DESTROY: clients are told the provider is gone and the root is released.
void a11y_uia_window_destroyed(HWND hwnd);

// For tests: the window's root provider (an IRawElementProviderSimple, with a reference the
// caller releases), created as WM_GETOBJECT would; null when the window has none.
IUnknown* a11y_uia_root_for_test(HWND hwnd);
// Which uiautomationcore functions this system has, as a text for the test log.
const char* a11y_uia_functions_found();
