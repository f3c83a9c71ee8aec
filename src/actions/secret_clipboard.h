// Copying a secret (a generated password): it goes on the clipboard marked to stay out of
// clipboard history and cloud sync, and 30 seconds later it is taken off again if it is still
// there (anything copied since is left alone). The "clear_clipboard" option turns the clearing off.
#pragma once
#include <cstdint>
#include <string_view>

constexpr uint64_t kSecretClearMs = 30000;

// Puts the secret on the clipboard and, with clearing on, arms its clearing (replacing any earlier
// one: only the newest secret can still be on the clipboard). Window thread.
bool clipboard_copy_secret(std::u16string_view text);
// Clears the armed secret once its time has come (by the platform clock). Any thread.
void secret_clipboard_poll();
// Milliseconds until the armed clearing is due: 0 when it is due, -1 when none is armed.
int64_t secret_clipboard_due_in_ms();

// The launcher's clearer: a thread that sleeps until the armed clearing is due and polls.
// Without it (the CLI, tests) nothing is cleared unless secret_clipboard_poll is called.
void secret_clipboard_start();
// Stops the clearer; a secret still armed is cleared now rather than left behind.
void secret_clipboard_stop();
// Forgets the armed clearing without touching the clipboard (tests).
void secret_clipboard_reset();
