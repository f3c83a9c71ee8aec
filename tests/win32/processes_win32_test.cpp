// The kill rows and the terminate operations against real processes under wine: copies of the
// marker program under a name no other process has, and a test service whose image path holds
// spaces. Only processes and services these tests started are ever ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "platform/win32/win32_platform.h"
#include "sources/processes.h"
#include "support/rows.h"
#include "support/u16.h"
#include "win32/marker_file.h"
#include "win32/test_folders_win32.h"

namespace {

// Widens each UTF-16 unit of a wstring one for one into a u16string. On Windows wchar_t is 16
// bits, so the text is kept exactly, surrogate pairs included.
std::u16string u16w(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
// Converts a row string that may be null to UTF-8, so comparisons and failure messages never read
// through null. A null string shows as "<null>".
std::string s8(const char16_t* s) { return s ? u8(s) : std::string("<null>"); }


// Each test gets its own folder holding a copy of the marker program, named from the process id
// and tick count, so kill_rows and kill_all_named can only match processes this test started.
class RealKill : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t unique[64];
        // Example: process 1234 at tick 56 gives "kmark123456", which the loop below turns into
        // "kmarkbcdefg" (0 becomes a, and so on up to 9, which becomes j).
        swprintf(unique, 64, L"kmark%lu%lu", GetCurrentProcessId(), GetTickCount());
        // Letters only: a digit in the name could match a process id typed in a test and
        // list the group by name.
        for (wchar_t* c = unique; *c; ++c)
            if (*c >= L'0' && *c <= L'9') *c = wchar_t(L'a' + (*c - L'0'));
        name_ = std::wstring(unique) + L".exe";
        // The folder carries the same unique stem as the executable, so TearDown can remove it
        // once the copy inside is deleted.
        folder_ = temp_folder() + unique;
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        exe_ = folder_ + L"\\" + name_;
        ASSERT_TRUE(CopyFileW(marker_exe().c_str(), exe_.c_str(), FALSE));
    }
    // Copies still running are terminated with exit code 9 and then awaited for up to 5 s before
    // their executable is deleted. Windows will not delete the image of a running process.
    void TearDown() override {
        for (auto& pi : started_) {
            // A zero-time wait tells running copies from ended ones. Copies already ended by the
            // code under test are left alone, so their exit codes stay as that code set them.
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 9);
            WaitForSingleObject(pi.hProcess, 5000);
            CloseHandle(pi.hProcess);
        }
        DeleteFileW(exe_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // Starts one copy that stays alive; its index in started_.
    size_t start_copy() {
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(marker_start(exe_, L"--stay-alive 60", &pi));
        // The entry is pushed even when the start failed and marker_start zeroed it. Indexes
        // therefore still match the calls, and pid() of such an entry reads 0.
        started_.push_back(pi);
        return started_.size() - 1;
    }
    // True only if the process ends within wait_ms. Tests pass 200–300 ms to check that a copy
    // still runs, and use the 5 s default to check that one has ended.
    bool ended(size_t i, DWORD wait_ms = 5000) { return WaitForSingleObject(started_[i].hProcess, wait_ms) == WAIT_OBJECT_0; }
    uint32_t pid(size_t i) const { return started_[i].dwProcessId; }

    PlatformScope scope_{win32_platform()};
    std::wstring name_, folder_, exe_;
    std::vector<PROCESS_INFORMATION> started_;
};

TEST_F(RealKill, TwoCopiesListAGroupAndTheirRowsEndingOneLeavesTheOther) {
    size_t a = start_copy(), b = start_copy();
    // Dropping the last four characters (".exe") gives the bare name used as the query.
    std::u16string name = u16w(name_), stem = name.substr(0, name.size() - 4);
    Rows r;
    kill_rows(stem.c_str(), &r.list);
    // Two copies give three rows: the group row first, then one row per copy.
    ASSERT_EQ(r.count(), 3);
    EXPECT_EQ(s8(r[0].title), "Kill all " + u8(name) + " (2)");
    // The group row holds 0 in number instead of a process id; each copy row holds its pid there.
    EXPECT_EQ(r[0].number, 0);
    EXPECT_EQ(s8(r[0].subtitle), "End all 2 processes at once - " + u8(u16w(exe_)));
    // The group scores exactly one above the first copy row, which places it above the copies once
    // rows are sorted by score.
    EXPECT_EQ(r[0].score, r[1].score + 1);
    std::vector<uint32_t> ids = {uint32_t(r[1].number), uint32_t(r[2].number)};
    // The two copy rows may come in either order.
    EXPECT_TRUE((ids == std::vector<uint32_t>{pid(a), pid(b)}) || (ids == std::vector<uint32_t>{pid(b), pid(a)}));
    EXPECT_EQ(s8(r[1].icon_source), u8(u16w(exe_)));

    // A name that is not the image running under that id ends nothing. The next line confirms the
    // copy is still alive.
    EXPECT_FALSE(kill_process(pid(a), u"notepad.exe"));  // not what runs under that id
    EXPECT_FALSE(ended(a, 200));
    EXPECT_TRUE(kill_process(pid(a), name.c_str()));
    EXPECT_TRUE(ended(a));
    EXPECT_FALSE(ended(b, 200));
    DWORD code = 0;
    GetExitCodeProcess(started_[a].hProcess, &code);
    // Exit code 1 is the one kill_process ends a copy with, which tells it apart from the 9 that
    // TearDown uses.
    EXPECT_EQ(code, 1u);

    Rows after;
    kill_rows(stem.c_str(), &after.list);
    ASSERT_EQ(after.count(), 1);  // one left: no group
    EXPECT_EQ(uint32_t(after[0].number), pid(b));
}

// "kill" and the id of one copy: that copy is the first row, no group is offered, and Enter on it
// ends that copy only.
TEST_F(RealKill, AnIdListsThatCopyFirstAndEndsOnlyIt) {
    size_t a = start_copy(), b = start_copy();
    const std::u16string id = u16w(std::to_wstring(pid(a)));
    Rows r;
    kill_rows(id.c_str(), &r.list);
    // Sorting by score is what brings the typed id's row first. The loop below then checks that no
    // group row (number 0) is offered.
    rowlist_sort_by_score(&r.list);
    ASSERT_GT(r.count(), 0);
    EXPECT_EQ(uint32_t(r[0].number), pid(a));
    for (int32_t i = 0; i < r.count(); ++i) EXPECT_NE(r[i].number, 0) << s8(r[i].title);
    // Enter is modelled by passing the row's own number and argument, so the name check in
    // kill_process uses what the row carried.
    EXPECT_TRUE(kill_process(uint32_t(r[0].number), r[0].argument));
    EXPECT_TRUE(ended(a));
    EXPECT_FALSE(ended(b, 300));
}

TEST_F(RealKill, TheGroupEndsEveryCopy) {
    size_t a = start_copy(), b = start_copy();
    // kill_all_named returns how many processes it ended: 2 here, then 0 once nothing by that name
    // is left.
    EXPECT_EQ(kill_all_named(u16w(name_).c_str()), 2);
    EXPECT_TRUE(ended(a));
    EXPECT_TRUE(ended(b));
    EXPECT_EQ(kill_all_named(u16w(name_).c_str()), 0);
}

TEST_F(RealKill, WinesOwnProcessesAreNeverListed) {
    Rows r;
    // An empty query lists everything kill_rows offers. No row may name one of these system
    // processes or carry this test's own process id.
    kill_rows(u"", &r.list);
    for (int32_t i = 0; i < r.count(); ++i) {
        const std::string t = s8(r[i].title);
        for (const char* name : {"svchost", "explorer", "services", "winlogon", "csrss", "conhost", "rundll32"})
            EXPECT_EQ(t.find(std::string("Kill ") + name), std::string::npos) << t;
        EXPECT_NE(uint32_t(r[i].number), GetCurrentProcessId());
    }
}

// A service of our own whose unquoted image path holds spaces.
TEST_F(RealKill, ServiceWithSpacesInItsImagePathIsNamedByTheServiceList) {
    SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!scm) GTEST_SKIP() << "no service manager access";
    std::wstring svc_folder = folder_ + L"\\Svc Dir";
    ASSERT_TRUE(CreateDirectoryW(svc_folder.c_str(), nullptr));
    std::wstring svc_exe = svc_folder + L"\\" + name_;
    ASSERT_TRUE(CopyFileW(exe_.c_str(), svc_exe.c_str(), FALSE));
    // name_ is "kmark", then letters, then ".exe". substr(5, size - 9) keeps only the letters, so
    // the service name is unique to this run too.
    std::wstring svc_name = L"KestruneTest" + name_.substr(5, name_.size() - 9);
    std::wstring command = svc_exe + L" --service " + svc_name;  // unquoted on purpose
    SC_HANDLE svc = CreateServiceW(scm, svc_name.c_str(), svc_name.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                   SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(svc, nullptr) << GetLastError();
    uint32_t svc_pid = 0;
    // Polls up to 100 times at 100 ms (10 s) until the service reports SERVICE_RUNNING with its
    // process id. If StartServiceW fails, svc_pid stays 0 and the expectation below reports it.
    if (StartServiceW(svc, 0, nullptr)) {
        for (int i = 0; i < 100 && !svc_pid; ++i) {
            SERVICE_STATUS_PROCESS sp{};
            DWORD need = 0;
            if (QueryServiceStatusEx(svc, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&sp), sizeof sp, &need) &&
                sp.dwCurrentState == SERVICE_RUNNING)
                svc_pid = sp.dwProcessId;
            else
                Sleep(100);
        }
    }
    EXPECT_NE(svc_pid, 0u) << "the test service did not start";

    std::vector<ServicePid> list(kServiceListCap);
    int32_t n = service_pids(list.data(), kServiceListCap);
    bool listed = false;
    for (int32_t i = 0; i < n; ++i)
        if (list[i].pid == svc_pid && u8(list[i].name) == u8(u16w(svc_name))) listed = true;
    EXPECT_TRUE(listed);
    std::u16string path;
    EXPECT_TRUE(service_image_path(u16w(svc_name).c_str(), path));
    // The image path comes back as the bare executable, without " --service" and its argument,
    // even though the command is unquoted and holds spaces.
    EXPECT_EQ(u8(path), u8(u16w(svc_exe)));

    SERVICE_STATUS st{};
    // Asks the service to stop, then waits up to 5 s for SERVICE_STOPPED, leaving early if a query
    // fails, before the service is deleted.
    ControlService(svc, SERVICE_CONTROL_STOP, &st);
    for (int i = 0; i < 50; ++i) {
        SERVICE_STATUS_PROCESS sp{};
        DWORD need = 0;
        if (!QueryServiceStatusEx(svc, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&sp), sizeof sp, &need) ||
            sp.dwCurrentState == SERVICE_STOPPED)
            break;
        Sleep(100);
    }
    DeleteService(svc);
    CloseServiceHandle(svc);
    CloseServiceHandle(scm);
    // Deleting the copy is retried for up to 5 s, since the service's process may still hold its
    // image for a moment after it reports stopped.
    for (int i = 0; i < 50 && !DeleteFileW(svc_exe.c_str()); ++i) Sleep(100);
    RemoveDirectoryW(svc_folder.c_str());
}

}  // namespace
