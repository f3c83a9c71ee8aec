// The system clipboard: Unicode text in and out (CF_UNICODETEXT), a file list put on it (CF_HDROP)
// so that Explorer pastes the file, and secrets that stay out of clipboard history and are taken
// off again.
//
// What comes back from the clipboard was put there by any program: it may lack its terminator,
// hold lone surrogates or be megabytes long. get_text reads at most max_units units, stops at the
// first NUL and never reads past the data the clipboard holds; the caller still treats the text
// as untrusted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class ClipboardResult {
    Ok,
    Busy,    // another program kept the clipboard open
    NoText,  // the clipboard holds nothing in the format asked for
    Failed,  // memory or the system refused
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the clipboard and puts text (without a terminator; one is added) on it.
    virtual ClipboardResult set_text(std::u16string_view text) = 0;
    // The text on the clipboard, cut to max_units units.
    virtual ClipboardResult get_text(std::u16string& out, size_t max_units) = 0;
    // Empties the clipboard and puts a CF_HDROP block holding exactly these bytes (a DROPFILES
    // header and its file list, built by the caller) on it.
    virtual ClipboardResult set_file_drop(std::string_view payload) = 0;
    // Empties the clipboard and puts a secret text on it: CF_UNICODETEXT, the registered formats
    // that keep it out of clipboard history and cloud sync ("ExcludeClipboardContentFromMonitor-
    // Processing", and "CanIncludeInClipboardHistory" and "CanUploadToCloudClipboard" each holding
    // a DWORD 0), and the caller's token in a format of the launcher's own.
    virtual ClipboardResult set_secret_text(std::u16string_view text, uint64_t token) = 0;
    // Empties the clipboard if it still holds the secret put there with token (Ok); NoText when
    // it holds anything else, which stays.
    virtual ClipboardResult clear_secret(uint64_t token) = 0;
    // The first four bytes of a registered format on the clipboard as a DWORD; false when the
    // format is not there.
    virtual bool format_dword(std::u16string_view format_name, uint32_t& out) = 0;
};

// The registered formats a secret carries.
constexpr const char16_t* kClipboardSecretFormats[] = {
    u"ExcludeClipboardContentFromMonitorProcessing",
    u"CanIncludeInClipboardHistory",
    u"CanUploadToCloudClipboard",
};
// The format of the launcher's own that holds a secret's token.
constexpr const char16_t* kClipboardTokenFormat = u"Kestrune Secret Token";
