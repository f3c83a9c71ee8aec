/*
 * Builds an in-memory Windows for tests: a file tree, clock, environment, clipboard and window
 * message queue, plus the FakeWorld constructor that seeds them. Each FakeFiles call that looks at
 * a path first passes through stall, then takes the recursive mutex, turns the path into an
 * upper-cased key with key_for, and answers with Win32-style error codes. nodes_ is an ordered
 * map, so the children of a folder sit right after its key; list and remove_folder rely on this.
 * FakeWorld links the file tree's time source to its clock before seeding, so new entries get the
 * clock's time.
 */
#include "platform/fake/fake_world.h"

#include <algorithm>
#include <chrono>

#include "core/text.h"
#include "platform/paths.h"

namespace {
// Upper-cases ASCII only: a–z shift by 32, so u"c:\\Dir" becomes u"C:\\DIR" while other letters
// keep their case. Map keys therefore ignore case for ASCII names only.
std::u16string upper_key(std::u16string_view s) {
    std::u16string k(s);
    for (auto& c : k) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return k;
}

// Never cuts below three units, so "C:\\" stays a root while "C:\\Tools\\/" becomes "C:\\Tools".
std::u16string strip_trailing_sep(std::u16string s) {
    while (s.size() > 3 && (s.back() == u'\\' || s.back() == u'/')) s.pop_back();
    return s;
}
}  // namespace

FakeFiles::FakeFiles() = default;

// Empty paths and embedded NULs are invalid names. Otherwise the path is resolved against cwd_ and
// loses its trailing separators, so "c:\\x\\" and "C:\\X" share the key "C:\\X"; full keeps the
// caller's case for Node::path.
bool FakeFiles::key_for(std::u16string_view path, std::u16string& key, std::u16string& full) {
    if (path.empty()) return false;
    if (path.find(u'\0') != std::u16string_view::npos) return false;
    if (!path_resolve(path, cwd_, full)) return false;
    full = strip_trailing_sep(full);
    key = upper_key(full);
    return true;
}

// The pointer goes into nodes_ and stays valid until that entry is erased; inserting other keys
// does not move it.
FakeFiles::Node* FakeFiles::find(const std::u16string& key) {
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Decides between the two not-found codes. A file is missing (file-not-found) when its parent
// exists as a folder. The path is missing (path-not-found) when the parent is absent, is a file,
// or does not exist at all.
bool FakeFiles::parent_is_folder(const std::u16string& key) {
    std::u16string parent = path_parent(key);
    if (parent.empty()) return false;
    Node* n = find(parent);
    return n && (n->attributes & win::kAttrDirectory);
}

// Codes are checked in order: invalid name, then not found, then denied. n is dereferenced only
// when rc is still kOk, which means find succeeded. error may be null.
uint32_t FakeFiles::attributes(std::u16string_view path, uint32_t* error) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    uint32_t rc = win::kOk;
    std::u16string key, full;
    Node* n = nullptr;
    if (!key_for(path, key, full)) rc = win::kErrInvalidName;
    else if (!(n = find(key))) rc = parent_is_folder(key) ? win::kErrFileNotFound : win::kErrPathNotFound;
    else if (n->denied) rc = win::kErrAccessDenied;
    if (error) *error = rc;
    return rc == win::kOk ? n->attributes : win::kInvalidAttributes;
}

// Does not stall; test seeding should not wait on its own stall_path.
bool FakeFiles::set_access_denied(std::u16string_view path, bool denied) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    Node* n = key_for(path, key, full) ? find(key) : nullptr;
    if (n) n->denied = denied;
    return n != nullptr;
}

// A bad, missing or denied path yields a default FileInfo rather than an error code; folders
// report size 0.
FileInfo FakeFiles::info(std::u16string_view path) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    FileInfo fi;
    std::u16string key, full;
    if (!key_for(path, key, full)) return fi;
    if (Node* n = find(key); n && !n->denied) {
        fi.attributes = n->attributes;
        fi.size = (n->attributes & win::kAttrDirectory) ? 0 : n->data.size();
        fi.write_time = n->write_time;
    }
    return fi;
}

// out is cleared first, so it is empty on every error. Bad names, missing paths and files given as
// folders all return path-not-found.
uint32_t FakeFiles::list(std::u16string_view folder, std::vector<FileEntry>& out) {
    stall(folder);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    out.clear();
    std::u16string key, full;
    if (!key_for(folder, key, full)) return win::kErrPathNotFound;
    Node* dir = find(key);
    if (!dir) return win::kErrPathNotFound;
    if (dir->denied) return win::kErrAccessDenied;
    if (!(dir->attributes & win::kAttrDirectory)) return win::kErrPathNotFound;
    std::u16string prefix = key;
    // A root key such as "C:\\" already ends in a separator because strip_trailing_sep keeps it,
    // so the separator is not doubled.
    if (prefix.back() != u'\\') prefix += u'\\';
    // Example: listing "C:\\Users" scans from "C:\\USERS\\". "C:\\USERS\\USER" is listed,
    // "C:\\USERS\\USER\\DESKTOP" is skipped because a further backslash follows the prefix, and
    // the loop stops at the first key outside the prefix.
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
        const std::u16string& k = it->first;
        if (k.compare(0, prefix.size(), prefix) != 0) break;
        if (k.size() == prefix.size()) continue;  // a drive root's own node is not its entry
        if (k.find(u'\\', prefix.size()) != std::u16string::npos) continue;
        const Node& n = it->second;
        FileEntry e;
        // The name comes from the stored path, so entries keep the case they were created with.
        e.name = std::u16string(path_name_part(n.path.c_str()));
        e.attributes = n.attributes;
        e.size = (n.attributes & win::kAttrDirectory) ? 0 : n.data.size();
        e.write_time = n.write_time;
        out.push_back(std::move(e));
    }
    return win::kOk;
}

// A file over max_bytes returns file-too-large and leaves out empty. Folders and denied entries
// both read as access denied.
uint32_t FakeFiles::read(std::u16string_view path, std::string& out, uint64_t max_bytes) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    out.clear();
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    Node* n = find(key);
    if (!n) return parent_is_folder(key) ? win::kErrFileNotFound : win::kErrPathNotFound;
    if (n->denied || (n->attributes & win::kAttrDirectory)) return win::kErrAccessDenied;
    if (n->data.size() > max_bytes) return win::kErrFileTooLarge;
    out = n->data;
    return win::kOk;
}

// An existing file is overwritten in place and keeps its attributes and stored case. A new file
// needs an existing parent folder and gets only the archive attribute.
uint32_t FakeFiles::write(std::u16string_view path, std::string_view data) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    // A drive root can never be written, whether or not it exists.
    if (path_is_root(key)) return win::kErrAccessDenied;
    Node* n = find(key);
    if (n) {
        if (n->attributes & (win::kAttrDirectory | win::kAttrReadOnly)) return win::kErrAccessDenied;
        n->data.assign(data.data(), data.size());
        n->write_time = now();
        return win::kOk;
    }
    if (!parent_is_folder(key)) return win::kErrPathNotFound;
    Node node;
    node.path = full;
    node.attributes = win::kAttrArchive;
    node.data.assign(data.data(), data.size());
    node.write_time = now();
    nodes_[key] = std::move(node);
    return win::kOk;
}

// Only the source path stalls. The source must be a file; a read-only or folder destination is
// refused, and any other destination is overwritten.
uint32_t FakeFiles::replace(std::u16string_view from, std::u16string_view to) {
    stall(from);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string fkey, ffull, tkey, tfull;
    if (!key_for(from, fkey, ffull) || !key_for(to, tkey, tfull)) return win::kErrInvalidName;
    Node* src = find(fkey);
    if (!src) return parent_is_folder(fkey) ? win::kErrFileNotFound : win::kErrPathNotFound;
    if (src->attributes & win::kAttrDirectory) return win::kErrAccessDenied;
    // Same key, such as a change of case only, succeeds with no change, so the stored case stays
    // as it was.
    if (fkey == tkey) return win::kOk;
    Node* dst = find(tkey);
    if (dst && (dst->attributes & (win::kAttrDirectory | win::kAttrReadOnly))) return win::kErrAccessDenied;
    if (!dst && !parent_is_folder(tkey)) return win::kErrPathNotFound;
    // The node is moved out before erase because src points into the entry that erase destroys.
    // dst refers to a different key, so it stays valid.
    Node moved = std::move(*src);
    nodes_.erase(fkey);
    // A replaced file keeps the name it is moved to, as written by the caller.
    moved.path = dst ? dst->path : tfull;
    nodes_[tkey] = std::move(moved);
    return win::kOk;
}

// Deletes files only. Folders and read-only files are refused, and folders go through
// remove_folder.
uint32_t FakeFiles::remove(std::u16string_view path) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    Node* n = find(key);
    if (!n) return parent_is_folder(key) ? win::kErrFileNotFound : win::kErrPathNotFound;
    if (n->attributes & (win::kAttrDirectory | win::kAttrReadOnly)) return win::kErrAccessDenied;
    nodes_.erase(key);
    return win::kOk;
}

uint32_t FakeFiles::create_folder(std::u16string_view path) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    if (find(key)) return win::kErrAlreadyExists;
    if (!parent_is_folder(key)) return win::kErrPathNotFound;
    Node node;
    node.path = full;
    node.attributes = win::kAttrDirectory;
    node.write_time = now();
    nodes_[key] = std::move(node);
    return win::kOk;
}

// Anything that is not a folder gives the directory-name error. Any key beginning with key + "\\"
// counts as a child; for "C:\\A" that includes "C:\\A\\x" but not "C:\\AB", because the prefix
// ends with the separator.
uint32_t FakeFiles::remove_folder(std::u16string_view path) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    Node* n = find(key);
    if (!n) return parent_is_folder(key) ? win::kErrFileNotFound : win::kErrPathNotFound;
    if (!(n->attributes & win::kAttrDirectory)) return win::kErrDirectoryName;
    std::u16string prefix = key + u"\\";
    auto it = nodes_.lower_bound(prefix);
    if (it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0) return win::kErrDirNotEmpty;
    nodes_.erase(key);
    return win::kOk;
}

// Does not stall and does not need the path to exist; it only rewrites text.
uint32_t FakeFiles::full_path(std::u16string_view path, std::u16string& out) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (path.empty()) return win::kErrInvalidName;
    // Two leading separators in any mix mean a share path. Its slashes are turned into backslashes
    // and nothing else changes.
    if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/')) {
        // A share path (\\server\share\...) stays as it is, as GetFullPathNameW leaves it.
        out.assign(path);
        for (char16_t& c : out)
            if (c == u'/') c = u'\\';
        return win::kOk;
    }
    if (!path_resolve(path, cwd_, out)) return win::kErrInvalidName;
    return win::kOk;
}

// The path must exist, with the same two not-found codes as read.
uint32_t FakeFiles::long_path(std::u16string_view path, std::u16string& out) {
    stall(path);
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    out.clear();
    std::u16string key, full;
    if (!key_for(path, key, full)) return win::kErrInvalidName;
    if (!find(key)) return parent_is_folder(key) ? win::kErrFileNotFound : win::kErrPathNotFound;
    // The fake has no short names: every name is already long, and comes back as it was given.
    out = std::u16string(path);
    return win::kOk;
}

// Sets one bit per drive root key, bit = letter − 'A'. With only "C:\\" present the mask is 1 << 2
// = 0x4.
uint32_t FakeFiles::logical_drives() {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    uint32_t mask = 0;
    for (const auto& [key, node] : nodes_)
        if (key.size() == 3 && key[1] == u':' && key[0] >= u'A' && key[0] <= u'Z') mask |= 1u << (key[0] - u'A');
    return mask;
}

// Falls back to "C:\\Windows\\Temp\\" when LocalAppData is unset. The result always ends in a
// backslash and is not checked for existence.
std::u16string FakeFiles::temp_folder() {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    auto it = known_.find(KnownFolder::LocalAppData);
    std::u16string base = it != known_.end() ? it->second : u"C:\\Windows";
    return base + u"\\Temp\\";
}

std::u16string FakeFiles::known_folder(KnownFolder id) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    auto it = known_.find(id);
    return it == known_.end() ? std::u16string() : it->second;
}

std::u16string FakeFiles::module_path() {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return module_path_;
}

// Replaces any existing root node, resetting its attributes and denied flag. It sets no write
// time, so roots keep time 0.
void FakeFiles::add_drive(char16_t letter) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string root = {letter, u':', u'\\'};
    Node node;
    node.path = root;
    node.attributes = win::kAttrDirectory;
    nodes_[upper_key(root)] = std::move(node);
}

// An existing entry, file or folder, only gains extra_attributes. Otherwise parents are created
// recursively down to a root, which is added as a drive when missing. Example: "D:\\a\\b" on an
// empty tree adds D:\\, then D:\\a, then D:\\a\\b. The recursive mutex lets the nested calls lock
// again.
void FakeFiles::add_folder(std::u16string_view path, uint32_t extra_attributes) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return;
    if (Node* n = find(key)) {
        n->attributes |= extra_attributes;
        return;
    }
    std::u16string parent = path_parent(full);
    if (!parent.empty()) {
        if (path_is_root(parent)) {
            if (!find(upper_key(parent))) add_drive(parent[0]);
        } else {
            add_folder(parent);
        }
    }
    Node node;
    node.path = full;
    node.attributes = win::kAttrDirectory | extra_attributes;
    node.write_time = now();
    nodes_[key] = std::move(node);
}

// Always replaces an entry at the same key. A write_time of 0 means the clock's current time, and
// missing parents are created through add_folder.
void FakeFiles::add_file(std::u16string_view path, std::string_view data, uint64_t write_time, uint32_t extra_attributes) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return;
    std::u16string parent = path_parent(full);
    if (!parent.empty()) add_folder(parent);
    Node node;
    node.path = full;
    node.attributes = win::kAttrArchive | extra_attributes;
    node.data.assign(data.data(), data.size());
    node.write_time = write_time ? write_time : now();
    nodes_[key] = std::move(node);
}

void FakeFiles::set_known_folder(KnownFolder id, std::u16string_view path) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    known_[id] = std::u16string(path);
}

// Inspection for tests: ignores denied and never stalls. It returns nullopt for folders and
// missing entries.
std::optional<std::string> FakeFiles::contents(std::u16string_view path) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::u16string key, full;
    if (!key_for(path, key, full)) return std::nullopt;
    Node* n = find(key);
    if (!n || (n->attributes & win::kAttrDirectory)) return std::nullopt;
    return n->data;
}

// Runs before mutex_ is taken, so a stalled call does not block file calls on other threads. The
// path's first prefix-length units are upper-cased and compared with stall_prefix_.
void FakeFiles::stall(std::u16string_view path) {
    std::unique_lock<std::mutex> l(stall_mutex_);
    if (stall_prefix_.empty() || path.size() < stall_prefix_.size()) return;
    if (upper_key(path.substr(0, stall_prefix_.size())) != stall_prefix_) return;
    stalled_threads_.push_back(std::this_thread::get_id());
    ++stalls_waiting_;
    const std::u16string prefix = stall_prefix_;
    // The wait ends after stall_ms_ or, when notified, once stall_prefix_ differs from the copied
    // prefix. release_stalls clears it, so waiting callers return early.
    stall_cv_.wait_for(l, std::chrono::milliseconds(stall_ms_), [&] { return stall_prefix_ != prefix; });
    --stalls_waiting_;
}

// Applies to calls that start after it; ms is the wait for each call.
void FakeFiles::stall_path(std::u16string_view prefix, uint64_t ms) {
    std::lock_guard<std::mutex> l(stall_mutex_);
    stall_prefix_ = upper_key(prefix);
    stall_ms_ = ms;
}

// The prefix is cleared under the lock and notify happens after unlocking, so woken waiters see
// the empty prefix in their predicate.
void FakeFiles::release_stalls() {
    {
        std::lock_guard<std::mutex> l(stall_mutex_);
        stall_prefix_.clear();
    }
    stall_cv_.notify_all();
}

int FakeFiles::stalls_waiting() {
    std::lock_guard<std::mutex> l(stall_mutex_);
    return stalls_waiting_;
}

std::vector<std::thread::id> FakeFiles::stalled_threads() {
    std::lock_guard<std::mutex> l(stall_mutex_);
    return stalled_threads_;
}

// The offset is converted to filetime ticks as minutes × 60 × kFiletimePerSecond; for example −60
// moves the time back one hour. A time that ends up before zero fails.
bool FakeClock::to_local(uint64_t filetime, LocalTime& out) {
    int64_t shifted = static_cast<int64_t>(filetime) + static_cast<int64_t>(offset_minutes_) * 60 * static_cast<int64_t>(kFiletimePerSecond);
    if (shifted < 0) return false;
    return filetime_to_civil(static_cast<uint64_t>(shifted), out);
}

std::optional<std::u16string> FakeEnvironment::get(std::u16string_view name) {
    auto it = vars_.find(upper_key(name));
    if (it == vars_.end()) return std::nullopt;
    return it->second.second;
}

// An empty name or one with '=' is refused, and nullopt deletes. Keys are upper-cased, so "windir"
// and "WINDIR" are one variable; the stored name is the latest spelling.
bool FakeEnvironment::set(std::u16string_view name, std::optional<std::u16string_view> value) {
    if (name.empty() || name.find(u'=') != std::u16string_view::npos) return false;
    if (!value) {
        vars_.erase(upper_key(name));
        return true;
    }
    vars_[upper_key(name)] = {std::u16string(name), std::u16string(*value)};
    return true;
}

// Replaces each %NAME% with its value, ignoring case. Example: with TEMP set, "%TEMP%\\x" becomes
// its value followed by "\\x". With A unknown and B known, "%A%B%" gives "%A" followed by B's
// value, because the closing '%' of A starts the next search. "%%" is left as it is.
std::u16string FakeEnvironment::expand(std::u16string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'%') {
            size_t end = text.find(u'%', i + 1);
            if (end != std::u16string_view::npos && end > i + 1) {
                auto v = get(text.substr(i + 1, end - i - 1));
                if (v) {
                    out += *v;
                    i = end + 1;
                    continue;
                }
            }
            // An unknown name stays; scanning goes on from its closing '%'.
            if (end == std::u16string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// Each call while busy_opens is positive fails and uses up one of them; busy_opens = 2 makes the
// next two clipboard calls return Busy.
bool FakeClipboard::open() {
    if (busy_opens <= 0) return true;
    --busy_opens;
    return false;
}

// put clears any file drop and the secret flag, so a plain text replaces a secret.
ClipboardResult FakeClipboard::set_text(std::u16string_view text) {
    if (!open()) return ClipboardResult::Busy;
    put(text);
    ++sets;
    return ClipboardResult::Ok;
}

// Empties the text first, so text and file drop never sit on the clipboard together.
ClipboardResult FakeClipboard::set_file_drop(std::string_view payload) {
    if (!open()) return ClipboardResult::Busy;
    empty();
    drop_.assign(payload);
    has_drop_ = true;
    ++sets;
    return ClipboardResult::Ok;
}

// put first clears the old state, then the secret flag and token are set, so only this text is
// marked as secret.
ClipboardResult FakeClipboard::set_secret_text(std::u16string_view text, uint64_t token) {
    if (!open()) return ClipboardResult::Busy;
    put(text);
    secret_ = true;
    token_ = token;
    ++sets;
    return ClipboardResult::Ok;
}

// Clears only while the current content is the secret set with this token. After any later set the
// flag is gone and the answer is NoText. Each call uses up a busy open.
ClipboardResult FakeClipboard::clear_secret(uint64_t token) {
    if (!open()) return ClipboardResult::Busy;
    if (!secret_ || token_ != token) return ClipboardResult::NoText;
    empty();
    return ClipboardResult::Ok;
}

// Answers only while a secret is on the clipboard. The secret formats report presence with out =
// 0, and the token format gives the token's low 32 bits.
bool FakeClipboard::format_dword(std::u16string_view format_name, uint32_t& out) {
    out = 0;
    if (!secret_) return false;
    for (const char16_t* f : kClipboardSecretFormats)
        if (format_name == f) return true;
    if (format_name == kClipboardTokenFormat) {
        out = static_cast<uint32_t>(token_);
        return true;
    }
    return false;
}

// out is cleared even when the call returns Busy. The text is cut to max_units, then at its first
// NUL; when there is no NUL, npos makes min keep the full size.
ClipboardResult FakeClipboard::get_text(std::u16string& out, size_t max_units) {
    out.clear();
    if (!open()) return ClipboardResult::Busy;
    if (!has_text_) return ClipboardResult::NoText;
    std::u16string_view t = text_;
    t = t.substr(0, std::min(t.size(), max_units));
    t = t.substr(0, std::min(t.size(), t.find(u'\0')));
    out.assign(t);
    return ClipboardResult::Ok;
}

namespace {
// Passes FakeFiles a plain function pointer plus context, which reads the FakeClock's current
// filetime.
uint64_t clock_now(void* ctx) { return static_cast<FakeClock*>(ctx)->now_filetime(); }
}  // namespace

FakeWorld::FakeWorld() {
    // Must come before any seeding, or the folders added below would get write time 0.
    files.set_time_source(clock_now, &clock);
    files.add_drive(u'C');
    volumes.add(u'C', FakeDrive{.total = 256ull << 30, .available = 100ull << 30});
    const std::u16string profile = u"C:\\Users\\user";
    const std::u16string appdata = profile + u"\\AppData\\Roaming";
    const std::u16string local = profile + u"\\AppData\\Local";
    files.add_folder(u"C:\\Windows\\System32");
    files.add_folder(appdata + u"\\Microsoft\\Windows\\Start Menu\\Programs");
    files.add_folder(local + u"\\Temp");
    files.add_folder(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    files.add_folder(u"C:\\Program Files\\Kestrune");
    files.add_folder(profile + u"\\Desktop");
    files.set_known_folder(KnownFolder::RoamingAppData, appdata);
    files.set_known_folder(KnownFolder::LocalAppData, local);
    files.set_known_folder(KnownFolder::Programs, appdata + u"\\Microsoft\\Windows\\Start Menu\\Programs");
    files.set_known_folder(KnownFolder::CommonPrograms, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    files.set_known_folder(KnownFolder::Profile, profile);
    files.set_known_folder(KnownFolder::Windows, u"C:\\Windows");
    files.set_known_folder(KnownFolder::System, u"C:\\Windows\\System32");
    files.set_known_folder(KnownFolder::Desktop, profile + u"\\Desktop");
    // The process table of a machine where the launcher runs: the system and the launcher itself.
    processes.add(4, u"System");
    // The current process is listed with the module path, so a lookup of its own pid finds its
    // image.
    processes.add(processes.current_pid(), u"kestrune.exe", files.module_path());
    env.set(u"SystemDrive", u"C:");
    env.set(u"SystemRoot", u"C:\\Windows");
    env.set(u"windir", u"C:\\Windows");
    env.set(u"USERPROFILE", profile);
    env.set(u"APPDATA", appdata);
    env.set(u"LOCALAPPDATA", local);
    env.set(u"TEMP", local + u"\\Temp");
    env.set(u"TMP", local + u"\\Temp");
    env.set(u"ProgramFiles", u"C:\\Program Files");
    env.set(u"ProgramData", u"C:\\ProgramData");
    env.set(u"USERNAME", u"user");
    const char16_t* version = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    registry.set_string(RegistryRoot::LocalMachine, version, u"CurrentBuild", u"19045");
    registry.set_string(RegistryRoot::LocalMachine, version, u"CurrentBuildNumber", u"19045");
    registry.set_string(RegistryRoot::LocalMachine, version, u"ProductName", u"Windows 10 Pro");
    registry.set_string(RegistryRoot::LocalMachine, version, u"SystemRoot", u"C:\\Windows");
    registry.set_dword(RegistryRoot::LocalMachine, version, u"CurrentMajorVersionNumber", 10);
    registry.set_string(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir",
                        u"C:\\Program Files");
}

// Fails while no window is open. notify_all runs after unlocking, so a woken waiter can take the
// lock at once.
bool FakeWindowPost::post(uint32_t message, uintptr_t wparam, void* lparam) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return false;
        queue_.push_back(PostedMessage{message, wparam, lparam});
    }
    arrived_.notify_all();
    return true;
}

void FakeWindowPost::open_window() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
}

void FakeWindowPost::close_window() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

// Does not block; returns false when nothing is queued.
bool FakeWindowPost::take(PostedMessage& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

// The predicate returns messages already queued at once and ignores spurious wake-ups; false means
// the timeout passed with the queue empty. Messages posted before close_window can still be taken.
bool FakeWindowPost::wait(PostedMessage& out, uint64_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !queue_.empty(); })) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

size_t FakeWindowPost::pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}
