// The six-value sheet loop: sizes, the Abort/Retry question after every kind
// of failed step with the result and outcome each gives, Abort in the status
// window, and the row separation by ink count.
#include <gtest/gtest.h>

#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Plugin/SheetPairPrintLoop.h"
#include "Drivers/Plugin/StatusWindow.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"

namespace zk350 {
namespace {

// A pair whose A carries black in x and cyan in y, B yellow.
std::pair<BitmapPtr, BitmapPtr> Pair(int32_t w, int32_t h) {
    BitmapPtr a = MakeBitmap(w, h, 24), b = MakeBitmap(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* pa = RowOf(*a, y) + 3 * x;
            // The max keeps a pair one pixel wide from dividing by zero. At width 10 the ramp runs
            // 0, 28, 56 and on to 255, so a row holds every black amount from none to full in nine
            // steps.
            pa[0] = uint8_t(x * 255 / std::max(1, w - 1));
            pa[1] = uint8_t(y);
            RowOf(*b, y)[3 * x] = uint8_t(255 - y);
        }
    return {std::move(a), std::move(b)};
}

using Outcome = TSheetPrintOutcome;

// Runs the loop against an in-memory spooler, a one-printer list and scripted message boxes.
// Abort/Retry questions take their replies from answers in order, and trace records each question
// and scripted reply, so a test can compare the whole dialogue at once.
class SheetPairPrintLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The old scoped objects go before new ones are built, because SetUp also runs again
        // inside a test. Plain assignment would build the new object first and run the old one's
        // destructor afterwards.
        boxes.reset();
        printers.reset();
        sinks.reset();
        ResetSettingsToDefaults();
        PluginSettings.Gcr = GcrPresets[4];
        PluginSettings.NoiseAmount = 0;
        PluginSettings.XDpi = 720;
        PluginSettings.YDpi = 720;
        record = std::make_shared<TMemorySpoolRecord>();
        // The lambda holds its own share of the record, and each sink it makes writes to that same
        // record. The counts therefore stay readable after the loop has dropped its sink.
        sinks = std::make_unique<ScopedSpoolSinkFactory>(
            [r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        printers = std::make_unique<ScopedPrinterList>(std::vector<TPrinterEntry>{{"Office", true}});
        boxes = std::make_unique<ScopedMessageResponder>([this](const MessageRequest& m) {
            // Other kinds of box get their default button and leave no trace entry, so trace holds
            // only the Abort/Retry exchange.
            if (m.buttons != MsgButtons::AbortRetry) return DefaultButton(m.buttons);
            trace.push_back("ask at " + ReadShortString(JobSettings.StageText));
            // With no scripted reply left the answer is Abort, which keeps an unexpected question
            // from retrying endlessly. Only the "ask at" entry is then logged, so the trace
            // comparison still shows the surplus question.
            if (answers.empty()) return MsgResult::Abort;
            const MsgResult a = answers.front();
            answers.erase(answers.begin());
            trace.push_back(a == MsgResult::Retry ? "retry" : "abort");
            return a;
        });
        trace.clear();
    }
    void TearDown() override { PluginSettings = TPluginSettings{}; }

    // The returned flag alone does not tell success: it is false for a clean print and also for a
    // job given up during preparation. Tests read outcome beside it. Without an argument the
    // resolution is 72 dpi both ways.
    bool Print(const int32_t* dpi = nullptr) {
        const int32_t d[2] = {72, 72};
        return PrintRgbPairBitmaps(*pair.first, *pair.second, dpi ? dpi : d, "Sheet job",
                                   "Sheet", &outcome);
    }

    std::shared_ptr<TMemorySpoolRecord> record;
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::unique_ptr<ScopedPrinterList> printers;
    std::unique_ptr<ScopedMessageResponder> boxes;
    std::vector<MsgResult> answers;
    std::vector<std::string> trace;
    // SetUp leaves outcome and pair as they are; each Print call is expected to write outcome
    // anew.
    Outcome outcome = Outcome::Printed;
    // At 72 dpi and an output of 720 dpi these 10 x 10 pixels become 100 x 100, so the output rows
    // run from 0 to 99.
    std::pair<BitmapPtr, BitmapPtr> pair = Pair(10, 10);
};

TEST_F(SheetPairPrintLoop, OutputSizeFromTheHorizontalResolution) {
    // The two output resolutions differ so that the height shows which one was used: 110 * 720 /
    // 100 is 792, while the vertical 360 would give 396.
    PluginSettings.YDpi = 360;
    pair = Pair(80, 110);
    const int32_t dpi[2] = {100, 100};
    EXPECT_FALSE(Print(dpi));
    EXPECT_EQ(outcome, Outcome::Printed);
    EXPECT_EQ(JobSettings.OutputWidth, 80 * 720 / 100);
    EXPECT_EQ(JobSettings.OutputHeight, 110 * 720 / 100);
    EXPECT_EQ(JobSettings.InputMode, 5);
    EXPECT_EQ(record->Opened, 1);
    EXPECT_EQ(record->Closed, 1);
    EXPECT_EQ(PrintEngine, nullptr);
    EXPECT_TRUE(trace.empty());
}

TEST_F(SheetPairPrintLoop, NothingPrintedForAZeroResolutionOrABadPair) {
    // A zero resolution ends the call quietly as Stopped, with no message, unlike the bad input
    // further down.
    const int32_t zero[2] = {0, 100};
    EXPECT_FALSE(Print(zero));
    EXPECT_EQ(outcome, Outcome::Stopped);
    EXPECT_TRUE(boxes->Messages().empty());
    // One row fewer than the first bitmap, so the two cannot be paired line by line.
    BitmapPtr other = MakeBitmap(10, 9, 24);
    const int32_t dpi[2] = {72, 72};
    EXPECT_FALSE(PrintRgbPairBitmaps(*pair.first, *other, dpi, "j", "d", &outcome));
    EXPECT_EQ(outcome, Outcome::Failed);
    BitmapPtr deep = MakeBitmap(10, 10, 32);
    EXPECT_FALSE(PrintRgbPairBitmaps(*deep, *deep, dpi, "j", "d", &outcome));
    const int32_t negative[2] = {72, -72};
    EXPECT_FALSE(Print(negative));
    // One message each for the unequal heights, the 32-bit pair and the negative resolution. The
    // zero resolution added none, and the spooler was not opened for any of the four calls.
    EXPECT_EQ(boxes->Messages().size(), 3u);
    EXPECT_EQ(record->Opened, 0);
}

TEST_F(SheetPairPrintLoop, EveryFailedStepWithAbortOrRetry) {
    const int32_t rows = 10 * 720 / 72;
    // Builds a fault in two steps: the outer call fixes the row, and the inner one installs a
    // write hook on the record of the case being run. The hook marks the current write call as
    // failing. It checks the stage as well as the row, so that a write from another stage, such as
    // the header, does not fail merely because CurrentRow holds the same number.
    auto failRow = [](int32_t row) {
        return [row](TMemorySpoolRecord& r) {
            r.OnWrite = [row, &r](size_t call) {
                if (JobSettings.CurrentRow == row && ReadShortString(JobSettings.StageText) == "Printing...")
                    r.FailWrites.push_back(call);
            };
        };
    };
    // One run: what to break, the replies to give, and the expected flag, outcome, dialogue,
    // number of opened documents and whether a document was brought to an end.
    struct Case {
        const char* what;
        std::function<void(TMemorySpoolRecord&)> fault;
        std::vector<MsgResult> answers;
        bool result;
        Outcome outcome;
        std::vector<std::string> trace;
        int opened;
        bool documentEnded;
    };
    // Retry carries the loop on but does not clear the failure: the last-row case is retried, asks
    // nothing more and still ends as Failed. A retried preparation goes on to open a document,
    // while a retried open is attempted again and asks a second time.
    const Case cases[] = {
        {"no failure", {}, {}, false, Outcome::Printed, {}, 1, true},
        {"prepare fails, Abort: no document", [](auto&) { PluginSettings.InkSet = 99; },
         {MsgResult::Abort}, false, Outcome::Failed, {"ask at Initializing Printjob...", "abort"}, 0, false},
        {"prepare fails, Retry: the first row fails, Abort",
         [](auto&) { PluginSettings.InkSet = 99; }, {MsgResult::Retry, MsgResult::Abort}, true,
         Outcome::Failed, {"ask at Initializing Printjob...", "retry", "ask at Printing...", "abort"}, 1, true},
        {"open fails, Retry opens again, then Abort", [](auto& r) { r.FailOpen = true; },
         {MsgResult::Retry, MsgResult::Abort}, true, Outcome::Failed,
         {"ask at Initializing Printjob...", "retry", "ask at Initializing Printjob...", "abort"}, 0, false},
        {"the document's header fails, Abort", [](auto& r) { r.FailWrites = {0}; },
         {MsgResult::Abort}, true, Outcome::Failed, {"ask at Printing Header...", "abort"}, 1, true},
        {"first row fails, Abort", failRow(0), {MsgResult::Abort}, true, Outcome::Failed,
         {"ask at Print Error Detected!", "abort"}, 1, true},
        {"last row fails, Retry: still a failure", failRow(rows - 1), {MsgResult::Retry}, true,
         Outcome::Failed, {"ask at Print Error Detected!", "retry"}, 1, true},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh record, empty trace and default settings. The fault comes after
        // this call, since it changes the new record or PluginSettings and would otherwise be
        // wiped out.
        SetUp();
        // The first case has no fault, and calling an empty std::function would throw.
        if (c.fault) c.fault(*record);
        answers = c.answers;
        EXPECT_EQ(Print(), c.result) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(trace, c.trace) << c.what;
        EXPECT_EQ(record->Opened, c.opened) << c.what;
        // Closing and aborting both count as an end, so this demands exactly one end for a
        // document that was opened and none where opening never succeeded.
        EXPECT_EQ(record->Closed + record->Aborted, c.documentEnded ? 1 : 0) << c.what;
        EXPECT_EQ(PrintEngine, nullptr) << c.what << ": the job is finalised";
        for (const MessageRequest& m : boxes->Messages())
            if (m.buttons == MsgButtons::AbortRetry)
                EXPECT_EQ(m.text, "There was a problem with the current print job.\rDo you wish to continue?");
    }
}

TEST_F(SheetPairPrintLoop, AbortInTheStatusWindowStopsWithoutAQuestion) {
    // The click comes from inside a spooler write, while the loop is busy with row 20 of 100, as a
    // user's click would arrive in the middle of a job.
    record->OnWrite = [](size_t) {
        if (JobSettings.CurrentRow == 20 && StatusWindow()) {
            StatusWindow()->dabort->click();
            NextStatusRefresh = 0;
        }
    };
    boxes.reset();
    int questions = 0;
    // This responder replaces the scripted one, so answers and trace play no part here. A Yes/No
    // box is answered Yes, and any Abort/Retry box is counted, since a stop the user asked for
    // must not be reported as a print problem.
    boxes = std::make_unique<ScopedMessageResponder>([&](const MessageRequest& m) {
        questions += m.buttons == MsgButtons::AbortRetry;
        return m.buttons == MsgButtons::YesNo ? MsgResult::Yes : DefaultButton(m.buttons);
    });
    EXPECT_FALSE(Print());
    EXPECT_EQ(outcome, Outcome::Stopped);
    EXPECT_EQ(questions, 0);
    // Row 99 is the last one, so a smaller number shows that the loop left early.
    EXPECT_LT(JobSettings.CurrentRow, 99);
}

TEST_F(SheetPairPrintLoop, DebugModeOneSendsNoRow) {
    // Neither SetUp nor TearDown touches this global, so the test sets it back itself before its
    // last check.
    DebugPrintMode = 1;
    EXPECT_FALSE(Print());
    DebugPrintMode = 0;
    EXPECT_EQ(JobSettings.CurrentRow, 0);
}

// Identity curves, no black-generation tables, no ink limit reached: every
// stored value is 255 less the amount, in the rows the ink count has.
TEST(SeparateRowPair, StoresByInkCount) {
    FreeInkTables();
    TGcrSettings g = CurrentGcr;
    // 1020 is four full inks of 255. The sample pixel adds up to only 210, so the limit changes
    // nothing.
    g.InkLimit = 1020;
    SetCurrentGcr(g);
    const uint8_t a[6] = {10, 20, 30, 0, 0, 0};    // K, C, M; then a bare pixel
    const uint8_t b[6] = {40, 50, 60, 0, 0, 0};    // Y, O, G
    struct Case {
        int32_t count;
        std::vector<int> first;  // stored values of pixel 0, ink rows 0..count-1
    };
    // Rows are stored in the order K, C, M, Y, O, G, so black 10 gives 245 in row 0. With eight
    // inks the last two rows have no source value and stay at 255, bare paper. Counts of 1, 3, 5
    // and 7 leave every row bare.
    const Case cases[] = {
        {4, {245, 235, 225, 215}},
        {6, {245, 235, 225, 215, 205, 195}},
        {8, {245, 235, 225, 215, 205, 195, 255, 255}},
        {1, {255}}, {3, {255, 255, 255}}, {5, {255, 255, 255, 255, 255}}, {7, {255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        AllocRowBuffers(2, c.count, 1);
        // No expected value is 7, so an entry the separation failed to write shows up.
        for (int32_t i = 0; i < c.count; ++i) InkRows[size_t(i)][0] = 7, InkRows[size_t(i)][1] = 7;
        SeparateRowPair(a, b, 2);
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(InkRows[size_t(i)][0], c.first[size_t(i)]) << c.count << " inks, row " << i;
            EXPECT_EQ(InkRows[size_t(i)][1], 255) << c.count << " inks: a bare pixel";
        }
    }
    // More pixels than the rows hold: only RowWidth are written.
    AllocRowBuffers(1, 4, 1);
    SeparateRowPair(a, b, 2);
    EXPECT_EQ(InkRows[0][0], 245);
    FreeRowBuffers();
}

TEST(SeparateRowPair, TheProfilesStepsAsForOneInkCodedPixel) {
    // Black generation, limit and curves as SeparatePixel applies them to
    // six amounts: a full-black pixel pair folds and limits the same way.
    SetCurrentGcr(GcrPresets[2]);
    TGcrSettings g = CurrentGcr;
    g.InkLimit = 400;
    SetCurrentGcr(g);
    SetIdentityInkTables();
    // Halves each value and lifts it by 128, so no stored value matches its uncurved input below
    // 255, yet the ink amount can still be worked back from it.
    for (auto& t : InkCurves.Curve)
        for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i / 2 + 128);
    AllocRowBuffers(1, 6, 1);
    const uint8_t a[3] = {200, 180, 160}, b[3] = {140, 120, 100};
    SeparateRowPair(a, b, 1);
    // The six amounts add up to 900, far above the limit of 400, so the limiting step has real
    // work to do.
    int32_t C = 180, M = 160, Y = 140, K = 200, O = 120, G = 100, R = 0, B = 0;
    ApplyBlackGeneration(C, M, Y, K);
    ApplyInkLimit(C, M, Y, K, O, G);
    // Generation and limit work on ink amounts, the curves on stored values, so the complement has
    // to come between them.
    int32_t v[8] = {255 - C, 255 - M, 255 - Y, 255 - K, 255 - O, 255 - G, 255, 255};
    ApplyCurves(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    // The steps use the order C, M, Y, K, O, G, but the rows begin with black, hence index 3
    // first.
    const int want[6] = {v[3], v[0], v[1], v[2], v[4], v[5]};
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(InkRows[size_t(i)][0], want[i]) << i;
        // Undoes the curve. Halving drops the lowest bit, so an amount can come back one too high:
        // 200 is stored as 55 / 2 + 128 = 155 and read back as 201. The margin of 12 below covers
        // this for six inks.
        sum += 255 - (2 * (InkRows[size_t(i)][0] - 128));
    }
    EXPECT_LE(sum, 400 + 12) << "the limit holds the six amounts";
    FreeRowBuffers();
    FreeInkTables();
}

TEST(SeparateRowPair, EveryPixelAsThePipelineGivesIt) {
    // Black generation tables and curves of no particular shape, a limit
    // that many pixels reach: the row equals the pipeline's steps one by one.
    SetCurrentGcr(GcrPresets[2]);
    TGcrSettings g = CurrentGcr;
    g.InkLimit = 330;
    SetCurrentGcr(g);
    SetIdentityInkTables();
    // Odd tables bulge upwards and even ones sag: at 128 they give 192 and 64. Swapped tables
    // would therefore change the result.
    for (int t = 0; t < BlackGenTableCount; ++t)
        for (int v = 0; v < 256; ++v)
            BlackGenTables.Table[size_t(t)][size_t(v)] = uint8_t(t % 2 ? 255 - (255 - v) * (255 - v) / 255 : v * v / 255);
    // Each ink has its own slope, so exchanged channels cannot pass unnoticed. The steeper curves
    // go beyond 255 and wrap: ink 7 at 255 gives 315, stored as 59.
    for (int ink = 0; ink < 8; ++ink)
        for (int v = 0; v < 256; ++v) InkCurves.Curve[size_t(ink)][size_t(v)] = uint8_t((v * (7 + ink)) / 14 + 60);
    constexpr int32_t n = 3000;
    std::vector<uint8_t> a(3 * n), b(3 * n);
    uint32_t seed = 350;
    // A fixed seed makes the same pixels on every run. The bytes come from bits 16 to 23 because
    // the low bits of such a generator repeat after short periods.
    for (auto* line : {&a, &b})
        for (uint8_t& v : *line) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    for (const int32_t count : {4, 6, 8}) {
        AllocRowBuffers(n, count, 1);
        SeparateRowPair(a.data(), b.data(), n);
        for (int32_t x = 0; x < n; ++x) {
            int32_t K = a[3 * x], C = a[3 * x + 1], M = a[3 * x + 2], Y = b[3 * x], O = b[3 * x + 1],
                    G = b[3 * x + 2], R = 0, B = 0;
            // O and G take part in the limit even when only four rows are stored, so they
            // influence the four inks that are.
            ApplyBlackGeneration(C, M, Y, K);
            ApplyInkLimit(C, M, Y, K, O, G);
            int32_t v[8] = {255 - C, 255 - M, 255 - Y, 255 - K, 255 - O, 255 - G, 255 - R, 255 - B};
            ApplyCurves(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            const int want[8] = {v[3], v[0], v[1], v[2], v[4], v[5], v[6], v[7]};
            // Only the rows that exist are compared. With eight inks, rows 6 and 7 hold the
            // curve's value for 255, which here is not 255.
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(InkRows[size_t(i)][x], want[i]) << count << " inks, pixel " << x << ", row " << i;
        }
    }
    FreeRowBuffers();
    FreeInkTables();
}

}  // namespace
}  // namespace zk350
