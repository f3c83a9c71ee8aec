/*
 * Stores every key of the fake registry in one sorted map. Each path is a root tag, which is
 * separate for the 32-bit view, followed by the upper-cased key path; each key holds its values by
 * upper-cased name. make_path checks and normalises paths, find reads without changing the map,
 * and ensure creates a key with all its ancestors, so keys seeded through add_key or set_* show up
 * when their parents are listed. list_subkeys walks the map's sorted range under the key's prefix
 * to get its direct children in order, and a fault set by fail_listing cuts that walk short. The
 * map itself is not locked.
 */
#include "platform/fake/fake_registry.h"

namespace {

// Only ASCII letters are folded; every other character is compared as it stands.
std::u16string upper(std::u16string_view s) {
    std::u16string k(s);
    for (auto& c : k) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return k;
}

const char16_t* root_tag(RegistryRoot root, RegistryView view) {
    // Bits32 keys get root tags of their own, so they never mix with native keys.
    bool wow = view == RegistryView::Bits32;
    switch (root) {
        case RegistryRoot::LocalMachine: return wow ? u"HKLM32" : u"HKLM";
        case RegistryRoot::CurrentUser: return wow ? u"HKCU32" : u"HKCU";
        // Any root other than the first two maps to the HKCR tags.
        default: return wow ? u"HKCR32" : u"HKCR";
    }
}

}  // namespace

// Windows rejects empty path elements ("a\\b") and a leading separator; a trailing one is allowed.
bool FakeRegistry::make_path(RegistryRoot root, std::u16string_view key, RegistryView view, std::u16string& out) {
    // A path holding an embedded NUL is rejected.
    if (key.find(u'\0') != std::u16string_view::npos) return false;
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    if (!key.empty() && key.front() == u'\\') return false;
    if (key.find(u"\\\\") != std::u16string_view::npos) return false;
    out = root_tag(root, view);
    if (!key.empty()) {
        out += u'\\';
        out += upper(key);
    }
    return true;
}

FakeRegistry::Key* FakeRegistry::find(RegistryRoot root, std::u16string_view key, RegistryView view) {
    std::u16string path;
    if (!make_path(root, key, view, path)) return nullptr;
    auto it = keys_.find(path);
    if (it != keys_.end()) return &it->second;
    // A root always exists, even with nothing stored below it; reading never changes the map, so
    // readers on several threads are safe.
    static Key empty_root;
    // A bare root tag has no separator; a missing deeper key returns null.
    if (path.find(u'\\') == std::u16string::npos) return &empty_root;
    return nullptr;
}

FakeRegistry::Key& FakeRegistry::ensure(RegistryRoot root, std::u16string_view key, RegistryView view) {
    std::u16string path;
    // An invalid path falls back to the root itself, so seeding under a bad key writes its values
    // to the root.
    if (!make_path(root, key, view, path)) path = root_tag(root, view);
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    // Create every ancestor so listing a parent shows the child.
    size_t pos = path.find(u'\\');
    // key_pos walks the caller's key in step with pos in path, so each newly created ancestor is
    // named with its element's original case.
    size_t key_pos = 0;
    while (pos != std::u16string::npos) {
        size_t next = path.find(u'\\', pos + 1);
        std::u16string prefix = path.substr(0, next);
        size_t key_next = key.find(u'\\', key_pos);
        Key& k = keys_[prefix];
        // Only a new key gets a name, so an existing key keeps the case it was first created with.
        // Example: ensure(HKCU, Software\App) creates HKCU\SOFTWARE named Software and
        // HKCU\SOFTWARE\APP named App.
        if (k.name.empty()) k.name = std::u16string(key.substr(key_pos, key_next == std::u16string_view::npos ? key.npos : key_next - key_pos));
        key_pos = key_next == std::u16string_view::npos ? key.size() : key_next + 1;
        pos = next;
    }
    // For a bare root the loop does nothing, and this line creates the root's own entry.
    return keys_[path];
}

const FakeRegistry::Value* FakeRegistry::find_value(RegistryRoot root, std::u16string_view key, std::u16string_view value,
                                                    RegistryView view, uint32_t& err) {
    Key* k = find(root, key, view);
    if (!k) {
        err = win::kErrFileNotFound;
        return nullptr;
    }
    // A missing key and a missing value give the same not-found error.
    auto it = k->values.find(upper(value));
    if (it == k->values.end()) {
        err = win::kErrFileNotFound;
        return nullptr;
    }
    err = win::kOk;
    return &it->second;
}

uint32_t FakeRegistry::read_string(RegistryRoot root, std::u16string_view key, std::u16string_view value,
                                   std::u16string& out, uint32_t* kind, RegistryView view) {
    out.clear();
    uint32_t err;
    const Value* v = find_value(root, key, value, view, err);
    if (!v) return err;
    // Values of other kinds exist but cannot be read as strings.
    if (v->kind != win::kRegSz && v->kind != win::kRegExpandSz) return win::kErrUnsupportedType;
    // Stored strings may hold an embedded terminator; what a reader gets ends at the first one.
    size_t end = v->text.find(u'\0');
    // Example: stored text a, NUL, b reads as a.
    out = v->text.substr(0, end);
    if (kind) *kind = v->kind;
    return win::kOk;
}

uint32_t FakeRegistry::read_dword(RegistryRoot root, std::u16string_view key, std::u16string_view value, uint32_t& out,
                                  RegistryView view) {
    out = 0;
    uint32_t err;
    const Value* v = find_value(root, key, value, view, err);
    if (!v) return err;
    if (v->kind != win::kRegDword) return win::kErrUnsupportedType;
    out = v->dword;
    return win::kOk;
}

uint32_t FakeRegistry::list_subkeys(RegistryRoot root, std::u16string_view key, std::vector<std::u16string>& out,
                                    RegistryView view) {
    out.clear();
    std::u16string path;
    // A root always passes find, so listing an empty root succeeds with no names.
    if (!make_path(root, key, view, path) || !find(root, key, view)) return win::kErrFileNotFound;
    auto fault = listing_faults_.find(path);
    // The trailing separator stops HKCU\AB from being taken as a child of HKCU\A.
    std::u16string prefix = path + u'\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        // Deeper descendants have another separator after the prefix and are skipped, leaving the
        // direct children in the map's upper-cased sort order.
        if (it->first.find(u'\\', prefix.size()) != std::u16string::npos) continue;
        // Example: with after 2 and four children, the error comes back with the first two names
        // already in out.
        if (fault != listing_faults_.end() && out.size() >= fault->second.after) return fault->second.error;
        out.push_back(it->second.name);
    }
    return win::kOk;
}

void FakeRegistry::fail_listing(RegistryRoot root, std::u16string_view key, size_t after, uint32_t error,
                                RegistryView view) {
    std::u16string path;
    // The fault is stored under the normalised path, so it applies whatever case or trailing
    // separator a later listing uses.
    if (make_path(root, key, view, path)) listing_faults_[path] = ListingFault{after, error};
}

uint32_t FakeRegistry::read_values(RegistryRoot root, std::u16string_view key, RegistryRead* reads, size_t count,
                                   RegistryView view) {
    // Every read gets its own result; if the key is missing, each read gets not-found and so does
    // the call.
    const bool open = find(root, key, view) != nullptr;
    for (size_t i = 0; i < count; ++i) {
        RegistryRead& r = reads[i];
        r.kind = 0;
        r.value = 0;
        r.text.clear();
        if (!open) r.err = win::kErrFileNotFound;
        else if (r.dword) r.err = read_dword(root, key, r.name, r.value, view);
        else r.err = read_string(root, key, r.name, r.text, &r.kind, view);
    }
    return open ? win::kOk : win::kErrFileNotFound;
}

void FakeRegistry::add_key(RegistryRoot root, std::u16string_view key, RegistryView view) { ensure(root, key, view); }

void FakeRegistry::set_string(RegistryRoot root, std::u16string_view key, std::u16string_view value,
                              std::u16string_view data, uint32_t kind, RegistryView view) {
    Value& v = ensure(root, key, view).values[upper(value)];
    // Resetting the whole value first stops data from an earlier kind from lingering.
    v = Value{};
    // Any kind other than expand-sz is stored as a plain string.
    v.kind = kind == win::kRegExpandSz ? win::kRegExpandSz : win::kRegSz;
    v.text = std::u16string(data);
}

void FakeRegistry::set_dword(RegistryRoot root, std::u16string_view key, std::u16string_view value, uint32_t data,
                             RegistryView view) {
    Value& v = ensure(root, key, view).values[upper(value)];
    v = Value{};
    v.kind = win::kRegDword;
    v.dword = data;
}

void FakeRegistry::set_raw(RegistryRoot root, std::u16string_view key, std::u16string_view value, uint32_t kind,
                           std::string_view bytes, RegistryView view) {
    Value& v = ensure(root, key, view).values[upper(value)];
    v = Value{};
    v.kind = kind;
    v.raw = std::string(bytes);
}

void FakeRegistry::remove_value(RegistryRoot root, std::u16string_view key, std::u16string_view value,
                                RegistryView view) {
    // A missing key is ignored.
    if (Key* k = find(root, key, view)) k->values.erase(upper(value));
}

void FakeRegistry::remove_key(RegistryRoot root, std::u16string_view key, RegistryView view) {
    std::u16string path;
    // A bare root is never removed.
    if (!make_path(root, key, view, path) || path.find(u'\\') == std::u16string::npos) return;
    keys_.erase(path);
    std::u16string prefix = path + u'\\';
    auto it = keys_.lower_bound(prefix);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = keys_.erase(it);
}
