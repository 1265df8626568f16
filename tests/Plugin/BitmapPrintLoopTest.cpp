// The bitmap print loop: sizes and source rows, the Abort/Retry question after
// every kind of failed step, the GMA flag around the print, and handles that
// name no bitmap.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// Builds the length-prefixed string that the plugin calls take: one length byte, room for 255
// characters, and zeros after the text.
std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(256, 0);
    WriteShortString(t.data(), 255, s);
    return t;
}

using Bitmap = std::unique_ptr<ZkBitmap, void (*)(ZkBitmap*)>;

// An ink-coded bitmap: black ramp along the row, the row number in cyan.
Bitmap InkBitmap(int32_t w, int32_t h) {
    Bitmap b(NewBitmap(w, h, 32), &DeleteBitmap);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The row offset is computed in 64 bits, so a large height times stride cannot
            // overflow.
            uint8_t* p = b->Pixels + int64_t{y} * b->Stride + 4 * x;
            // The ramp runs from 0 to 255 over the row: with 10 pixels, x = 4 gives 4 * 255 / 9 =
            // 113 and x = 9 gives 255. The max keeps a bitmap one pixel wide from dividing by
            // zero.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0;
            p[3] = 0x03;
        }
    return b;
}

// The expected values fit r * (H - 1) / (OutH - 1) rounded down, so the first and last output rows
// take the first and last source rows. For 50 rows made into 500, row 10 gives 490 / 499 = 0 and
// row 11 gives 539 / 499 = 1. With a single output row that divisor would be zero, and source row
// 0 is expected.
TEST(SourceRows, OfTheOutputRows) {
    struct Case {
        int32_t r, H, OutH, s;
    };
    const Case cases[] = {
        {0, 50, 500, 0},  {10, 50, 500, 0}, {11, 50, 500, 1}, {498, 50, 500, 48},
        {499, 50, 500, 49}, {0, 7, 2, 0},   {1, 7, 2, 6},     {0, 1, 1, 0},
        {0, 9, 1, 0},     {5, 1, 720, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceRowOf(c.r, c.H, c.OutH), c.s) << c.r << " of " << c.OutH << ", H " << c.H;
}

TEST(CopyAs32, EveryFormatOfTheHeader) {
    // Entries hold red, green and blue from the high byte down, while the copy stores blue first:
    // index 1, 0x00445566, comes out as 66 55 44 00.
    const uint32_t palette[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    uint8_t one[4] = {0x80};           // 1 bit: pixel 0 is index 1
    uint8_t four[4] = {0x32};          // 4 bits: indexes 3, 2
    uint8_t eight[4] = {2, 0};
    uint8_t bgr[4] = {1, 2, 3};
    uint8_t bgra[4] = {1, 2, 3, 0x45};
    struct Case {
        int32_t bits;
        uint8_t* pixels;
        int32_t width;
        std::vector<uint8_t> first;  // the copy's first pixel
    };
    // Only the 32-bit source carries its fourth byte over (0x45); the other depths get 0 there.
    const Case cases[] = {
        {1, one, 1, {0x66, 0x55, 0x44, 0}},   {4, four, 2, {0xCC, 0xBB, 0xAA, 0}},
        {8, eight, 2, {0x99, 0x88, 0x77, 0}}, {24, bgr, 1, {1, 2, 3, 0}},
        {32, bgra, 1, {1, 2, 3, 0x45}},
    };
    for (const Case& c : cases) {
        // One row with a stride of 4, so each sample array is exactly one padded row.
        ZkBitmap host{sizeof(ZkBitmap), c.width, 1, c.bits, 4, c.pixels, palette, 4, nullptr, nullptr};
        // Taken before the call, to show that the conversion works on its own memory and leaves
        // the source as it was.
        const std::vector<uint8_t> before(c.pixels, c.pixels + 4);
        Bitmap copy(CopyAs32(&host), &DeleteBitmap);
        ASSERT_NE(copy, nullptr) << c.bits;
        EXPECT_EQ(copy->BitsPerPixel, 32);
        EXPECT_EQ(std::vector<uint8_t>(copy->Pixels, copy->Pixels + 4), c.first) << c.bits << " bits";
        EXPECT_EQ(std::vector<uint8_t>(c.pixels, c.pixels + 4), before) << "the host's pixels stay";
    }
    // Handles that name no readable bitmap.
    ZkBitmap good{sizeof(ZkBitmap), 1, 1, 24, 4, bgr, nullptr, 0, nullptr, nullptr};
    // Each change is made to a fresh copy of a valid handle, so a refusal comes from that change
    // alone. The result is wrapped in Bitmap so that a copy made against expectation is still
    // freed.
    auto refused = [&](auto change) {
        ZkBitmap b = good;
        change(b);
        return Bitmap(CopyAs32(&b), &DeleteBitmap) == nullptr;
    };
    EXPECT_TRUE(CopyAs32(nullptr) == nullptr);
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.StructSize = 12; }));
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.Width = 0, b.Height = 0; }));
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.Height = -3; }));
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.BitsPerPixel = 16; }));
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.BitsPerPixel = 8; }));  // no palette
    // One pixel of 24 bits needs 3 bytes, so a stride of 2 cannot hold the row.
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.Stride = 2; }));
    EXPECT_TRUE(refused([](ZkBitmap& b) { b.Pixels = nullptr; }));
}

// Runs whole print jobs with no printer: the spooler writes into a record in memory, the printer
// list is made up, and message boxes are answered from a script. A test sets faults on the record
// and answers for the Abort/Retry question, calls Rip or PrintInkBitmap, then reads the record,
// the messages and the global JobSettings.
class BitmapPrintLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // Scoped stand-ins nest: the old ones go before new ones come.
        boxes.reset();
        printers.reset();
        sinks.reset();
        ResetSettingsToDefaults();
        PluginSettings.Gcr = GcrPresets[4];
        PluginSettings.NoiseAmount = 0;
        // At 720 dpi a bitmap of 72 dpi grows tenfold, so 10 source rows become 100 output rows.
        PluginSettings.XDpi = 720;
        PluginSettings.YDpi = 720;
        record = std::make_shared<TMemorySpoolRecord>();
        // The factory holds its own share of the record and hands it to each sink, so counts from
        // several jobs in a test add up in one place.
        sinks = std::make_unique<ScopedSpoolSinkFactory>(
            [r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        printers = std::make_unique<ScopedPrinterList>(std::vector<TPrinterEntry>{{"Office", true}});
        boxes = std::make_unique<ScopedMessageResponder>([this](const MessageRequest& m) {
            // Only the Abort/Retry box counts as a question; other boxes get their default button
            // at once.
            if (m.buttons != MsgButtons::AbortRetry) return DefaultButton(m.buttons);
            ++questions;
            // Reads the flag in the middle of the print, the only moment when a temporary change
            // to it can be seen.
            disabledAtQuestion = PluginSettings.Gma.Disabled;
            if (onQuestion) onQuestion();
            // Abort once the script runs out, so a fault that keeps coming back cannot make the
            // job retry for ever.
            if (answers.empty()) return MsgResult::Abort;
            const MsgResult a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    // PluginSettings is global, so values left here would reach the tests that follow.
    void TearDown() override { PluginSettings = TPluginSettings{}; }

    // The result is not a success flag: a whole print gives false, and so does a refused bitmap,
    // while a failed open or row gives true.
    bool Rip(ZkBitmap* b, const int32_t* dpi, uint8_t applyGma = 1) {
        return Plugin_Rip_BMP(b, 5, dpi, applyGma, job.data(), job.data()) != 0;
    }
    size_t Messages(const std::string& start) const {
        size_t n = 0;
        // rfind from position 0 can match only at the very start, so this counts the messages that
        // begin with the text.
        for (const MessageRequest& m : boxes->Messages()) n += m.text.rfind(start, 0) == 0;
        return n;
    }

    // Members are destroyed in reverse order, so boxes go first and sinks last, which is the
    // nesting SetUp keeps as well.
    std::shared_ptr<TMemorySpoolRecord> record;
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::unique_ptr<ScopedPrinterList> printers;
    std::unique_ptr<ScopedMessageResponder> boxes;
    std::vector<MsgResult> answers;
    std::function<void()> onQuestion;
    int questions = 0;
    // -1 means that no question has come since the last reset, so it matches neither state of the
    // flag.
    int disabledAtQuestion = -1;
    const std::vector<uint8_t> job = Text("Loop job");
    const int32_t dpi72[2] = {72, 72};
};

TEST_F(BitmapPrintLoop, ScalesWithTheHorizontalResolutionOfThePrinter) {
    PluginSettings.YDpi = 360;
    Bitmap b = InkBitmap(100, 50);
    EXPECT_FALSE(Rip(b.get(), dpi72));
    // 100 * 720 / 72 = 1000 and 50 * 720 / 72 = 500: the height uses XDpi too. With YDpi, 360
    // here, it would be 250.
    EXPECT_EQ(JobSettings.OutputWidth, 1000);
    EXPECT_EQ(JobSettings.OutputHeight, 500);
    EXPECT_EQ(record->Opened, 1);
    EXPECT_EQ(record->Closed, 1);
    EXPECT_EQ(questions, 0);
    const int32_t dpi100[2] = {100, 100};
    EXPECT_FALSE(Rip(b.get(), dpi100));
    EXPECT_EQ(JobSettings.OutputHeight, 50 * 720 / 100);
    // One row high: the only output row takes the first source row.
    Bitmap row = InkBitmap(10, 1);
    const int32_t dpi720[2] = {720, 720};
    EXPECT_FALSE(Rip(row.get(), dpi720));
    EXPECT_EQ(JobSettings.OutputHeight, 1);
    // The three prints share one record, so its count has reached three.
    EXPECT_EQ(record->Closed, 3);
}

TEST_F(BitmapPrintLoop, ResolutionsThatPrintNothing) {
    Bitmap b = InkBitmap(10, 10);
    const int32_t zero[2] = {0, 72};
    EXPECT_FALSE(Rip(b.get(), zero));
    // A zero resolution ends the call silently, whereas the negative and the null ones below each
    // leave a message.
    EXPECT_TRUE(boxes->Messages().empty());
    const int32_t negative[2] = {72, -72};
    const int32_t tiny[2] = {72, 1};  // 10 rows at 720 dpi: 7200 rows, fine
    const int32_t huge[2] = {1, 1};   // 10 x 720 rows: fine as well
    EXPECT_FALSE(Rip(b.get(), negative));
    EXPECT_FALSE(Rip(b.get(), nullptr));
    EXPECT_EQ(record->Opened, 0);
    EXPECT_EQ(boxes->Messages().size(), 2u);
    // A resolution so fine that the bitmap makes no dot.
    const int32_t fine[2] = {100000, 72};
    // 10 * 720 / 100000 rounds down to a width of 0, so the job is refused with a message before
    // the printer is opened.
    EXPECT_FALSE(Rip(b.get(), fine));
    EXPECT_EQ(record->Opened, 0);
    EXPECT_EQ(boxes->Messages().size(), 3u);
    EXPECT_FALSE(Rip(b.get(), tiny));
    EXPECT_FALSE(Rip(b.get(), huge));
    EXPECT_EQ(record->Closed, 2);
}

TEST_F(BitmapPrintLoop, HandlesThatNameNoBitmap) {
    uint8_t px[4] = {};
    // One handle has no pixels and the other a wrong StructSize; with the null pointer each gives
    // one message, and the printer is not opened.
    ZkBitmap empty{sizeof(ZkBitmap), 0, 0, 32, 0, px, nullptr, 0, nullptr, nullptr};
    ZkBitmap foreign{3, 1, 1, 32, 4, px, nullptr, 0, nullptr, nullptr};
    EXPECT_FALSE(Rip(nullptr, dpi72));
    EXPECT_FALSE(Rip(&empty, dpi72));
    EXPECT_FALSE(Rip(&foreign, dpi72));
    EXPECT_EQ(record->Opened, 0);
    EXPECT_EQ(boxes->Messages().size(), 3u);
}

TEST_F(BitmapPrintLoop, EveryBranchOfTheQuestion) {
    const int32_t rows = 10 * 720 / 72;  // output rows of a 10-row bitmap
    struct Case {
        const char* what;
        std::function<void(TMemorySpoolRecord&)> fault;
        std::vector<MsgResult> answers;
        bool result;
        int questions;
        int opened;
        bool documentEnded;
    };
    // Makes a fault that strikes while one given output row is printing. The hook gets the number
    // of the current write and adds it to FailWrites, so that very write is refused.
    auto failRow = [](int32_t row) {
        return [row](TMemorySpoolRecord& r) {
            r.OnWrite = [row, &r](size_t call) {
                // The stage text is checked as well, so that writes made outside the printing of
                // rows are not hit when CurrentRow happens to hold the same number.
                if (JobSettings.CurrentRow == row && ReadShortString(JobSettings.StageText) == "Printing...")
                    r.FailWrites.push_back(call);
            };
        };
    };
    // Result and questions differ on purpose: a failed prepare with Abort gives false although it
    // asked, while a lost last row gives true although Retry let the job finish.
    const Case cases[] = {
        {"no failure", {}, {}, false, 0, 1, true},
        {"prepare fails, Abort: no document", [](auto&) { PluginSettings.InkSet = 99; },
         {MsgResult::Abort}, false, 1, 0, false},
        {"prepare fails, Retry: the job goes on, its first row fails, Abort",
         [](auto&) { PluginSettings.InkSet = 99; }, {MsgResult::Retry, MsgResult::Abort}, true, 2, 1, true},
        {"open fails, Retry twice, Abort", [](auto& r) { r.FailOpen = true; },
         {MsgResult::Retry, MsgResult::Retry, MsgResult::Abort}, true, 3, 0, false},
        {"first row fails, Abort", failRow(0), {MsgResult::Abort}, true, 1, 1, true},
        {"last row fails, Retry: still true", failRow(rows - 1), {MsgResult::Retry}, true, 1, 1, true},
    };
    Bitmap b = InkBitmap(10, 10);
    for (const Case& c : cases) {
        // Clears what the case before left behind, such as InkSet at 99, and supplies the new
        // record that the fault is then set on.
        SetUp();
        if (c.fault) c.fault(*record);
        answers = c.answers;
        questions = 0;
        EXPECT_EQ(Rip(b.get(), dpi72), c.result) << c.what;
        EXPECT_EQ(questions, c.questions) << c.what;
        EXPECT_EQ(record->Opened, c.opened) << c.what;
        // A document with a refused write is ended by dropping it.
        EXPECT_EQ(record->Closed + record->Aborted, c.documentEnded ? 1 : 0) << c.what;
        for (const MessageRequest& m : boxes->Messages())
            if (m.buttons == MsgButtons::AbortRetry)
                EXPECT_EQ(m.text, "There was a problem with the current print job.\rDo you wish to continue?");
        EXPECT_EQ(PrintEngine, nullptr) << c.what << ": the job is finalised";
    }
    // Each Retry of a refused open tries the open again.
    SetUp();
    record->FailOpen = true;
    answers = {MsgResult::Retry, MsgResult::Retry, MsgResult::Abort};
    EXPECT_TRUE(Rip(b.get(), dpi72));
    // One message for the first try and one for each of the two retries.
    EXPECT_EQ(Messages("Cant Open Printer!"), 3u);
}

// Whether every row printed: a row lost on Retry tells the caller that the
// sheet is not whole.
TEST_F(BitmapPrintLoop, OutcomeSaysWhetherTheSheetPrintedWhole) {
    Bitmap b = InkBitmap(10, 10);
    auto print = [&](const int32_t* dpi) {
        TSheetPrintOutcome outcome = TSheetPrintOutcome::Printed;
        // Called directly because Plugin_Rip_BMP's result cannot tell a stopped sheet from a
        // printed one: both give false.
        PrintInkBitmap(*b, dpi, 5, 0, "Loop job", "Loop job", &outcome);
        return outcome;
    };
    EXPECT_EQ(print(dpi72), TSheetPrintOutcome::Printed);
    SetUp();
    record->OnWrite = [this](size_t call) {
        if (JobSettings.CurrentRow == 30 && ReadShortString(JobSettings.StageText) == "Printing...")
            record->FailWrites.push_back(call);
    };
    answers = {MsgResult::Retry};
    EXPECT_EQ(print(dpi72), TSheetPrintOutcome::Failed);
    SetUp();
    PluginSettings.InkSet = 99;  // the job cannot be prepared
    answers = {MsgResult::Abort};
    EXPECT_EQ(print(dpi72), TSheetPrintOutcome::Failed);
    SetUp();
    const int32_t none[2] = {0, 72};
    // Nothing to print counts as Stopped, not as Failed.
    EXPECT_EQ(print(none), TSheetPrintOutcome::Stopped);
    record->OnWrite = [](size_t) {
        if (JobSettings.CurrentRow == 20 && StatusWindow()) {
            StatusWindow()->dabort->click();
            NextStatusRefresh = 0;
        }
    };
    EXPECT_EQ(print(dpi72), TSheetPrintOutcome::Stopped);
}

TEST_F(BitmapPrintLoop, AbortInTheStatusWindowEndsThePagesWithoutAQuestion) {
    Bitmap b = InkBitmap(10, 10);
    record->OnWrite = [](size_t) {
        if (JobSettings.CurrentRow == 20 && StatusWindow()) {
            StatusWindow()->dabort->click();
            // Makes the next status refresh due at once, so the click is noticed while rows are
            // still left to print.
            NextStatusRefresh = 0;
        }
    };
    // The old responder has to go first: a plain assignment would build the new one while the old
    // still lives, and then destroy them out of nesting order.
    boxes.reset();
    boxes = std::make_unique<ScopedMessageResponder>([this](const MessageRequest& m) {
        questions += m.buttons == MsgButtons::AbortRetry;
        // Yes/No boxes are answered Yes whatever their default, so a request to confirm the abort
        // goes through.
        return m.buttons == MsgButtons::YesNo ? MsgResult::Yes : DefaultButton(m.buttons);
    });
    EXPECT_FALSE(Rip(b.get(), dpi72));
    EXPECT_EQ(questions, 0);
    // The 100 output rows are numbered 0 to 99, so a lower number shows that the printing ended
    // early.
    EXPECT_LT(JobSettings.CurrentRow, 99);
}

TEST_F(BitmapPrintLoop, GamutMappingIsSwitchedAsAskedForThePrintOnly) {
    Bitmap b = InkBitmap(10, 10);
    record->FailOpen = true;  // a question during the print shows the flag
    // All four pairs of old setting and request: during the print the flag must be the opposite of
    // apply, and afterwards it must be back at its old value even though the job was aborted.
    for (uint8_t before : {0, 1})
        for (uint8_t apply : {0, 1}) {
            PluginSettings.Gma.Disabled = before;
            answers = {MsgResult::Abort};
            disabledAtQuestion = -1;
            Rip(b.get(), dpi72, apply);
            EXPECT_EQ(disabledAtQuestion, apply ? 0 : 1);
            EXPECT_EQ(PluginSettings.Gma.Disabled, before);
        }
}

// The loop splits four bytes a pixel: a bitmap of another depth is refused,
// not read past its rows.
TEST_F(BitmapPrintLoop, OnlyThirtyTwoBitBitmapsArePrinted) {
    for (int32_t bits : {24, 8}) {
        // Holds 16 bytes, while four rows of four pixels at four bytes each would take 64; the
        // depth has to be refused before any row is read.
        std::vector<uint8_t> pixels(size_t(4) * 4, 0x80);
        const uint32_t palette[256] = {};
        ZkBitmap b{sizeof(ZkBitmap), 4, 4, bits, 4, pixels.data(), bits == 8 ? palette : nullptr,
                   bits == 8 ? 256 : 0, nullptr, nullptr};
        EXPECT_FALSE(PrintInkBitmap(b, dpi72, 5, 0, "Loop job", "Loop job")) << bits;
    }
    EXPECT_EQ(record->Opened, 0);
    EXPECT_EQ(Messages("Cannot print: the bitmap is not one of 32 bits a pixel."), 2u);
    // Plugin_Rip_BMP converts such a bitmap first and prints it.
    Bitmap b = InkBitmap(4, 4);
    EXPECT_FALSE(PrintInkBitmap(*b, dpi72, 5, 0, "Loop job", "Loop job"));
    EXPECT_EQ(record->Closed, 1);
}

// While a host's job is open, a bitmap print would replace its engine and print
// file: it is refused, and the host's job goes on whole.
TEST_F(BitmapPrintLoop, RefusedWhileAHostsJobIsOpen) {
    Bitmap b = InkBitmap(4, 4);
    const std::vector<uint8_t> row(8, 0), modes(8, 3);
    // The host's calls nest: prepare, open, document, page, rows, then the matching ends in
    // reverse. ASSERT stops the test at the first failure, because each later call relies on the
    // earlier ones.
    ASSERT_EQ(Prepare_PrintJob(8, 2, 8, 2, 5, job.data()), 0);
    ASSERT_EQ(Plugin_OpenPrinter(), 0);
    ASSERT_EQ(Plugin_StartDoc(job.data()), 0);
    ASSERT_EQ(Plugin_StartPage(1), 0);
    ASSERT_EQ(Plugin_PrintRow(row.data(), row.data(), row.data(), modes.data(), 8, 8, -1), 0);
    ASSERT_EQ(Plugin_PrintRow(row.data(), row.data(), row.data(), modes.data(), 8, 8, 0), 0);
    EXPECT_FALSE(Rip(b.get(), dpi72));
    EXPECT_EQ(Messages("Plugin_Rip_BMP was called while a print job was open"), 1u);
    // The inner function refuses by itself, with a message of its own, so a caller that does not
    // come through the plugin call is held back too.
    EXPECT_FALSE(PrintInkBitmap(*b, dpi72, 5, 0, "Loop job", "Loop job"));
    EXPECT_EQ(Messages("Cannot print the bitmap while another print job is open."), 1u);
    // A print of the 4-pixel bitmap would have set this to 4 * 720 / 72 = 40.
    EXPECT_EQ(JobSettings.OutputWidth, 8) << "the host's job record stays";
    // One more row after both refusals shows that the host's engine still works.
    EXPECT_EQ(Plugin_PrintRow(row.data(), row.data(), row.data(), modes.data(), 8, 8, 1), 0);
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    Finalize_PrintJob();
    EXPECT_EQ(record->Opened, 1);
    EXPECT_EQ(record->Closed, 1);
    EXPECT_EQ(questions, 0);
    // Once the host's job is finalised, the bitmap prints.
    EXPECT_FALSE(Rip(b.get(), dpi72));
    EXPECT_EQ(record->Closed, 2);
}

TEST_F(BitmapPrintLoop, ALongJobNameIsCutToTheField) {
    Bitmap b = InkBitmap(4, 4);
    const std::vector<uint8_t> longName = Text(std::string(255, 'n'));
    EXPECT_EQ(Plugin_Rip_BMP(b.get(), 5, dpi72, 1, longName.data(), longName.data()), 0);
    EXPECT_EQ(record->Closed, 1);
    // The first byte is the length, so it may be at most the field size less one; a larger value
    // would make readers run past the field.
    EXPECT_LE(JobSettings.JobName[0], sizeof JobSettings.JobName - 1);
}

}  // namespace
}  // namespace zk350
