/*
 * Keeps the fake windows in one vector in z-order, front first, guarded by one mutex. window() and
 * the inline members do not lock. list skips the fake's own process and applies the real
 * window_is_switchable. bring_to_front moves a window to the head of the vector. close records
 * each request before the window decides whether to go.
 */
#include "platform/fake/fake_desktop_windows.h"

#include <algorithm>

bool FakeDesktopWindows::list(std::vector<DesktopWindow>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    if (list_fails) return false;
    for (const Window& w : windows_) {
        if (w.pid == self_pid_) continue;
        WindowTraits t = w.traits;
        // has_title is derived from the title here, so a window with an empty title is never
        // listed, whatever its traits say.
        t.has_title = !w.title.empty();
        if (!window_is_switchable(t)) continue;
        // The title is cut to 1023 units, as the real caption is.
        out.push_back(DesktopWindow{w.id, w.pid, w.title.substr(0, 1023), w.image, w.minimised});
    }
    return true;
}

bool FakeDesktopWindows::exists(uint64_t id, uint32_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id && w.pid == pid; });
}

bool FakeDesktopWindows::bring_to_front(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
    if (it == windows_.end()) return false;
    // Cleared before the refusal check, so a refused call still leaves the window restored.
    it->minimised = false;
    if (front_refused) return false;
    // The foreground window moves to the top of the z-order.
    Window w = *it;
    windows_.erase(it);
    windows_.insert(windows_.begin(), w);
    foreground_ = id;
    return true;
}

bool FakeDesktopWindows::close(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
    if (it == windows_.end()) return false;
    // Recorded even when the window refuses to close. The foreground is cleared in both cases.
    closed_.push_back(id);
    if (!it->refuses_close) windows_.erase(it);
    if (foreground_ == id) foreground_ = 0;
    return true;
}

uint64_t FakeDesktopWindows::add(uint32_t pid, std::u16string_view title, std::u16string_view image) {
    std::lock_guard<std::mutex> lock(mutex_);
    Window w;
    w.id = next_id_;
    // Ids step by 0x10 from 0x10010, so the first two are 0x10010 and 0x10020, and no id is 0.
    next_id_ += 0x10;
    w.pid = pid;
    w.title.assign(title);
    w.image.assign(image);
    w.traits.visible = true;
    w.traits.has_title = true;
    windows_.push_back(w);
    return w.id;
}

FakeDesktopWindows::Window* FakeDesktopWindows::window(uint64_t id) {
    // The pointer is only valid until the vector next changes.
    for (Window& w : windows_)
        if (w.id == id) return &w;
    return nullptr;
}

void FakeDesktopWindows::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.clear();
    // next_id_ is not reset, so ids are not reused after a clear.
    closed_.clear();
    foreground_ = 0;
}

std::vector<uint64_t> FakeDesktopWindows::closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}
