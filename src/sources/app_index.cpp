/*
 * Builds and keeps the process-wide application index: a scan of the per-user and then the
 * all-users Start Menu folder under the index lock, followed by a packaged-app listing gathered
 * outside the lock and appended in one batch. Shortcuts sit in an arena-backed array beside an
 * open-addressed name table keyed by a case-folded FNV-1a hash, so a later shortcut with an equal
 * name replaces the earlier entry's texts. The build runs on its own thread when one can be
 * started; builder_lock makes build and clear join that thread first, while reads and writes of
 * entries take the index lock. Reset destroys the kept icons and drops the whole arena at once, so
 * entries and replaced texts are never freed one by one.
 */
#include "sources/app_index.h"

#include <atomic>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/arena.h"
#include "core/text.h"
#include "platform/platform.h"
#include "core/generation.h"
#include "sources/app_index_data.h"

namespace {

// The one index that app_index() returns and every function here works on.
AppIndex g_index;
// One-shot: app_index_start consumes it with exchange(false), so only the next start takes the
// inline path.
std::atomic<bool> g_fail_next_thread_start{false};

constexpr std::u16string_view kAppsFolderPrefix = u"shell:AppsFolder\\";

// FNV-1a over text_fold of each unit, so names that text_equal_ci treats as equal land on the same
// hash and therefore the same probe chain.
uint32_t name_hash(std::u16string_view name) {
    uint32_t h = 2166136261u;
    for (char16_t c : name) {
        h ^= text_fold(c);
        h *= 16777619u;
    }
    return h;
}

// Measured on the stored copy, which ends at the first NUL whatever the source text held. Index
// strings are far below 4 GiB units (paths are cut at 268, packaged texts at 1023).
uint32_t stored_length(const char16_t* s) { return static_cast<uint32_t>(text_len(s)); }

// The prepared key is allocated in the index arena and goes away with it on reset.
FuzzyText name_key(AppIndex& ix, const char16_t* name) { return fuzzy_prepare(name, text_len(name), ix.arena); }

// The slot that holds the entry named `name`, or the free slot where it would go.
uint32_t find_slot(const AppIndex& ix, std::u16string_view name, uint32_t hash) {
    // Needs a nonzero power-of-two capacity: 256 entries give 512 slots, and hash 4660 then starts
    // at 4660 & 511 = 52, probing 53, 54, and so on, wrapping through the mask. The table is at
    // least twice the entry capacity, so a free slot always ends the loop.
    uint32_t mask = ix.name_slot_capacity - 1;
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        int32_t at = ix.name_slots[slot];
        if (at == 0) return slot;
        // Slots store entry index + 1 so that 0 can mean free.
        const ShortcutEntry& e = ix.shortcuts[at - 1];
        if (e.name_hash == hash && text_equal_ci(text_view(e.name), name)) return slot;
    }
}

// Doubles the shortcut array and rebuilds the name table beside it; false when the arena is out
// of room (the index stays as it was).
bool grow_shortcuts(AppIndex& ix) {
    // Keeps cap at most about INT32_MAX / 2, so the doubled slot count still fits in uint32_t.
    if (ix.shortcut_capacity > INT32_MAX / 4) return false;
    int32_t cap = ix.shortcut_capacity ? ix.shortcut_capacity * 2 : kShortcutsInitialCapacity;
    uint32_t slots = static_cast<uint32_t>(cap) * 2;
    // The old arrays are not released; they stay in the arena until reset. On failure nothing has
    // been assigned yet, so the index keeps its old arrays.
    auto* grown = arena_new_array<ShortcutEntry>(ix.arena, static_cast<uint64_t>(cap));
    auto* table = arena_new_array<int32_t>(ix.arena, slots);
    if (!grown || !table) return false;
    if (ix.shortcut_count) std::memcpy(grown, ix.shortcuts, sizeof(ShortcutEntry) * static_cast<size_t>(ix.shortcut_count));
    std::memset(table, 0, sizeof(int32_t) * slots);
    ix.shortcuts = grown;
    ix.shortcut_capacity = cap;
    ix.name_slots = table;
    ix.name_slot_capacity = slots;
    // Slot positions depend on the mask, so every entry is placed again. Names are already unique,
    // so each find_slot here returns a free slot.
    for (int32_t i = 0; i < ix.shortcut_count; ++i) {
        const ShortcutEntry& e = ix.shortcuts[i];
        ix.name_slots[find_slot(ix, text_view(e.name), e.name_hash)] = i + 1;
    }
    return true;
}

bool grow_packaged(AppIndex& ix) {
    // Same bound as for shortcuts, so the doubling cannot overflow int32_t.
    if (ix.packaged_capacity > INT32_MAX / 2) return false;
    int32_t cap = ix.packaged_capacity ? ix.packaged_capacity * 2 : kPackagedInitialCapacity;
    auto* grown = arena_new_array<PackagedAppEntry>(ix.arena, static_cast<uint64_t>(cap));
    if (!grown) return false;
    if (ix.packaged_count) std::memcpy(grown, ix.packaged, sizeof(PackagedAppEntry) * static_cast<size_t>(ix.packaged_count));
    ix.packaged = grown;
    ix.packaged_capacity = cap;
    return true;
}

// Icons can only be destroyed through the apps-folder service; without it they are left alone.
void destroy_icon(IconHandle icon) {
    if (icon && platform().apps_folder) platform().apps_folder->destroy_icon(icon);
}

// A packaged item as the index keeps it: the display name cut to its limit, and the launch target.
// A target too long to keep whole is dropped rather than cut (a cut target would start nothing).
bool packaged_entry_texts(const PackagedApp& app, std::u16string_view& name, std::u16string& target) {
    // Example: parsing name "Foo!App" becomes "shell:AppsFolder\Foo!App", while a parsing name
    // that already starts with "shell:" is kept as it is. The name is cut to 511 units.
    name = app.name;
    if (name.size() > kPackagedNameMax) name = name.substr(0, kPackagedNameMax);
    if (name.empty() || app.parsing_name.empty()) return false;
    if (text_starts_with_ci(std::u16string_view(app.parsing_name), u"shell:")) target = app.parsing_name;
    else target = std::u16string(kAppsFolderPrefix) + app.parsing_name;
    return target.size() <= kPackagedTargetMax;
}

void scan_start_menus(AppIndex& ix) {
    // The lock is held for the whole scan, and the reset first makes each build replace the
    // previous content.
    std::lock_guard<std::mutex> lock(ix.lock);
    app_index_reset(ix);
    // Without an arena or a files service the index is left empty.
    if (!app_index_ensure_arena(ix) || !platform().files) return;
    // The per-user folder first: an all-users shortcut of the same name then takes its place.
    for (KnownFolder id : {KnownFolder::Programs, KnownFolder::CommonPrograms}) {
        std::u16string root = os_files().known_folder(id);
        if (!root.empty()) app_scan_start_menu(ix, root);
    }
}

// The shell can be slow to list its apps, so the lock is taken only to append the finished batch.
void add_packaged_apps(AppIndex& ix) {
    // The listing runs before the lock is taken, so searches are not blocked while the shell
    // enumerates.
    if (!platform().apps_folder) return;
    std::vector<PackagedApp> apps;
    os_apps_folder().enumerate(apps);
    if (apps.empty()) return;
    std::lock_guard<std::mutex> lock(ix.lock);
    // Tried again because the scan may have ended without an arena.
    if (!app_index_ensure_arena(ix)) return;
    // Reused across items to avoid a fresh allocation per app.
    std::u16string target;
    for (const PackagedApp& app : apps) {
        std::u16string_view name;
        if (packaged_entry_texts(app, name, target)) app_index_add_packaged(ix, name, target);
    }
}

void build_now(AppIndex& ix) {
    scan_start_menus(ix);
    add_packaged_apps(ix);
}

void builder_main(WindowPost* notify_window, uint32_t notify_message) {
    build_now(g_index);
    // Posted only after both phases, so the window sees the complete index.
    if (notify_window) notify_window->post(notify_message, 0, nullptr);
}

// Caller holds builder_lock.
void join_builder(AppIndex& ix) {
    // Clearing builder_held lets a later app_index_start launch a thread again; until some join, a
    // finished builder still blocks new starts.
    if (ix.builder_thread.joinable()) ix.builder_thread.join();
    ix.builder_held = false;
}

}  // namespace

AppIndex& app_index() { return g_index; }

// Created lazily: after a reset, the next add builds a fresh arena.
bool app_index_ensure_arena(AppIndex& ix) {
    if (!ix.arena_ready) {
        ix.arena = arena_create(kAppIndexBlockSize);
        ix.arena_ready = ix.arena != nullptr;
    }
    return ix.arena_ready;
}

void app_index_add_shortcut(AppIndex& ix, std::u16string_view name, std::u16string_view link_path) {
    if (name.empty() || !app_index_ensure_arena(ix)) return;
    uint32_t hash = name_hash(name);
    // The table exists only after the first grow; before that no entry can share the name.
    if (ix.name_slot_capacity) {
        uint32_t slot = find_slot(ix, name, hash);
        // The hash is unchanged because the names are equal ignoring case, but the key is prepared
        // again from the new text. The old strings stay in the arena.
        if (int32_t at = ix.name_slots[slot]) {
            char16_t* n = text_copy_view(name, ix.arena);
            char16_t* p = text_copy_view(link_path, ix.arena);
            // On a failed copy the entry keeps its previous texts.
            if (!n || !p) return;
            ShortcutEntry& e = ix.shortcuts[at - 1];
            e.name = n;
            e.link_path = p;
            e.link_length = stored_length(p);
            e.key = name_key(ix, n);
            return;
        }
    }
    // With a capacity of 0 the first add grows to 256 entries and 512 slots.
    if (ix.shortcut_count == ix.shortcut_capacity && !grow_shortcuts(ix)) return;
    char16_t* n = text_copy_view(name, ix.arena);
    char16_t* p = text_copy_view(link_path, ix.arena);
    if (!n || !p) return;
    ix.shortcuts[ix.shortcut_count] =
        ShortcutEntry{n, p, hash, stored_length(p), name_key(ix, n)};
    // The name is absent here, so find_slot returns a free slot; the pre-increment stores index +
    // 1.
    ix.name_slots[find_slot(ix, name, hash)] = ++ix.shortcut_count;
}

void app_index_add_packaged(AppIndex& ix, std::u16string_view name, std::u16string_view target) {
    if (name.empty() || target.empty() || !app_index_ensure_arena(ix)) return;
    if (ix.packaged_count == ix.packaged_capacity && !grow_packaged(ix)) return;
    char16_t* n = text_copy_view(name, ix.arena);
    char16_t* t = text_copy_view(target, ix.arena);
    if (!n || !t) return;
    // Packaged entries are not checked for duplicates. The icon starts out null and is set by
    // app_index_icon_put.
    ix.packaged[ix.packaged_count++] =
        PackagedAppEntry{n, t, nullptr, stored_length(t), name_key(ix, n)};
}

bool shortcut_name_exists(const AppIndex& ix, const char16_t* name) {
    if (!name || !*name || !ix.name_slot_capacity) return false;
    std::u16string_view n(name);
    return ix.name_slots[find_slot(ix, n, name_hash(n))] != 0;
}

void app_index_reset(AppIndex& ix) {
    // Icons must be destroyed before the arena that holds the entries is released.
    for (int32_t i = 0; i < ix.packaged_count; ++i) destroy_icon(ix.packaged[i].icon);
    if (ix.arena) arena_destroy(ix.arena);
    ix.arena = nullptr;
    ix.arena_ready = false;
    ix.shortcuts = nullptr;
    ix.shortcut_count = ix.shortcut_capacity = 0;
    ix.packaged = nullptr;
    ix.packaged_count = ix.packaged_capacity = 0;
    ix.name_slots = nullptr;
    ix.name_slot_capacity = 0;
}

void app_index_fail_next_thread_start() { g_fail_next_thread_start.store(true); }

void app_index_start(WindowPost* notify_window, uint32_t notify_message) {
    AppIndex& ix = g_index;
    std::lock_guard<std::mutex> builder(ix.builder_lock);
    // A held handle means a builder was started and not yet joined, whether or not it has
    // finished.
    if (ix.builder_held) return;
    ix.notify_window = notify_window;
    ix.notify_message = notify_message;
    if (!g_fail_next_thread_start.exchange(false)) {
        try {
            // std::thread throws std::system_error when no thread can be created.
            ix.builder_thread = std::thread(builder_main, notify_window, notify_message);
            ix.builder_held = true;
            return;
        } catch (const std::system_error&) {
            // no thread to be had: build here instead
        }
    }
    // Runs with builder_lock held, so a concurrent build or clear waits for it.
    build_now(ix);
}

void app_index_build() {
    AppIndex& ix = g_index;
    std::lock_guard<std::mutex> builder(ix.builder_lock);
    join_builder(ix);  // two builds at once would both append the packaged apps
    build_now(ix);
}

void app_index_clear() {
    AppIndex& ix = g_index;
    {
        std::lock_guard<std::mutex> builder(ix.builder_lock);
        // builder_lock is released before the index lock is taken; the reset itself runs under the
        // index lock only.
        join_builder(ix);
    }
    std::lock_guard<std::mutex> lock(ix.lock);
    app_index_reset(ix);
}

void app_index_reload() {
    app_index_clear();
    app_index_build();
    // Bumped only after the rebuild, so results cached afterwards reflect the new index.
    cache_generation_bump();
}

// Linear scan in entry order; the first target that matches ignoring case wins.
IconHandle app_index_icon_get(const char16_t* target) {
    if (!target || !*target) return nullptr;
    AppIndex& ix = g_index;
    std::lock_guard<std::mutex> lock(ix.lock);
    for (int32_t i = 0; i < ix.packaged_count; ++i) {
        if (text_compare_ci(ix.packaged[i].app_target, target) == 0) return ix.packaged[i].icon;
    }
    return nullptr;
}

void app_index_icon_put(const char16_t* target, IconHandle icon) {
    if (!icon) return;
    AppIndex& ix = g_index;
    std::lock_guard<std::mutex> lock(ix.lock);
    if (target && *target) {
        for (int32_t i = 0; i < ix.packaged_count; ++i) {
            PackagedAppEntry& e = ix.packaged[i];
            if (text_compare_ci(e.app_target, target) != 0) continue;
            if (e.icon != icon) destroy_icon(e.icon);  // the same handle twice must stay alive
            e.icon = icon;
            return;
        }
    }
    // Reached for an empty target or when no entry matches; ownership was taken, so the icon is
    // destroyed here.
    destroy_icon(icon);
}

AppIndexCounts app_index_counts() {
    AppIndex& ix = g_index;
    std::lock_guard<std::mutex> lock(ix.lock);
    // Both counts are read under one lock, so they come from the same state of the index.
    return AppIndexCounts{ix.shortcut_count, ix.packaged_count};
}
