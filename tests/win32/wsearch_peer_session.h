// The Windows Search peer (tools/wsearch-peer, built next to the test program) for one test:
// registered as the collator data source, with a folder of its own for the listing, the mode and
// the log it writes. The peer DLL stays loaded, so its counters are read in process.
#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "win32/test_folders_win32.h"

class WsPeerSession {
public:
    struct Counters {
        LONG objects = 0, sources = 0, wrong_thread = 0, misuse = 0, held_rows = 0;
    };

    // False (with why) when the DLL is missing or the CLSID names another server, such as a
    // real Windows Search, which is never overwritten.
    bool open(std::string& why) {
        module_ = LoadLibraryW((module_folder() + L"\\wsearch_peer.dll").c_str());
        if (!module_) {
            why = "wsearch_peer.dll is not next to the test program";
            return false;
        }
        auto reg = proc<HRESULT(WINAPI*)()>("DllRegisterServer");
        counters_ = proc<void(WINAPI*)(LONG*, LONG*, LONG*, LONG*, LONG*)>("WsPeerCounters");
        if (!reg || !counters_ || FAILED(reg())) {
            why = "the collator's CLSID names another server here";
            return false;
        }
        registered_ = true;
        baseline_ = raw_counters();
        wchar_t name[64];
        wsprintfW(name, L"kestrune-wspeer-%lu-%lu", GetCurrentProcessId(), ++serial());
        dir_ = temp_folder() + name;
        CreateDirectoryW(dir_.c_str(), nullptr);
        SetEnvironmentVariableW(L"KESTRUNE_WSPEER_DIR", dir_.c_str());
        return true;
    }

    // Drops this thread's data source, then the registration and the folder.
    void close() {
        if (OleDb* db = platform().ole_db) db->disconnect();
        if (registered_) {
            auto unreg = proc<HRESULT(WINAPI*)()>("DllUnregisterServer");
            if (unreg) unreg();
            registered_ = false;
        }
        SetEnvironmentVariableW(L"KESTRUNE_WSPEER_DIR", nullptr);
        if (!dir_.empty()) {
            for (const wchar_t* f : {L"\\listing.txt", L"\\mode.txt", L"\\log.txt"}) DeleteFileW((dir_ + f).c_str());
            RemoveDirectoryW(dir_.c_str());
            dir_.clear();
        }
    }

    // The index, one "PATH[\tFLAGS]" line each (UTF-8), and the mode (see peer_files.h).
    void listing(const std::string& text) { write(L"\\listing.txt", text); }
    void mode(const std::string& text) { write(L"\\mode.txt", text); }
    void clear_log() { DeleteFileW((dir_ + L"\\log.txt").c_str()); }

    std::vector<std::string> log() const {
        std::ifstream in(std::filesystem::path(dir_ + L"\\log.txt"), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    // The log lines that start with prefix, without it.
    std::vector<std::string> log(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : log())
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }
    std::vector<std::string> statements() const { return log("statement "); }

    // Since open: so that what one test left behind does not count against the next.
    Counters counters() const {
        Counters c = raw_counters();
        c.objects -= baseline_.objects;
        c.held_rows -= baseline_.held_rows;
        c.sources -= baseline_.sources;
        c.wrong_thread -= baseline_.wrong_thread;
        c.misuse -= baseline_.misuse;
        return c;
    }

private:
    template <typename Fn>
    Fn proc(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    Counters raw_counters() const {
        Counters c;
        if (counters_) counters_(&c.objects, &c.sources, &c.wrong_thread, &c.misuse, &c.held_rows);
        return c;
    }
    static unsigned long& serial() {
        static unsigned long n = 0;
        return n;
    }
    void write(const wchar_t* file, const std::string& text) {
        // A fresh file each time: the peer reads the listing again when its size or time changes.
        std::wstring path = dir_ + file;
        std::wstring temp = path + L".new";
        {
            std::ofstream out(std::filesystem::path(temp), std::ios::binary | std::ios::trunc);
            out << text;
        }
        MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }

    HMODULE module_ = nullptr;
    bool registered_ = false;
    void(WINAPI* counters_)(LONG*, LONG*, LONG*, LONG*, LONG*) = nullptr;
    std::wstring dir_;
    Counters baseline_;
};
