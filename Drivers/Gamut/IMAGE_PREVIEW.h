#pragma once
// The soft-proof preview: a small copy of the host's image reduced to a
// palette whose entries carry their appearance, so a change of the GMA set
// converts the palette, not the pixels. Beside it the gamut plot, the
// Lab-encoded bitmaps and the source RGB gamut.

#include <array>
#include <cstdint>
#include <vector>

#include "Platform/Bitmap.h"
#include "zk350/plugin.h"

namespace zk350 {

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0;                       // source RGB
    uint8_t PreviewRed = 0, PreviewGreen = 0, PreviewBlue = 0;  // shown on the monitor
    double J = 0, a = 0, b = 0;                                 // source appearance
    double MappedJ = 0, MappedA = 0, MappedB = 0;               // after the GMA set
    int32_t Index = 0;
};

struct TIndexImage {
    std::vector<int32_t> Index;  // row-major, one palette index per pixel
    int32_t Width = 0;
    int32_t Height = 0;
};

// The module-wide preview; empty while there is none.
extern std::vector<TPaletteEntry> PreviewPalette;
extern TIndexImage PreviewIndexImage;
// Quantized colours of the next preview.
extern int32_t PreviewColorCount;

constexpr int32_t kPreviewBox = 320;
constexpr int32_t kStartupPreviewColors = 1000;

// A preview exists: a palette and an index image with pixels.
bool PreviewExists();

struct TFittedSize {
    int32_t Width;
    int32_t Height;
    bool Changed;
};
// Shrinks a size into the box keeping its aspect (scale in single precision);
// a shrunk side is never below 1.
TFittedSize FitIntoBox(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);

// Area-weighted box filter to a new 24-bit bitmap of newWidth x newHeight;
// reads any readable depth without changing the source. Null when the source
// describes no bitmap or has no pixels, or a new side is below 1.
BitmapPtr ResampleBitmap(const ZkBitmap* bitmap, int32_t newWidth, int32_t newHeight);

// The intake: fit, resample, quantize with PreviewColorCount colours. A
// bitmap without pixels, or a handle that describes none, leaves no preview.
void LoadPreviewImage(const ZkBitmap* bitmap, int32_t maxWidth, int32_t maxHeight);
// Clears the preview, builds the palette (500 colours for 0) and the index
// image. Does not remap.
void QuantizePreviewImage(const ZkBitmap* bitmap, int32_t colors, int32_t level);
void ClearPreviewImage();
void BuildPalette(const ZkBitmap* bitmap, int32_t colors);
void MapImageToPalette(const ZkBitmap* bitmap, int32_t level);
// Error-diffused mapping of a 24-bit bitmap to palette indexes.
void DitherToPalette(const ZkBitmap* bitmap);

constexpr int kBucketSteps = 10;
using TColorBuckets = std::array<std::vector<int32_t>, kBucketSteps * kBucketSteps * kBucketSteps>;
// Candidate palette entries of each of the 10 x 10 x 10 boxes of the RGB cube.
void BuildColorBuckets(TColorBuckets& buckets);
int32_t BoxCornerDistance(int32_t r, int32_t g, int32_t b, int32_t cr, int32_t cg, int32_t cb);

// Maps the source gamut, then every entry with CurrentGMA (unless it is
// disabled, of method 2 or, as the "Original" set, below 0) and recomputes the preview colours.
void RemapPalette();
// Every entry shown unmapped.
void ResetPaletteMapping();
// The preview colours at width x height (0: the index image's size) by
// nearest neighbour; null without a preview.
BitmapPtr RenderPreviewBitmap(int32_t width, int32_t height);

// The printer's gamut against the source gamut in the a, b plane. The flag has
// no effect.
BitmapPtr RenderGamutPlot(int32_t width, int32_t height, uint8_t flag);

// Lab-encoded pixels: bytes L* x 2.55, a* + 128, b* + 128, each rounded with
// halves to even and held to 0..255.
void EncodeLabPixel(double L, double a, double b, uint8_t* out);
// The preview mapped with the set as a Lab-encoded bitmap of the index image's
// size; the set becomes CurrentGMA and the palette is remapped. Null without a
// preview.
BitmapPtr RenderMappedLabBitmap(const TGMASettings& set);
// A Lab-encoded bitmap of the same size, white at RGB white; the source is
// not changed. Null when the handle describes no bitmap or one without pixels.
BitmapPtr RGBBitmapToLabBitmap(const ZkBitmap* bitmap);

// SourceGamut and SourceBlackL from the surfaces of the RGB cube; the
// printer's black lightness is left as it was.
void BuildSourceGamut();

// The unit's start-up step: no preview, 1000 colours, the source gamut built.
void InitImagePreview();

}  // namespace zk350
