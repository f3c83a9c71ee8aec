/*
 * Backs the fake process table with a map keyed by process id, plus service, window and ended
 * lists, all guarded by one mutex. open hands out a FakeProcessHandle that remembers the process's
 * serial rather than its id, and looks the serial up again on each call. So once add replaces an
 * id, an old handle no longer finds a process: image_path fails, and terminate succeeds as if the
 * process had already ended. terminate erases the process from the table and appends its id to
 * ended_. FakeDisplay builds its monitor list separately and takes no lock.
 */
#include "platform/fake/fake_processes.h"

#include <algorithm>

#include "core/text.h"

class FakeProcessHandle : public ProcessHandle {
public:
    // Holds a raw pointer to the owner, so the FakeProcesses must outlive every handle it gives
    // out.
    FakeProcessHandle(FakeProcesses* owner, uint64_t serial) : owner_(owner), serial_(serial) {}
    bool image_path(std::u16string& out) override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        out.clear();
        const FakeProcesses::Process* p = owner_->by_serial(serial_);
        // Unlike FakeProcesses::image_path, openable is not checked here, since the handle was
        // already opened.
        if (!p || p->image.empty()) return false;
        out = p->image;
        return true;
    }
    bool terminate(uint32_t, uint32_t* error) override {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        FakeProcesses::Process* p = owner_->by_serial(serial_);
        // Ending a process that has already ended succeeds, as it does on Windows.
        if (!p) return true;
        if (!p->terminate_ok) {
            if (error) *error = 5;  // ERROR_ACCESS_DENIED
            return false;
        }
        uint32_t pid = p->pid;
        // Recorded before the erase, so ended() lists ids in the order the processes were
        // terminated.
        owner_->ended_.push_back(pid);
        owner_->table_.erase(pid);
        return true;
    }

private:
    FakeProcesses* owner_;
    uint64_t serial_;
};

FakeProcesses::Process* FakeProcesses::by_serial(uint64_t serial) {
    // Linear scan, because the map is keyed by id; serials are unique because next_serial_ only
    // grows and clear does not reset it.
    for (auto& [pid, p] : table_)
        if (p.serial == serial) return &p;
    return nullptr;
}

FakeProcesses::Process* FakeProcesses::by_pid(uint32_t pid) {
    auto it = table_.find(pid);
    return it == table_.end() ? nullptr : &it->second;
}

bool FakeProcesses::snapshot(std::vector<ProcessEntry>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    if (snapshot_fails) return false;
    out.reserve(table_.size());
    for (const auto& [pid, p] : table_) out.push_back(ProcessEntry{pid, p.exe});
    return true;
}

bool FakeProcesses::image_path(uint32_t pid, std::u16string& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    const Process* p = by_pid(pid);
    // A process with an empty image path fails here, just as one that cannot be opened does.
    if (!p || !p->openable || p->image.empty()) return false;
    out = p->image;
    return true;
}

std::unique_ptr<ProcessHandle> FakeProcesses::open(uint32_t pid, uint32_t* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Process* p = by_pid(pid);
    if (!p || !p->openable) {
        if (error) *error = p ? 5 : 87;  // ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER
        return nullptr;
    }
    return std::make_unique<FakeProcessHandle>(this, p->serial);
}

bool FakeProcesses::services(std::vector<ServiceEntry>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    if (services_fail) return false;
    out = services_;
    return true;
}

bool FakeProcesses::main_windows(std::vector<ProcessWindow>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    for (const Window& w : windows_) {
        // windows_ is in z-order, so the first window that passes these checks is the one kept for
        // its process.
        if (!w.visible || w.owned || w.title.empty() || w.pid == self_pid_) continue;
        bool listed = false;
        // A process already listed is skipped, so each process contributes at most one window.
        for (const ProcessWindow& o : out) listed |= o.pid == w.pid;
        if (!listed) out.push_back(ProcessWindow{w.pid, w.title});
    }
    return true;
}

void FakeProcesses::add_window(uint32_t pid, std::u16string_view title, bool visible, bool owned) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(Window{pid, std::u16string(title), visible, owned});
}

void FakeProcesses::add(uint32_t pid, std::u16string_view exe, std::u16string_view image, bool openable) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each add takes a new serial and resets terminate_ok to true, so handles to a replaced
    // process stop resolving.
    table_[pid] = Process{pid, std::u16string(exe), std::u16string(image), openable, true, next_serial_++};
}

void FakeProcesses::set_terminate_ok(uint32_t pid, bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Process* p = by_pid(pid)) p->terminate_ok = ok;
}

void FakeProcesses::add_service(uint32_t pid, std::u16string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    services_.push_back(ServiceEntry{pid, std::u16string(name)});
}

// next_serial_ and self_pid_ survive clear, so handles from before it never match processes added
// after it.
void FakeProcesses::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    table_.clear();
    services_.clear();
    windows_.clear();
    ended_.clear();
}

bool FakeProcesses::alive(uint32_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.count(pid) != 0;
}

std::vector<uint32_t> FakeProcesses::ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

size_t FakeProcesses::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.size();
}

// Starts with a single primary monitor.
FakeDisplay::FakeDisplay() { set_monitor_count(1); }

void FakeDisplay::monitors(std::vector<DisplayMonitor>& out) { out = list; }

void FakeDisplay::set_monitor_count(int n) {
    list.clear();
    for (int i = 0; i < n; ++i) {
        DisplayMonitor m;
        m.info_ok = true;
        m.primary = i == 0;
        // Names count from 1: monitor i = 1 is named DISPLAY2.
        std::string name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        m.device.assign(name.begin(), name.end());
        // Monitor i spans x from 1920*i to 1920*(i+1), so i = 1 covers 1920 to 3840; the work area
        // ends at 1040, leaving 40 pixels at the bottom.
        m.rect = DisplayRect{1920 * i, 0, 1920 * (i + 1), 1080};
        m.work = DisplayRect{1920 * i, 0, 1920 * (i + 1), 1040};
        m.dpi = 96;
        list.push_back(m);
    }
}
