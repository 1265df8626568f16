#pragma once
// Where the GMA window list puts its thumbnails: the offset of the next one,
// tiling, cascading and the edge snapping of a dragged thumbnail. Plain
// whole-number geometry in the list panel's pixels.

#include <functional>
#include <string>
#include <vector>

namespace zk350 {

struct TLayoutPoint {
    int X = 0, Y = 0;
    bool operator==(const TLayoutPoint&) const = default;
};

struct TLayoutSize {
    int Width = 0, Height = 0;
};

struct TLayoutRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TLayoutRect&) const = default;
};

// The offset after a thumbnail was added: +18, back to 0 beyond the list's
// width - 200; 0 when the list holds none.
int NextOffsetAfterAdd(int offset, int count, int listWidth);

// Places of the visible thumbnails, in list order, tiled into a panel of
// that width: a thumbnail that does not fit beside the one before starts a
// row lower by its own height.
std::vector<TLayoutPoint> TilePositions(int panelWidth, const std::vector<TLayoutSize>& sizes);

// The k-th visible thumbnail at (50k, 50k).
std::vector<TLayoutPoint> CascadePositions(int count);

constexpr int kSnapDistance = 6;

// The rectangle a dragged thumbnail takes: `proposed` in screen pixels,
// `others` the other visible thumbnails in panel pixels, `origin` the panel's
// client origin on the screen. Kept right of and below the panel's origin,
// snapped to edges closer than 6 pixels.
TLayoutRect SnapRect(const TLayoutRect& proposed, const std::vector<TLayoutRect>& others,
                     TLayoutPoint origin);

// The next sample list: folder + "GMW" + the smallest n from 1 whose file does
// not exist, with at least 4 digits, + ".GMW".
std::string SampleListName(const std::string& folder,
                           const std::function<bool(const std::string&)>& exists = {});

}  // namespace zk350
