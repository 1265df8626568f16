/*
 * Checks the drawing, widget, timing, number and editor helpers that the windows are built on.
 * Widgets are driven directly through clicks, slider calls and Repaint, and their effect is read
 * from pixels, counters or recorded events. Scoped objects take the place of message boxes, the
 * clock and program starts until their scope ends, so no test waits for a user or launches an
 * editor. The widget tests rely on a QApplication that already exists, as Qt demands.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

#include "Platform/Clock.h"
#include "Platform/GdiCanvas.h"
#include "Platform/MessageBox.h"
#include "Platform/NumberFormat.h"
#include "Platform/PaintBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/Rounding.h"
#include "Platform/ScrollBar.h"
#include "Platform/TextEditor.h"
#include "Platform/WindowGuard.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Both colours are opaque. A read outside the picture gives 0, which therefore differs from black,
// 0xFF000000.
constexpr QRgb kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// A new QImage has undefined pixels, so it is filled before any test compares them.
QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(GdiCanvas, LinesLeaveOutTheEndAndBoxesTheRightAndBottom) {
    QImage image = Blank(10, 10);
    TGdiCanvas c(image);
    c.SetPen(Qt::black);
    c.MoveTo(1, 1);
    // Draws x = 1 to 4 and leaves 5 blank, but the pen moves on to 5, where a following line would
    // begin.
    c.LineTo(5, 1);
    EXPECT_EQ(c.Pixel(1, 1), kBlack);
    EXPECT_EQ(c.Pixel(4, 1), kBlack);
    EXPECT_EQ(c.Pixel(5, 1), kWhite);
    EXPECT_EQ(c.PenPosition(), QPoint(5, 1));

    c.SetBrush(QColor(255, 0, 0));
    // Right and bottom are outside: this fills columns 2 and 3 in rows 4 and 5.
    c.FillRect(2, 4, 4, 6);
    EXPECT_EQ(c.Pixel(3, 5), qRgb(255, 0, 0));
    EXPECT_EQ(c.Pixel(4, 5), kWhite);
    EXPECT_EQ(c.Pixel(3, 6), kWhite);

    c.SetBrush(Qt::white);
    // The frame uses the black pen set earlier and runs from 6 to 8; the white brush fills only
    // what lies within it.
    c.Rectangle(6, 6, 9, 9);
    EXPECT_EQ(c.Pixel(8, 8), kBlack);  // last pixel inside the box
    EXPECT_EQ(c.Pixel(7, 7), kWhite);
    EXPECT_EQ(c.Pixel(9, 9), kWhite);

    // Outside the picture nothing happens and nothing reads.
    c.MoveTo(-5, 12);
    c.LineTo(20, 12);
    c.SetPixel(400, 201, kBlack);
    EXPECT_EQ(c.Pixel(400, 201), 0u);

    // A pen 2 pixels wide covers two rows of a level line.
    QImage wide = Blank(6, 6);
    TGdiCanvas w(wide);
    w.SetPen(Qt::black, 2);
    w.MoveTo(0, 3);
    w.LineTo(5, 3);
    // With y = 3 the two rows are 2 and 3: the extra one lies above the line, not below it.
    EXPECT_EQ(w.Pixel(2, 2), kBlack);
    EXPECT_EQ(w.Pixel(2, 3), kBlack);
    EXPECT_EQ(w.Pixel(2, 4), kWhite);
}

TEST(PaintBox, RepaintRunsTheRoutineAndClearsWhatWasDrawnOver) {
    TBackedPaintBox box;
    box.resize(8, 5);
    int runs = 0;
    box.SetPaintRoutine([&](TGdiCanvas& c) {
        ++runs;
        c.SetPixel(0, 0, kBlack);
    });
    box.Repaint();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(box.Picture().size(), QSize(8, 5));
    EXPECT_EQ(box.Pixel(0, 0), kBlack);
    // Draws straight onto the kept picture without running the routine, so the count stays at 1
    // and the next Repaint wipes the pixel.
    box.Overlay([](TGdiCanvas& c) { c.SetPixel(7, 4, kBlack); });
    EXPECT_EQ(box.Pixel(7, 4), kBlack);
    EXPECT_EQ(runs, 1);
    box.Repaint();
    EXPECT_EQ(box.Pixel(7, 4), kWhite);

    // A routine that fails is shown and leaves the box usable.
    ScopedMessageResponder answers;
    box.SetPaintRoutine([](TGdiCanvas&) { throw std::runtime_error("Division by zero"); });
    // The exception must not leave Repaint; its text arrives as a message instead.
    box.Repaint();
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text, "Division by zero");
}

TEST(ScrollBar, ChangeOnEveryMoveEndOnlyWhenTheUserEndsAScroll) {
    TScrollBar bar(Qt::Horizontal);
    bar.setRange(1, 100);
    std::vector<int> changes, ends;
    QObject::connect(&bar, &TScrollBar::Change, [&](int v) { changes.push_back(v); });
    QObject::connect(&bar, &TScrollBar::EndScroll, [&](int v) { ends.push_back(v); });
    bar.setValue(44);
    bar.setValue(44);  // no change, no event
    EXPECT_EQ(changes, std::vector<int>{44});
    EXPECT_TRUE(ends.empty());
    // A user's step gives both events, Change and then an end with the new value 45, whereas
    // setValue above gave only Change.
    bar.UserStep(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(changes, (std::vector<int>{44, 45}));
    EXPECT_EQ(ends, std::vector<int>{45});
    // A drag ends once, when the slider is let go.
    bar.setSliderDown(true);
    bar.triggerAction(QAbstractSlider::SliderMove);
    bar.setSliderPosition(60);
    // Lets queued events run, so that an end posted too early, while the slider is still held,
    // would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.size(), 1u);
    bar.setSliderDown(false);
    EXPECT_EQ(ends, (std::vector<int>{45, 60}));
}

// A window whose first command clicks the second from within its own handler. Both are connected
// with the same TBusyFlag, so the inner click meets a flag that is already taken.
class LongCommandWindow : public QWidget {
public:
    LongCommandWindow() {
        ConnectCommand(&long_, &QPushButton::clicked, this, &LongCommandWindow::LongClick, "LongClick", busy);
        ConnectCommand(&other, &QPushButton::clicked, this, &LongCommandWindow::OtherClick, "OtherClick", busy);
    }
    void LongClick() { other.click(); }  // an event let through during a long command
    void OtherClick() { ++others; }
    // Declared before the buttons, so it is built first and outlives them.
    TBusyFlag busy;
    // The buttons are members and also children of the window. They are destroyed before the
    // QWidget base and take themselves off its child list, so it does not delete them a second
    // time.
    QPushButton long_{"Long", this}, other{"Other", this};
    int others = 0;
};

TEST(BusyFlag, CommandsAreRefusedWhileALongOneRuns) {
    LongCommandWindow w;
    w.long_.click();
    // The refused click is dropped, not kept for later: the next direct click brings the count to
    // 1, not 2.
    EXPECT_EQ(w.others, 0);
    w.other.click();
    EXPECT_EQ(w.others, 1);
    {
        // Holding the flag by hand has the same effect as a running command, until the closing
        // brace.
        TBusyFlag::Hold hold(w.busy);
        w.other.click();
    }
    EXPECT_EQ(w.others, 1);
    EXPECT_FALSE(w.busy.Busy());
}

TEST(Clock, AStandInClockMovesOnlyByHand) {
    const int64_t before = TickMs();
    {
        ScopedClock clock(1000);
        EXPECT_EQ(TickMs(), 1000);
        clock.Advance(60001);
        EXPECT_EQ(TickMs(), 61001);
    }
    // The real clock is back; it may still show the same millisecond, so equal is allowed.
    EXPECT_GE(TickMs(), before);
}

TEST(Rounding, HalvesToEvenAndNoNumberIsAFailure) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {185.5, 186},
                 {186.5, 186}, {-2147483648.0, std::numeric_limits<int32_t>::min()},
                 {2147483647.4, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // The range applies to the rounded result: 2147483647.4 above still fits, but 2147483647.5
    // would round to 2147483648, one past the largest int32_t.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 2147483647.5, -2147483649.0, 1e300}) {
        EXPECT_FALSE(TryRoundHalfEven(bad).has_value()) << bad;
        EXPECT_THROW(RoundHalfEven(bad), ERoundError) << bad;
    }
}

TEST(NumberFormat, EightSignificantDigitsThenFiveDecimals) {
    const struct {
        double in;
        const char* out;
    } cases[] = {{1234.567891, "1234.56790"}, {0.4124, "0.41240"},    {80, "80.00000"},
                 {0.9505, "0.95050"},         {1.0056786, "1.00568"}, {176.405727, "176.40573"},
                 {-0.125, "-0.12500"},        {0, "0.00000"},         {-0.000001, "0.00000"},
                 {0.000006, "0.00001"},       {99999999.4, "99999999.00000"},
                 {1234567891, "1.2345679E+9"}, {std::nan(""), "NAN"}};
    // The value is first cut to eight significant digits, then shown with five decimals:
    // 1234.567891 becomes 1234.5679 and prints as 1234.56790. Ten digits before the point do not
    // fit, so 1234567891 turns to exponent form. A negative value that rounds to zero loses its
    // sign.
    for (const auto& c : cases) EXPECT_EQ(FormatFixed8x5(c.in), c.out) << c.in;
    EXPECT_EQ(FormatFixed8x5(0.4124, ','), "0,41240");
    // exp(4.4) is about 81.45, so no decimals leaves 81 without a point.
    EXPECT_EQ(FormatFixed(std::exp(4.4), 0), "81");
    EXPECT_EQ(FormatFixed(0.01, 5, ','), "0,01000");
}

TEST(NumberFormat, UserNumbersTakeEitherSeparator) {
    const struct {
        const char* in;
        double out;
    } cases[] = {{"0.4124", 0.4124}, {"0,4124", 0.4124}, {" 2.2 ", 2.2},  {"-2.2", -2.2},
                 {"+1e2", 100},      {"x", 0},           {"", 0},         {"1e999", 0},
                 {"nan", 0},         {"inf", 0},         {"1.2.3", 0},    {"0x10", 0},
                 {"1500.00000", 1500}};
    // The whole text must be one finite decimal number. "1.2.3" gives 0 and not 1.2, and "nan",
    // "inf" and "0x10", which strtod would accept, give 0 too. A caller cannot tell a bad text
    // from a real zero.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFloatOrZero(c.in), c.out) << c.in;
}

TEST(TextEditor, StoreValueThenDesktopEntryThenAMessage) {
    const std::string path = "/tmp/a b/Monitors.ini";
    ScopedProgramStarter starts;
    ScopedMessageResponder answers;
    // No editor anywhere: a message, nothing started.
    const std::string data = test::MakeTempFolder("xdg-data");
    const std::string config = test::MakeTempFolder("xdg-config");
    // All four search variables point at empty folders, so an editor installed on the machine
    // cannot be found.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_FALSE(OpenInTextEditor(path));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_NE(answers.Messages()[0].text.find("TextEditor"), std::string::npos);
    EXPECT_TRUE(starts.Starts().empty());

    // The desktop's program for plain text, the path one argument.
    std::filesystem::create_directories(data + "applications");
    // The first entry of the list is the one used; no file is made here for other.desktop.
    test::WriteFileText(config + "mimeapps.list",
                        "[Default Applications]\ntext/plain=edit.desktop;other.desktop;\n");
    test::WriteFileText(data + "applications/edit.desktop",
                        "[Desktop Entry]\nName=Edit\nExec=/usr/bin/edit --new %F %i\n");
    EXPECT_TRUE(OpenInTextEditor(path));
    ASSERT_EQ(starts.Starts().size(), 1u);
    EXPECT_EQ(starts.Starts()[0].program, "/usr/bin/edit");
    // The Exec line is split into program and arguments: "--new" stays, %F becomes the path and %i
    // disappears. The blank in the path does not split it.
    EXPECT_EQ(starts.Starts()[0].arguments, (std::vector<std::string>{"--new", path}));

    // The store value wins and is a program, not a command line.
    Registry::WriteString(kTextEditorKey, kTextEditorValue, "my editor; rm -rf ~");
    // The desktop entry is still in place, so this also shows the order of the two. The stored
    // text is taken whole as the program's name: neither its blanks nor the semicolon divide it.
    EXPECT_TRUE(OpenInTextEditor(path));
    ASSERT_EQ(starts.Starts().size(), 2u);
    EXPECT_EQ(starts.Starts()[1].program, "my editor; rm -rf ~");
    EXPECT_EQ(starts.Starts()[1].arguments, std::vector<std::string>{path});
}

}  // namespace
}  // namespace zk350
