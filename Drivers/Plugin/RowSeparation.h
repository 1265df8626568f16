// Between the host's source rows and the engine's planes: one row buffer per
// ink, filled by separating a source row (through the per-ink tables, or pixel
// by pixel for ink-coded rows), and a small preview copy of every ink.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace zk350 {

constexpr int32_t kMaxInkRows = 8;

// Ink rows: RowCount rows of RowWidth (+ 8 spare) stored ink values.
extern int32_t RowWidth;
extern int32_t RowCount;
extern std::array<std::unique_ptr<uint8_t[]>, kMaxInkRows> InkRows;

// Preview images: RowCount images of PreviewWidth x PreviewHeight (+ 8 spare),
// the ink rows with the tone curves undone.
extern int32_t PreviewWidth;
extern int32_t PreviewHeight;
extern int32_t PreviewSize;
extern std::array<std::unique_ptr<uint8_t[]>, kMaxInkRows> PreviewRows;
extern int32_t PreviewLine;

// The 56 ink masks with exactly three of the eight ink bits, in increasing
// order, then eight zeros.
extern const std::array<uint8_t, 64> ThreeInkCombinations;

// Allocates the ink rows (all 255) and the preview images for a source of
// Width x SourceHeight pixels. Fails for a width or height below 1 or a count
// outside 0..8.
void AllocRowBuffers(int32_t Width, int32_t Count, int32_t SourceHeight);
void FreeRowBuffers();

// Fills the first min(PixelCount, RowWidth) bytes of every ink row from one
// source row. InputMode 5: ink-coded pixels; 2: Lab through the tables; any
// other: RGB through the tables (Buffer1 blue, Buffer2 green, Buffer3 red).
void SeparateRow(const uint8_t* Buffer1, const uint8_t* Buffer2, const uint8_t* Buffer3,
                 const uint8_t* ModeBytes, int32_t PixelCount, int32_t InputMode);

// One ink-coded pixel: on entry C, M, Y hold the three amounts and K the mode
// byte; on return all eight hold stored ink values.
void SeparatePixel(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                   int32_t& R, int32_t& B);

// Spreads three amounts over the inks that the mode byte names.
void DecodeInkCombination(int32_t V1, int32_t V2, int32_t V3, int32_t Mode, int32_t& K,
                          int32_t& C, int32_t& M, int32_t& Y, int32_t& O, int32_t& G, int32_t& R,
                          int32_t& B);

// Copies the ink rows into PlaneCount planes of Width pixels, scaled by
// x * (RowWidth - 1) div (Width - 1); planes the ink rows do not cover are
// left as they are. Only ink-row counts of 4, 6 and 8 are copied. Returns the
// planes written (bit c for plane c), each over its whole width.
uint32_t ScaleRowsIntoPlanes(uint8_t* const* Planes, int32_t PlaneCount, int32_t Width);

// Draws preview line Line from the current ink rows and has the status window
// show it; lines outside the preview are ignored.
void RenderPreviewRow(int32_t Line);

// The preview size for a source of W x H pixels (within 210 x 200, same
// aspect ratio).
void PreviewSizeFor(int32_t W, int32_t H, int32_t& Width, int32_t& Height);

}  // namespace zk350
