// What the print status window shows, computed without any window: times,
// sizes, rates and progress of the running job, ink coverage, points of the
// ink-usage graph, preview and separation pixels, and the size a preview is
// drawn at. The window only puts these on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "zk350/plugin.h"

namespace zk350 {

// The labels of one refresh.
struct TStatusFigures {
    double Fraction = 0;  // share of the job done, 0..1 (1 once the job is over)
    int Progress = 0;     // percent, rounded halves to even
    std::string Elapsed, TotalTime, Remaining, Sent, TotalSize, Scanline;
    std::string Throughput, Speed;  // empty when the resolution is zero
};

// The figures of a job at tick count Now (milliseconds, as TickCount).
TStatusFigures ComputeStatusFigures(const TJobSettings& Job, uint32_t Now);

// "12.34 Mb" above one megabyte, else "12.34 Kb".
std::string StatusSizeText(double Bytes);

// "%.2f x %.2f in." of the printed size; empty when a resolution is zero.
std::string JobSizeText(const TJobSettings& Job);
// "%d x %d dpi."
std::string ResolutionText(const TJobSettings& Job);
// The status bar's one panel.
std::string StatusLineText(const std::string& Page, const std::string& Elapsed,
                           const std::string& Remaining, const std::string& TotalSize);

// Ink index that a radio button (Cyan, Magenta, Yellow, Black, Orange, Green,
// Red, Blue) shows.
inline constexpr std::array<int, 8> RadioButtonInk = {1, 2, 3, 0, 4, 5, 6, 7};

// The preview images as the coverage reads them.
struct TPreviewPlanes {
    const uint8_t* Rows[8] = {};  // one per ink, null when the job has no such ink
    int32_t RowCount = 0;
    int32_t Width = 0;  // PreviewWidth
    int32_t Size = 0;   // PreviewSize
    int32_t Line = -1;  // PreviewLine
    // The ink's image, or null when the job does not print that ink.
    const uint8_t* Ink(int ink) const {
        return ink >= 0 && ink < RowCount && ink < 8 ? Rows[ink] : nullptr;
    }
};

// Coverage of the preview drawn so far.
struct TCoverage {
    std::array<int32_t, 8> Sums{};  // per ink, ink order
    int64_t Pixels = 1;             // N: pixels counted (1 when none)
    int64_t Total = 1;              // 1 + the eight sums
    std::array<int, 8> Gauges{};    // per radio button order C M Y K O G R B, percent
    std::array<int64_t, 8> Percent{};  // the labels' percentages, same order
};
TCoverage ComputeCoverage(const TPreviewPlanes& Planes, bool IncludePaper);

// One segment of the ink-usage graph in a picture of Width x Height.
struct TGraphSegment {
    int X1, Y1, X2, Y2;
};
TGraphSegment GraphSegment(int32_t PreviousSum, int32_t Sum, const TCoverage& Coverage,
                           int32_t PreviewWidth, int32_t PreviewSize, int Width, int Height);

struct TRgb {
    uint8_t R, G, B;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

// A preview pixel from the stored values of black, cyan, magenta and yellow.
TRgb PreviewPixel(int K, int C, int M, int Y);

// A separation pixel of stored value V for the ink a radio button shows.
TRgb SeparationPixel(int Button, bool Grayscale, int V);
// The colour of lines not yet printed in the separation view.
inline constexpr TRgb SeparationUnprintedLine = {230, 230, 230};

// The separation view of the ink a radio button shows: Width x Height RGB
// pixels (3 bytes each) and the shown ink's coverage in percent. An ink the
// job does not print shows bare paper and 0 %.
int64_t DrawSeparation(const TPreviewPlanes& Planes, int Button, bool Grayscale, uint8_t* Pixels,
                       int Width, int Height, int64_t Stride);

// The size a picture is drawn at inside a box of BoxWidth x BoxHeight so that
// it keeps the proportions AspectWidth : AspectHeight (the printed size);
// without a usable aspect, the picture's own size, scaled down to fit.
struct TSize {
    int Width, Height;
    friend bool operator==(const TSize&, const TSize&) = default;
};
TSize FitPicture(double AspectWidth, double AspectHeight, int BoxWidth, int BoxHeight);

// A window's place on the screen. Positions are those of a frame's top-left
// corner; sizes are client sizes, and the frame adds its margins round them.
struct TScreenRect {
    int X, Y, Width, Height;
};
struct TFrameMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Top holds the title bar
    friend bool operator==(const TFrameMargins&, const TFrameMargins&) = default;
};
struct TScreenPoint {
    int X, Y;
    friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

// Where the print status window's frame goes: against the right edge of the
// screen's free area, Gap above its bottom, the whole frame (title bar and
// borders round Client) inside the area. In an area too small for it the
// title bar stays on the screen.
TScreenPoint StatusWindowPlace(const TScreenRect& Area, TSize Client, const TFrameMargins& Frame,
                               int Gap);

// The print status window's client height: Wanted (its height with the
// frame) less the frame, no taller than the screen's free area, never lower
// than Needed (what its contents need).
int StatusWindowHeight(int Wanted, int Needed, const TFrameMargins& Frame, int AreaHeight);

// Black or white, whichever reads better on a bar of this colour.
TRgb TextColourOn(TRgb Bar);

}  // namespace zk350
