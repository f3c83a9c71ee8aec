// What a screen reader is told about the launcher window: a small tree of roles, names, values,
// states and bounds built from the same view state the frame draws, the announcements that follow
// from one frame to the next (focus, selection, result count, an opened view or menu), and the
// actions an automation client may take on an element. The COM side (a11y_uia_win32.cpp) only
// translates this tree; nothing here knows about Windows. Window thread only.
//
// Nothing is built or compared while no client listens: the flag is set by the window procedure
// the first time an automation client asks the window for its provider.
#pragma once
#include <cstdint>

#include "uicore/uicore.h"

enum A11yRole : uint8_t {
    kA11yWindow,
    kA11yEdit,
    kA11yList,
    kA11yListItem,
    kA11yMenu,
    kA11yMenuItem,
    kA11yToggle,   // an on/off option (check box)
    kA11yStepper,  // an option stepped with - and + (spinner with a value)
    kA11yDialog,
    kA11yButton,
    kA11yText,     // a help line, the dialog's question and detail
    kA11yGroup,    // the breadcrumbs
    kA11yCrumb,    // one breadcrumb: invoking it cuts the scope there
};

enum A11yFlag : uint16_t {
    kA11ySelected = 1,
    kA11yFocused = 2,      // holds the keyboard focus (the box, or the highlighted dialog button)
    kA11yOffscreen = 4,    // scrolled out of the list
    kA11yToggledOn = 8,
    kA11ySelectable = 16,  // a list or menu entry
    kA11yFocusable = 32,
};

// Stable element keys: the same element keeps its key from one frame to the next.
enum : uint32_t {
    kA11yKeyWindow = 1,
    kA11yKeyEdit = 2,
    kA11yKeyList = 3,
    kA11yKeyMenu = 4,
    kA11yKeyDialog = 5,
    kA11yKeyQuestion = 6,
    kA11yKeyDetail = 7,
    kA11yKeyConfirm = 8,
    kA11yKeyNo = 9,
    kA11yKeyCrumbs = 10,
    kA11yKeyCrumbBase = 0x100,   // + segment (1-based)
    kA11yKeyRowBase = 0x10000,   // + row index in the list or menu
};

struct A11yText {
    int32_t at, length;  // units in the tree's pool
};

struct A11yNode {
    uint32_t key;
    A11yRole role;
    uint16_t flags;
    int16_t parent, first_child, last_child, next, prev;  // node indexes, -1 for none
    int32_t row;        // index in the list drawn, -1 for elements that are not rows
    int32_t position;   // 1-based place among its siblings of the same set, 0 for none
    int32_t set_size;
    UiRect bounds;      // window client pixels
    A11yText name, value, help;
};

constexpr int32_t kA11yNodeCap = 640;
constexpr int32_t kA11yPoolCap = 48 * 1024;  // UTF-16 units

struct A11yTree {
    A11yNode nodes[kA11yNodeCap];
    int32_t count;
    char16_t pool[kA11yPoolCap];
    int32_t pool_used;
    bool truncated;  // more rows than fit: the rest are left out (their set size still counts them)
};

// Builds the tree of what the current frame shows. Node 0 is the window.
void a11y_build(A11yTree* tree);
// The index of the node with the key, or -1.
int32_t a11y_find(const A11yTree& tree, uint32_t key);
// A node's text as a pointer into the pool and its length (not terminated).
inline const char16_t* a11y_text(const A11yTree& tree, A11yText t) { return tree.pool + t.at; }
// The deepest node whose bounds hold the client point, or 0 (the window).
int32_t a11y_hit(const A11yTree& tree, int32_t x, int32_t y);
// The node holding the keyboard focus (the box, or the dialog's highlighted button).
int32_t a11y_focus(const A11yTree& tree);

// --- announcements ---------------------------------------------------------------------------------
enum A11yEventKind : uint8_t {
    kA11yEventFocus,         // the focus went to the element
    kA11yEventSelected,      // the element became the selected entry
    kA11yEventMenuOpened,
    kA11yEventMenuClosed,
    kA11yEventDialogOpened,
    kA11yEventNotify,        // a spoken notification: text
};
constexpr int32_t kA11yEventTextCap = 160;
struct A11yEvent {
    A11yEventKind kind;
    uint32_t key;
    char16_t text[kA11yEventTextCap];  // notifications only
};
constexpr int32_t kA11yEventCap = 8;
struct A11yEvents {
    A11yEvent items[kA11yEventCap];
    int32_t count;
};

// The notification texts for a final list: "No results", "1 result", "12 results".
void a11y_count_text(int32_t count, char16_t* out, int32_t cap);

// The flag: a client asked for the provider. While it is off a11y_after_frame does nothing.
void a11y_listening_set(bool on);
bool a11y_listening();
// After a frame: rebuilds the current tree and appends what changed since the last frame to out
// (cleared first). Returns false, with no work done, while no client listens. The first frame
// after listening began only records what is on screen.
bool a11y_after_frame(A11yEvents* out);
// The tree of the last frame (built now if none was yet).
const A11yTree& a11y_current();
// Forgets the last frame's state (the window was destroyed, tests).
void a11y_reset();

// --- actions an automation client takes -------------------------------------------------------------
// Each works as the user's own input would and returns false when the element is gone or does
// not take the action. Keys go through the view's input queue.
// The box's text becomes text (UTF-16): select all, then typed, or deleted when empty.
bool a11y_set_value(uint32_t key, const char16_t* text, int32_t length);
// Makes a row or menu entry the selected one and scrolls it into view.
bool a11y_select(uint32_t key);
// Runs an entry (selects it, then Enter), presses a dialog button or cuts the scope at a crumb.
bool a11y_invoke(uint32_t key);
// Flips an on/off option.
bool a11y_toggle(uint32_t key);
