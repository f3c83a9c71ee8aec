// The fake desktop's top-level windows. Tests add windows front to back with their traits; the
// listing applies the same rule as the real one, bring_to_front restores and raises, close asks
// the window to go (it goes unless told to refuse, as a program with unsaved work would).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop_windows.h"

class FakeDesktopWindows : public DesktopWindows {
public:
    struct Window {
        uint64_t id = 0;
        uint32_t pid = 0;
        std::u16string title;
        std::u16string image;  // empty: the process cannot be read
        WindowTraits traits;
        bool minimised = false;
        bool refuses_close = false;
    };

    bool list(std::vector<DesktopWindow>& out) override;
    bool exists(uint64_t id, uint32_t pid) override;
    bool bring_to_front(uint64_t id) override;
    bool close(uint64_t id) override;

    // Seeding: a visible, titled, unowned application window behind those added before it; returns
    // its id. Change its traits with window().
    uint64_t add(uint32_t pid, std::u16string_view title, std::u16string_view image = {});
    Window* window(uint64_t id);  // null when there is none (hold no lock: tests only)
    void clear();
    void set_self_pid(uint32_t pid) { self_pid_ = pid; }
    bool list_fails = false;
    bool front_refused = false;  // SetForegroundWindow fails

    // Inspection.
    uint64_t foreground() const { return foreground_; }
    std::vector<uint64_t> closed();  // ids asked to close, in order

private:
    std::mutex mutex_;
    std::vector<Window> windows_;  // front to back
    std::vector<uint64_t> closed_;
    uint64_t foreground_ = 0;
    uint64_t next_id_ = 0x10010;
    uint32_t self_pid_ = 7000;  // the fake process table's own id
};
