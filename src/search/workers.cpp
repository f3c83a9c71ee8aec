/*
 * Runs searches off the window thread on two lanes, each a thread sleeping on its own event. The
 * request functions write their part of one shared request record under a lock, take a fresh
 * generation and wake the lanes; a lane copies the whole record and serves whichever part has the
 * highest generation. The fast lane serves tool pages, the filtered apps view and ordinary
 * searches with their previews; the slow lane, when it started, runs only scoped queries. A result
 * goes to the window with its arena, which the window then owns; a stale or unposted result is
 * destroyed by the lane. workers_stop flags and wakes each lane, then waits a bounded time before
 * abandoning it.
 */
#include "search/workers.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/arena.h"
#include "core/auto_event.h"
#include "core/generation.h"
#include "core/row.h"
#include "core/text.h"
#include "core/utf.h"
#include "platform/platform.h"
#include "indexers/active_indexer.h"
#include "search/pipeline.h"
#include "match/query_parser.h"
#include "search/result_messages.h"
#include "sources/app_index.h"
#include "sources/tools.h"
#include "store/options.h"

namespace {

constexpr uint64_t kResultBlockSize = 64 * 1024;
// How long stop_lane waits for a lane's exit notice before detaching its thread.
constexpr auto kStopWait = std::chrono::milliseconds(2000);

// One lane's wake-up event and its exit notice. The thread holds its own reference, so a lane
// abandoned at shutdown keeps what it uses until it ends.
struct Lane {
    AutoEvent event;
    // Set by workers_stop before the event is signalled, so a lane woken for shutdown sees it.
    std::atomic<bool> leave{false};
    std::mutex exit_mutex;
    std::condition_variable exited_cv;
    // Guarded by exit_mutex; stop_lane's wait predicate reads it, so a notice sent before the wait
    // began is not missed.
    bool exited = false;
};

std::mutex g_request_lock;
// Holds the search, apps-filter and tool requests together; each request function overwrites only
// its own part.
SearchRequest g_request{};

// Owned by the window thread (start, stop and the request functions).
std::shared_ptr<Lane> g_fast;
std::shared_ptr<Lane> g_slow;
std::thread g_fast_thread;
std::thread g_slow_thread;
std::atomic<bool> g_slow_available{false};
// Bit 1 fails the fast lane's start, bit 2 the slow lane's; workers_start clears it, so it affects
// one start only.
int g_fail_thread_start = 0;
// Raised before a thread is spawned and lowered when the spawn throws or the lane exits.
std::atomic<int> g_threads_alive{0};

// Set for every lane when the lanes stop (an abandoned lane keeps its own).
bool leaving(const Lane& lane) { return lane.leave.load(std::memory_order_acquire); }

bool newest(int32_t generation) { return search_generation_newest() == generation; }

// The RowList record itself is allocated in the arena, so destroying the arena frees the record
// too.
RowList* new_list(Arena* arena) {
    auto* list = arena_new_array<RowList>(arena, 1);
    if (list) rowlist_init(list, arena);
    return list;
}

// True when the window took the list (and with it the arena).
bool post(uint32_t message, int32_t generation, RowList* list) {
    // On false the caller still owns the list and its arena and must destroy them.
    WindowPost* wp = platform().window_post;
    if (!wp) return false;
    return wp->post(message, static_cast<uintptr_t>(static_cast<uint32_t>(generation)), list);
}

// Exit order: scratch memory and the live count first, then the exited flag under the mutex, then
// the wake-up that stop_lane waits for.
void lane_exited(Lane& lane) {
    scratch_release();
    g_threads_alive.fetch_sub(1, std::memory_order_acq_rel);
    {
        std::lock_guard<std::mutex> lock(lane.exit_mutex);
        lane.exited = true;
    }
    lane.exited_cv.notify_all();
}

void fast_lane_main(std::shared_ptr<Lane> self) {
    // Kept outside the loop so a break in the middle of a request still reaches the arena_destroy
    // after the loop.
    Arena* arena = nullptr;
    for (;;) {
        self->event.wait();
        if (leaving(*self)) break;
        SearchRequest req = read_request();
        arena = arena_create(kResultBlockSize);
        if (!arena) continue;
        RowList* list = new_list(arena);
        if (!list) {
            arena_destroy(arena);
            arena = nullptr;
            continue;
        }
        uint32_t message;
        int32_t generation;
        // All three request kinds draw from one generation counter, so the highest is the latest.
        // Example: search 5, apps 7, tool 6 takes the apps branch. Ties, such as search and apps
        // both 0, fall through to the search branch.
        if (req.tool_generation > req.search_generation && req.tool_generation > req.apps_generation) {
            list->view = kViewTool;
            run_tool(req.tool_index, req.tool_text, list);
            message = WM_APP_VIEW_ROWS;
            generation = req.tool_generation;
        } else if (req.search_generation < req.apps_generation) {
            list->view = kViewApps;
            apps_view_search(req.apps_text, list, req.apps_generation);
            message = WM_APP_VIEW_ROWS;
            generation = req.apps_generation;
        } else {
            generation = req.search_generation;
            // One set of options for the previews and the full result of this request.
            const OptionsSnapshot opts = options_snapshot();
            bool posted = false;
            // The scoped preview is posted only when it produced rows and the request is still the
            // newest.
            if (req.scope_folder[0] && run_scoped_preview(req.search_text, req.scope_folder, list, opts) &&
                list->count > 0) {
                if (leaving(*self)) break;
                if (newest(generation)) posted = post(WM_APP_PREVIEW, generation, list);
            }
            // With the slow lane running, a scoped query's full result is left to it. If the
            // preview was posted, the window owns the arena; otherwise it is destroyed here.
            if (g_slow_available.load(std::memory_order_acquire) &&
                is_scoped_query(req.search_text, req.scope_folder)) {
                // The slow lane delivers the full result.
                if (!posted) arena_destroy(arena);
                arena = nullptr;
                continue;
            }
            bool handed_over = posted;
            // A local preview is tried only when nothing was posted and the indexer is Windows
            // Search. The count is reset to drop scoped-preview rows that were not posted.
            if (!handed_over && indexer_backend_for(opts.indexer)->id == kIndexerWindowsSearch) {
                list->count = 0;
                if (run_local_preview(req.search_text, req.scope_folder, list, opts) && !leaving(*self) &&
                    newest(generation) && post(WM_APP_PREVIEW, generation, list)) {
                    handed_over = true;
                }
            }
            // Once a preview is posted, its arena belongs to the window, so the full result needs
            // a fresh arena and list.
            if (handed_over) {
                // The window owns the preview's arena now; the full result needs one of its own.
                arena = arena_create(kResultBlockSize);
                if (!arena) continue;
                list = new_list(arena);
                if (!list) {
                    arena_destroy(arena);
                    arena = nullptr;
                    continue;
                }
            } else {
                // Reusing the list: the count goes to zero, but earlier rows' memory stays in the
                // arena until it is destroyed.
                list->count = 0;
            }
            // Uses the same options snapshot the previews used.
            run_query(req.search_text, req.scope_folder, list, generation, opts);
            message = WM_APP_RESULTS;
        }
        if (leaving(*self)) break;
        if (!newest(generation) || !post(message, generation, list)) arena_destroy(arena);
        arena = nullptr;
    }
    arena_destroy(arena);
    lane_exited(*self);
}

void slow_lane_main(std::shared_ptr<Lane> self) {
    for (;;) {
        self->event.wait();
        if (leaving(*self)) break;
        SearchRequest req = read_request();
        // The slow lane skips the request when an apps or tool request is newer, when the search
        // is already stale, or when the query is not scoped.
        if (req.search_generation < req.apps_generation || req.search_generation < req.tool_generation ||
            !newest(req.search_generation) ||
            !is_scoped_query(req.search_text, req.scope_folder)) {
            continue;
        }
        Arena* arena = arena_create(kResultBlockSize);
        if (!arena) continue;
        RowList* list = new_list(arena);
        if (!list) {
            arena_destroy(arena);
            continue;
        }
        // The form without options takes them now; the generation lets sources stop early once the
        // request goes stale.
        run_query(req.search_text, req.scope_folder, list, req.search_generation);
        // Here the arena is local, so it is destroyed before the break.
        if (leaving(*self)) {
            arena_destroy(arena);
            break;
        }
        if (!newest(req.search_generation) || !post(WM_APP_RESULTS, req.search_generation, list)) arena_destroy(arena);
    }
    lane_exited(*self);
}

// Starts one lane; null when its thread cannot be started (the event goes with it).
std::shared_ptr<Lane> start_lane(void (*body)(std::shared_ptr<Lane>), std::thread& thread, int fail_bit) {
    // The lane is created before the fail check; on a null return it is freed with the last
    // shared_ptr.
    auto lane = std::make_shared<Lane>();
    if (g_fail_thread_start & fail_bit) return nullptr;
    g_threads_alive.fetch_add(1, std::memory_order_acq_rel);
    try {
        // The thread gets its own shared_ptr copy, which keeps the Lane alive if the thread is
        // later detached.
        thread = std::thread(body, lane);
    } catch (const std::system_error&) {
        g_threads_alive.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    return lane;
}

void stop_lane(std::shared_ptr<Lane>& lane, std::thread& thread) {
    if (!lane) return;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(lane->exit_mutex);
        // The wait returns true if exited is already set or becomes set within kStopWait.
        ended = lane->exited_cv.wait_for(lock, kStopWait, [&] { return lane->exited; });
    }
    if (thread.joinable()) {
        // A detached thread still holds its Lane and frees its own arena when it reaches the exit.
        if (ended) thread.join();
        else thread.detach();  // abandoned: it frees its own work when it gets there
    }
    lane.reset();
}

}  // namespace

void workers_start() {
    // Does nothing while either lane exists.
    if (g_fast || g_slow) return;
    search_generations_open();
    g_fast = start_lane(fast_lane_main, g_fast_thread, 1);
    g_slow = start_lane(slow_lane_main, g_slow_thread, 2);
    // Published after both starts; the fast lane reads it to decide whether to leave scoped
    // queries to the slow lane.
    g_slow_available.store(g_slow != nullptr, std::memory_order_release);
    g_fail_thread_start = 0;
}

void workers_stop() {
    search_generations_close();
    for (Lane* lane : {g_fast.get(), g_slow.get()}) {
        if (!lane) continue;
        // leave is set before the signal, so the woken lane breaks instead of reading a request.
        lane->leave.store(true, std::memory_order_release);
        lane->event.signal();
    }
    stop_lane(g_fast, g_fast_thread);
    stop_lane(g_slow, g_slow_thread);
    // Once the lanes are stopped, scoped queries no longer count on the slow lane.
    g_slow_available.store(false, std::memory_order_release);
}

bool workers_fast_lane_running() { return g_fast != nullptr; }
bool workers_slow_lane_available() { return g_slow_available.load(std::memory_order_acquire); }
int workers_threads_alive() { return g_threads_alive.load(std::memory_order_acquire); }

void search_request(std::string_view text, const char16_t* scope_folder) {
    char16_t converted[kRequestTextCap];
    utf8_to_utf16(text, converted, kRequestTextCap);
    int32_t generation = search_generation_next();
    // Without a platform clock, the submission time is recorded as 0.
    uint64_t now = platform().clock ? os_clock().tick_ms() : 0;
    {
        std::lock_guard<std::mutex> lock(g_request_lock);
        text_copy_to(g_request.search_text, kRequestTextCap, converted);
        text_copy_to(g_request.scope_folder, kRequestScopeCap, text_view(scope_folder));
        g_request.search_generation = generation;
        g_request.submitted_at = now;
    }
    // Both lanes are woken; each decides from the copied record whether the request is its own.
    if (g_fast) g_fast->event.signal();
    if (g_slow) g_slow->event.signal();
}

void apps_filter_request(std::string_view text) {
    int32_t generation = search_generation_next();
    char16_t converted[kRequestTextCap];
    utf8_to_utf16(text, converted, kRequestTextCap);
    {
        std::lock_guard<std::mutex> lock(g_request_lock);
        text_copy_to(g_request.apps_text, kRequestTextCap, converted);
        g_request.apps_generation = generation;
    }
    // Only the fast lane is woken, because the slow lane skips any request newer than the search.
    if (g_fast) g_fast->event.signal();
}

void tool_rows_request(int32_t tool, std::string_view text) {
    int32_t generation = search_generation_next();
    char16_t converted[kRequestTextCap];
    utf8_to_utf16(text, converted, kRequestTextCap);
    {
        std::lock_guard<std::mutex> lock(g_request_lock);
        text_copy_to(g_request.tool_text, kRequestTextCap, converted);
        g_request.tool_index = tool;
        g_request.tool_generation = generation;
    }
    if (g_fast) g_fast->event.signal();
}

SearchRequest read_request() {
    std::lock_guard<std::mutex> lock(g_request_lock);
    // Returns a copy, so a lane works on a consistent record while the window writes the next
    // request.
    return g_request;
}

void result_destroy(RowList* list) {
    if (!list) return;
    // The record itself lives in the arena, so read the arena before it goes.
    Arena* arena = list->arena;
    if (arena) arena_destroy(arena);
}

void workers_fail_thread_start(int lanes) { g_fail_thread_start = lanes; }
