/*
 * Reduces an image to a small copy with a limited palette, so that a new mapping needs one
 * conversion per palette entry, not per pixel. Loading runs fit, resample, palette and dithering
 * in that order, and each later step needs the result of the one before. The palette and index
 * image are module-wide state: remapping rewrites only the mapped and preview fields of the
 * entries, and the renderers look the entries up through the stored indexes. The Lab builders
 * borrow the shared Lab white while they run and put it back. The source gamut is built separately
 * from the RGB cube's faces.
 */
#include "Drivers/Gamut/IMAGE_PREVIEW.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Shared/ColorQuantization.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk350 {

std::vector<TPaletteEntry> PreviewPalette;
TIndexImage PreviewIndexImage;
int32_t PreviewColorCount = kStartupPreviewColors;

namespace {

constexpr int32_t kDefaultQuantizeColors = 500;
constexpr int kQuantizeBits = 6;
constexpr int32_t kFirstBucketBound = 1875;
constexpr int kMaxDitherError = 128;
// RemapPalette leaves the appearance as it is for this method, just as it does for a disabled set.
constexpr int kMethodNoMapping = 2;

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Where one source column (or row) of the box filter lands: output cells c0
// and c1 with their shares of 256.
struct TFilterSplit {
    int32_t C0, C1, W0, W1;
};

// Works in 1/256 of an output cell, and the end of one source position is the start of the next,
// so no share is lost or counted twice. With 3 source columns and 2 new ones, column 1 covers 170
// to 341: 86 go to cell 0 and 85 to cell 1. With column 0's 170 and column 2's 171, both cells get
// 256.
TFilterSplit SplitOf(int64_t i, int64_t sourceSize, int64_t newSize) {
    const int64_t a0 = i * 256 * newSize / sourceSize;
    const int64_t a1 = (i + 1) * 256 * newSize / sourceSize;
    TFilterSplit s{static_cast<int32_t>(a0 / 256), static_cast<int32_t>(a1 / 256), 0, 0};
    // Two cells cover the whole span as long as newSize is no larger than sourceSize, since a step
    // is then at most 256 units long.
    if (s.C1 > s.C0) {
        s.W0 = static_cast<int32_t>(256 - a0 % 256);
        s.W1 = static_cast<int32_t>(a1 % 256);
    } else {
        s.W0 = static_cast<int32_t>(a1 - a0);
    }
    // Past the last cell only with a share of 0.
    if (s.C1 > newSize - 1) s.C1 = s.C0;
    return s;
}

void SetPreviewColour(TPaletteEntry& e) {
    int32_t r, g, b;
    JabToMonitorRGB(e.MappedJ, e.MappedA, e.MappedB, r, g, b);
    e.PreviewRed = ClampByte(r);
    e.PreviewGreen = ClampByte(g);
    e.PreviewBlue = ClampByte(b);
}

}  // namespace

bool PreviewExists() {
    return !PreviewPalette.empty() && PreviewIndexImage.Width > 0 && PreviewIndexImage.Height > 0;
}

// The smaller of the two ratios is used so that both sides fit. An image of 4000 x 3000 in a box
// of 320 x 320 gets ratios 0.08 and 0.107, takes 0.08 and becomes 320 x 240. A size that already
// fits is returned unchanged and is never enlarged.
TFittedSize FitIntoBox(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) {
    if (width <= maxWidth && height <= maxHeight) return {width, height, false};
    const float sw = static_cast<float>(maxWidth) / static_cast<float>(width);
    const float sh = static_cast<float>(maxHeight) / static_cast<float>(height);
    const float scale = sh < sw ? sh : sw;
    // A very flat image could round to 0 on its short side: 10000 x 10 in a box of 320 gives 0.32
    // there, which is raised to 1.
    auto side = [scale](int32_t v) {
        return std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(double{scale} * v)));
    };
    return {side(width), side(height), true};
}

namespace {

// acc[i] += p[i] x share for n bytes; a share is at most 256, so a product fits
// 16 bits.
void AddScaledRow(const uint8_t* p, int32_t* acc, size_t n, int32_t share) {
    size_t i = 0;
#if defined(__SSE2__)
    // Interleaving with zero widens bytes to 16 bits and then products to 32 bits without a sign.
    // The largest product, 255 x 256 = 65280, would turn negative in a signed widening.
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(share));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor);
        const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor);
        auto* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi16(lo, zero)));
        _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi16(lo, zero)));
        _mm_storeu_si128(a + 2, _mm_add_epi32(_mm_loadu_si128(a + 2), _mm_unpacklo_epi16(hi, zero)));
        _mm_storeu_si128(a + 3, _mm_add_epi32(_mm_loadu_si128(a + 3), _mm_unpackhi_epi16(hi, zero)));
    }
#endif
    // Takes the bytes left over after the blocks of 16, or the whole row without SSE2.
    for (; i < n; ++i) acc[i] += p[i] * share;
}

}  // namespace

BitmapPtr ResampleBitmap(const ZkBitmap* bitmap, int32_t newWidth, int32_t newHeight) {
    if (!DescribesBitmap(bitmap) || bitmap->Width == 0 || bitmap->Height == 0) return nullptr;
    if (newWidth < 1 || newHeight < 1) return nullptr;
    const int32_t ws = bitmap->Width, hs = bitmap->Height;
    std::vector<TFilterSplit> columns(static_cast<size_t>(ws));
    for (int32_t x = 0; x < ws; ++x) columns[x] = SplitOf(x, ws, newWidth);
    std::vector<int64_t> columnWeight(static_cast<size_t>(newWidth), 0);
    // Column weights are the same for every output row, so they are added up once and later
    // multiplied by the weight of the row.
    for (const TFilterSplit& c : columns) columnWeight[c.C0] += c.W0, columnWeight[c.C1] += c.W1;

    // A pixel's weight is its column share times its row share, so the sums
    // factor: the source rows of an output row are added up byte by byte with
    // their row shares first, then that row's columns with their column shares.
    // A row's second output row is the next row's first, so two rows of sums
    // are enough.
    const size_t rowBytes = static_cast<size_t>(ws) * 3;
    std::vector<int32_t> current(rowBytes, 0), next(rowBytes, 0);
    int64_t currentWeight = 0, nextWeight = 0;
    int32_t currentRow = 0;
    BitmapPtr result = MakeBitmap(newWidth, newHeight, 24);
    // An output pixel that receives nothing stays white; the weight of 1 keeps
    // every division defined.
    for (int32_t y = 0; y < newHeight; ++y) std::memset(RowOf(*result, y), 255, 3 * size_t(newWidth));
    std::vector<int64_t> sums(static_cast<size_t>(newWidth) * 3);
    // Turns the finished sums of one output row into pixels. A row without weight is left at the
    // white it was filled with.
    auto finishRow = [&](int32_t row, const std::vector<int32_t>& acc, int64_t rowWeight) {
        if (rowWeight == 0) return;
        // The start of 255 belongs to the extra weight of 1 in the division: together they act as
        // one faint white sample. At equal sizes the weight is 65537, and a value of 100 gives
        // (255 + 6553600) / 65537 = 100, so pixels come through unchanged.
        std::fill(sums.begin(), sums.end(), 255);
        for (int32_t x = 0; x < ws; ++x) {
            const TFilterSplit& c = columns[x];
            const int32_t* a = &acc[3 * static_cast<size_t>(x)];
            int64_t* s0 = &sums[3 * static_cast<size_t>(c.C0)];
            s0[0] += int64_t{a[0]} * c.W0, s0[1] += int64_t{a[1]} * c.W0, s0[2] += int64_t{a[2]} * c.W0;
            if (c.W1) {
                int64_t* s1 = &sums[3 * static_cast<size_t>(c.C1)];
                s1[0] += int64_t{a[0]} * c.W1, s1[1] += int64_t{a[1]} * c.W1,
                    s1[2] += int64_t{a[2]} * c.W1;
            }
        }
        uint8_t* d = RowOf(*result, row);
        for (int32_t x = 0; x < newWidth; ++x, d += 3) {
            const int64_t weight = 1 + columnWeight[x] * rowWeight;
            for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint8_t>(sums[3 * size_t(x) + ch] / weight);
        }
    };

    std::vector<uint8_t> converted;
    if (bitmap->BitsPerPixel != 24) converted.resize(rowBytes);
    for (int32_t y = 0; y < hs; ++y) {
        const uint8_t* p = RowOf(*bitmap, y);
        if (!converted.empty()) {
            ReadRowAs24(*bitmap, y, converted.data());
            p = converted.data();
        }
        const TFilterSplit r = SplitOf(y, hs, newHeight);
        // The source rows arrive in order and the second output row of one is the first of the
        // next, so when C0 moves on, the sums in next already belong to the new row. The finished
        // row must be written before the swap.
        if (r.C0 != currentRow) {
            finishRow(currentRow, current, currentWeight);
            current.swap(next);
            std::fill(next.begin(), next.end(), 0);
            currentWeight = nextWeight, nextWeight = 0;
            currentRow = r.C0;
        }
        AddScaledRow(p, current.data(), rowBytes, r.W0);
        currentWeight += r.W0;
        if (r.W1) {
            AddScaledRow(p, next.data(), rowBytes, r.W1);
            nextWeight += r.W1;
        }
    }
    // The loop writes a row only when a later one begins, so the last row has to be written here.
    finishRow(currentRow, current, currentWeight);
    return result;
}

// Releases the palette's storage as well as its entries. Afterwards PreviewExists is false and the
// renderers return null.
void ClearPreviewImage() {
    PreviewPalette.clear();
    PreviewPalette.shrink_to_fit();
    PreviewIndexImage = TIndexImage{};
}

// An unusable bitmap also removes the preview that was there. With a usable one the old preview
// stays until the resampled copy is ready, because the clearing is done by QuantizePreviewImage.
void LoadPreviewImage(const ZkBitmap* bitmap, int32_t maxWidth, int32_t maxHeight) {
    if (!DescribesBitmap(bitmap) || bitmap->Width == 0 || bitmap->Height == 0) {
        ClearPreviewImage();
        return;
    }
    const TFittedSize size = FitIntoBox(bitmap->Width, bitmap->Height, maxWidth, maxHeight);
    // Always resampled, also at the same size: the copy is the module's own.
    const BitmapPtr copy = ResampleBitmap(bitmap, size.Width, size.Height);
    QuantizePreviewImage(copy.get(), PreviewColorCount, 0);
}

// The palette has to be complete before the pixels are mapped, since dithering stores positions in
// it. Clearing first means that an early return leaves no preview instead of the previous one.
void QuantizePreviewImage(const ZkBitmap* bitmap, int32_t colors, int32_t level) {
    ClearPreviewImage();
    if (!DescribesBitmap(bitmap) || bitmap->Width == 0 || bitmap->Height == 0) return;
    BuildPalette(bitmap, colors == 0 ? kDefaultQuantizeColors : colors);
    MapImageToPalette(bitmap, level);
}

// Lays the palette out as a red marker at 0, black at 1 and the quantized colours from 2 on, so
// the size is colors + 2. The index image and the candidate lists hold these positions, so the
// order must not change while an index image is in use.
void BuildPalette(const ZkBitmap* bitmap, int32_t colors) {
    TColorQuantizer quantizer(colors, kQuantizeBits);
    quantizer.ScanBitmap(bitmap);
    std::vector<uint32_t> exported(static_cast<size_t>(colors), 0);
    quantizer.ExportPalette(exported.data());

    // Entries the quantizer leaves empty stay black: entry 1 comes first in
    // every candidate list, so they are never chosen.
    PreviewPalette.assign(static_cast<size_t>(colors) + 2, TPaletteEntry{});
    // Entry 1 needs no such line: a default entry is already black.
    PreviewPalette[0].Red = 255;
    for (int32_t i = 0; i < colors; ++i) {
        TPaletteEntry& e = PreviewPalette[static_cast<size_t>(i) + 2];
        // The exported value holds blue in its low byte, then green, then red: 0x00FF8000 becomes
        // red 255, green 128, blue 0.
        e.Blue = static_cast<uint8_t>(exported[i]);
        e.Green = static_cast<uint8_t>(exported[i] >> 8);
        e.Red = static_cast<uint8_t>(exported[i] >> 16);
    }
    for (size_t i = 0; i < PreviewPalette.size(); ++i) {
        TPaletteEntry& e = PreviewPalette[i];
        e.Index = static_cast<int32_t>(i);
        RGBToJab(e.Red, e.Green, e.Blue, e.J, e.a, e.b);
        // The source appearance is stored after this correction, so each remap and reset starts
        // from the corrected values.
        NeutraliseBlackCast(e.J, e.a, e.b);
        e.MappedJ = e.J, e.MappedA = e.a, e.MappedB = e.b;
        // Until the first remap the preview shows the source colours.
        e.PreviewRed = e.Red, e.PreviewGreen = e.Green, e.PreviewBlue = e.Blue;
    }
}

void MapImageToPalette(const ZkBitmap* bitmap, int32_t /*level*/) { DitherToPalette(bitmap); }

// Squared, so that it compares directly with the squared distances in the bucket bounds without a
// root.
int32_t BoxCornerDistance(int32_t r, int32_t g, int32_t b, int32_t cr, int32_t cg, int32_t cb) {
    return (r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb);
}

// Gives each box the entries that can be nearest to a colour inside it, so that dithering searches
// a short list and not the whole palette. Entries are listed in palette order, which also decides
// ties in DitherToPalette.
void BuildColorBuckets(TColorBuckets& buckets) {
    if (PreviewPalette.empty()) throw std::logic_error("BuildColorBuckets: empty palette");
    const size_t n = PreviewPalette.size();
    std::vector<int32_t> red(n), green(n), blue(n), toBox(n);
    for (size_t i = 0; i < n; ++i)
        red[i] = PreviewPalette[i].Red, green[i] = PreviewPalette[i].Green,
        blue[i] = PreviewPalette[i].Blue;
    // Neighbouring boxes share their limits, 0..25, 25..51 and so on up to 230..256, so each box
    // contains the channel values that DitherToPalette's index formula sends to it. A value of 25
    // goes to box 0 and 26 to box 1.
    auto lo = [](int i) { return i * 256 / kBucketSteps; };
    auto hi = [](int i) { return (i + 1) * 256 / kBucketSteps; };
    // Squared distance from a value to the interval, 0 inside it. The sum over three channels is
    // the least distance from an entry to the box.
    auto axis = [](int32_t v, int32_t l, int32_t h) {
        const int32_t d = v < l ? v - l : (v > h ? v - h : 0);
        return d * d;
    };
    for (int ri = 0; ri < kBucketSteps; ++ri)
        for (int gi = 0; gi < kBucketSteps; ++gi)
            for (int bi = 0; bi < kBucketSteps; ++bi) {
                // The position must match the index formula in DitherToPalette: red counts
                // hundreds, green tens, blue ones.
                std::vector<int32_t>& list = buckets[100 * ri + 10 * gi + bi];
                list.clear();
                const int32_t rl = lo(ri), rh = hi(ri), gl = lo(gi), gh = hi(gi), bl = lo(bi),
                              bh = hi(bi);
                // Every entry's distance to the box first; the bound then falls entry by
                // entry in palette order.
                for (size_t i = 0; i < n; ++i)
                    toBox[i] = axis(red[i], rl, rh) + axis(green[i], gl, gh) + axis(blue[i], bl, bh);
                // The farthest corner bounds the distance from an entry to any colour in the box,
                // so a later entry whose least distance reaches that bound can't win. In box 0, an
                // entry (12, 12, 12) lowers the bound to 3 x 13 x 13 = 507, and a later entry (60,
                // 0, 0), at 35 x 35 = 1225, is left out.
                auto pass = [&](int32_t bound) {
                    for (size_t i = 0; i < n; ++i) {
                        if (toBox[i] >= bound) continue;
                        list.push_back(static_cast<int32_t>(i));
                        int32_t far = 0;
                        for (int corner = 0; corner < 8; ++corner)
                            far = std::max(far, BoxCornerDistance(red[i], green[i], blue[i],
                                                                  corner & 4 ? rh : rl,
                                                                  corner & 2 ? gh : gl,
                                                                  corner & 1 ? bh : bl));
                        if (far < bound) bound = far;
                    }
                };
                pass(kFirstBucketBound);
                // Entries at the starting bound or beyond are considered only when nothing nearer
                // exists. This second pass always accepts the first entry, so no list stays empty.
                if (list.empty()) pass(std::numeric_limits<int32_t>::max());
            }
}

// Spreads each pixel's colour error over its neighbours with the Floyd-Steinberg shares 7, 3, 5
// and 1. Errors are kept in sixteenths, so the shares stay whole numbers and are divided only when
// a pixel is read.
void DitherToPalette(const ZkBitmap* bitmap) {
    // Dropped before the checks, so an unsuitable bitmap leaves an empty index image and not one
    // that belongs to another palette.
    PreviewIndexImage = TIndexImage{};
    if (PreviewPalette.empty() || !DescribesBitmap(bitmap) || bitmap->BitsPerPixel != 24) return;
    const int32_t w = bitmap->Width, h = bitmap->Height;
    if (w == 0 || h == 0) return;

    TColorBuckets buckets;
    BuildColorBuckets(buckets);
    // Each list's colours side by side, so a pixel's search runs over plain arrays.
    struct TCandidates {
        std::vector<int32_t> R, G, B, Index;
    };
    std::vector<TCandidates> candidates(buckets.size());
    for (size_t n = 0; n < buckets.size(); ++n) {
        if (buckets[n].empty()) throw std::logic_error("DitherToPalette: empty candidate list");
        TCandidates& c = candidates[n];
        for (const int32_t i : buckets[n]) {
            c.R.push_back(PreviewPalette[i].Red);
            c.G.push_back(PreviewPalette[i].Green);
            c.B.push_back(PreviewPalette[i].Blue);
            c.Index.push_back(i);
        }
    }
    std::vector<int32_t> distance;

    TIndexImage image;
    image.Width = w;
    image.Height = h;
    image.Index.resize(static_cast<size_t>(w) * h);
    // Cells 0 and w + 1 are margins that take shares and are never read.
    struct TCell {
        int32_t Current[3];
        int32_t Next[3];
    };
    std::vector<TCell> cells(static_cast<size_t>(w) + 2, TCell{});
    constexpr int d = 1;  // every row from left to right
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = RowOf(*bitmap, y);
        int32_t* out = &image.Index[static_cast<size_t>(y) * w];
        for (int32_t x = 0; x < w; ++x, p += 3) {
            const int32_t c = x + 1;
            // The bitmap stores blue, green, red, while the palette search works in red, green,
            // blue.
            const int32_t value[3] = {p[2], p[1], p[0]};
            int32_t v[3];
            // The 8 rounds to nearest. If the left neighbour was off by 10, its share is 70
            // sixteenths, and a value of 100 becomes (1600 + 8 + 70) / 16 = 104. The clamp also
            // keeps the box index below within the table.
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = std::clamp((16 * value[ch] + 8 + cells[c].Current[ch]) / 16, 0, 255);
            const TCandidates& list =
                candidates[100 * (v[0] * kBucketSteps / 256) + 10 * (v[1] * kBucketSteps / 256) +
                           v[2] * kBucketSteps / 256];
            // The smallest distance, then the first entry at it: equal distances go to
            // the entry listed first.
            const size_t n = list.Index.size();
            distance.resize(n);
            int32_t nearest = std::numeric_limits<int32_t>::max();
            for (size_t k = 0; k < n; ++k) {
                const int32_t dr = v[0] - list.R[k], dg = v[1] - list.G[k], db = v[2] - list.B[k];
                distance[k] = dr * dr + dg * dg + db * db;
                nearest = std::min(nearest, distance[k]);
            }
            size_t first = 0;
            while (distance[first] != nearest) ++first;
            const int32_t best = list.Index[first];
            const int32_t winner[3] = {list.R[first], list.G[first], list.B[first]};
            out[x] = best;
            if (best == 0) continue;  // the red marker passes no error on
            // The error is taken from the clamped value, so whatever went beyond 0..255 is dropped
            // and can't build up along a row.
            for (int ch = 0; ch < 3; ++ch) {
                const int32_t err = std::clamp(v[ch] - winner[ch], -kMaxDitherError, kMaxDitherError);
                cells[c + d].Current[ch] += 7 * err;
                cells[c - d].Next[ch] += 3 * err;
                cells[c].Next[ch] += 5 * err;
                cells[c + d].Next[ch] += err;
            }
        }
        // The shares for the row below become current, and Next must start from 0 or old errors
        // would be added again.
        for (TCell& cell : cells)
            for (int ch = 0; ch < 3; ++ch) cell.Current[ch] = cell.Next[ch], cell.Next[ch] = 0;
    }
    // Stored only when complete, so an exception part way leaves no half-filled index image
    // behind.
    PreviewIndexImage = std::move(image);
}

void RemapPalette() {
    if (PreviewPalette.empty()) return;
    // Only a remap with a preview moves the mapped source gamut; tables built
    // afterwards are mapped against it, so the table cache key holds it.
    MapSourceGamut();
    const bool map = CurrentGMA.Disabled == 0 && CurrentGMA.Method != kMethodNoMapping &&
                     CurrentGMA.Method >= 0;  // below 0: the "Original" set
    for (TPaletteEntry& e : PreviewPalette) {
        // Starts from the source appearance each time, so repeated remaps don't add up. An entry
        // that isn't mapped still gets its preview colour from this appearance.
        e.MappedJ = e.J, e.MappedA = e.a, e.MappedB = e.b;
        if (map) ApplyGMA(e.MappedJ, e.MappedA, e.MappedB);
        SetPreviewColour(e);
    }
}

// Leaves CurrentGMA and the mapped source gamut alone, so the next RemapPalette brings the mapping
// back.
void ResetPaletteMapping() {
    for (TPaletteEntry& e : PreviewPalette) {
        e.MappedJ = e.J, e.MappedA = e.a, e.MappedB = e.b;
        SetPreviewColour(e);
    }
}

namespace {

// Source index of output position i of n from a side of sourceSize: repeats
// some positions at equal sizes and leaves out the last one.
int32_t NearestSource(int64_t i, int64_t n, int64_t sourceSize) {
    // The result stays within the source for each i below n. From 8 source positions to 4, the
    // indexes are 0, 2, 4 and 6. The 64-bit operands keep the product from overflowing.
    return static_cast<int32_t>(2 * i * (sourceSize - 1) / (2 * n - 1));
}

// The preview at width x height, one palette entry a pixel, each written by fill.
template <class Fill>
BitmapPtr RenderIndexed(int32_t width, int32_t height, Fill&& fill) {
    // Callers check PreviewExists first and pass sides of at least 1. The column indexes are
    // worked out once because they are the same for every row.
    const TIndexImage& img = PreviewIndexImage;
    BitmapPtr bmp = MakeBitmap(width, height, 24);
    std::vector<int32_t> sx(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) sx[x] = NearestSource(x, width, img.Width);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t* src = &img.Index[static_cast<size_t>(NearestSource(y, height, img.Height)) *
                                        img.Width];
        uint8_t* d = RowOf(*bmp, y);
        for (int32_t x = 0; x < width; ++x, d += 3) fill(src[sx[x]], d);
    }
    return bmp;
}

}  // namespace

BitmapPtr RenderPreviewBitmap(int32_t width, int32_t height) {
    if (!PreviewExists()) return nullptr;
    // A side of 0 is replaced on its own, so giving only one side changes the aspect.
    if (width == 0) width = PreviewIndexImage.Width;
    if (height == 0) height = PreviewIndexImage.Height;
    if (width < 0 || height < 0) return nullptr;
    return RenderIndexed(width, height, [](int32_t i, uint8_t* d) {
        const TPaletteEntry& e = PreviewPalette[i];
        d[0] = e.PreviewBlue;
        d[1] = e.PreviewGreen;
        d[2] = e.PreviewRed;
    });
}

// Writes exactly three bytes in the order L, a, b. A neutral colour gets 128 in the last two, and
// a* of -128 gives 0.
void EncodeLabPixel(double L, double a, double b, uint8_t* out) {
    // L* x 2.55 as L* x 255 / 100, so exact halves (L* 50 gives 127.5) round to even.
    auto byte = [](double v) {
        // Clamping doesn't remove a value that is not a number, and converting one to a byte is
        // undefined, so it is replaced by 0 first.
        if (!std::isfinite(v)) return uint8_t{0};
        return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
    };
    out[0] = byte(L * 255.0 / 100.0);
    out[1] = byte(std::nearbyint(a) + 128.0);
    out[2] = byte(std::nearbyint(b) + 128.0);
}

namespace {

// Puts LabWhite back and sets the viewing conditions up again when a Lab
// builder ends, also by a failure.
class TLabWhiteRestore {
public:
    // Has to be constructed before LabWhite is changed, as it saves the value found at that
    // moment. Pass true when the caller also runs SetupViewingConditions with the changed white.
    explicit TLabWhiteRestore(bool setup) : saved_(SourceSpace.LabWhite), setup_(setup) {}
    ~TLabWhiteRestore() {
        SourceSpace.LabWhite = saved_;
        if (setup_) SetupViewingConditions();
    }
    TLabWhiteRestore(const TLabWhiteRestore&) = delete;
    TLabWhiteRestore& operator=(const TLabWhiteRestore&) = delete;

private:
    TTriple saved_;
    bool setup_;
};

}  // namespace

BitmapPtr RenderMappedLabBitmap(const TGMASettings& set) {
    if (!PreviewExists()) return nullptr;
    CurrentGMA = set;
    // Remapping comes before the white is changed, so the mapping and the preview colours are
    // computed under the usual conditions and only JabToLab uses the paper white.
    RemapPalette();
    const TLabWhiteRestore restore(true);
    SourceSpace.LabWhite = PaperWhite;
    SetupViewingConditions();
    // One conversion per palette entry; the pixels index them.
    std::vector<std::array<uint8_t, 3>> encoded(PreviewPalette.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const TPaletteEntry& e = PreviewPalette[i];
        double L, a, b;
        JabToLab(e.MappedJ, e.MappedA, e.MappedB, L, a, b);
        EncodeLabPixel(L, a, b, encoded[i].data());
    }
    return RenderIndexed(PreviewIndexImage.Width, PreviewIndexImage.Height,
                         [&](int32_t i, uint8_t* d) {
                             d[0] = encoded[i][0];
                             d[1] = encoded[i][1];
                             d[2] = encoded[i][2];
                         });
}

BitmapPtr RGBBitmapToLabBitmap(const ZkBitmap* bitmap) {
    if (!DescribesBitmap(bitmap) || bitmap->Width == 0 || bitmap->Height == 0) return nullptr;
    const int32_t w = bitmap->Width, h = bitmap->Height;
    BitmapPtr out = MakeBitmap(w, h, 24);
    // Only the white is put back here, since this function doesn't set up the viewing conditions
    // itself.
    const TLabWhiteRestore restore(false);
    SourceSpace.LabWhite = SourceSpace.RGBWhite;
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    // Sheets have large flat areas: the last colour's code is kept.
    uint32_t lastRgb = 0xFFFFFFFFu;
    uint8_t lastCode[3] = {};
    for (int32_t y = 0; y < h; ++y) {
        ReadRowAs24(*bitmap, y, row.data());
        uint8_t* d = RowOf(*out, y);
        for (int32_t x = 0; x < w; ++x, d += 3) {
            const uint8_t* p = &row[3 * static_cast<size_t>(x)];
            const uint32_t rgb = p[0] | p[1] << 8 | p[2] << 16;
            if (rgb != lastRgb) {
                double L, a, b;
                RGBToLab(p[2], p[1], p[0], L, a, b);
                EncodeLabPixel(L, a, b, lastCode);
                lastRgb = rgb;
            }
            d[0] = lastCode[0], d[1] = lastCode[1], d[2] = lastCode[2];
        }
    }
    return out;
}

// Samples the cube's six faces on a 65 x 65 grid and enters each point into SourceGamut, then
// fills the cells. All points must be in before the filling starts.
void BuildSourceGamut() {
    SetupViewingConditions();
    // The source gamut leaves the printer's black where it is.
    ResetGamutCells(SourceGamut, 5);
    double J, a, b;
    for (int i = 0; i <= 64; ++i)
        for (int j = 0; j <= 64; ++j)
            for (int face = 0; face < 6; ++face) {
                // Steps 0..64 are spread over 0..255 with both ends included, so corners and edges
                // are hit exactly; step 32 gives 127. Faces 0 and 1 hold blue at 0 and 255, 2 and
                // 3 green, 4 and 5 red.
                const int u = i * 255 / 64, v = j * 255 / 64, k = face % 2 ? 255 : 0;
                int r, g, bl;
                if (face < 2) r = u, g = v, bl = k;
                else if (face < 4) r = u, g = k, bl = v;
                else r = k, g = u, bl = v;
                RGBToJab(r, g, bl, J, a, b);
                NeutraliseBlackCast(J, a, b);
                AddGamutPoint(SourceGamut, static_cast<float>(J), static_cast<float>(a),
                              static_cast<float>(b));
            }
    // Black gets the same correction as the surface points, so SourceBlackL agrees with them. It
    // must be set before the elevation columns, which take it as an argument.
    RGBToJab(0, 0, 0, J, a, b);
    NeutraliseBlackCast(J, a, b);
    SourceBlackL = static_cast<float>(J);
    for (int h = 0; h <= kGbdMaxIndex; ++h) FillElevationColumn(h, SourceGamut, 100, SourceBlackL);
    // A separate loop, so that every elevation column is finished before the first hue row is
    // filled.
    for (int h = 0; h <= kGbdMaxIndex; ++h) FillHueRow(h, SourceGamut);
}

void InitImagePreview() {
    ClearPreviewImage();
    PreviewColorCount = kStartupPreviewColors;
    BuildSourceGamut();
}

}  // namespace zk350
