// A stand-in for the Windows Search OLE DB provider, for tests under wine where the real one is not
// installed: an in-process COM server registered under the collator's CLSID that answers Windows
// Search SQL from a fixture listing. It plays the documented side of the interfaces a client uses —
// data source (IDBInitialize, IDBCreateSession), session (IDBCreateCommand, IGetDataSource),
// command (ICommandText, ICommand), rowset (IRowset, IAccessor) — with their documented return
// codes, and is strict where the documentation lets a provider be: rows must be released before
// the next batch, accessors are checked binding by binding, and every object answers only on the
// thread (apartment) that created its data source.
//
// Driven by the folder named in KESTRUNE_WSPEER_DIR (see peer_files.h): listing.txt is the index,
// mode.txt makes steps fail or answer slowly, and every step, statement and misuse is appended to
// log.txt, one line each:
//   create | initialize | session | command | text         a step that succeeded
//   <step> failed 0xHR                                     a step made to fail by mode.txt
//   statement <SQL>                                        each statement, as Execute received it
//   error <why> at <offset>                                a statement the peer cannot answer
//   rows <N>                                               the statement's row count
//   release fetched=<N> batches=<B> held=<H>               a rowset released (H rows still held)
//   misuse <what>                                          a call the documentation refuses
//   wrong-thread <method>                                  a call from another thread
#include <windows.h>
#include <objbase.h>
#include <oledb.h>
#include <oledberr.h>
#include <olectl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "peer_files.h"
#include "peer_sql.h"

namespace {

// The class id DllGetClassObject answers for; a request for any other CLSID gets
// CLASS_E_CLASSNOTAVAILABLE. kClsidKey below spells the same class as its registry key.
constexpr CLSID kCollatorDso = {0x9E175B8B, 0xF52A, 0x11D8, {0xB9, 0xA5, 0x50, 0x50, 0x54, 0x50, 0x30, 0x30}};
// The dialect GetCommandText always reports, and one of the two dialects SetCommandText accepts.
constexpr GUID kDbGuidDefault = {0xC8B521FB, 0x5CF3, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
// The other dialect SetCommandText accepts; text set in it is still reported back under
// kDbGuidDefault.
constexpr GUID kDbGuidSql = {0xC8B522D7, 0x5CF3, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
// Relative to the root that registration_root picks: DllRegisterServer writes its InprocServer32
// subkey, and DllUnregisterServer deletes this key with everything under it.
constexpr wchar_t kClsidKey[] = L"Software\\Classes\\CLSID\\{9E175B8B-F52A-11D8-B9A5-505054503030}";

// Set on process attach. GetModuleFileNameW needs it so that module_path names this DLL and not
// the executable that loaded it.
HMODULE g_module = nullptr;
// Raised by every Counted constructor and lowered by its destructor; DllCanUnloadNow answers S_OK
// only while both this and g_locks are zero.
std::atomic<LONG> g_objects{0};       // live objects of ours
std::atomic<LONG> g_locks{0};         // IClassFactory::LockServer
// Raised by each DataSource constructor and never lowered, so WsPeerCounters reports how many were
// ever created, not how many are alive.
std::atomic<LONG> g_sources{0};       // data sources created
std::atomic<LONG> g_wrong_thread{0};  // calls from a thread other than the data source's
std::atomic<LONG> g_misuse{0};        // calls the documentation refuses
// GetNextRows adds each fetched row, each_row subtracts a row whose count reaches zero, and a
// destroyed rowset subtracts whatever it still held, so this returns to zero once every rowset is
// gone.
std::atomic<LONG> g_held_rows{0};     // row handles held, over every rowset
// Serialises appends to log.txt so that lines written from different threads stay whole.
std::mutex g_log_mutex;

// ---- the test's folder -----------------------------------------------------------------------------

std::wstring config_dir() {
    // GetEnvironmentVariableW returns the length without the terminator when the value fits, and
    // the size it needs when it does not, so n >= 1024 means too long. An empty result makes every
    // caller do nothing: no log, an empty listing, a default mode.
    wchar_t buf[1024];
    DWORD n = GetEnvironmentVariableW(L"KESTRUNE_WSPEER_DIR", buf, 1024);
    if (n == 0 || n >= 1024) return {};
    return std::wstring(buf, n);
}

// Reads a whole file into out, with its last write time when asked. The share flags let the test
// rewrite or delete the file while it is open here. A short read or a failed call returns false,
// with out possibly resized.
bool read_file(const std::wstring& path, std::string& out, FILETIME* written = nullptr) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // 64 << 20 is 67,108,864 bytes; a file of that size or more reads as a failure.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20);
    if (ok && written) ok = GetFileTime(h, nullptr, nullptr, written);
    if (ok) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds without calling ReadFile, which has nothing to read into.
        ok = out.empty() || (ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size());
    }
    CloseHandle(h);
    return ok;
}

// Opens, appends and closes for each line, so the file is never held open and the test can read or
// delete it between calls. FILE_APPEND_DATA puts each write at the current end. The line is
// dropped without a trace when the folder is unset or the open fails.
void log_line(const std::string& line) {
    std::wstring dir = config_dir();
    if (dir.empty()) return;
    std::lock_guard<std::mutex> lock(g_log_mutex);
    HANDLE h = CreateFileW((dir + L"\\log.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\n";
    DWORD wrote = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    CloseHandle(h);
}

// The cast makes a failure code print as its unsigned bits: E_FAIL prints as 0x80004005.
std::string hex(HRESULT hr) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

// Counted for WsPeerCounters and logged, while the caller still returns its own error code.
void misuse(const std::string& what) {
    ++g_misuse;
    log_line("misuse " + what);
}

// Read again on every call, so the test may change mode.txt between steps. Without a folder or a
// file it returns a value-initialised Mode, which parse_mode never sees.
wsp::Mode read_mode() {
    std::wstring dir = config_dir();
    std::string text;
    if (dir.empty() || !read_file(dir + L"\\mode.txt", text)) return {};
    return wsp::parse_mode(text);
}

// The step's failure when mode.txt asks for it (logged), else S_OK.
HRESULT step_failure(const wsp::Mode& m, wsp::Step step, HRESULT fallback) {
    if (m.fail != step) return S_OK;
    HRESULT hr = m.hr ? static_cast<HRESULT>(m.hr) : fallback;
    log_line(std::string(wsp::step_name(step)) + " failed " + hex(hr));
    return hr;
}

// The listing, read again only when the file changed.
std::shared_ptr<const std::vector<wsp::Item>> listing() {
    static std::mutex mutex;
    static std::shared_ptr<const std::vector<wsp::Item>> cached;
    static std::wstring cached_path;
    static FILETIME cached_time{};
    static size_t cached_size = 0;
    std::wstring dir = config_dir();
    if (dir.empty()) return std::make_shared<const std::vector<wsp::Item>>();
    std::wstring path = dir + L"\\listing.txt";
    std::string text;
    FILETIME written{};
    std::lock_guard<std::mutex> lock(mutex);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // One metadata call decides whether the cached listing still stands, before any read.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::make_shared<const std::vector<wsp::Item>>();
    // Joins the two halves of the size: high 1 and low 0 give 4,294,967,296 bytes.
    const size_t size = (static_cast<size_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (cached && cached_path == path && CompareFileTime(&cached_time, &data.ftLastWriteTime) == 0 && cached_size == size)
        return cached;
    if (!read_file(path, text, &written)) return std::make_shared<const std::vector<wsp::Item>>();
    // Replacing cached drops only this cache's reference; rowsets already holding the old vector
    // keep theirs.
    cached = std::make_shared<const std::vector<wsp::Item>>(wsp::parse_listing(text));
    cached_path = path;
    // The time comes from the open handle and the size from the bytes read, which the next call
    // compares with the attributes it gets then.
    cached_time = written;
    cached_size = text.size();
    return cached;
}

// ---- COM plumbing ------------------------------------------------------------------------------------

// Reference counting shared by every object; each class answers QueryInterface itself.
class Counted {
public:
    // refs_ starts at 1, so new hands that one reference to the creator. Each factory method here
    // does new, QueryInterface (two references), then Release (one): the caller ends up with the
    // only reference, and a failed QueryInterface makes that Release delete the object.
    Counted() { ++g_objects; }
    virtual ~Counted() { --g_objects; }
    ULONG add_ref() { return ++refs_; }
    // The count is read before a possible delete, so no member is touched once the object is gone.
    ULONG release() {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Each class derives from two COM interfaces and Counted; the macro overrides AddRef and Release
// in both interface bases at once, mapping them onto the single counter in Counted.
#define PEER_REFCOUNT                                               \
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); } \
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

// Hands out the interface asked for (AddRef'd), or E_NOINTERFACE.
HRESULT give(IUnknown* object, REFIID riid, void** out) {
    // Delegates to the object's own QueryInterface, which sets out to null before it looks at
    // riid.
    if (!out) return E_POINTER;
    return object->QueryInterface(riid, out);
}

// Every object answers on the thread that created its data source: a single-threaded apartment
// would never see a call from elsewhere.
class Apartment {
public:
    explicit Apartment(DWORD owner) : owner_(owner) {}
    DWORD owner() const { return owner_; }
    bool here(const char* method) const {
        if (GetCurrentThreadId() == owner_) return true;
        ++g_wrong_thread;
        log_line(std::string("wrong-thread ") + method);
        return false;
    }

private:
    DWORD owner_;
};

// Takes its own reference when constructed and drops it when destroyed. Copying is deleted, so
// each Ref releases exactly once.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// Declared ahead because Rowset holds a Command pointer and Command and Session hold pointers to
// the classes after them; the constructors that AddRef those pointers are defined once every class
// is complete.
class DataSource;
class Session;
class Command;

// ---- rowset ---------------------------------------------------------------------------------------------

struct Accessor {
    // Copied from the consumer's array at creation; GetData walks them in that order.
    std::vector<DBBINDING> bindings;
    // Changed by AddRefAccessor and ReleaseAccessor. The handle of an accessor is its index in
    // accessors_ plus one.
    ULONG refs = 1;
};

// Rows are all computed at Execute and only handed out here, forward only. A row handle is the
// row's index plus one, each row has its own reference count, and a new batch may be fetched only
// once every row of the last one is released.
class Rowset final : public IRowset, public IAccessor, public Counted {
public:
    Rowset(Command* command, DWORD owner, std::shared_ptr<const std::vector<wsp::Item>> items, std::vector<wsp::ResultRow> rows,
           size_t columns, wsp::Mode mode);
    ~Rowset() override;
    PEER_REFCOUNT

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown maps onto the IRowset base, so every query for IUnknown returns the same
        // pointer.
        if (riid == IID_IUnknown || riid == IID_IRowset) *out = static_cast<IRowset*>(this);
        else if (riid == IID_IAccessor) *out = static_cast<IAccessor*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IRowset
    HRESULT STDMETHODCALLTYPE AddRefRows(DBCOUNTITEM count, const HROW handles[], DBREFCOUNT counts[],
                                         DBROWSTATUS statuses[]) override {
        if (!apartment_.here("AddRefRows")) return RPC_E_WRONG_THREAD;
        // Raises each held row's count by one; a handle that is not held is refused row by row.
        return each_row(count, handles, counts, statuses, +1, "AddRefRows");
    }

    HRESULT STDMETHODCALLTYPE GetData(HROW row, HACCESSOR handle, void* data) override {
        if (!apartment_.here("GetData")) return RPC_E_WRONG_THREAD;
        // The checks run in order: accessor, then row, then buffer; the first that fails decides
        // the code.
        const Accessor* accessor = find_accessor(handle);
        if (!accessor) {
            misuse("GetData with an accessor handle the rowset does not know");
            return DB_E_BADACCESSORHANDLE;
        }
        if (!held(row)) {
            misuse("GetData of a row handle that is not held");
            return DB_E_BADROWHANDLE;
        }
        if (!data) {
            misuse("GetData without a buffer");
            return E_INVALIDARG;
        }
        // Row handles start at 1, so handle 3 reads rows_[2].
        const wsp::ResultRow& r = rows_[row - 1];
        auto* bytes = static_cast<BYTE*>(data);
        const bool unconvertible = (*items_)[r.item].cant_convert;
        // mode_ is the snapshot taken at Execute. When it fails GetData, every binding still gets
        // a status (UNAVAILABLE) and the call returns the mode's code.
        HRESULT failure = mode_.fail == wsp::Step::GetData ? step_failure(mode_, wsp::Step::GetData, DB_E_ERRORSOCCURRED) : S_OK;
        size_t errors = 0;
        for (const DBBINDING& b : accessor->bindings) {
            DBSTATUS status = DBSTATUS_S_OK;
            // The ordinal is 1-based and CreateAccessor bounded it by the statement's column
            // count, the length of values.
            const std::optional<std::u16string>& value = r.values[b.iOrdinal - 1];
            if (FAILED(failure)) {
                status = DBSTATUS_E_UNAVAILABLE;
            } else if (unconvertible) {
                status = DBSTATUS_E_CANTCONVERTVALUE;
            } else if (!value) {
                // NULL: only the status says so; value and length are left as they were.
                status = (b.dwPart & DBPART_STATUS) ? DBSTATUS_S_ISNULL : DBSTATUS_E_UNAVAILABLE;
            } else {
                const size_t units = value->size();
                if (b.dwPart & DBPART_VALUE) {
                    // cbMaxLen is in bytes and must hold the terminator too. With cbMaxLen 10,
                    // room is 5: "abcdef" (6 units) copies 4 units plus a terminator and is
                    // TRUNCATED. A cbMaxLen of 0 or 1 writes nothing and is still TRUNCATED.
                    const size_t room = b.cbMaxLen / sizeof(wchar_t);  // the terminator included
                    size_t copy = units;
                    if (room == 0 || units + 1 > room) {
                        copy = room ? room - 1 : 0;
                        status = DBSTATUS_S_TRUNCATED;
                    }
                    if (room) {
                        memcpy(bytes + b.obValue, value->data(), copy * sizeof(wchar_t));
                        memset(bytes + b.obValue + copy * sizeof(wchar_t), 0, sizeof(wchar_t));
                    }
                }
                if (b.dwPart & DBPART_LENGTH) {
                    // "abcdef" reports 12 bytes even when only 4 units fit in the value buffer.
                    const DBLENGTH length = units * sizeof(wchar_t);  // untruncated, without the terminator
                    memcpy(bytes + b.obLength, &length, sizeof length);
                }
            }
            // A NULL or a truncated value is a success; only the E_ statuses count toward the
            // result.
            if (status != DBSTATUS_S_OK && status != DBSTATUS_S_ISNULL && status != DBSTATUS_S_TRUNCATED) ++errors;
            // Written whatever happened, so a consumer sees the reason for each failed binding.
            if (b.dwPart & DBPART_STATUS) memcpy(bytes + b.obStatus, &status, sizeof status);
        }
        if (FAILED(failure)) return failure;
        if (errors == 0) return S_OK;
        // Every binding failing gives DB_E_ERRORSOCCURRED, some of them DB_S_ERRORSOCCURRED; a
        // rowset row with no failures gives S_OK.
        return errors == accessor->bindings.size() ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
    }

    // Skips offset rows from the current position, then hands out up to wanted rows, capped by the
    // rows left and by max_open_rows from the mode. Each row handed out gets a count of 1 and
    // stays held until ReleaseRows.
    HRESULT STDMETHODCALLTYPE GetNextRows(HCHAPTER chapter, DBROWOFFSET offset, DBROWCOUNT wanted, DBCOUNTITEM* obtained,
                                          HROW** handles) override {
        if (!apartment_.here("GetNextRows")) return RPC_E_WRONG_THREAD;
        if (!obtained || !handles) {
            misuse("GetNextRows without pcRowsObtained or prghRows");
            return E_INVALIDARG;
        }
        *obtained = 0;
        if (chapter != DB_NULL_HCHAPTER) {
            misuse("GetNextRows with a chapter");
            return DB_E_BADCHAPTER;
        }
        // A negative offset or count asks to move backwards, which a forward-only rowset cannot
        // do.
        if (offset < 0) return DB_E_CANTSCROLLBACKWARDS;
        if (wanted < 0) return DB_E_CANTFETCHBACKWARDS;
        if (held_count_ > 0) {
            // This rowset cannot hold rows: the last batch must be released first.
            misuse("GetNextRows while " + std::to_string(held_count_) + " rows of the last batch are held");
            return DB_E_ROWSNOTRELEASED;
        }
        // The delay comes before the failure check, so a slow call can also be made to fail.
        if (mode_.rows_delay_ms > 0) Sleep(static_cast<DWORD>(mode_.rows_delay_ms));
        // Counts every call that gets this far, including those that return no rows; fail_at is
        // compared with this zero-based index, so fail_at 2 fails the third call.
        const int32_t call = calls_++;
        if (mode_.fail == wsp::Step::Rows && call == mode_.fail_at) return step_failure(mode_, wsp::Step::Rows, E_FAIL);
        // The skip stops at the end: with 5 rows, next_ 3 and offset 4, next_ becomes 5.
        next_ = std::min(rows_.size(), next_ + static_cast<size_t>(offset));
        // A count of zero only moves the position, after the skip above.
        if (wanted == 0) return S_OK;
        size_t n = std::min(rows_.size() - next_, static_cast<size_t>(wanted));
        // With 5 rows, next_ 3 and wanted 10, n is 2 and the result is DB_S_ENDOFROWSET.
        HRESULT hr = n < static_cast<size_t>(wanted) ? DB_S_ENDOFROWSET : S_OK;
        // The row limit overrides end of rowset: wanted 10 with 10 left and max_open_rows 4 gives
        // 4 rows and DB_S_ROWLIMITEXCEEDED.
        if (mode_.max_open_rows > 0 && n > static_cast<size_t>(mode_.max_open_rows)) {
            n = static_cast<size_t>(mode_.max_open_rows);
            hr = DB_S_ROWLIMITEXCEEDED;
        }
        // Nothing left: obtained stays 0 and the handle array is neither allocated nor written.
        if (n == 0) return DB_S_ENDOFROWSET;
        HROW* out = *handles;
        // The consumer's array is used when it passes one; otherwise one is allocated with
        // CoTaskMemAlloc for the consumer to free.
        if (!out) {
            out = static_cast<HROW*>(CoTaskMemAlloc(n * sizeof(HROW)));
            if (!out) return E_OUTOFMEMORY;
            *handles = out;
        }
        for (size_t i = 0; i < n; ++i) {
            // Index plus one, so 0 (DB_NULL_HROW) is never handed out.
            out[i] = static_cast<HROW>(next_ + i + 1);
            refs_of_rows_[next_ + i] = 1;
        }
        next_ += n;
        held_count_ += static_cast<LONG>(n);
        g_held_rows += static_cast<LONG>(n);
        fetched_ += n;
        ++batches_;
        *obtained = n;
        return hr;
    }

    // Row options are ignored; each handle's count drops by one.
    HRESULT STDMETHODCALLTYPE ReleaseRows(DBCOUNTITEM count, const HROW handles[], DBROWOPTIONS[], DBREFCOUNT counts[],
                                          DBROWSTATUS statuses[]) override {
        if (!apartment_.here("ReleaseRows")) return RPC_E_WRONG_THREAD;
        return each_row(count, handles, counts, statuses, -1, "ReleaseRows");
    }

    HRESULT STDMETHODCALLTYPE RestartPosition(HCHAPTER) override {
        if (!apartment_.here("RestartPosition")) return RPC_E_WRONG_THREAD;
        // The position may move back only when nothing is held. calls_ is not reset, so fail_at
        // counts across restarts.
        if (held_count_ > 0) return DB_E_ROWSNOTRELEASED;
        next_ = 0;
        return S_OK;
    }

    // IAccessor
    HRESULT STDMETHODCALLTYPE AddRefAccessor(HACCESSOR handle, DBREFCOUNT* count) override {
        if (!apartment_.here("AddRefAccessor")) return RPC_E_WRONG_THREAD;
        Accessor* a = find_accessor(handle);
        if (!a) return DB_E_BADACCESSORHANDLE;
        ++a->refs;
        if (count) *count = a->refs;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING bindings[],
                                             DBLENGTH, HACCESSOR* handle, DBBINDSTATUS statuses[]) override;

    // Returns a CoTaskMemAlloc copy the consumer frees. The flags are always DBACCESSOR_ROWDATA,
    // the only kind CreateAccessor accepts.
    HRESULT STDMETHODCALLTYPE GetBindings(HACCESSOR handle, DBACCESSORFLAGS* flags, DBCOUNTITEM* count,
                                          DBBINDING** bindings) override {
        if (!apartment_.here("GetBindings")) return RPC_E_WRONG_THREAD;
        if (!flags || !count || !bindings) return E_INVALIDARG;
        *count = 0;
        *bindings = nullptr;
        const Accessor* a = find_accessor(handle);
        if (!a) return DB_E_BADACCESSORHANDLE;
        *flags = DBACCESSOR_ROWDATA;
        auto* copy = static_cast<DBBINDING*>(CoTaskMemAlloc(a->bindings.size() * sizeof(DBBINDING)));
        if (!copy) return E_OUTOFMEMORY;
        memcpy(copy, a->bindings.data(), a->bindings.size() * sizeof(DBBINDING));
        *count = a->bindings.size();
        *bindings = copy;
        return S_OK;
    }

    // At zero the slot is emptied but kept, so the handles of later accessors keep their indices
    // and the freed handle then fails find_accessor.
    HRESULT STDMETHODCALLTYPE ReleaseAccessor(HACCESSOR handle, DBREFCOUNT* count) override {
        if (!apartment_.here("ReleaseAccessor")) return RPC_E_WRONG_THREAD;
        Accessor* a = find_accessor(handle);
        if (!a) {
            misuse("ReleaseAccessor of a handle the rowset does not know");
            return DB_E_BADACCESSORHANDLE;
        }
        --a->refs;
        if (count) *count = a->refs;
        if (a->refs == 0) accessors_[handle - 1].reset();
        return S_OK;
    }

private:
    Accessor* find_accessor(HACCESSOR h) {
        // DB_NULL_HACCESSOR and handles past the table are unknown; a freed slot returns null from
        // get().
        if (h == DB_NULL_HACCESSOR || h > accessors_.size()) return nullptr;
        return accessors_[h - 1].get();
    }
    // A handle never fetched, or released to zero, is not held.
    bool held(HROW row) const { return row >= 1 && row <= rows_.size() && refs_of_rows_[row - 1] > 0; }

    // Applies delta (+1 or -1) to each handle in turn. A handle listed twice is handled twice:
    // releasing {3, 3} when row 3 has count 1 drops it to 0, and the second entry is then not held
    // and counts as bad.
    HRESULT each_row(DBCOUNTITEM count, const HROW handles[], DBREFCOUNT counts[], DBROWSTATUS statuses[], int delta,
                     const char* method) {
        if (count > 0 && !handles) {
            misuse(std::string(method) + " without row handles");
            return E_INVALIDARG;
        }
        size_t bad = 0;
        for (DBCOUNTITEM i = 0; i < count; ++i) {
            const HROW row = handles[i];
            const bool ok = held(row);
            if (ok) {
                ULONG& refs = refs_of_rows_[row - 1];
                // Goes through LONG so that adding -1 is a plain decrement of the unsigned count.
                refs = static_cast<ULONG>(static_cast<LONG>(refs) + delta);
                // Only ReleaseRows reaches zero, because a held row has at least 1 and AddRefRows
                // only adds. This is what frees GetNextRows and RestartPosition.
                if (refs == 0) {
                    --held_count_;
                    --g_held_rows;
                }
                if (counts) counts[i] = refs;
            } else {
                ++bad;
                if (counts) counts[i] = 0;
            }
            if (statuses) statuses[i] = ok ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
        }
        if (bad) misuse(std::string(method) + " of " + std::to_string(bad) + " row handles that are not held");
        if (bad == 0) return S_OK;
        // No handles, or all good, gives S_OK; all bad DB_E_ERRORSOCCURRED, some bad
        // DB_S_ERRORSOCCURRED.
        return bad == count ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
    }

    Apartment apartment_;
    Command* command_;  // held: the rowset keeps its command, session and data source alive
    // Shared with the listing cache, so the item indices in rows_ stay valid if listing.txt is
    // reloaded meanwhile.
    std::shared_ptr<const std::vector<wsp::Item>> items_;
    std::vector<wsp::ResultRow> rows_;
    // One count per entry of rows_, zero until the row is fetched.
    std::vector<ULONG> refs_of_rows_;
    size_t columns_;
    // Read once at Execute; GetNextRows, GetData and CreateAccessor use this copy, not mode.txt as
    // it is now.
    wsp::Mode mode_;
    std::vector<std::unique_ptr<Accessor>> accessors_;
    // Index of the next row GetNextRows hands out, never past rows_.size().
    size_t next_ = 0;
    LONG held_count_ = 0;
    int32_t calls_ = 0;
    size_t fetched_ = 0;
    size_t batches_ = 0;
};

// Checks the arguments and flags, then each binding. One refused binding refuses the accessor, but
// every binding still gets its status so the consumer sees them all.
HRESULT Rowset::CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING bindings[], DBLENGTH,
                               HACCESSOR* handle, DBBINDSTATUS statuses[]) {
    if (!apartment_.here("CreateAccessor")) return RPC_E_WRONG_THREAD;
    if (!handle || (count > 0 && !bindings)) {
        misuse("CreateAccessor without a handle or bindings");
        return E_INVALIDARG;
    }
    *handle = DB_NULL_HACCESSOR;
    if (flags & DBACCESSOR_PASSBYREF) return DB_E_BYREFACCESSORNOTSUPPORTED;
    if (!(flags & DBACCESSOR_ROWDATA) || (flags & DBACCESSOR_PARAMETERDATA)) {
        misuse("CreateAccessor on a rowset without DBACCESSOR_ROWDATA");
        return DB_E_BADACCESSORFLAGS;
    }
    // An accessor with no bindings is refused.
    if (count == 0) return DB_E_NULLACCESSORNOTSUPPORTED;
    if (HRESULT hr = step_failure(mode_, wsp::Step::Accessor, E_FAIL); FAILED(hr)) return hr;

    // The byte ranges each binding writes; no two may overlap.
    struct Span {
        DBBYTEOFFSET from, to;
    };
    std::vector<Span> spans;
    size_t bad = 0;
    for (DBCOUNTITEM i = 0; i < count; ++i) {
        const DBBINDING& b = bindings[i];
        DBBINDSTATUS status = DBBINDSTATUS_OK;
        const DBPART parts = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
        // Ordinal 0 and ordinals past the selected columns are refused.
        if (b.iOrdinal == 0 || b.iOrdinal > columns_) status = DBBINDSTATUS_BADORDINAL;
        else if (b.wType != DBTYPE_WSTR) status = DBBINDSTATUS_UNSUPPORTEDCONVERSION;  // every column converts to WSTR only
        else if (b.dwPart == 0 || (b.dwPart & ~parts) || b.dwMemOwner != DBMEMOWNER_CLIENTOWNED ||
                 b.eParamIO != DBPARAMIO_NOTPARAM || b.pObject)
            status = DBBINDSTATUS_BADBINDINFO;
        if (status == DBBINDSTATUS_OK) {
            std::vector<Span> mine;
            // The value span is cbMaxLen bytes: a value at 0 with cbMaxLen 20 covers [0, 20), so a
            // length part at 16 overlaps it and the binding is refused.
            if (b.dwPart & DBPART_VALUE) mine.push_back({b.obValue, b.obValue + b.cbMaxLen});
            if (b.dwPart & DBPART_LENGTH) mine.push_back({b.obLength, b.obLength + sizeof(DBLENGTH)});
            if (b.dwPart & DBPART_STATUS) mine.push_back({b.obStatus, b.obStatus + sizeof(DBSTATUS)});
            // Each part is checked against the spans of earlier accepted bindings and against this
            // binding's own earlier parts.
            for (size_t k = 0; k < mine.size() && status == DBBINDSTATUS_OK; ++k) {
                for (const Span& s : spans)
                    if (mine[k].from < s.to && s.from < mine[k].to) status = DBBINDSTATUS_BADBINDINFO;
                for (size_t m = 0; m < k; ++m)
                    if (mine[k].from < mine[m].to && mine[m].from < mine[k].to) status = DBBINDSTATUS_BADBINDINFO;
            }
            // Only an accepted binding's spans are recorded, so a refused binding does not also
            // cause later ones to be refused.
            if (status == DBBINDSTATUS_OK) spans.insert(spans.end(), mine.begin(), mine.end());
        }
        if (status != DBBINDSTATUS_OK) {
            ++bad;
            misuse("CreateAccessor binding " + std::to_string(i) + " refused (DBBINDSTATUS " + std::to_string(status) + ")");
        }
        if (statuses) statuses[i] = status;
    }
    // *handle stays DB_NULL_HACCESSOR and nothing is stored.
    if (bad) return DB_E_ERRORSOCCURRED;
    auto a = std::make_unique<Accessor>();
    a->bindings.assign(bindings, bindings + count);
    accessors_.push_back(std::move(a));
    *handle = static_cast<HACCESSOR>(accessors_.size());
    log_line("accessor " + std::to_string(count) + " bindings");
    return S_OK;
}

// ---- command ----------------------------------------------------------------------------------------------

class Command final : public ICommandText, public Counted {
public:
    Command(Session* session, DWORD owner);
    ~Command() override;
    PEER_REFCOUNT

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_ICommand || riid == IID_ICommandText) *out = static_cast<ICommandText*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // Execute runs to completion before it returns, so there is never anything to cancel.
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }

    HRESULT STDMETHODCALLTYPE Execute(IUnknown* outer, REFIID riid, DBPARAMS*, DBROWCOUNT* affected, IUnknown** rowset) override {
        if (!apartment_.here("Execute")) return RPC_E_WRONG_THREAD;
        // The outputs are cleared first, so every failure below leaves them null and unknown.
        if (rowset) *rowset = nullptr;
        if (affected) *affected = DB_COUNTUNAVAILABLE;
        if (!have_text_) {
            misuse("Execute without a command text");
            return DB_E_NOCOMMAND;
        }
        // With an outer object and IID_IUnknown the call goes on, and outer is not used further.
        if (outer && riid != IID_IUnknown) return DB_E_NOAGGREGATION;
        // IID_NULL asks for no rowset; any other interface needs somewhere to put it.
        if (!rowset && riid != IID_NULL) {
            misuse("Execute without somewhere to put the rowset");
            return E_INVALIDARG;
        }
        const wsp::Mode mode = read_mode();
        // Logged before the delay and the failure, so the log shows the statement even when
        // Execute then fails.
        log_line("statement " + wsp::u16_to_utf8(text_));
        if (mode.execute_delay_ms > 0) Sleep(static_cast<DWORD>(mode.execute_delay_ms));
        if (HRESULT hr = step_failure(mode, wsp::Step::Execute, E_FAIL); FAILED(hr)) return hr;
        wsp::Statement statement;
        wsp::ParseError error;
        if (!wsp::parse_statement(text_, statement, error)) {
            log_line("error " + error.message + " at " + std::to_string(error.at));
            // The statement has already been logged above this parse error line.
            return DB_E_ERRORSINCOMMAND;
        }
        auto items = listing();
        std::vector<wsp::ResultRow> rows = wsp::evaluate(statement, *items);
        log_line("rows " + std::to_string(rows.size()));
        // The statement still runs and its row count is logged, but no rowset is made.
        if (riid == IID_NULL) return S_OK;
        // The rowset takes its own reference on this command.
        auto* r = new (std::nothrow) Rowset(this, apartment_.owner(), items, std::move(rows), statement.columns.size(), mode);
        if (!r) return E_OUTOFMEMORY;
        HRESULT hr = r->QueryInterface(riid, reinterpret_cast<void**>(rowset));
        r->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetDBSession(REFIID riid, IUnknown** session) override;

    // Returns a CoTaskMemAlloc copy, terminator included, for the consumer to free.
    HRESULT STDMETHODCALLTYPE GetCommandText(GUID* dialect, LPOLESTR* text) override {
        if (!apartment_.here("GetCommandText")) return RPC_E_WRONG_THREAD;
        if (!text) return E_INVALIDARG;
        *text = nullptr;
        if (!have_text_) return DB_E_NOCOMMAND;
        if (dialect) *dialect = kDbGuidDefault;
        auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text_.size() + 1) * sizeof(wchar_t)));
        if (!copy) return E_OUTOFMEMORY;
        memcpy(copy, text_.c_str(), (text_.size() + 1) * sizeof(wchar_t));
        *text = copy;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCommandText(REFGUID dialect, LPCOLESTR text) override {
        if (!apartment_.here("SetCommandText")) return RPC_E_WRONG_THREAD;
        if (dialect != kDbGuidDefault && dialect != kDbGuidSql) {
            misuse("SetCommandText in a dialect other than DBGUID_DEFAULT or DBGUID_SQL");
            return DB_E_DIALECTNOTSUPPORTED;
        }
        // A failure made by mode.txt leaves the previous text in place.
        if (HRESULT hr = step_failure(read_mode(), wsp::Step::Text, E_FAIL); FAILED(hr)) return hr;
        // A null or empty text clears the command, so the next Execute returns DB_E_NOCOMMAND.
        have_text_ = text && text[0];
        // The cast relies on wchar_t being 16 bits, as it is on Windows.
        text_ = have_text_ ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
        log_line("text");
        return S_OK;
    }

private:
    Apartment apartment_;
    // Referenced from construction to destruction, so a command keeps its session alive.
    Session* session_;
    std::u16string text_;
    bool have_text_ = false;
};

// No row is held at first; every count starts at zero.
Rowset::Rowset(Command* command, DWORD owner, std::shared_ptr<const std::vector<wsp::Item>> items,
               std::vector<wsp::ResultRow> rows, size_t columns, wsp::Mode mode)
    : apartment_(owner), command_(command), items_(std::move(items)), rows_(std::move(rows)),
      refs_of_rows_(rows_.size(), 0), columns_(columns), mode_(mode) {
    command_->AddRef();
}

// Gives back to the global count whatever rows the consumer never released, then releases the
// command, which may in turn free the session and the data source.
Rowset::~Rowset() {
    g_held_rows -= held_count_;
    log_line("release fetched=" + std::to_string(fetched_) + " batches=" + std::to_string(batches_) +
             " held=" + std::to_string(held_count_));
    command_->Release();
}

// ---- session and data source ---------------------------------------------------------------------

class Session final : public IDBCreateCommand, public IGetDataSource, public Counted {
public:
    Session(DataSource* source, DWORD owner);
    ~Session() override;
    PEER_REFCOUNT

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDBCreateCommand) *out = static_cast<IDBCreateCommand*>(this);
        else if (riid == IID_IGetDataSource) *out = static_cast<IGetDataSource*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateCommand(IUnknown* outer, REFIID riid, IUnknown** command) override {
        if (!apartment_.here("CreateCommand")) return RPC_E_WRONG_THREAD;
        if (!command) return E_INVALIDARG;
        *command = nullptr;
        if (outer && riid != IID_IUnknown) return DB_E_NOAGGREGATION;
        // Command creation fails here when mode.txt names that step.
        if (HRESULT hr = step_failure(read_mode(), wsp::Step::Command, E_FAIL); FAILED(hr)) return hr;
        auto* c = new (std::nothrow) Command(this, apartment_.owner());
        if (!c) return E_OUTOFMEMORY;
        HRESULT hr = c->QueryInterface(riid, reinterpret_cast<void**>(command));
        c->Release();
        if (SUCCEEDED(hr)) log_line("command");
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetDataSource(REFIID riid, IUnknown** source) override;

private:
    Apartment apartment_;
    DataSource* source_;
};

// Its owner thread is the one that ran CreateInstance; sessions, commands and rowsets take the
// same owner, so one thread id governs the whole tree.
class DataSource final : public IDBInitialize, public IDBCreateSession, public Counted {
public:
    DataSource() : apartment_(GetCurrentThreadId()) { ++g_sources; }
    PEER_REFCOUNT

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDBInitialize) *out = static_cast<IDBInitialize*>(this);
        else if (riid == IID_IDBCreateSession) *out = static_cast<IDBCreateSession*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Initialize() override {
        if (!apartment_.here("Initialize")) return RPC_E_WRONG_THREAD;
        // A second Initialize is refused; a failure made by mode.txt leaves it uninitialised, so
        // it may be retried.
        if (initialized_) return DB_E_ALREADYINITIALIZED;
        if (HRESULT hr = step_failure(read_mode(), wsp::Step::Initialize, E_FAIL); FAILED(hr)) return hr;
        initialized_ = true;
        log_line("initialize");
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Uninitialize() override {
        if (!apartment_.here("Uninitialize")) return RPC_E_WRONG_THREAD;
        // Refused while any Session object is alive, whether or not the consumer still uses it.
        if (sessions_ > 0) return DB_E_OBJECTOPEN;
        initialized_ = false;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateSession(IUnknown* outer, REFIID riid, IUnknown** session) override {
        if (!apartment_.here("CreateSession")) return RPC_E_WRONG_THREAD;
        if (!session) return E_INVALIDARG;
        *session = nullptr;
        if (!initialized_) {
            misuse("CreateSession before Initialize");
            return E_UNEXPECTED;
        }
        if (outer && riid != IID_IUnknown) return DB_E_NOAGGREGATION;
        if (HRESULT hr = step_failure(read_mode(), wsp::Step::Session, E_FAIL); FAILED(hr)) return hr;
        // The session takes its own reference on this data source.
        auto* s = new (std::nothrow) Session(this, apartment_.owner());
        if (!s) return E_OUTOFMEMORY;
        HRESULT hr = s->QueryInterface(riid, reinterpret_cast<void**>(session));
        s->Release();
        if (SUCCEEDED(hr)) log_line("session");
        return hr;
    }

    void session_opened() { ++sessions_; }
    void session_closed() { --sessions_; }

private:
    Apartment apartment_;
    bool initialized_ = false;
    // Counts live Session objects, from their constructor to their destructor.
    std::atomic<LONG> sessions_{0};
};

// Referenced and counted open together, and undone in reverse order by the destructor.
Session::Session(DataSource* source, DWORD owner) : apartment_(owner), source_(source) {
    source_->AddRef();
    source_->session_opened();
}
Session::~Session() {
    source_->session_closed();
    source_->Release();
}
HRESULT Session::GetDataSource(REFIID riid, IUnknown** source) {
    if (!apartment_.here("GetDataSource")) return RPC_E_WRONG_THREAD;
    if (!source) return E_INVALIDARG;
    *source = nullptr;
    // The data source's own QueryInterface decides which interface comes back.
    return give(static_cast<IDBInitialize*>(source_), riid, reinterpret_cast<void**>(source));
}

// The command holds its session from construction to destruction.
Command::Command(Session* session, DWORD owner) : apartment_(owner), session_(session) { session_->AddRef(); }
Command::~Command() { session_->Release(); }
HRESULT Command::GetDBSession(REFIID riid, IUnknown** session) {
    if (!apartment_.here("GetDBSession")) return RPC_E_WRONG_THREAD;
    if (!session) return E_INVALIDARG;
    *session = nullptr;
    // The session's own QueryInterface decides which interface comes back.
    return give(static_cast<IDBCreateCommand*>(session_), riid, reinterpret_cast<void**>(session));
}

// Each CreateInstance makes a new, uninitialised data source owned by the calling thread.
class ClassFactory final : public IClassFactory, public Counted {
public:
    PEER_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (HRESULT hr = step_failure(read_mode(), wsp::Step::Create, E_FAIL); FAILED(hr)) return hr;
        auto* source = new (std::nothrow) DataSource();
        if (!source) return E_OUTOFMEMORY;
        HRESULT hr = source->QueryInterface(riid, out);
        source->Release();
        if (SUCCEEDED(hr)) log_line("create");
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        // Only counted, for DllCanUnloadNow.
        if (lock) ++g_locks;
        else --g_locks;
        return S_OK;
    }
};

// ---- registration ------------------------------------------------------------------------------------

// Per user where Windows looks there (HKCU\Software\Classes shadows the machine's registration
// without touching it); under wine, whose COM reads only HKLM\Software\Classes, the prefix's
// machine key.
HKEY registration_root() {
    // Wine is told apart by the wine_get_version export of its ntdll.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return wine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring module_path() {
    wchar_t buf[MAX_PATH * 4];
    // GetModuleFileNameW returns 0 on failure, which becomes an empty path.
    DWORD n = GetModuleFileNameW(g_module, buf, MAX_PATH * 4);
    return n ? std::wstring(buf, n) : std::wstring();
}

// The server a registration names now, or empty.
std::wstring registered_server(HKEY root) {
    // RRF_RT_REG_SZ takes only a string value; size is in bytes. A missing key or value gives an
    // empty result.
    wchar_t buf[MAX_PATH * 4];
    DWORD size = sizeof buf;
    std::wstring key = std::wstring(kClsidKey) + L"\\InprocServer32";
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return {};
    return buf;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // No per-thread notifications are needed, since nothing here keeps per-thread state.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kCollatorDso) return CLASS_E_CLASSNOTAVAILABLE;
    // Each request gets a new factory; the new, QueryInterface, Release pattern leaves the caller
    // the only reference.
    auto* factory = new (std::nothrow) ClassFactory();
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, out);
    factory->Release();
    return hr;
}

HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

// Registers this DLL as the collator data source, unless another server (the real provider) is
// registered there already: that one is never overwritten.
HRESULT WINAPI DllRegisterServer() {
    const HKEY root = registration_root();
    const std::wstring me = module_path();
    const std::wstring now = registered_server(root);
    // Without its own path the DLL cannot register itself.
    if (me.empty()) return SELFREG_E_CLASS;
    // The comparison ignores case; a registration naming this DLL already is written again.
    if (!now.empty() && lstrcmpiW(now.c_str(), me.c_str()) != 0) return SELFREG_E_CLASS;
    const std::wstring key = std::wstring(kClsidKey) + L"\\InprocServer32";
    // "Both" lets COM create the object in the caller's apartment, whatever kind it is, which is
    // why each object checks the thread rather than relying on COM.
    const wchar_t model[] = L"Both";
    // The size is in bytes and includes the terminator: (length + 1) * 2.
    if (RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, me.c_str(), static_cast<DWORD>((me.size() + 1) * 2)) != ERROR_SUCCESS ||
        RegSetKeyValueW(root, key.c_str(), L"ThreadingModel", REG_SZ, model, sizeof model) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    return S_OK;
}

// Removes the registration if it names this DLL.
HRESULT WINAPI DllUnregisterServer() {
    const HKEY root = registration_root();
    const std::wstring now = registered_server(root);
    // Nothing registered counts as unregistered already.
    if (now.empty()) return S_OK;
    if (lstrcmpiW(now.c_str(), module_path().c_str()) != 0) return SELFREG_E_CLASS;
    return RegDeleteTreeW(root, kClsidKey) == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

// What the tests read in process: live objects, data sources created, calls from a wrong thread,
// refused calls, and row handles still held.
void WINAPI WsPeerCounters(LONG* objects, LONG* sources, LONG* wrong_thread, LONG* misuses, LONG* held_rows) {
    // Each counter is read once, and a null pointer skips its counter.
    if (objects) *objects = g_objects;
    if (sources) *sources = g_sources;
    if (wrong_thread) *wrong_thread = g_wrong_thread;
    if (misuses) *misuses = g_misuse;
    if (held_rows) *held_rows = g_held_rows;
}

}  // extern "C"
