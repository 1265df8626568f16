#pragma once
// The arrangement of the GMA samples sheet: tiles of the preview's width (at
// least 240 pixels) in rows across the page, in sheet pixels, where the tile
// size given in millimetres stands for 240 pixels. No widget, no Qt.

#include <cstdint>
#include <string>
#include <vector>

namespace zk350 {

inline constexpr int32_t kSampleUnitPixels = 240;  // sheet pixels of one tile size
inline constexpr int32_t kSampleTitleHeight = 40;
inline constexpr int32_t kSampleCaptionHeight = 40;
inline constexpr int32_t kSampleHeaderWidth = 240;
inline constexpr int32_t kSampleHeaderHeight = 120;

struct TSamplesLayoutInput {
    double TileMm = 25.4;
    double GapMm = 12.7;
    double PageMm = 200;
    int32_t PreviewWidth = 0;
    int32_t PreviewHeight = 0;
    bool IncludeHeader = false;
    int32_t Count = 0;
};

struct TSamplesLayout {
    TSamplesLayoutInput In;
    double Scale = 1;         // millimetres per sheet pixel
    int64_t Gap = 0;          // sheet pixels, never below 0
    int64_t PageWidth = 0;    // sheet pixels
    int32_t TileWidth = 0;
    int32_t TileHeight = 0;
    int64_t PitchWidth = 0;   // tile + gap
    int64_t PitchHeight = 0;
    int64_t TotalWidth = 0;   // the sheet; 0 when there are no tiles
    int64_t TotalHeight = 0;
    int64_t Columns = 0;
    int64_t Rows = 0;
    double TotalWidthMm = 0;
    double TotalHeightMm = 0;
    // Dots per inch the sheet prints at; 0 (nothing printed) for a tile size
    // of 0 or less.
    int32_t Resolution = 0;

    // "columns x rows tiles."
    std::string ArrangementText() const;
};

TSamplesLayout ComputeSamplesLayout(const TSamplesLayoutInput& in);

// Where tile `Index` lies on the sheet: its left and top (the title band
// included) in sheet pixels.
struct TSampleTilePlace {
    int32_t Index;
    int64_t X;
    int64_t Y;
};
// Rows outer, columns inner, while the index is below the count.
std::vector<TSampleTilePlace> SampleTilePlaces(const TSamplesLayout& layout);

struct TThumbRect {
    int32_t Left, Top, Right, Bottom;
};
// The tiles of the arrangement thumbnail, `thumbWidth` pixels standing for
// the page width; none for an empty sheet, a tile size or page of 0 or less.
std::vector<TThumbRect> ThumbnailRects(const TSamplesLayout& layout, int32_t thumbWidth);

}  // namespace zk350
