/*
 * Turns typed text, a row's path or a breadcrumb press into a folder scope kept in the view state,
 * and lays out and draws that scope as breadcrumb chips. Typed text goes through resolve_text,
 * which builds an absolute candidate and hands it to resolve_folder. A lookup started by typing
 * may come back Pending; the text and scope are then kept in g_waiting_text and g_waiting_scope,
 * and scope_recheck runs scope_check_text again when the answer arrives, if the box still holds
 * that text. Every change of scope ends in scope_set. breadcrumbs_layout fills g_crumbs, which
 * breadcrumbs_draw paints and the hit tests read back, so a press is matched against the last
 * layout drawn.
 */
#include "ui/scope.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/row.h"
#include "core/text.h"
#include "core/utf.h"
#include "platform/platform.h"
#include "platform/row_files.h"
#include "ui/file_facts.h"
#include "ui/fonts.h"
#include "ui/main_view.h"
#include "ui/metrics.h"
#include "ui/palette.h"
#include "ui/text_fit.h"
#include "ui/text_measure.h"

namespace {

constexpr size_t kScopeMaxUnits = kScopeFolderCap - 1;  // 259
constexpr char kEllipsis[] = "\xE2\x80\xA6";            // "…"

// The last chip layout; band_top and band_bottom are written by breadcrumbs_draw and carried
// across each relayout.
Breadcrumbs g_crumbs{};

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }
bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Either separator counts, so "//srv" is read as a share just as "\\srv" is.
bool is_unc(std::u16string_view p) { return p.size() >= 2 && is_sep(p[0]) && is_sep(p[1]); }
bool has_drive(std::u16string_view p) { return p.size() >= 2 && is_letter(p[0]) && p[1] == u':'; }

// "X:" or "X:\" (one separator at most).
bool is_drive_text(std::u16string_view t) {
    // "C:" and "c:/" pass; "C:x" and "C:\a" fail.
    return has_drive(t) && (t.size() == 2 || (t.size() == 3 && is_sep(t[2])));
}

// The root of a scope: "C:\" for a drive path, "\\srv\share\" for a share; empty otherwise.
std::u16string scope_root(std::u16string_view scope) {
    // Only the first two units are kept, so "d:\a\b" gives "d:\", with the letter's case as given.
    if (has_drive(scope)) return std::u16string(scope.substr(0, 2)) + u"\\";
    if (!is_unc(scope)) return {};
    // The share root ends at the fourth separator: "\\srv\share\docs\" gives "\\srv\share\".
    size_t seps = 0;
    for (size_t i = 0; i < scope.size(); ++i)
        if (is_sep(scope[i]) && ++seps == 4) return std::u16string(scope.substr(0, i + 1));
    // Fewer than four separators, as in "\\srv\share", means the whole text is the root and a
    // backslash is added.
    return std::u16string(scope) + u"\\";
}

// Index of the n-th separator (1-based) in p, or npos.
size_t nth_sep(std::u16string_view p, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (is_sep(p[i]) && ++seen == n) return i;
    return std::u16string_view::npos;
}

enum class Lookup { Found, None, Pending };

void scope_recheck();

// The folder an absolute candidate names, in scope form. Typing asks the background (a share or a
// sleeping drive must not hold up the next key): Pending until the answer is there, and the text
// is checked again when it comes. Everything else looks inline.
Lookup resolve_folder(std::u16string_view candidate, std::u16string& out, bool from_typing = false) {
    // A double quote anywhere rejects the candidate before any call to the system.
    if (candidate.empty() || candidate.find(u'"') != std::u16string_view::npos) return Lookup::None;
    std::u16string full;
    if (os_files().full_path(candidate, full) != 0 || full.empty()) return Lookup::None;
    FileFacts facts;
    // Inline lookups may block; typing instead asks file_facts_get, which calls scope_recheck once
    // the facts are known.
    if (!from_typing) facts = file_facts_lookup(full);
    else if (!file_facts_get(full, &facts, scope_recheck)) return Lookup::Pending;
    const uint32_t attributes = facts.info.attributes;
    // A missing path (invalid attributes) or a file rather than a directory is no scope.
    if (attributes == win::kInvalidAttributes || !(attributes & win::kAttrDirectory)) return Lookup::None;
    // Only a short (8.3) name differs from its long form, and those always hold a tilde.
    std::u16string long_form = facts.long_form.empty() ? std::move(full) : std::move(facts.long_form);
    if (long_form.find(u'"') != std::u16string::npos) return Lookup::None;
    // Scope form always ends in a separator, which scope_cut_at_segment's separator counting
    // relies on.
    if (!is_sep(long_form.back())) long_form += u'\\';
    // The lower-case drive letter is moved to upper case by the ASCII distance of 32: "c:\x"
    // becomes "C:\x\".
    if (long_form.size() >= 2 && long_form[1] == u':' && long_form[0] >= u'a' && long_form[0] <= u'z')
        long_form[0] = static_cast<char16_t>(long_form[0] - 32);
    // Checked after the backslash is added, so the scope plus its terminator fits kScopeFolderCap
    // when scope_set copies it.
    if (long_form.size() > kScopeMaxUnits) return Lookup::None;
    out = std::move(long_form);
    return Lookup::Found;
}

bool found(Lookup l) { return l == Lookup::Found; }

// Puts a new scope in place (empty leaves it): selection and scroll reset, box focused, search re-run.
void scope_set(std::u16string_view folder, bool clear_text) {
    ViewState& s = view_state();
    text_copy_to(s.scope_folder, kScopeFolderCap, folder);
    if (clear_text) {
        box_clear(s.box);
        box_change_handled(s.box);
    }
    // No row selected and the list back at its top, since the old positions belong to the previous
    // results.
    s.shown.selection = -1;
    s.shown.scroll = 0;
    s.req.focus_box = true;
    view_search_rerun();
}

int chip_text_width(const char* text) { return text_width(font_medium(), text, -1); }

}  // namespace

namespace {

// Checked in order: a bare drive, then text without separators (never a folder), then a path
// relative to the scope, then an absolute path.
Lookup resolve_text(std::u16string_view text, std::u16string_view scope, std::u16string& out, bool from_typing) {
    if (text.empty()) return Lookup::None;
    if (is_drive_text(text)) {
        // After folding, "C" or "c" gives bit 2, the drive's bit in the logical-drives mask; an
        // absent drive stops here without a lookup.
        const uint32_t bit = 1u << (text_fold(text[0]) - u'a');
        if (!(os_files().logical_drives() & bit)) return Lookup::None;
        // The drive itself, never the working folder GetFullPathNameW gives for "C:".
        const char16_t root[4] = {text[0], u':', u'\\', 0};
        return resolve_folder(root, out, from_typing);
    }
    // "Users" stays a plain search even inside "C:\", since it holds no separator.
    if (std::none_of(text.begin(), text.end(), is_sep)) return Lookup::None;
    // In "C:\Users\", "Bob\Docs" becomes "C:\Users\Bob\Docs" and "\Windows" becomes "C:\Windows";
    // a text with its own drive or share is taken as it stands.
    if (!scope.empty() && !has_drive(text) && !is_unc(text)) {
        // Inside a scope a path is read the way an address bar reads it.
        std::u16string candidate = is_sep(text[0]) ? scope_root(scope) + std::u16string(text.substr(1))
                                                   : std::u16string(scope) + std::u16string(text);
        return resolve_folder(candidate, out, from_typing);
    }
    return resolve_folder(text, out, from_typing);
}

// The text whose folder lookup was still out when it was typed, and the scope it was typed in.
std::u16string g_waiting_text;
std::u16string g_waiting_scope;

// The box still holds the text whose lookup is out, in the scope it was typed in.
bool box_holds_waiting_text() {
    // Empty means no lookup is out.
    if (g_waiting_text.empty()) return false;
    const ViewState& s = view_state();
    char16_t text[kBoxTextSize];
    // The box keeps UTF-8, so it is converted before being compared with the UTF-16 text kept at
    // typing time.
    const size_t n = utf8_to_utf16(std::string_view(s.box.text, static_cast<size_t>(s.box.length)), text, kBoxTextSize);
    // A changed scope also drops the wait, because a relative text would now name another folder.
    return std::u16string_view(text, n) == g_waiting_text && text_view(s.scope_folder) == g_waiting_scope;
}

// An answer arrived: the text that waited for it is checked again, if the box still holds it.
void scope_recheck() {
    if (!box_holds_waiting_text()) return;
    const ViewState& s = view_state();
    // An answer arriving while a menu, a dialog or another view is up changes nothing.
    if (s.view != kViewSearch || s.menu.open || s.dialog_open) return;
    scope_check_text(s.box.text);
}

}  // namespace

// Looks up inline (not as typing), so it never returns Pending and may wait on the disk.
bool scope_resolve_text(std::u16string_view text, std::u16string_view scope, std::u16string& out) {
    return found(resolve_text(text, scope, out, false));
}

bool scope_lookup_waiting() { return box_holds_waiting_text(); }

bool scope_check_text(const char* utf8_text) {
    const ViewState& s = view_state();
    // Cleared on every call, so a new, empty or rejected text drops any earlier wait before the
    // new one is recorded.
    g_waiting_text.clear();
    if (s.view != kViewSearch || !utf8_text || !utf8_text[0]) return false;
    char16_t text[kBoxTextSize];
    const size_t n = utf8_to_utf16(std::string_view(utf8_text), text, kBoxTextSize);
    std::u16string folder;
    const Lookup l = resolve_text(std::u16string_view(text, n), text_view(s.scope_folder), folder, true);
    if (l == Lookup::Pending) {
        // Searched as text meanwhile; the answer may still turn it into the scope.
        g_waiting_text.assign(text, n);
        g_waiting_scope = text_view(s.scope_folder);
        return false;
    }
    if (l != Lookup::Found) return false;
    // The box is emptied so that the path text is not searched inside the scope it just named.
    scope_set(folder, true);
    return true;
}

// The path is not read relative to the current scope, unlike typed text.
bool scope_enter(std::u16string_view path) {
    std::u16string folder;
    if (!found(resolve_folder(path, folder))) return false;
    scope_set(folder, true);
    return true;
}

// "C:\Users\Bob\" gives "C:\Users\"; "C:\" gives empty; "\\srv\share\" gives empty;
// "\\srv\share\x\" gives "\\srv\share\".
std::u16string scope_parent(std::u16string_view scope) {
    while (!scope.empty() && is_sep(scope.back())) scope.remove_suffix(1);
    if (scope.empty()) return {};
    if (scope.size() == 2 && has_drive(scope)) return {};  // a drive root: the scope ends
    if (is_unc(scope)) {
        // "\\srv\share" is the top of a share, as a drive root is.
        const size_t seps = static_cast<size_t>(std::count_if(scope.begin(), scope.end(), is_sep));
        if (seps <= 3) return {};
    }
    const size_t at = scope.find_last_of(u"\\/");
    if (at == std::u16string_view::npos) return {};
    return std::u16string(scope.substr(0, at + 1));
}

void scope_up() {
    const ViewState& s = view_state();
    if (!s.scope_folder[0]) return;
    scope_set(scope_parent(text_view(s.scope_folder)), false);
}

// Segment k matches scope_segments' numbering: in "C:\a\b\" k=1 gives "C:\", k=2 gives "C:\a\".
std::u16string scope_cut_at_segment(std::u16string_view scope, int32_t k) {
    if (k < 1) return {};
    // A share's first segment spans three separators more: in "\\srv\share\docs\" k=1 finds the
    // fourth separator, giving "\\srv\share\".
    const size_t at = nth_sep(scope, is_unc(scope) ? static_cast<size_t>(k) + 3 : static_cast<size_t>(k));
    if (at == std::u16string_view::npos) return {};
    return std::u16string(scope.substr(0, at + 1));
}

void scope_to_segment(int32_t k) {
    const ViewState& s = view_state();
    const std::u16string cut = scope_cut_at_segment(text_view(s.scope_folder), k);
    if (cut.empty()) return;
    scope_set(cut, false);
}

bool scope_dive(const Row* row) {
    if (!row) return false;
    // The path is preferred; a row without one falls back to its subtitle.
    const char16_t* path = row->path && row->path[0] ? row->path : row->subtitle;
    if (!path || !path[0]) return false;
    if (!row_is_folder(row)) return false;
    std::u16string folder;
    if (!found(resolve_folder(text_view(path), folder))) return false;
    // Any other view is left first, so the new scope shows in the search view.
    if (view_state().view != kViewSearch) view_close();
    scope_set(folder, true);
    return true;
}

// push cuts each name to kSegmentNameMax units and stops silently once max segments are filled.
int32_t scope_segments(std::u16string_view scope, std::u16string* out, int32_t max) {
    int32_t n = 0;
    size_t i = 0;
    auto push = [&](std::u16string_view seg) {
        if (n < max) out[n++] = std::u16string(seg.substr(0, kSegmentNameMax));
    };
    if (has_drive(scope)) {
        push(scope.substr(0, 2));
        i = 2;
    } else if (is_unc(scope)) {
        // For "\\srv\share\docs" the third separator ends the server and the fourth the share.
        const size_t share_end = nth_sep(scope, 4);
        const size_t server_end = nth_sep(scope, 3);
        if (server_end != std::u16string_view::npos) {
            const std::u16string_view server = scope.substr(2, server_end - 2);
            const std::u16string_view share =
                scope.substr(server_end + 1, (share_end == std::u16string_view::npos ? scope.size() : share_end) - server_end - 1);
            // The share's own segment holds the server and the share, as Explorer writes it.
            std::u16string first = u"\\\\";
            first.append(server).append(u"\\").append(share.substr(0, kSegmentNameMax));
            // Only the share part was cut to kSegmentNameMax; the server name goes in whole.
            if (n < max) out[n++] = first;
            i = share_end == std::u16string_view::npos ? scope.size() : share_end;
        } else {
            // "\\srv" with no third separator: the loop below takes "srv" as an ordinary segment.
            i = 2;
        }
    }
    while (i < scope.size() && n < max) {
        while (i < scope.size() && is_sep(scope[i])) ++i;
        size_t j = i;
        while (j < scope.size() && !is_sep(scope[j])) ++j;
        if (j > i) push(scope.substr(i, j - i));
        i = j;
    }
    return n;
}

// --- breadcrumbs ---------------------------------------------------------------------------------

const Breadcrumbs& breadcrumbs() { return g_crumbs; }

void breadcrumbs_layout(int32_t left_x, int32_t available) {
    Breadcrumbs& c = g_crumbs;
    const int32_t band_top = c.band_top, band_bottom = c.band_bottom;
    // The struct is reset so chips from a longer scope cannot linger, but the band is kept because
    // only the draw sets it.
    c = Breadcrumbs{};
    c.band_top = band_top, c.band_bottom = band_bottom;
    const ViewState& s = view_state();
    if (!s.scope_folder[0]) return;
    std::u16string segs[kBreadcrumbMax];
    const int32_t n = scope_segments(text_view(s.scope_folder), segs, kBreadcrumbMax);
    if (n == 0) return;
    const int32_t pad = scale(6), gap = scale(4);
    BreadcrumbChip all[kBreadcrumbMax];
    int32_t widths[kBreadcrumbMax];
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        char utf8[kBreadcrumbTextCap], fit[kBreadcrumbTextCap];
        utf16_to_utf8(segs[i], utf8, sizeof utf8);
        // Each name is fitted to scale(180) pixels in the medium font before its width is taken.
        const char* shown = text_fit(font_medium(), utf8, scale(180), fit, sizeof fit);
        std::snprintf(all[i].text, sizeof all[i].text, "%s", shown);
        all[i].segment = i + 1;
        widths[i] = chip_text_width(all[i].text) + 2 * pad;
        // Gaps are counted only between chips, not after the last.
        total += widths[i] + (i > 0 ? gap : 0);
    }
    auto place = [&](int32_t i, int32_t x) {
        BreadcrumbChip& chip = c.chips[c.count++];
        chip = all[i];
        chip.left = x;
        chip.right = x + widths[i];
        return chip.right + gap;
    };
    int32_t x = left_x;
    if (total <= available) {
        for (int32_t i = 0; i < n; ++i) x = place(i, x);
        return;
    }
    // The first chip, the ellipsis, then the last chips that still fit.
    x = place(0, x);
    c.ellipsis = true;
    c.ellipsis_x = x;
    c.ellipsis_w = text_width(font_large(), kEllipsis, -1) + 2 * pad;
    x += c.ellipsis_w + gap;
    int32_t room = available - (x - left_x);
    int32_t first_last = n;
    // Walks back from the last chip and stops at the first that does not fit, so the tail shown is
    // unbroken; index 0 is never taken twice. With room 222 and last widths 80, 90, 100 and gap 4:
    // 104 fits (118 left), 94 fits (24 left), 84 does not, so two tail chips show.
    while (first_last - 1 > 0 && widths[first_last - 1] + gap <= room) {
        --first_last;
        room -= widths[first_last] + gap;
    }
    for (int32_t i = first_last; i < n; ++i) x = place(i, x);
}

int32_t breadcrumbs_draw(UiContext* ctx, UiRect box) {
    const ViewState& s = view_state();
    g_crumbs.band_top = box.y + scale(11);
    g_crumbs.band_bottom = box.y + box.h - scale(11);
    if (!s.scope_folder[0]) {
        // A zero layout clears the chips, so the hit tests find nothing without a scope.
        breadcrumbs_layout(0, 0);
        return 0;
    }
    const int32_t text_w = text_width(font_medium(), s.box.text, s.box.length);
    // Box width less the left margin, the typed text's width and fixed margins, but never below
    // scale(120).
    const int32_t available =
        std::max(scale(120), box.w - scale(14) - scale(8) - text_w - scale(40) - scale(8));
    breadcrumbs_layout(scale(14), available);
    const Breadcrumbs& c = g_crumbs;
    const int32_t band_h = c.band_bottom - c.band_top;
    int32_t end = 0;
    auto chip_rect = [&](int32_t left, int32_t w) { ui_fill_rect(ctx, ui_rect(left, c.band_top, w, band_h), palette_color(kSlotKeyCap)); };
    for (int32_t i = 0; i < c.count; ++i) {
        const BreadcrumbChip& chip = c.chips[i];
        chip_rect(chip.left, chip.right - chip.left);
        // The text is centred vertically in the band.
        const int32_t ty = c.band_top + (band_h - text_height(font_medium())) / 2;
        ui_text_at(ctx, font_medium(), chip.text, -1, ui_vec(chip.left + scale(6), ty), palette_color(kSlotText));
        end = std::max(end, chip.right);
    }
    if (c.ellipsis) {
        chip_rect(c.ellipsis_x, c.ellipsis_w);
        const int32_t ty = c.band_top + (band_h - text_height(font_large())) / 2;
        ui_text_at(ctx, font_large(), kEllipsis, -1, ui_vec(c.ellipsis_x + scale(6), ty), palette_color(kSlotDim));
        end = std::max(end, c.ellipsis_x + c.ellipsis_w);
    }
    // The rightmost drawn edge; the ellipsis counts when no tail chip fitted after it.
    return end;
}

int32_t breadcrumb_hit(int32_t x, int32_t y) {
    const Breadcrumbs& c = g_crumbs;
    // Ranges are half-open; 0 means no chip, since segments start at 1.
    if (y < c.band_top || y >= c.band_bottom) return 0;
    for (int32_t i = 0; i < c.count; ++i)
        if (x >= c.chips[i].left && x < c.chips[i].right) return c.chips[i].segment;
    return 0;
}

bool ellipsis_hit(int32_t x, int32_t y) {
    const Breadcrumbs& c = g_crumbs;
    return c.ellipsis && y >= c.band_top && y < c.band_bottom && x >= c.ellipsis_x && x < c.ellipsis_x + c.ellipsis_w;
}

bool scope_box_press(int32_t x, int32_t y) {
    if (!view_state().scope_folder[0]) return false;
    // A chip cuts the scope to its segment; the ellipsis goes up one level, not to the hidden
    // chips.
    if (const int32_t k = breadcrumb_hit(x, y)) {
        scope_to_segment(k);
        return true;
    }
    if (ellipsis_hit(x, y)) {
        scope_up();
        return true;
    }
    return false;
}
