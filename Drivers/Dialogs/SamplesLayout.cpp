/*
 * Computes where the tiles of a samples sheet go, in whole sheet pixels, from sizes given in
 * millimetres. ComputeSamplesLayout sets tile after tile to find the extent, then derives columns
 * and rows from it; SampleTilePlaces and ThumbnailRects read that result and turn cells into sheet
 * positions or scaled rectangles. Both go row by row and stop at the tile count, because the last
 * row may be part full.
 */
#include "Drivers/Dialogs/SamplesLayout.h"

#include <algorithm>
#include <cmath>

#include "Platform/Rounding.h"

namespace zk350 {
namespace {

// Typed lengths have no limits: a value far beyond any page is held where
// the sums below cannot overflow.
int64_t SheetPixels(double value) {
    // NaN is not below 0 and so becomes the upper limit.
    if (!std::isfinite(value)) return value < 0 ? -1000000000 : 1000000000;
    return RoundHalfEven(std::clamp(value, -1e9, 1e9));
}

}  // namespace

std::string TSamplesLayout::ArrangementText() const {
    return std::to_string(Columns) + " x " + std::to_string(Rows) + " tiles.";
}

TSamplesLayout ComputeSamplesLayout(const TSamplesLayoutInput& in) {
    TSamplesLayout l;
    l.In = in;
    l.TileWidth = std::max(in.PreviewWidth, kSampleUnitPixels);
    l.TileHeight = std::max(in.PreviewHeight, 0) + kSampleCaptionHeight +
                   (in.IncludeHeader ? kSampleHeaderHeight : 0);
    // A tile size of 0 or less has no scale of its own.
    l.Scale = in.TileMm > 0 ? in.TileMm / kSampleUnitPixels : 1;
    l.Gap = std::max<int64_t>(0, SheetPixels(in.GapMm / l.Scale));
    l.PageWidth = SheetPixels(in.PageMm / l.Scale);
    const int64_t w = l.TileWidth, h = l.TileHeight, g = l.Gap, P = l.PageWidth;
    l.PitchWidth = w + g;
    l.PitchHeight = h + g;

    int64_t x = 0, y = kSampleTitleHeight, W = 0, H = 0;
    for (int32_t i = 0; i < in.Count; ++i) {
        W = std::max(W, x + w);
        H = std::max(H, y + h);
        // Wraps when one more tile would pass the page edge. With tiles 240 wide, a gap of 120 and
        // a page of 1890, the fifth ends at 1680 and a sixth would end at 2040, so five fit. The
        // first is placed untested, so a page too narrow still has one column.
        if (g + (x + w) + w > P) {
            x = 0;
            y += g + h;
        } else {
            x += g + w;
        }
    }
    l.TotalWidth = W;
    l.TotalHeight = H;
    // n tiles, their n - 1 gaps and one more gap make n pitches. For the rows, the title's 40
    // pixels drop out in the division when a pitch is more than 40.
    l.Columns = (g + W) / (g + w);
    l.Rows = (g + H) / (g + h);
    l.TotalWidthMm = double(W) * l.Scale;
    l.TotalHeightMm = double(H) * l.Scale;
    if (in.TileMm > 0) {
        const auto d = TryRoundHalfEven(w / (in.TileMm / 25.4));
        l.Resolution = d && *d > 0 ? *d : 0;
    }
    return l;
}

std::vector<TSampleTilePlace> SampleTilePlaces(const TSamplesLayout& l) {
    std::vector<TSampleTilePlace> places;
    for (int64_t r = 0; r < l.Rows; ++r)
        for (int64_t c = 0; c < l.Columns; ++c) {
            const int64_t i = l.Columns * r + c;
            if (i >= l.In.Count) return places;
            places.push_back({int32_t(i), c * l.PitchWidth, r * l.PitchHeight + kSampleTitleHeight});
        }
    return places;
}

std::vector<TThumbRect> ThumbnailRects(const TSamplesLayout& l, int32_t thumbWidth) {
    std::vector<TThumbRect> rects;
    if (l.TotalWidth == 0 || l.In.TileMm <= 0 || l.In.PageMm <= 0) return rects;
    const double a = thumbWidth / (l.In.PageMm * l.TileWidth / l.In.TileMm);
    if (!std::isfinite(a)) return rects;
    const auto at = [](double v) { return SheetPixels(v); };
    for (int64_t r = 0; r < l.Rows; ++r)
        for (int64_t c = 0; c < l.Columns; ++c) {
            if (c + r * l.Columns >= l.In.Count) return rects;
            // Edges are scaled from sheet positions, not added up, so rounding errors do not grow
            // along a row.
            const double left = double(c * l.PitchWidth), top = double(r * l.PitchHeight);
            rects.push_back({int32_t(at(left * a)), int32_t(at(top * a)),
                             int32_t(at((left + l.TileWidth) * a)),
                             int32_t(at((top + l.TileHeight) * a))});
        }
    return rects;
}

}  // namespace zk350
