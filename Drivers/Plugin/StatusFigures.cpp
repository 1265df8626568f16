/*
 * Turns job figures and preview bytes into the texts, percentages, pixels and positions of the
 * status window. The functions keep no state and work only from their arguments, so they can be
 * called in any order, except that GraphSegment needs a result of ComputeCoverage. In the preview
 * images 255 means bare paper and 0 full ink, so 255 minus the byte is the ink amount. Several
 * divisors start at 1 or get a small addition, so a job that has just begun never divides by zero.
 */
#include "Drivers/Plugin/StatusFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zk350 {

namespace {

// Texts beyond 127 characters are cut. The arguments go through C varargs, so their types must
// match the format exactly.
std::string Format(const char* format, auto... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

std::string MinutesSeconds(int64_t minutes, int64_t seconds) {
    // The precision pads the seconds to two digits: 1 and 5 give "1:05".
    return Format("%lld:%.2lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
}

// A channel is base + V * factor / 4 for stored value V. Orange's blue channel {64, 3} gives 64 +
// 191 = 255 on bare paper (V = 255) and 64 at full ink (V = 0).
struct ChannelRule {
    int base, factor;
};
// Per radio button: (base, factor) of red, green and blue, so bare paper shows
// white and full ink the ink's own colour.
constexpr ChannelRule kSeparationColours[8][3] = {
    {{0, 4}, {255, 0}, {255, 0}},   // cyan
    {{255, 0}, {0, 4}, {255, 0}},   // magenta
    {{255, 0}, {255, 0}, {0, 4}},   // yellow
    {{0, 4}, {0, 4}, {0, 4}},       // black
    {{255, 0}, {128, 2}, {64, 3}},  // orange
    {{0, 4}, {255, 0}, {0, 4}},     // green
    {{255, 0}, {0, 4}, {0, 4}},     // red
    {{0, 4}, {0, 4}, {255, 0}},     // blue
};
constexpr int kBlackButton = 3;

}  // namespace

std::string StatusSizeText(double Bytes) {
    // Exactly 1048576 bytes still reads "1024.00 Kb".
    if (Bytes > 1048576) return Format("%.2f Mb", Bytes / 1048576.0);
    return Format("%.2f Kb", Bytes / 1024.0);
}

std::string JobSizeText(const TJobSettings& Job) {
    if (Job.XDpi == 0 || Job.YDpi == 0) return {};
    return Format("%.2f x %.2f in.", double(Job.OutputWidth) / Job.XDpi,
                  double(Job.OutputHeight) / Job.YDpi);
}

std::string ResolutionText(const TJobSettings& Job) {
    return Format("%d x %d dpi.", Job.XDpi, Job.YDpi);
}

std::string StatusLineText(const std::string& Page, const std::string& Elapsed,
                           const std::string& Remaining, const std::string& TotalSize) {
    return "Status:  Page " + Page + "   Time: " + Elapsed + "   Remaining: " + Remaining +
           "   File Size: " + TotalSize;
}

TStatusFigures ComputeStatusFigures(const TJobSettings& Job, uint32_t Now) {
    TStatusFigures f;
    const int64_t total = int64_t{Job.OutputHeight} * Job.Copies;
    // Finished pages plus the current row: page 2 at row 500 of 1000 gives 1500, or 0.75 of two
    // copies. The max keeps a page counter of 0 from counting backwards.
    const int64_t done =
        std::max<int64_t>(0, (int64_t{Job.PageCounter} - 1) * Job.OutputHeight) + Job.CurrentRow;

    const uint32_t s = (Now - Job.StartTick) / 1000;  // wraps like the tick count
    f.Elapsed = MinutesSeconds(s / 60, s % 60);

    f.Fraction = total == 0 ? 0.0 : double(done) / double(total);
    if (Job.Status > 0) f.Fraction = 1.0;

    // The 0.001 avoids dividing by zero before the first row. With 30 s gone at half the job, 30 /
    // 0.501 rounds to 60 s in total.
    const int64_t t = RoundEven(s / (0.001 + f.Fraction));
    // Rounded down to ten seconds, so the estimate does not flicker. In the example above this
    // reads "1:00", and the 30 s left read "0:35".
    f.TotalTime = MinutesSeconds(t / 60, t % 60 - t % 60 % 10);
    const int64_t r = t - RoundEven(double(t) * f.Fraction);
    const int64_t m = r % 60;
    f.Remaining = MinutesSeconds(r / 60, m - m % 10 + 5);  // the middle of its ten seconds

    f.Sent = StatusSizeText(Job.BytesSent);
    f.TotalSize = StatusSizeText(double(RoundEven(Job.BytesSent / (0.001 + f.Fraction))));
    f.Scanline = Format("%d / %d", Job.CurrentRow, Job.OutputHeight);

    if (Job.XDpi != 0 && Job.YDpi != 0) {
        const double inches = double(Job.CurrentRow) / Job.YDpi;
        const double area = inches * Job.OutputWidth / Job.XDpi;
        // At least one second, so the rates stay finite at the start.
        const double d = std::max<uint32_t>(s, 1);
        // 91.44 is 0.0254 m per inch times 3600 s per hour; 2.32258 below is the same for square
        // inches.
        f.Throughput = Format("%.2f in/sec. %.2f m/hr.", inches / d, 91.44 * inches / d);
        f.Speed = Format("%.2f sq.in/sec. %.2f sq.m/hr.", area / d, 2.32258 * area / d);
    }
    f.Progress = static_cast<int>(RoundEven(f.Fraction * 100));
    return f;
}

TCoverage ComputeCoverage(const TPreviewPlanes& Planes, bool IncludePaper) {
    TCoverage c;
    // A line of -1, before anything is drawn, counts as 0.
    int64_t n = int64_t{Planes.Width} * std::max(Planes.Line, 0);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* image = Planes.Ink(i);
        if (!image || Planes.Size <= 0) continue;
        int64_t sum = 0;
        // Pixels 0 .. N inclusive, never past the image.
        const int64_t last = std::min<int64_t>(n, int64_t{Planes.Size} - 1);
        for (int64_t p = 0; p <= last; ++p) sum += 255 - image[p];
        c.Sums[i] = static_cast<int32_t>(sum);
    }
    // Changed only after the sums, which need the real count; from here on n is a divisor.
    if (n == 0) n = 1;
    c.Pixels = n;
    c.Total = 1;
    for (int32_t s : c.Sums) c.Total += s;
    // With paper, a gauge shows the share of full coverage; without it, the ink's share of all ink
    // used. A sum of 3000 in a total of 12001 gives 24.
    const int64_t divisor = IncludePaper ? n * 255 : c.Total;
    for (int g = 0; g < 8; ++g) {
        const int64_t sum = c.Sums[RadioButtonInk[g]];
        // The sums take in one pixel more than n, so a small, fully inked preview could pass 100
        // without the clamp.
        c.Gauges[g] = static_cast<int>(std::clamp<int64_t>(sum * 100 / divisor, 0, 100));
        c.Percent[g] = sum * 100 / (n * 255 + 1);
    }
    return c;
}

TGraphSegment GraphSegment(int32_t PreviousSum, int32_t Sum, const TCoverage& Coverage,
                           int32_t PreviewWidth, int32_t PreviewSize, int Width, int Height) {
    const int64_t w = Width, h = Height, n = Coverage.Pixels, total = Coverage.Total;
    const int64_t size = std::max(PreviewSize, 1);
    // The segment runs from one preview line back to the current pixel count. A sum of 0 lies on
    // the bottom row and the full total on row 1: with height 100 and total 1001, a sum of 500
    // gives 99 - 48 = 51.
    return {static_cast<int>((n - PreviewWidth) * w / size),
            static_cast<int>(h - 1 - (h - 2) * PreviousSum / total),
            static_cast<int>(w * n / size), static_cast<int>(h - 1 - (h - 2) * Sum / total)};
}

TRgb PreviewPixel(int K, int C, int M, int Y) {
    const int k = 255 - K, c = 255 - C, m = 255 - M, y = 255 - Y;  // ink amounts
    auto mulDiv255 = [](int a, int b) { return (a * b + 127) / 255; };
    // Combines a colour with black as a + b - a * b / 255, which cannot exceed 255. Amounts of 128
    // and 128 give 192, so the channel becomes 63.
    return {static_cast<uint8_t>(255 - (c + k - mulDiv255(c, k))),
            static_cast<uint8_t>(255 - (m + k - mulDiv255(m, k))),
            static_cast<uint8_t>(255 - (y + k - mulDiv255(y, k)))};
}

TRgb SeparationPixel(int Button, bool Grayscale, int V) {
    const auto& rules = kSeparationColours[Grayscale ? kBlackButton : std::clamp(Button, 0, 7)];
    auto channel = [V](const ChannelRule& r) {
        return static_cast<uint8_t>(std::min(255, r.base + V * r.factor / 4));
    };
    return {channel(rules[0]), channel(rules[1]), channel(rules[2])};
}

int64_t DrawSeparation(const TPreviewPlanes& Planes, int Button, bool Grayscale, uint8_t* Pixels,
                       int Width, int Height, int64_t Stride) {
    const uint8_t* image = Planes.Ink(RadioButtonInk[std::clamp(Button, 0, 7)]);
    // Starting the count at 1 keeps the final division valid when no line has been printed.
    int64_t running = 0, count = 1;
    for (int y = 0; y < Height; ++y) {
        // Stride is in bytes and may be larger than 3 * Width when rows are padded.
        uint8_t* line = Pixels + Stride * y;
        for (int x = 0; x < Width; ++x) {
            TRgb rgb = SeparationUnprintedLine;
            if (y <= Planes.Line) {
                const int64_t at = int64_t{Planes.Width} * y + x;
                // A missing ink or a position past the image counts as bare paper: it raises the
                // possible coverage but adds no ink.
                const int v = image && at < Planes.Size ? image[at] : 255;
                running += 255 - v;
                count += 255;
                rgb = SeparationPixel(Button, Grayscale, v);
            }
            line[3 * x] = rgb.R;
            line[3 * x + 1] = rgb.G;
            line[3 * x + 2] = rgb.B;
        }
    }
    return running * 100 / count;
}

TSize FitPicture(double AspectWidth, double AspectHeight, int BoxWidth, int BoxHeight) {
    if (BoxWidth <= 0 || BoxHeight <= 0) return {0, 0};
    // Written as a negated comparison so that NaN is caught too; the picture then fills the box.
    if (!(AspectWidth > 0) || !(AspectHeight > 0) || !std::isfinite(AspectWidth) ||
        !std::isfinite(AspectHeight))
        return {BoxWidth, BoxHeight};
    const double byWidth = BoxWidth * AspectHeight / AspectWidth;  // height at the full width
    if (byWidth <= BoxHeight)
        return {BoxWidth, std::max(1, static_cast<int>(std::lround(byWidth)))};
    // Reached when the full width would be too tall. An 8 x 10 aspect in a 200 x 200 box needs
    // height 250, so it becomes 160 x 200.
    const double byHeight = BoxHeight * AspectWidth / AspectHeight;
    return {std::max(1, static_cast<int>(std::lround(byHeight))), BoxHeight};
}

TScreenPoint StatusWindowPlace(const TScreenRect& Area, TSize Client, const TFrameMargins& Frame,
                               int Gap) {
    const int outerWidth = Client.Width + Frame.Left + Frame.Right;
    const int outerHeight = Client.Height + Frame.Top + Frame.Bottom;
    // In a 1920 x 1040 area at the origin, an outer size of 416 x 339 with a gap of 10 lands at
    // 1504, 691. The max lets a window too large for the area overflow right and down instead.
    return {std::max(Area.X, Area.X + Area.Width - outerWidth),
            std::max(Area.Y, Area.Y + Area.Height - outerHeight - Gap)};
}

int StatusWindowHeight(int Wanted, int Needed, const TFrameMargins& Frame, int AreaHeight) {
    // Wanted 700 in an area 600 high, with 39 of frame, gives 561. Needed wins even when the
    // window then exceeds the area.
    return std::max(Needed, std::min(Wanted, AreaHeight) - Frame.Top - Frame.Bottom);
}

TRgb TextColourOn(TRgb Bar) {
    // Relative luminance of the sRGB colour against the middle of the scale.
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(Bar.R) + 0.7152 * linear(Bar.G) + 0.0722 * linear(Bar.B);
    // Black text reads better above the luminance where both contrasts are equal.
    return l > 0.179 ? TRgb{0, 0, 0} : TRgb{255, 255, 255};
}

}  // namespace zk350
