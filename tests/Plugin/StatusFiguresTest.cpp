// What the status window computes, without a window: the refresh figures of a job at a
// given tick count, coverage and graph points, pixel colours, picture fitting.
#include <gtest/gtest.h>

#include <vector>

#include "Drivers/Plugin/StatusFigures.h"

namespace zk350 {
namespace {

TJobSettings Job(int32_t height, int32_t row, uint32_t start) {
    TJobSettings job{};
    job.XDpi = job.YDpi = 720;
    job.OutputWidth = 7200;
    job.OutputHeight = height;
    job.Copies = 1;
    job.PageCounter = 1;
    job.CurrentRow = row;
    job.StartTick = start;
    return job;
}

TEST(StatusFigures, TimesOfAJobOfKnownLength) {
    // 1000 rows in 80 seconds, at a steady pace.
    struct Case {
        uint32_t ms;
        int32_t row, status;
        const char *elapsed, *total, *remaining;
        int progress;
    } cases[] = {
        {0, 0, 0, "0:00", "0:00", "0:05", 0},
        {999, 12, 0, "0:00", "0:00", "0:05", 1},       // seconds are whole
        {20000, 250, 0, "0:20", "1:20", "1:05", 25},   // R 60 shown in the middle of 1:00..1:09
        {40000, 500, 0, "0:40", "1:20", "0:45", 50},
        {79000, 990, 0, "1:19", "1:20", "0:05", 99},
        {80000, 999, 1, "1:20", "1:20", "0:05", 100},  // closed: done
        {125000, 10, 1, "2:05", "2:00", "0:05", 100},  // total S / 1.001, tens of seconds
    };
    const uint32_t start = 4294960000u;  // the tick count wraps during the job
    for (const Case& c : cases) {
        TJobSettings job = Job(1000, c.row, start);
        job.Status = c.status;
        const TStatusFigures f = ComputeStatusFigures(job, start + c.ms);
        EXPECT_EQ(f.Elapsed, c.elapsed) << c.ms;
        EXPECT_EQ(f.TotalTime, c.total) << c.ms;
        EXPECT_EQ(f.Remaining, c.remaining) << c.ms;
        EXPECT_EQ(f.Progress, c.progress) << c.ms;
    }
}

TEST(StatusFigures, DoneCountsEarlierPagesAndCopies) {
    TJobSettings job = Job(1000, 500, 0);
    job.Copies = 2;
    job.PageCounter = 2;
    EXPECT_DOUBLE_EQ(ComputeStatusFigures(job, 0).Fraction, 0.75);
    job.OutputHeight = 0;  // nothing to print: no share done, no division
    EXPECT_DOUBLE_EQ(ComputeStatusFigures(job, 0).Fraction, 0.0);
}

TEST(StatusFigures, SizesAndRates) {
    TJobSettings job = Job(1440, 720, 0);
    job.BytesSent = 1048576;
    TStatusFigures f = ComputeStatusFigures(job, 0);
    EXPECT_EQ(f.Sent, "1024.00 Kb");
    EXPECT_EQ(f.TotalSize, "2.00 Mb");  // 1048576 / 0.501, rounded
    EXPECT_EQ(f.Scanline, "720 / 1440");
    EXPECT_EQ(f.Throughput, "1.00 in/sec. 91.44 m/hr.");  // 0 s counts as 1
    EXPECT_EQ(f.Speed, "10.00 sq.in/sec. 23.23 sq.m/hr.");
    job.BytesSent = 1048577;
    EXPECT_EQ(ComputeStatusFigures(job, 0).Sent, "1.00 Mb");
    f = ComputeStatusFigures(job, 4000);
    EXPECT_EQ(f.Throughput, "0.25 in/sec. 22.86 m/hr.");

    job.YDpi = 0;
    f = ComputeStatusFigures(job, 4000);
    EXPECT_EQ(f.Throughput, "");
    EXPECT_EQ(f.Speed, "");
    EXPECT_EQ(JobSizeText(job), "");
    EXPECT_EQ(ResolutionText(job), "720 x 0 dpi.");
    job.YDpi = 720;
    EXPECT_EQ(JobSizeText(job), "10.00 x 2.00 in.");
    EXPECT_EQ(StatusLineText("3", "2:05", "0:05", "1.00 Mb"),
              "Status:  Page 3   Time: 2:05   Remaining: 0:05   File Size: 1.00 Mb");
}

// A 10 x 3 preview: black full on every pixel, cyan at half on the first line only.
struct Preview {
    std::vector<uint8_t> k = std::vector<uint8_t>(30 + 8, 0);
    std::vector<uint8_t> c = std::vector<uint8_t>(30 + 8, 255);
    std::vector<uint8_t> m = std::vector<uint8_t>(30 + 8, 255);
    std::vector<uint8_t> y = std::vector<uint8_t>(30 + 8, 255);
    TPreviewPlanes planes;
    Preview() {
        for (int x = 0; x < 10; ++x) c[x] = 128;
        planes.Rows[0] = k.data();
        planes.Rows[1] = c.data();
        planes.Rows[2] = m.data();
        planes.Rows[3] = y.data();
        planes.RowCount = 4;
        planes.Width = 10;
        planes.Size = 30;
        planes.Line = 1;
    }
};

TEST(StatusFigures, CoverageOfTheLinesDrawn) {
    Preview p;
    TCoverage c = ComputeCoverage(p.planes, false);
    // Pixels 0 .. 10 inclusive: eleven of black, ten of half cyan.
    EXPECT_EQ(c.Sums[0], 11 * 255);
    EXPECT_EQ(c.Sums[1], 10 * 127);
    EXPECT_EQ(c.Pixels, 10);
    EXPECT_EQ(c.Total, 1 + 11 * 255 + 10 * 127);
    EXPECT_EQ(c.Gauges[3], 11 * 255 * 100 / c.Total);  // K's share of all ink
    EXPECT_EQ(c.Gauges[0], 10 * 127 * 100 / c.Total);
    EXPECT_EQ(c.Percent[3], 11 * 255 * 100 / (10 * 255 + 1));
    for (int g = 4; g < 8; ++g) EXPECT_EQ(c.Gauges[g], 0) << g;  // not printed
    c = ComputeCoverage(p.planes, true);
    EXPECT_EQ(c.Gauges[3], 100);  // more than the paper counted: held at 100
    EXPECT_EQ(c.Gauges[0], 10 * 127 * 100 / (10 * 255));

    p.planes.Line = -1;  // nothing drawn yet: the first pixel only, N taken as 1
    c = ComputeCoverage(p.planes, false);
    EXPECT_EQ(c.Sums[0], 255);
    EXPECT_EQ(c.Pixels, 1);

    // The graph runs from the previous preview line to this one.
    p.planes.Line = 2;
    c = ComputeCoverage(p.planes, false);
    const TGraphSegment s = GraphSegment(c.Sums[0] / 2, c.Sums[0], c, 10, 30, 300, 100);
    EXPECT_EQ(s.X1, (20 - 10) * 300 / 30);
    EXPECT_EQ(s.X2, 300 * 20 / 30);
    EXPECT_EQ(s.Y1, 99 - 98 * (c.Sums[0] / 2) / c.Total);
    EXPECT_EQ(s.Y2, 99 - 98 * c.Sums[0] / c.Total);
}

TEST(StatusFigures, SeparationOfAnInkTheJobDoesNotPrintIsEmpty) {
    Preview p;
    std::vector<uint8_t> pixels(10 * 3 * 3);
    // Orange (button 4) with four ink rows: bare paper and 0 %, not black's data.
    EXPECT_EQ(DrawSeparation(p.planes, 4, false, pixels.data(), 10, 3, 30), 0);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[30 + 1], 255);
    EXPECT_EQ(pixels[60], 230);  // line 2 is not drawn yet
    // Black (button 3): full on the lines drawn.
    EXPECT_EQ(DrawSeparation(p.planes, 3, false, pixels.data(), 10, 3, 30), 100 * 20 * 255 / (1 + 20 * 255));
    EXPECT_EQ(pixels[0], 0);
}

TEST(StatusFigures, PixelColours) {
    EXPECT_EQ(PreviewPixel(155, 55, 255, 255), (TRgb{33, 155, 155}));  // 100 black, 200 cyan
    EXPECT_EQ(PreviewPixel(255, 255, 255, 255), (TRgb{255, 255, 255}));
    struct Case {
        int button;
        bool gray;
        int v;
        TRgb rgb;
    } cases[] = {
        {0, false, 255, {255, 255, 255}}, {0, false, 0, {0, 255, 255}},
        {1, false, 0, {255, 0, 255}},     {2, false, 0, {255, 255, 0}},
        {3, false, 100, {100, 100, 100}}, {4, false, 0, {255, 128, 64}},
        {4, false, 255, {255, 255, 255}}, {5, false, 0, {0, 255, 0}},
        {6, false, 0, {255, 0, 0}},       {7, false, 0, {0, 0, 255}},
        {0, true, 40, {40, 40, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeparationPixel(c.button, c.gray, c.v), c.rgb) << c.button << " " << c.v;
}

TEST(StatusFigures, TextReadsOnEveryBar) {
    const TRgb white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(TextColourOn({0, 0, 0}), white);      // the black ink's bar
    EXPECT_EQ(TextColourOn({0, 0, 160}), white);    // navy
    EXPECT_EQ(TextColourOn({0, 0, 255}), white);    // blue
    EXPECT_EQ(TextColourOn({255, 0, 0}), black);    // red
    EXPECT_EQ(TextColourOn({255, 255, 0}), black);  // yellow
    EXPECT_EQ(TextColourOn({0, 128, 255}), black);  // cyan
    EXPECT_EQ(TextColourOn({255, 0, 255}), black);  // magenta
}

TEST(StatusFigures, PicturesKeepThePrintedProportions) {
    EXPECT_EQ(FitPicture(20, 55.6, 216, 206), (TSize{74, 206}));  // tall
    EXPECT_EQ(FitPicture(10, 1.39, 216, 206), (TSize{216, 30}));  // wide
    EXPECT_EQ(FitPicture(1, 1, 216, 206), (TSize{206, 206}));
    EXPECT_EQ(FitPicture(1, 100000, 216, 206), (TSize{1, 206}));  // never thinner than a pixel
    EXPECT_EQ(FitPicture(0, 1, 216, 206), (TSize{216, 206}));     // no usable proportions
    EXPECT_EQ(FitPicture(1, 1, 0, 206), (TSize{0, 0}));
}

// The frame, title bar included, lies inside the screen's free area, against
// its right edge and 8 pixels above its bottom, whatever the frame's margins.
TEST(StatusFigures, TheWholeFrameIsPlacedOnTheScreen) {
    const TSize client{463, 530};
    struct Case {
        const char* says;
        TScreenRect area;
        TFrameMargins frame;
        TScreenPoint at;
    } cases[] = {
        {"no frame", {0, 0, 1024, 768}, {}, {561, 230}},
        {"title bar and borders", {0, 0, 1024, 768}, {1, 20, 1, 1}, {559, 209}},
        {"tall title bar", {0, 0, 1024, 768}, {0, 48, 0, 0}, {561, 182}},
        {"thick borders", {0, 0, 1024, 768}, {4, 30, 4, 4}, {553, 196}},
        {"second screen below a panel", {1920, 30, 1280, 994}, {1, 20, 1, 1}, {2735, 465}},
        {"area lower than the frame", {0, 0, 1024, 500}, {1, 20, 1, 1}, {559, 0}},
        {"area narrower than the frame", {100, 0, 400, 768}, {1, 20, 1, 1}, {100, 209}},
    };
    for (const Case& c : cases) {
        const TScreenPoint at = StatusWindowPlace(c.area, client, c.frame, 8);
        EXPECT_EQ(at, c.at) << c.says;
        const int right = at.X + c.frame.Left + client.Width + c.frame.Right;
        const int bottom = at.Y + c.frame.Top + client.Height + c.frame.Bottom;
        EXPECT_GE(at.X, c.area.X) << c.says;
        EXPECT_GE(at.Y, c.area.Y) << c.says;  // the title bar stays reachable
        if (c.area.Width >= right - at.X) EXPECT_EQ(right, c.area.X + c.area.Width) << c.says;
        if (c.area.Height >= bottom - at.Y + 8)
            EXPECT_EQ(bottom, c.area.Y + c.area.Height - 8) << c.says;
    }
}

// The window's client height: the designed height less the frame, within the
// screen, never below what its contents need.
TEST(StatusWindowHeight, TheDesignedHeightWithinTheScreen) {
    struct Case {
        const char* says;
        int wanted, needed;
        TFrameMargins frame;
        int area, height;
    } cases[] = {
        {"details, room enough", 530, 470, {1, 20, 1, 4}, 1000, 506},
        {"compact", 131, 60, {1, 20, 1, 4}, 1000, 107},
        {"before the frame is known", 530, 470, {}, 1000, 530},
        {"a screen lower than the designed height", 530, 470, {1, 10, 1, 2}, 500, 488},
        {"contents that need more than the screen", 530, 620, {1, 10, 1, 2}, 500, 620},
        {"contents that need more than designed", 131, 140, {1, 20, 1, 4}, 1000, 140},
    };
    for (const Case& c : cases) {
        const int height = StatusWindowHeight(c.wanted, c.needed, c.frame, c.area);
        EXPECT_EQ(height, c.height) << c.says;
        if (c.needed <= c.area - c.frame.Top - c.frame.Bottom)
            EXPECT_LE(height + c.frame.Top + c.frame.Bottom, c.area) << c.says;
    }
}

}  // namespace
}  // namespace zk350
