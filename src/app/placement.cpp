/*
 * Picks the launcher window's top-left corner with no stored state. placement_choose selects a
 * monitor, then either clamps a remembered spot or uses placement_default. The move-end and
 * recenter helpers place a resized window. Every path returns through placement_clamp.
 */
#include "app/placement.h"

#include <algorithm>

#include "core/text.h"
#include "store/options.h"

ScreenPoint placement_default(const ScreenRect& work, int32_t w, int32_t h) {
    // Sizes are taken in 64 bits so that right minus left cannot overflow, and a reversed rect
    // counts as zero.
    const int64_t width = std::max<int64_t>(int64_t(work.right) - work.left, 0);
    const int64_t height = std::max<int64_t>(int64_t(work.bottom) - work.top, 0);
    // For example, work {0,0,1920,1040} and w 800 give x = (1920-800)/2 = 560 and y = 1040*22/100
    // = 228. A window wider than the area gets a negative offset here, which the clamp corrects.
    const ScreenPoint p{static_cast<int32_t>(work.left + (width - w) / 2),
                        static_cast<int32_t>(work.top + height * 22 / 100)};
    // A tall window (many rows) 22 % down would run off the bottom and hide the footer.
    return placement_clamp(work, p, w, h);
}

ScreenPoint placement_clamp(const ScreenRect& work, ScreenPoint p, int32_t w, int32_t h) {
    // max_x never drops below left, so an oversized window ends at left. With work 0..1000 and w
    // 1200, max_x = max(-200, 0) = 0 and x becomes 0.
    const int32_t max_x = std::max(work.right - w, work.left);
    const int32_t max_y = std::max(work.bottom - h, work.top);
    return ScreenPoint{std::min(std::max(p.x, work.left), max_x), std::min(std::max(p.y, work.top), max_y)};
}


namespace {

bool valid(const PlacementInput& in, int32_t i) { return i >= 0 && i < in.monitor_count; }

}  // namespace

Placement placement_choose(const PlacementInput& in) {
    if (in.mode == kMonitorRemember && in.spot_remembered && in.spot_device && in.spot_device[0]) {
        for (int32_t i = 0; i < in.monitor_count; ++i) {
            if (!text_equal_ci(text_view(in.monitors[i].device), text_view(in.spot_device))) continue;
            return Placement{i, placement_clamp(in.monitors[i].work, in.spot, in.w, in.h)};
        }
    }
    // Remember mode with no matching device also lands here and uses the primary monitor. With
    // cursor mode, under_cursor -1, primary 2 and two monitors, both checks fail and monitor 0 is
    // used.
    int32_t m = in.mode == kMonitorCursor ? in.under_cursor : in.primary;
    if (!valid(in, m)) m = in.primary;
    if (!valid(in, m)) m = in.monitor_count > 0 ? 0 : -1;
    const ScreenRect& work = m >= 0 ? in.monitors[m].work : in.fallback_work;
    return Placement{m, placement_default(work, in.w, in.h)};
}

ScreenPoint move_end_position(const ScreenRect& old_rect, ScreenPoint cursor, int32_t w, int32_t h,
                              const ScreenRect& work) {
    const int64_t ow = int64_t(old_rect.right) - old_rect.left;
    const int64_t oh = int64_t(old_rect.bottom) - old_rect.top;
    double fx = 0.5, fy = 0.5;
    if (ow > 0 && oh > 0) {
        // With old left 100, width 400 and cursor x 200, fx is 0.25. A new w of 600 then gives x =
        // 200 - 150 = 50 before clamping.
        fx = std::clamp(double(int64_t(cursor.x) - old_rect.left) / double(ow), 0.0, 1.0);
        fy = std::clamp(double(int64_t(cursor.y) - old_rect.top) / double(oh), 0.0, 1.0);
    }
    const ScreenPoint p{static_cast<int32_t>(cursor.x - w * fx), static_cast<int32_t>(cursor.y - h * fy)};
    return placement_clamp(work, p, w, h);
}

ScreenPoint recenter_position(const ScreenRect& current, int32_t w, int32_t h, const ScreenRect& work) {
    const int64_t cx = (int64_t(current.left) + current.right) / 2;
    const int64_t cy = (int64_t(current.top) + current.bottom) / 2;
    const ScreenPoint p{static_cast<int32_t>(cx - w / 2), static_cast<int32_t>(cy - h / 2)};
    return placement_clamp(work, p, w, h);
}
