// What the launcher knows about the files its rows and its box name: attributes, size and write
// time, and the long form of a folder path written with short (8.3) names. Asked for by the footer
// and the folder scope on every frame or keystroke, looked up on a background thread so that no
// frame and no key waits for a sleeping drive or an unreachable share. Window thread only.
#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

struct FileFacts {
    FileInfo info;             // attributes kInvalidAttributes: nothing there, or not readable
    std::u16string long_form;  // a folder path holding "~": its long form when it has one
};

// Called on the window thread once the answer for a path has arrived.
using FileFactsThen = void (*)();

// True with the facts of path when they are known. Otherwise false, and the lookup is queued once:
// its answer arrives through background_run_done, which then calls then (when given). A known
// answer older than two seconds is still given while it is looked up again. Without background
// threads the lookup runs inline and the answer is never kept.
bool file_facts_get(std::u16string_view path, FileFacts* out, FileFactsThen then = nullptr);
// Forgets every known answer (the window hides: what held then may not at the next show).
void file_facts_forget();
// Forgets everything, lookups in flight included (the background threads were stopped).
void file_facts_reset();
// The lookup itself, as the background runs it.
FileFacts file_facts_lookup(std::u16string_view path);
