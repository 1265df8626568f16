/*
 * Computes thumbnail places as plain numbers, without touching a window, and finds a free sample
 * file name. The offset for adding is kept by the caller and passed in again each time, while
 * tiling and cascading give all places at once. Snapping goes through the other rectangles in
 * order, each one working on the position the earlier ones left.
 */
#include "Drivers/GamutTools/GmaWindowLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zk350 {

int NextOffsetAfterAdd(int offset, int count, int listWidth) {
    // For a list 500 wide, 282 becomes 300 and stays, as the limit is 300 inclusive; the next
    // step, 318, goes back to 0.
    if (count < 1) return 0;
    offset += 18;
    return offset > listWidth - 200 ? 0 : offset;
}

std::vector<TLayoutPoint> TilePositions(int panelWidth, const std::vector<TLayoutSize>& sizes) {
    std::vector<TLayoutPoint> out;
    out.reserve(sizes.size());
    int x = 0, y = 0;
    for (const TLayoutSize& s : sizes) {
        // With a panel of 300 and three thumbnails of 120 x 90, the places are (0, 0), (120, 0)
        // and, because 300 < 360, (0, 90).
        if (panelWidth < x + s.Width) {
            x = 0;
            y += s.Height;
        }
        out.push_back({x, y});
        x += s.Width;
    }
    return out;
}

std::vector<TLayoutPoint> CascadePositions(int count) {
    std::vector<TLayoutPoint> out;
    for (int k = 0; k < count; ++k) out.push_back({50 * k, 50 * k});
    return out;
}

namespace {

// Lines up tops or bottoms, then lefts or rights, with the other thumbnail.
void Align(int& x, int& y, int W, int H, const TLayoutRect& o) {
    const int L = o.Left, R = o.Right(), T = o.Top, Bt = o.Bottom();
    // The top edge goes first and the bottom edge is tried only when the tops are too far apart,
    // so the two cannot pull against each other. Left and right follow the same rule.
    if (std::abs(y - T) < kSnapDistance)
        y = T;
    else if (std::abs(y + H - Bt) < kSnapDistance)
        y = Bt - H;
    if (std::abs(x - L) < kSnapDistance)
        x = L;
    else if (std::abs(x + W - R) < kSnapDistance)
        x = R - W;
}

}  // namespace

TLayoutRect SnapRect(const TLayoutRect& proposed, const std::vector<TLayoutRect>& others,
                     TLayoutPoint origin) {
    const int W = proposed.Width, H = proposed.Height;
    // The neighbours are in panel pixels, so the screen position is converted before comparing;
    // the return line adds the origin again.
    int x = std::max(proposed.Left - origin.X, 0);
    int y = std::max(proposed.Top - origin.Y, 0);
    for (const TLayoutRect& o : others) {
        const int L = o.Left, R = o.Right(), T = o.Top, Bt = o.Bottom();
        const int dLR = std::abs(x - R), dRL = std::abs(x + W - L);
        const int dBT = std::abs(y + H - T), dTB = std::abs(y - Bt);
        const bool sideBySide = y + H + kSnapDistance >= T && Bt >= y - kSnapDistance;
        const bool stacked = x + W + kSnapDistance >= L && x + kSnapDistance <= R;
        if (sideBySide) {
            // With a neighbour's right edge at 100, a left edge at 104 is 4 away and moves to 100.
            // At 106 the distance is 6 and nothing moves.
            if (dLR < kSnapDistance)
                x = R;
            else if (dRL < kSnapDistance)
                x = L - W;
            Align(x, y, W, H, o);
        }
        // Both flags and all four distances were taken before this neighbour moved anything, so a
        // neighbour near a corner can act through both branches.
        if (stacked) {
            if (dBT < kSnapDistance)
                y = T - H;
            else if (dTB < kSnapDistance)
                y = Bt;
            Align(x, y, W, H, o);
        }
    }
    return {origin.X + x, origin.Y + y, W, H};
}

std::string SampleListName(const std::string& folder,
                           const std::function<bool(const std::string&)>& exists) {
    for (long n = 1;; ++n) {
        char name[32];
        // The precision pads with zeros and does not cut: 7 gives GMW0007.GMW, 12345 gives
        // GMW12345.GMW. The folder is joined as it is, so it has to end with a separator.
        std::snprintf(name, sizeof name, "GMW%.4ld.GMW", n);
        const std::string path = folder + name;
        std::error_code ec;
        if (!(exists ? exists(path) : std::filesystem::exists(path, ec))) return path;
    }
}

}  // namespace zk350
