#include "actions/secret_clipboard.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/secure_random.h"
#include "store/options.h"

namespace {

constexpr uint64_t kRecheckMs = 1000;

struct Armed {
    bool set = false;
    uint64_t token = 0;
    uint64_t due_tick = 0;
};

std::mutex g_lock;  // g_armed, g_stop
std::condition_variable g_wake;
Armed g_armed;
bool g_stop = false;
std::thread g_clearer;
uint64_t g_counter = 0;

// Only has to tell this secret's copy from any other on the clipboard, ours or not.
uint64_t new_token() {
    uint64_t token = 0;
    if (!platform().random || !os_random().fill(&token, sizeof token)) token = 0;
    const uint64_t tick = platform().clock ? os_clock().tick_ms() : 0;
    return token ^ (tick << 20) ^ ++g_counter;
}

// Takes the armed secret when it is due (or at once with force); false when there is none to clear.
bool take_due(bool force, uint64_t& token) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_armed.set) return false;
    if (!force && os_clock().tick_ms() < g_armed.due_tick) return false;
    token = g_armed.token;
    g_armed = Armed{};
    return true;
}

void clear(uint64_t token) {
    // Busy means another program holds the clipboard this moment: try again shortly.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (os_clipboard().clear_secret(token) != ClipboardResult::Busy) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void clearer_main() {
    std::unique_lock<std::mutex> hold(g_lock);
    while (!g_stop) {
        if (!g_armed.set) {
            g_wake.wait(hold);
            continue;
        }
        const uint64_t now = os_clock().tick_ms();
        if (now < g_armed.due_tick) {
            // Looks at the clock again at least every second: the wait is measured on another
            // clock than the tick count the time is due by.
            const uint64_t wait = g_armed.due_tick - now;
            g_wake.wait_for(hold, std::chrono::milliseconds(wait < kRecheckMs ? wait : kRecheckMs));
            continue;
        }
        hold.unlock();
        secret_clipboard_poll();
        hold.lock();
    }
}

}  // namespace

bool clipboard_copy_secret(std::u16string_view text) {
    if (!platform().clipboard) return false;
    const uint64_t token = new_token();
    if (os_clipboard().set_secret_text(text, token) != ClipboardResult::Ok) return false;
    if (options_clear_clipboard()) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_armed = Armed{true, token, os_clock().tick_ms() + kSecretClearMs};
    }
    g_wake.notify_all();
    return true;
}

void secret_clipboard_poll() {
    uint64_t token;
    if (take_due(false, token)) clear(token);
}

int64_t secret_clipboard_due_in_ms() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_armed.set) return -1;
    const uint64_t now = os_clock().tick_ms();
    return now >= g_armed.due_tick ? 0 : static_cast<int64_t>(g_armed.due_tick - now);
}

void secret_clipboard_start() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_clearer.joinable()) return;
    g_stop = false;
    try {
        g_clearer = std::thread(clearer_main);
    } catch (...) {
        // No clearer: secrets stay until something else replaces them.
    }
}

void secret_clipboard_stop() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_stop = true;
    }
    g_wake.notify_all();
    if (g_clearer.joinable()) g_clearer.join();
    uint64_t token;
    if (take_due(true, token)) clear(token);
}

void secret_clipboard_reset() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_armed = Armed{};
}
