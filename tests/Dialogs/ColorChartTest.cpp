// Colour charts: the chart's geometry and codes against its spot list, the
// named hues, the hue strip and its marker, dragging, and Print with the
// spot list saved beside the profiles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Drivers/Dialogs/ColorChart.h"
#include "Drivers/Dialogs/Tfcolchart.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Checks the colour chart code at two levels: first the bitmaps and helper functions directly,
// then the chart window driven by simulated input. BuildColorChart fills a bitmap and, on request,
// a spot list, and the tests recompute pixels from the list or from the colour model and compare.
// It also leaves its chroma limit in the global ColorChartMaxChroma, which depends on the loaded
// printer gamut, so the fixtures load the sample profile before a chart is built. The window tests
// add a temporary host folder for saved lists and a print callback that reports through a global
// pointer.
constexpr double kDeg = std::numbers::pi / 180;

// Returns the three bytes in stored order: L, a, b codes for a chart built for print, but blue,
// green, red for a preview. It steps three bytes a pixel, so it suits 24-bit bitmaps, and it does
// not check the coordinates.
std::array<int, 3> PixelAt(const ZkBitmap& b, int x, int y) {
    const uint8_t* p = RowOf(b, y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// The loaded sample profile supplies the printer gamut from which a chart takes its chroma limit;
// without one the limit falls back to 100, as a later test shows.
class ColorCharts : public ::testing::Test {
protected:
    void SetUp() override { LoadProfileByName(ZK350_SAMPLE_PROFILE, false, 0); }
    void TearDown() override { FreeProfile(); }
};

TEST_F(ColorCharts, ThePrintedChartsCodesAreItsSpotList) {
    std::vector<std::string> list;
    const double hue = 27 * kDeg;
    // The last argument chooses Lab codes (true) or screen colours (false), and the list pointer
    // may be null when no spot list is wanted.
    const BitmapPtr chart = BuildColorChart(810, 1035, "Red chart", hue, &list, true);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->BitsPerPixel, 24);
    // One column of row letters and 16 patches make 17 pitches, 17 * 47 = 799 of the 810 pixels. A
    // side of 41 leaves a gap of 6 between patches.
    EXPECT_EQ(ChartGeometry(810).Pitch, 47);
    EXPECT_EQ(ChartGeometry(810).Side, 41);
    // Must be read after BuildColorChart, which sets the global for the hue it was given.
    EXPECT_DOUBLE_EQ(ColorChartMaxChroma, MaxPrinterChromaAtHue(hue));
    EXPECT_GT(ColorChartMaxChroma, 10);

    // Three heading lines and 20 rows of 16 patches: 3 + 320 = 323.
    ASSERT_EQ(list.size(), 323u);
    EXPECT_EQ(list[0], "[ColorChart Info]");
    EXPECT_EQ(list[1], "ChartName=Red chart");
    EXPECT_EQ(list[2], "[Colors]");
    EXPECT_EQ(list[3].rfind("A1=", 0), 0u);
    EXPECT_EQ(list[4].rfind("A2=", 0), 0u);
    // The list runs along a row before going down, so B1 stands at 3 + 16 = 19 and T16 at 3 + 19 *
    // 16 + 15 = 322.
    EXPECT_EQ(list[19].rfind("B1=", 0), 0u);
    EXPECT_EQ(list[322].rfind("T16=", 0), 0u);

    const int u = 47, s = 41;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 16; ++c) {
            const std::string& line = list[3 + r * 16 + c];
            const std::string values = line.substr(line.find('=') + 1);
            double L, a, b;
            char comma1, comma2;
            std::istringstream in(values);
            // A stream takes the global locale, under which a comma could be read as a decimal
            // sign or digit grouping. The classic locale keeps it a separator.
            in.imbue(std::locale::classic());
            ASSERT_TRUE(in >> L >> comma1 >> a >> comma2 >> b) << line;
            ASSERT_EQ(comma1, ',');
            uint8_t want[3];
            EncodeLabPixel(L, a, b, want);
            // The list keeps two decimals: a code that lies within half a
            // hundredth of a rounding boundary may be either neighbour.
            uint8_t lo[3], hi[3];
            // Bounds the codes that the unrounded colour may have had. An a* listed as 12.50 may
            // have been 12.495 or 12.505, code 140 or 141, and either passes; where both bounds
            // agree the pixel must match exactly.
            EncodeLabPixel(L - 0.005, a - 0.005, b - 0.005, lo);
            EncodeLabPixel(L + 0.005, a + 0.005, b + 0.005, hi);
            // The letters take the first pitch across, and two pitches stay free above the
            // patches. A1 starts at (47, 94); T16 starts at (752, 987) and ends at (792, 1027),
            // inside the bitmap.
            const int left = u + c * u, top = 2 * u + r * u;
            // Opposite corners of the patch, together with the background pixel diagonally beyond
            // the second one, pin down its position and its side.
            for (QPoint at : {QPoint(left, top), QPoint(left + s - 1, top + s - 1)}) {
                const auto got = PixelAt(*chart, at.x(), at.y());
                for (int k = 0; k < 3; ++k) {
                    if (lo[k] == hi[k])
                        EXPECT_EQ(got[k], want[k]) << line << " channel " << k;
                    else
                        EXPECT_TRUE(got[k] == lo[k] || got[k] == hi[k]) << line << " channel " << k;
                }
            }
            // The gap right of and below the patch is background.
            EXPECT_EQ(PixelAt(*chart, left + s, top + s), (std::array<int, 3>{255, 128, 128}));
        }
    // Row letters and column numbers in black on Lab white.
    int dark = 0;
    // Counts dark pixels in the letter column beside the top of row A. An L code below 100 is an
    // L* below about 39, and the loose bound of 10 leaves the font free.
    for (int y = 2 * u; y < 2 * u + 20; ++y)
        for (int x = 0; x < u; ++x) dark += PixelAt(*chart, x, y)[0] < 100;
    EXPECT_GT(dark, 10);
    // Row 1034 is 22 * 47, the first below the last pitch, so both bottom corners must show bare
    // background.
    EXPECT_EQ(PixelAt(*chart, 2, 1034), (std::array<int, 3>{255, 128, 128}));
    EXPECT_EQ(PixelAt(*chart, 805, 1034), (std::array<int, 3>{255, 128, 128}));

    // Writes a picture for viewing when a grab folder is set; it asserts nothing.
    if (!GrabFolder().isEmpty()) {
        QImage shown(810, 1035, QImage::Format_RGB32);
        for (int y = 0; y < 1035; ++y)
            for (int x = 0; x < 810; ++x) {
                const auto v = PixelAt(*chart, x, y);
                int32_t R, G, B;
                // Undoes the pixel coding: 255 / 2.55 gives L* 100, and a code of 128 gives 0 for
                // a* or b*.
                LabToRGB(v[0] / 2.55, v[1] - 128, v[2] - 128, R, G, B);
                // Printer colours may lie outside the screen's range, and qRgb keeps just the low
                // eight bits, so an unclamped 260 would show as 4.
                shown.setPixel(x, y, qRgb(std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255)));
            }
        shown.save(GrabFolder() + "color-chart-printed.png");
    }
}

TEST_F(ColorCharts, ThePreviewChartAndTheSameChartAtHues0And360) {
    const BitmapPtr preview = BuildColorChart(303, 383, "Maroon (0)", 0, nullptr, false);
    EXPECT_EQ(ChartGeometry(303).Pitch, 17);
    EXPECT_EQ(ChartGeometry(303).Side, 14);
    const int u = 17;
    // Background here is screen white, three times 255, where the printed chart has the Lab code
    // 255, 128, 128.
    EXPECT_EQ(PixelAt(*preview, 1, 382), (std::array<int, 3>{255, 255, 255}));
    // Copied before the second build below, which sets the global again.
    const double cmax = ColorChartMaxChroma;
    for (int r : {0, 9, 19})
        for (int c : {0, 7, 15}) {
            // Patches sit at half steps of cmax / 15. With a cmax of 60, columns 0, 7 and 15 get
            // chroma 2, 30 and 62, so the last column lies just past the limit.
            const double C = (c + 0.5) * cmax / 15;
            int32_t R, G, B;
            // Twenty rows share lightness 0 to 100 in steps of 5, sampled mid-step: 2.5, 47.5 and
            // 97.5 here. At hue 0 the whole chroma falls on the a axis, hence b = 0.
            JabToRGB((r + 0.5) * 5, C, 0, R, G, B);
            // Three pixels in from the corner is inside the 14-pixel patch. The expected triple is
            // blue first, as the bitmap stores it.
            EXPECT_EQ(PixelAt(*preview, u + c * u + 3, 2 * u + r * u + 3),
                      (std::array<int, 3>{std::clamp(B, 0, 255), std::clamp(G, 0, 255), std::clamp(R, 0, 255)}));
        }
    // In floating point the sine of 360 degrees is a tiny number rather than 0, and the patches
    // must come out the same regardless. Comparing 303 * 3 bytes leaves out any padding at the
    // row's end.
    const BitmapPtr at360 = BuildColorChart(303, 383, "Maroon (0)", 360 * kDeg, nullptr, false);
    for (int y = 2 * u; y < 383; ++y)
        EXPECT_EQ(0, std::memcmp(RowOf(*preview, y), RowOf(*at360, y), 303 * 3)) << y;
}

TEST(ColorChartHue, WithoutAPrinterGamutTheChromaRunsTo100) {
    // Uses no fixture, so no profile is loaded here. The global limit may still hold an earlier
    // chart's value, which the build has to replace.
    FreeGamutCells(PrinterGamut);
    std::vector<std::string> list;
    BuildColorChart(810, 1035, "x", 1.0, &list, true);
    EXPECT_EQ(ColorChartMaxChroma, 100);
}

TEST(ColorChartHue, NearestNamesStripColumnsAndFileNames) {
    const struct {
        double hue;
        const char* name;
    } nearest[] = {{0, "Maroon"},   {352, "Maroon"}, {360, "Maroon"}, {27, "Red"},
                   {180, "Cyan"},   {336.81, "Magenta"}, {141.945, "Lime"}, {300, "Purple"}};
    // Distance is measured round the circle: 352 is 8 degrees from Maroon at 360, the same hue as
    // 0. Fractional hues are accepted too.
    for (const auto& n : nearest)
        EXPECT_STREQ(ColorChartHues[NearestNamedHue(n.hue)].Name, n.name) << n.hue;
    // Columns run from 0 to 318. An x beyond either end, as a drag delivers, is held to hue 0 or
    // 359, so the strip does not yield 360.
    EXPECT_EQ(StripXToHue(318, 319), 359);
    EXPECT_EQ(StripXToHue(4000, 319), 359);
    EXPECT_EQ(StripXToHue(-20, 319), 0);
    EXPECT_EQ(HueToStripX(359, 319), 318);
    EXPECT_EQ(HueToStripX(180, 319), 160);  // 159.5 to even

    // A typed chart name becomes a file name. Spaces, brackets, single dots and non-ASCII letters
    // pass; separators, a double dot, a leading dot, control characters and an empty name do not.
    for (const char* good : {"Glossy_Red_(27)", "a b", "x.y", "Ümlaut"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    for (const char* bad : {"", "a/b", "a\\b", "..", "x..y", ".hidden", "tab\there", "/abs"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

// ------------------------------------------------------------------ the window

struct ChartPrint {
    int calls = 0;
    int32_t event = 0, xDpi = 0, yDpi = 0, width = 0, height = 0;
    uint8_t corner[3] = {};
};
// The print callback is a plain function with no context argument, so it finds the running test's
// record here. It is set only while a ChartWindow test runs.
ChartPrint* gChartPrint = nullptr;

void RecordChartPrint(int32_t event, ZkBitmap* b, int32_t x, int32_t y) {
    ChartPrint& p = *gChartPrint;
    ++p.calls;
    p.event = event;
    p.xDpi = x;
    p.yDpi = y;
    p.width = b->Width;
    p.height = b->Height;
    // Keeps the first stored pixel, enough to tell Lab white from screen white without holding the
    // bitmap after the call.
    std::memcpy(p.corner, b->Pixels, 3);
    // As the real callback does, another set becomes current.
    InitGMARecord(CurrentGMA);
}

class ChartWindow : public ColorCharts {
protected:
    void SetUp() override {
        // The base goes first, so the profile is loaded before a test creates its window, which
        // builds a preview straight away.
        ColorCharts::SetUp();
        gChartPrint = &print;
        host = test::MakeTempFolder("host");
        // Made here because the save code does not create a missing folder.
        std::filesystem::create_directories(host + "Profiles/ColorCharts");
        ::setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZK350_HOST_FOLDER");
        // The record is a member of the fixture and dies with it, so the global must not go on
        // pointing there.
        gChartPrint = nullptr;
        ColorCharts::TearDown();
    }
    ChartPrint print;
    std::string host;
};

TEST_F(ChartWindow, HuesByNameAndNumberAndTheCachedPreview) {
    Tfcolchart w;
    EXPECT_EQ(w.windowTitle(), "Custom Color Charts");
    EXPECT_EQ(w.ComboBox1->currentText(), "Maroon");
    EXPECT_EQ(w.rxhue->value(), 0);
    // rfind with position 0 tests for a prefix. The cusp figure after it depends on the profile
    // and is left open.
    EXPECT_EQ(w.StatusBar1->currentMessage().toStdString().rfind("Maroon (0)  Cusp C*=", 0), 0u)
        << w.StatusBar1->currentMessage().toStdString();
    // Counted after construction, so later checks measure differences from this point.
    const int builds = w.PreviewBuilds();
    w.show();
    for (int i = 0; i < 3; ++i) {
        w.P->repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(w.PreviewBuilds(), builds) << "painting never builds";

    // The name stays Maroon, yet the hue has changed, so exactly one new preview is due.
    w.rxhue->setValue(352);
    EXPECT_EQ(w.ComboBox1->currentText(), "Maroon");
    EXPECT_EQ(w.PreviewBuilds(), builds + 1);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it
    // itself. Entry 1 is Red at 27.
    emit w.ComboBox1->activated(1);
    EXPECT_EQ(w.rxhue->value(), 27);
    EXPECT_EQ(w.ComboBox1->currentText(), "Red");
    EXPECT_EQ(w.StatusBar1->currentMessage().toStdString().rfind("Red (27)  Cusp C*=", 0), 0u);
    w.rxhue->setSingleStep(15);
    w.rxhue->stepUp();
    EXPECT_EQ(w.rxhue->value(), 42);

    // Typed hues out of range or empty change nothing.
    for (const char* typed : {"999", "-5", ""}) {
        SCOPED_TRACE(typed);
        const int before = w.PreviewBuilds();
        // Keys go to the spin box's inner line edit so that its validator sees them one by one.
        // Since 999 may pass through 9 and 99, only the range is checked for it; the build count
        // is checked for the empty text.
        QLineEdit* edit = w.rxhue->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // Typing an empty string sends no key, so Backspace clears the selected text instead.
        if (std::strlen(typed) == 0) QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_LE(w.rxhue->value(), 360);
        EXPECT_GE(w.rxhue->value(), 0);
        if (std::strlen(typed) == 0) EXPECT_EQ(w.PreviewBuilds(), before);
    }
    GrabWindowOnRequest(&w, "color-charts-window");
}

TEST_F(ChartWindow, TheMarkerAndDraggingPastBothEnds) {
    Tfcolchart w;
    w.show();
    QApplication::processEvents();
    w.rxhue->setValue(90);
    const QImage marked = w.p1->Picture();
    const int x = HueToStripX(90, 319);
    // Drawing the marker at the same hue again removes it, so draws must come in pairs. The
    // function takes radians, while the spin box holds degrees.
    w.DrawHueMarker(90 * kDeg);
    const QImage bare = w.p1->Picture();
    EXPECT_NE(marked.pixel(x, 0), bare.pixel(x, 0));
    EXPECT_EQ(bare.pixel(x, 0), bare.pixel(x, 19)) << "the strip is one colour a column";
    w.DrawHueMarker(90 * kDeg);
    EXPECT_EQ(w.p1->Picture(), marked) << "drawn twice the strip is as it was";

    const int builds = w.PreviewBuilds();
    QTest::mousePress(w.p1, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(w.Dragging());
    EXPECT_EQ(w.rxhue->value(), StripXToHue(100, 319));
    // Built by hand because the position lies outside the strip. A move carries NoButton as its
    // own button and the left one as held down.
    QMouseEvent right(QEvent::MouseMove, QPointF(600, 10), QPointF(600, 10), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(w.p1, &right);
    EXPECT_EQ(w.rxhue->value(), 359);
    QMouseEvent left(QEvent::MouseMove, QPointF(-50, 10), QPointF(-50, 10), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(w.p1, &left);
    EXPECT_EQ(w.rxhue->value(), 0);
    EXPECT_EQ(w.ComboBox1->currentText(), "Maroon");
    EXPECT_EQ(w.PreviewBuilds(), builds) << "no chart is built while dragging";
    // Letting go ends the drag and builds the one preview that the moves put off.
    QTest::mouseRelease(w.p1, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_FALSE(w.Dragging());
    EXPECT_EQ(w.PreviewBuilds(), builds + 1);
    // The marker moved with the mouse as a fresh paint would draw it.
    const QImage dragged = w.p1->Picture();
    // A full repaint must give the same picture; a marker erased at the wrong column during the
    // drag would show up as a difference.
    w.p1->Repaint();
    EXPECT_EQ(w.p1->Picture(), dragged);
}

TEST_F(ChartWindow, PrintPrintsTheLabChartAndSavesTheSpotList) {
    SetGmaWindowCallback(&RecordChartPrint);
    TGMASettings underEdit{};
    InitGMARecord(underEdit);
    // A recognisable text in the set under edit. The callback overwrites CurrentGMA, so the
    // comparison at the end holds only if the window puts the set back.
    WriteShortString(underEdit.Desc, "under edit");
    SetCurrentGMA(underEdit);
    Tfcolchart w;
    w.rxhue->setValue(27);
    ScopedMessageResponder boxes;
    // Answers are used in order: the chart name, print, save.
    boxes.ThenType("Red chart").Then(MsgResult::Yes).Then(MsgResult::Yes);
    w.Button1->click();
    ASSERT_EQ(boxes.Messages().size(), 3u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Specify Color Chart Name");
    EXPECT_EQ(boxes.Messages()[0].proposal, "ZK350_Sample_Red_(27)");
    EXPECT_EQ(boxes.Messages()[1].text, "Print this Color Chart?");
    EXPECT_EQ(boxes.Messages()[2].text, "Save Colors as Spot Color List?");
    EXPECT_EQ(print.calls, 1);
    EXPECT_EQ(print.event, 2);
    // At 100 dpi the 810 by 1035 chart is 8.1 by 10.35 inches.
    EXPECT_EQ(print.xDpi, 100);
    EXPECT_EQ(print.yDpi, 100);
    EXPECT_EQ(print.width, 810);
    EXPECT_EQ(print.height, 1035);
    // Lab white, which proves that the printed chart was sent and not the screen preview.
    EXPECT_EQ(print.corner[0], 255);
    EXPECT_EQ(print.corner[1], 128);
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit)) << "the set under edit stays";

    const std::string text = test::ReadFileText(host + "Profiles/ColorCharts/Red chart.ini");
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    // Built afresh from the same size, title and hue as a reference for the file.
    BuildColorChart(810, 1035, "Red chart", 27 * kDeg, &expected, true);
    size_t at = 0;
    while (at < text.size()) {
        // Splits strictly at CR LF. A final pair moves at to the end and adds no empty line; a
        // last line without one stops the test.
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 323u);
    EXPECT_EQ(lines, expected);
    // The saved list must be the sole entry, so no temporary file may be left beside it.
    EXPECT_EQ(test::FolderListing(host + "Profiles/ColorCharts/"),
              std::vector<std::string>{"Red chart.ini"});
}

TEST_F(ChartWindow, NamesThatAreNoPlainFileNameAndAMissingFolderAreRefused) {
    SetGmaWindowCallback(nullptr);
    Tfcolchart w;
    // Three hundred characters, beyond the 255 bytes that common file systems allow for a name.
    const std::string longName(300, 'n');
    for (const std::string& name : {std::string("a/b"), std::string("../escape"),
                                    std::string(".hidden"), longName}) {
        SCOPED_TRACE(name.substr(0, 20));
        ScopedMessageResponder boxes;
        boxes.ThenType(name).Then(MsgResult::Yes).Then(MsgResult::Yes);
        w.Button1->click();
        // Name, print and save questions come first and the error last, so a bad name is refused
        // at the time of saving.
        ASSERT_EQ(boxes.Messages().size(), 4u);
        EXPECT_EQ(boxes.Messages()[3].text,
                  "Unable to Save File!\r\r" + host + "Profiles/ColorCharts/" + name + ".ini");
    }
    EXPECT_TRUE(test::FolderListing(host + "Profiles/ColorCharts/").empty());
    // Where "../escape" would have landed had the name been joined to the folder unchecked.
    EXPECT_FALSE(std::filesystem::exists(host + "Profiles/escape.ini"));
    EXPECT_EQ(print.calls, 0) << "no callback, nothing printed";

    std::filesystem::remove_all(host + "Profiles");
    ScopedMessageResponder boxes;
    // Declining to print does not end the command; the save question still follows.
    boxes.ThenType("fine").Then(MsgResult::No).Then(MsgResult::Yes);
    w.Button1->click();
    ASSERT_EQ(boxes.Messages().size(), 4u);
    EXPECT_EQ(boxes.Messages()[3].text.rfind("Unable to Save File!", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(host + "Profiles")) << "the folder is not made";

    // An empty name ends it; Cancel goes on with the proposal.
    ScopedMessageResponder empty;
    empty.ThenType("");
    w.Button1->click();
    EXPECT_EQ(empty.Messages().size(), 1u);
    // Restored because the window has just shown that it does not make the folder itself.
    std::filesystem::create_directories(host + "Profiles/ColorCharts");
    ScopedMessageResponder cancelled;
    cancelled.Then(MsgResult::Cancel).Then(MsgResult::No).Then(MsgResult::Yes);
    w.Button1->click();
    EXPECT_TRUE(std::filesystem::exists(host + "Profiles/ColorCharts/ZK350_Sample_Maroon_(0).ini"));
}

}  // namespace
}  // namespace zk350
