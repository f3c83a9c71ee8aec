// Loading row icons from the shell on the loader thread, and drawing them in the paint.
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <gdiplus.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/win32/wide.h"
#include "ui/gdi_tally.h"
#include "ui/icon_location.h"
#include "ui/icon_shell_win32.h"
#include "ui/picture_icon.h"
#include "ui/renderer_win32.h"

namespace {

// mingw's libuuid does not carry IID_IImageList.
constexpr GUID kIidImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};

// A file whose attributes are refused still counts as present. GetLastError is read straight after
// the failed call, before anything can overwrite it.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

// The extra-large (48) list first, then the large (32) one; the first that gives an icon wins.
HICON image_list_icon(int index) {
    // Each list is asked for once. A failed list or a failed GetIcon moves on to the next list,
    // and null comes back only when both fail.
    for (int which : {SHIL_EXTRALARGE, SHIL_LARGE}) {
        IImageList* list = nullptr;
        if (FAILED(SHGetImageList(which, kIidImageList, reinterpret_cast<void**>(&list))) || !list) continue;
        HICON icon = nullptr;
        // The list is released right after GetIcon. The returned HICON is a separate handle that
        // the caller must destroy.
        const HRESULT hr = list->GetIcon(index, ILD_TRANSPARENT, &icon);
        list->Release();
        if (SUCCEEDED(hr) && icon) return icon;
    }
    return nullptr;
}

// Asks for a single large icon at index and no small one. large stays null when nothing can be
// extracted.
HICON extract_at(const std::wstring& file, int index) {
    HICON large = nullptr;
    // The count is 0xFFFFFFFF for a missing or non-PE file: only the handle tells.
    ExtractIconExW(file.c_str(), index, &large, nullptr, 1);
    return large;
}

// Tries three things in order: the icon at an explicit "file,index" location, the system image
// list icon for the path, and finally SHGetFileInfoW's own large icon.
HICON plain_file_icon(std::wstring path) {
    IconLocation loc;
    const std::u16string u16 = from_wide(path);
    if (icon_location_parse(u16, &loc)) {
        const std::wstring file = to_wide(loc.file);
        if (icon_location_extractable(loc)) {
            if (HICON icon = extract_at(file, loc.index)) return icon;
        }
        // From here on the lookups use the file part alone. A location that failed or could not be
        // extracted still gets the file's own icon.
        path = file;
    }
    SHFILEINFOW sfi{};
    // SHGFI_SYSICONINDEX puts the file's index into the system image list into iIcon.
    // image_list_icon then fetches it at 48, or at 32 as a fallback.
    if (SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX)) {
        if (HICON icon = image_list_icon(sfi.iIcon)) return icon;
    }
    // The structure is cleared so that an hIcon left over from the earlier call cannot be mistaken
    // for a result.
    sfi = SHFILEINFOW{};
    if (SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_ICON | SHGFI_LARGEICON) && sfi.hIcon) return sfi.hIcon;
    return nullptr;
}

// Goes through a PIDL because a shell path is not a file path. The PIDL is freed on every path
// after it is parsed.
HICON shell_item_icon(const std::wstring& path) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &pidl, 0, nullptr)) || !pidl) return nullptr;
    SHFILEINFOW sfi{};
    HICON icon = nullptr;
    if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &sfi, sizeof sfi, SHGFI_PIDL | SHGFI_SYSICONINDEX))
        icon = image_list_icon(sfi.iIcon);
    CoTaskMemFree(pidl);
    return icon;
}

// A shortcut shows its own icon location when it has one, else its target's icon. Resolving never
// searches, tracks or rewrites the link, so a dead target on a network share costs no wait.
HICON shortcut_icon(const std::wstring& path) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return nullptr;
    HICON icon = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            wchar_t location[MAX_PATH] = {};
            int index = 0;
            if (SUCCEEDED(link->GetIconLocation(location, MAX_PATH, &index)) && location[0]) {
                wchar_t expanded[MAX_PATH] = {};
                // The returned count includes the terminator. A count of 0 (failure) or one above
                // MAX_PATH (truncated) keeps the unexpanded location.
                DWORD n = ExpandEnvironmentStringsW(location, expanded, MAX_PATH);
                const std::wstring icon_file = (n > 0 && n <= MAX_PATH) ? expanded : location;
                // The icon file is checked first, so a location pointing at a missing file falls
                // through to the target's icon.
                if (exists(icon_file)) icon = extract_at(icon_file, index);
            }
            if (!icon) {
                link->Resolve(nullptr, SLR_NO_UI | SLR_NOSEARCH | SLR_NOTRACK | SLR_NOUPDATE | (1u << 16));
                wchar_t target[MAX_PATH] = {};
                // The target must be non-empty and exist before its icon is looked up, and that
                // lookup follows the plain-file path.
                if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) && target[0] && exists(target))
                    icon = plain_file_icon(target);
            }
        }
        // The interfaces are released in reverse order of acquisition. The returned icon does not
        // depend on either of them.
        file->Release();
    }
    link->Release();
    return icon;
}

// A size x size icon from 0xAARRGGBB pixels: a top-down 32-bit colour bitmap with its alpha and
// an all-zero mask (the alpha decides what shows).
HICON icon_from_pixels(const std::vector<uint32_t>& pixels, int size) {
    // A negative height makes the DIB top-down, so pixels[0] is the top-left corner. The four
    // masks match the 0xAARRGGBB layout.
    BITMAPV5HEADER bi{};
    bi.bV5Size = sizeof bi;
    bi.bV5Width = size;
    bi.bV5Height = -size;
    bi.bV5Planes = 1;
    bi.bV5BitCount = 32;
    bi.bV5Compression = BI_BITFIELDS;
    bi.bV5RedMask = 0x00FF0000;
    bi.bV5GreenMask = 0x0000FF00;
    bi.bV5BlueMask = 0x000000FF;
    bi.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color || !bits) {
        if (color) DeleteObject(color);
        return nullptr;
    }
    // pixels must hold at least size * size values, because exactly that many are copied into the
    // DIB.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
    // Monochrome bitmap rows are padded to 16 bits. For size 24 that is (39 / 16) * 2 = 4 bytes
    // per row, or 96 bytes in all.
    const std::vector<uint8_t> zeros(static_cast<size_t>((size + 15) / 16 * 2) * static_cast<size_t>(size), 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    HICON icon = nullptr;
    if (mask) {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = color;
        info.hbmMask = mask;
        icon = CreateIconIndirect(&info);  // copies both bitmaps
        // Both source bitmaps are deleted whether or not CreateIconIndirect succeeds, because the
        // icon holds its own copies.
        DeleteObject(mask);
    }
    DeleteObject(color);
    return icon;
}

// Only the name after the last backslash is tested, against seven extensions, ignoring case.
bool is_image_file(std::u16string_view path) {
    const size_t slash = path.rfind(u'\\');
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    for (const char16_t* ext : {u".png", u".jpg", u".jpeg", u".bmp", u".gif", u".tif", u".tiff"})
        if (text_ends_with_ci(name, ext)) return true;
    return false;
}

// The IconShell that the loader thread drives. Its window is set by icon_shell_win32, and both the
// COM and GDI+ state belong to the loader thread.
class Win32IconShell final : public IconShell {
public:
    HWND window = nullptr;

    // com_ records whether this call succeeded, so thread_end calls CoUninitialize only to balance
    // it. A failed GDI+ start leaves gdiplus_ at 0, and picture_icon then gives nothing.
    void thread_begin() override {
        com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr) != Gdiplus::Ok) gdiplus_ = 0;
    }
    void thread_end() override {
        if (gdiplus_) Gdiplus::GdiplusShutdown(gdiplus_);
        gdiplus_ = 0;
        if (com_) CoUninitialize();
        com_ = false;
    }
    bool path_exists(std::u16string_view path) override { return exists(to_wide(path)); }
    uint32_t drive_type(char16_t letter) override {
        const wchar_t root[4] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
        return GetDriveTypeW(root);
    }
    // Only a non-null icon counts as made. destroy counts a deletion only when DestroyIcon
    // succeeds, so made minus deleted tracks the live icons.
    IconHandle load(std::u16string_view path) override {
        IconHandle icon = load_icon(path);
        if (icon) gdi_tally_made();
        return icon;
    }
    void destroy(IconHandle icon) override {
        if (icon && DestroyIcon(static_cast<HICON>(icon))) gdi_tally_deleted();
    }
    void invalidate() override {
        // FALSE asks for no background erase, and the paint then redraws the whole window.
        if (window) InvalidateRect(window, nullptr, FALSE);
    }

private:
    // Shell paths get the shell item icon with no fallback. A .lnk name needs at least one unit
    // before the extension. Shortcuts and existing pictures fall back to the plain file icon when
    // their own route gives nothing.
    IconHandle load_icon(std::u16string_view path) {
        const std::wstring wide = to_wide(path);
        if (icon_is_shell_path(path)) return shell_item_icon(wide);
        if (path.size() >= 5 && text_ends_with_ci(path, u".lnk")) {
            if (HICON icon = shortcut_icon(wide)) return icon;
        } else if (is_image_file(path) && exists(wide)) {
            if (HICON icon = picture_icon(wide)) return icon;
        }
        return plain_file_icon(wide);
    }

    // The picture itself as the icon, scaled into the icon square first: the icon then holds a
    // few kilobytes, not the whole decoded picture. The decoded pixels are freed at once.
    HICON picture_icon(const std::wstring& path) {
        // Without GDI+ this returns null, so the picture gets its file-type icon instead.
        if (!gdiplus_) return nullptr;
        Gdiplus::GpBitmap* bitmap = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok || !bitmap) return nullptr;
        std::vector<uint32_t> pixels;
        // The size is taken at load time, so an icon loaded before a DPI change keeps the old size
        // in its pixels.
        const int size = icons_size();
        UINT w = 0, h = 0;
        Gdiplus::DllExports::GdipGetImageWidth(bitmap, &w);
        Gdiplus::DllExports::GdipGetImageHeight(bitmap, &h);
        Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        Gdiplus::BitmapData data{};
        // The checks keep the casts to INT exact and skip empty images.
        if (w && h && w <= INT32_MAX && h <= INT32_MAX &&
            Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) ==
                Gdiplus::Ok) {
            // Only a positive stride (top-down rows) is read. The stride is in bytes, so dividing
            // by 4 gives pixels per row. Otherwise pixels stays empty and the result is null.
            if (data.Stride > 0 && data.Scan0)
                pixels = picture_icon_pixels(static_cast<const uint32_t*>(data.Scan0), static_cast<int>(w),
                                             static_cast<int>(h), static_cast<size_t>(data.Stride) / 4, size);
            // Unlock and dispose run whenever the lock or the load succeeded, so the decoded
            // picture is freed before the icon is built.
            Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
        }
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
        return pixels.empty() ? nullptr : icon_from_pixels(pixels, size);
    }

    bool com_ = false;
    ULONG_PTR gdiplus_ = 0;
};

// A single instance for the process. Its window field is overwritten by each call to
// icon_shell_win32.
Win32IconShell g_shell;

// user carries the paint's memory DC. The icon is stretched to size × size.
void draw_one(IconHandle icon, int x, int y, int size, void* user) {
    DrawIconEx(static_cast<HDC>(user), x, y, static_cast<HICON>(icon), size, size, 0, nullptr, DI_NORMAL);
}

}  // namespace

IconShell& icon_shell_win32(HWND window) {
    g_shell.window = window;
    return g_shell;
}

// The DPI is set before the loader starts, so the first icons_size calls see it. The hook then
// draws the queued icons into the memory DC on each paint.
void icons_start_win32(HWND window, int dpi) {
    icons_set_dpi(dpi);
    icons_start(&icon_shell_win32(window));
    render_icons_hook_set([](HDC memdc, void*) { icons_draw(draw_one, memdc); }, nullptr);
}

// The hook is removed before icons_stop destroys the cached icons, so no later paint is handed an
// icon that is being destroyed.
void icons_stop_win32() {
    render_icons_hook_set(nullptr, nullptr);
    icons_stop();
}
