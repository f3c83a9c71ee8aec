// Crash safety under kill: starts "kestrune-cli save-loop" (which saves the options, pins, history
// and menu usage in a loop through the launcher's own stores), ends it with TerminateProcess after
// a random wait, and reads every data file back, hundreds of times. After every kill each file must
// be whole and hold either what it held before or a later state, never a mix and never nothing:
//   settings.dat      one "set" section ending with monitor_dev=SAVELOOP, monitor_x == monitor_y
//                     (the round), the round never going back;
//   quick_access.dat  "pin" sections of exactly path, param, title, sub, act; at most six pins;
//   history.dat       "hist" sections of exactly key, title, sub, param, act, count, last; the sum
//                     of the counts never going back;
//   menu_usage.dat    "count<TAB>key" lines, the count of copy:Copy path never going back;
// and every DataFile starts with its byte-order mark and header and ends with a line end. At the
// end one round runs to completion: it must succeed, advance the round and leave no "<file>.tmp".
//
// Usage: kestrune_kill_harness KESTRUNE_CLI_EXE [KILLS (300)] [SEED]
// Prints "kill test: N kills, M file checks, F failed" last; the exit code is 0 when F is 0.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

int g_failures = 0;
int g_checks = 0;

void fail(int kill, const char* file, const std::string& why) {
    ++g_failures;
    if (g_failures <= 20) std::printf("FAIL after kill %d: %s: %s\n", kill, file, why.c_str());
}

// A path as wine's drive Z: sees it when given as a Unix path.
std::wstring windows_path(const char* arg) {
    std::wstring out;
    if (arg[0] == '/') out = L"Z:";
    for (const char* p = arg; *p; ++p) out += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

bool read_file(const std::wstring& path, std::string& out, bool& exists) {
    out.clear();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        exists = GetLastError() != ERROR_FILE_NOT_FOUND;
        return false;
    }
    exists = true;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return true;
}

bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> lines_of(const std::string& text, size_t from) {
    std::vector<std::string> out;
    size_t at = from;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> pairs;
};

const char kHeader[] = "\xEF\xBB\xBF# Kestrune data v1\r\n";

// The DataFile as the writer writes it: header, then blank line + "[name]" + key lines per section.
bool parse_datafile(const std::string& text, std::vector<Section>& out, std::string& why) {
    out.clear();
    if (text.compare(0, sizeof kHeader - 1, kHeader) != 0) return why = "no header", false;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return why = "does not end with a line end", false;
    std::vector<std::string> lines = lines_of(text, sizeof kHeader - 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) {
            if (i + 1 >= lines.size() || lines[i + 1].size() < 2 || lines[i + 1].front() != '[' || lines[i + 1].back() != ']')
                return why = "a blank line not followed by a section header", false;
            out.push_back(Section{lines[i + 1].substr(1, lines[i + 1].size() - 2), {}});
            ++i;
            continue;
        }
        const size_t eq = l.find('=');
        if (out.empty() || eq == std::string::npos) return why = "stray line \"" + l + "\"", false;
        out.back().pairs.emplace_back(l.substr(0, eq), l.substr(eq + 1));
    }
    return true;
}

bool keys_are(const Section& s, std::initializer_list<const char*> keys) {
    if (s.pairs.size() != keys.size()) return false;
    size_t i = 0;
    for (const char* k : keys)
        if (s.pairs[i++].first != k) return false;
    return true;
}

long long number(const std::string& s) {
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    return (s.empty() || *end) ? -1 : v;
}

// What the files held at the last check; -1 before a file first appeared.
struct Seen {
    long long round = -1;
    long long launches = -1;
    long long copies = -1;
    bool pins = false;
};

void check_settings(const std::string& text, Seen& seen, int kill) {
    std::vector<Section> sections;
    std::string why;
    if (!parse_datafile(text, sections, why)) return fail(kill, "settings.dat", why);
    if (sections.size() != 1 || sections[0].name != "set") return fail(kill, "settings.dat", "not one set section");
    const auto& p = sections[0].pairs;
    if (p.size() < 3 || p.back().first != "monitor_dev" || p.back().second != "SAVELOOP")
        return fail(kill, "settings.dat", "does not end with monitor_dev=SAVELOOP");
    const auto& x = p[p.size() - 3];
    const auto& y = p[p.size() - 2];
    if (x.first != "monitor_x" || y.first != "monitor_y" || x.second != y.second || number(x.second) < 1)
        return fail(kill, "settings.dat", "monitor_x and monitor_y differ: " + x.second + " " + y.second);
    const long long round = number(x.second);
    if (round < seen.round) return fail(kill, "settings.dat", "went back from round " + std::to_string(seen.round));
    seen.round = round;
}

void check_pins(const std::string& text, Seen& seen, int kill) {
    std::vector<Section> sections;
    std::string why;
    if (!parse_datafile(text, sections, why)) return fail(kill, "quick_access.dat", why);
    if (sections.size() > 6) return fail(kill, "quick_access.dat", std::to_string(sections.size()) + " pins");
    for (const Section& s : sections)
        if (s.name != "pin" || !keys_are(s, {"path", "param", "title", "sub", "act"}))
            return fail(kill, "quick_access.dat", "a pin section is not whole");
    seen.pins = true;
}

void check_history(const std::string& text, Seen& seen, int kill) {
    std::vector<Section> sections;
    std::string why;
    if (!parse_datafile(text, sections, why)) return fail(kill, "history.dat", why);
    long long launches = 0;
    for (const Section& s : sections) {
        if (s.name != "hist" || !keys_are(s, {"key", "title", "sub", "param", "act", "count", "last"}))
            return fail(kill, "history.dat", "a hist section is not whole");
        const long long c = number(s.pairs[5].second);
        if (c < 1) return fail(kill, "history.dat", "count " + s.pairs[5].second);
        launches += c;
    }
    if (launches < seen.launches) return fail(kill, "history.dat", "launches went back to " + std::to_string(launches));
    seen.launches = launches;
}

void check_usage(const std::string& text, Seen& seen, int kill) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) return fail(kill, "menu_usage.dat", "no byte-order mark");
    if (text.size() < 5 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return fail(kill, "menu_usage.dat", "does not end with a line end");
    long long copies = -1;
    for (const std::string& l : lines_of(text, 3)) {
        const size_t tab = l.find('\t');
        if (tab == std::string::npos || number(l.substr(0, tab)) < 1) return fail(kill, "menu_usage.dat", "line \"" + l + "\"");
        if (l.substr(tab + 1) == "copy:Copy path") copies = number(l.substr(0, tab));
    }
    if (copies < 1) return fail(kill, "menu_usage.dat", "no copy:Copy path line");
    if (copies < seen.copies) return fail(kill, "menu_usage.dat", "count went back to " + std::to_string(copies));
    seen.copies = copies;
}

struct DataFiles {
    std::wstring dir;
    std::wstring path(const wchar_t* name) const { return dir + L"\\" + name; }
};

constexpr const wchar_t* kNames[] = {L"settings.dat", L"quick_access.dat", L"history.dat", L"menu_usage.dat"};
constexpr const char* kNames8[] = {"settings.dat", "quick_access.dat", "history.dat", "menu_usage.dat"};

// Checks every file; returns how many temporary files the kill left.
int check_all(const DataFiles& d, Seen& seen, int kill) {
    const bool present_before[4] = {seen.round >= 0, seen.pins, seen.launches >= 0, seen.copies >= 0};
    for (int i = 0; i < 4; ++i) {
        std::string text;
        bool exists = false;
        if (!read_file(d.path(kNames[i]), text, exists)) {
            if (exists) fail(kill, kNames8[i], "cannot be opened");
            else if (present_before[i]) fail(kill, kNames8[i], "is gone");
            continue;
        }
        ++g_checks;
        if (text.empty()) {
            fail(kill, kNames8[i], "is empty");
            continue;
        }
        switch (i) {
            case 0: check_settings(text, seen, kill); break;
            case 1: check_pins(text, seen, kill); break;
            case 2: check_history(text, seen, kill); break;
            default: check_usage(text, seen, kill); break;
        }
    }
    int leftovers = 0;
    for (const wchar_t* name : kNames) leftovers += file_exists(d.path(name) + L".tmp") ? 1 : 0;
    return leftovers;
}

int g_start_retries = 0;

// Under wine a CreateProcessW right after a TerminateProcess fails now and then (about once in a
// thousand); that says nothing about the files, so the start is tried again a few times.
HANDLE start_loop(const std::wstring& cli, const wchar_t* rounds) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::wstring cmd = L"\"" + cli + L"\" save-loop " + rounds;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // Without a console: under wine a console program ended by TerminateProcess leaves its
        // conhost.exe running.
        if (CreateProcessW(cli.c_str(), cmd.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            return pi.hProcess;
        }
        std::printf("kill test: CreateProcessW failed with error %lu\n", GetLastError());
        ++g_start_retries;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: kestrune_kill_harness KESTRUNE_CLI_EXE [KILLS] [SEED]\n");
        return 2;
    }
    const std::wstring cli = windows_path(argv[1]);
    const int kills = argc > 2 ? std::atoi(argv[2]) : 300;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : GetTickCount();
    std::mt19937 random(seed);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    DataFiles d;
    d.dir = std::wstring(temp) + L"kestrune-kill-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(d.dir.c_str(), nullptr);
    SetEnvironmentVariableW(L"KESTRUNE_DATA_DIR", d.dir.c_str());

    // How long a start takes before the first save: the kills are spread over that and the
    // following rounds, so that many land inside a save.
    HANDLE first = start_loop(cli, L"1");
    if (!first) {
        std::printf("cannot start %ls\n", cli.c_str());
        return 2;
    }
    const DWORD t0 = GetTickCount();
    WaitForSingleObject(first, 30000);
    const DWORD one_round = GetTickCount() - t0;
    CloseHandle(first);
    Seen seen;
    check_all(d, seen, 0);
    const int window = static_cast<int>(one_round) + 60;
    std::uniform_int_distribution<int> wait(0, window);
    std::printf("kill test: seed %u, one start and round take %lu ms, kills within %d ms\n", seed,
                static_cast<unsigned long>(one_round), window);

    int left_tmp = 0, progressed = 0;
    const DWORD started = GetTickCount();
    for (int k = 1; k <= kills; ++k) {
        const long long before = seen.round;
        HANDLE p = start_loop(cli, L"0");
        if (!p) {
            fail(k, "kestrune-cli", "did not start");
            continue;
        }
        Sleep(static_cast<DWORD>(wait(random)));
        TerminateProcess(p, 9);
        WaitForSingleObject(p, INFINITE);
        CloseHandle(p);
        left_tmp += check_all(d, seen, k) ? 1 : 0;
        progressed += seen.round > before ? 1 : 0;
    }
    const DWORD took = GetTickCount() - started;

    // The next start reads the files as the last kill left them, removes the temporaries, and a
    // round runs to completion.
    const long long before = seen.round;
    HANDLE last = start_loop(cli, L"1");
    DWORD code = 99;
    if (last && WaitForSingleObject(last, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(last, &code);
    if (last) CloseHandle(last);
    if (code != 0) fail(kills, "kestrune-cli", "the round after the kills ended with code " + std::to_string(code));
    const int leftovers = check_all(d, seen, kills + 1);
    if (leftovers) fail(kills + 1, "data folder", std::to_string(leftovers) + " temporary files left after a clean start");
    if (seen.round != before + 1) fail(kills + 1, "settings.dat", "the round after the kills did not advance it");

    for (const wchar_t* name : kNames) {
        DeleteFileW(d.path(name).c_str());
        DeleteFileW((d.path(name) + L".tmp").c_str());
    }
    RemoveDirectoryW(d.dir.c_str());
    std::printf("kill test: %d kills in %lu ms; %d left a temporary file, %d came after a finished save; "
                "round %lld, %lld launches, %lld copies; %d starts tried again\n",
                kills, static_cast<unsigned long>(took), left_tmp, progressed, seen.round, seen.launches, seen.copies,
                g_start_retries);
    std::printf("kill test: %d kills, %d file checks, %d failed\n", kills, g_checks, g_failures);
    return g_failures == 0 ? 0 : 1;
}
