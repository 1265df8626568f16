// The job exports called in process: the row protocol, stage texts, the job
// options, spooler failures and every bad call that must fail without harm.
#include <gtest/gtest.h>

#include <QWidget>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <new>
#include <stdexcept>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// Builds the text form the exports take: a length byte followed by the characters, with no
// terminating zero. "job" becomes the four bytes 3, 'j', 'o', 'b'. One byte holds the length, so
// the text may have at most 255 characters.
std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(s.size() + 1);
    t[0] = static_cast<uint8_t>(s.size());
    std::memcpy(t.data() + 1, s.data(), s.size());
    return t;
}

std::string Stage() { return ReadShortString(JobSettings.StageText); }

// Runs the exports against a spooler kept in memory and a fixed printer list. The exports keep
// their state in globals such as JobSettings, PrintEngine and the ink rows, and the tests read
// those directly, next to the bytes and counters in the record.
class JobExports : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToDefaults();
        // A preset is put into the block so that a test can see Prepare copy it into the working
        // record.
        PluginSettings.Gcr = GcrPresets[4];
        // Without noise the separated ink values are exact, so tests can expect 155 for a source
        // amount of 100.
        PluginSettings.NoiseAmount = 0;
        // The record is shared between the fixture and the sinks. The factory holds its own
        // pointer to it, so bytes and counters can still be read after a job has given up its
        // sink.
        record = std::make_shared<TMemorySpoolRecord>();
        sinks = std::make_unique<ScopedSpoolSinkFactory>(
            [r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        printers = std::make_unique<ScopedPrinterList>(
            std::vector<TPrinterEntry>{{"Office", true}});
    }
    void TearDown() override {
        // Ends a job that a test left open, while the memory spooler and the printer list are
        // still in place. The call does no harm when there is no engine.
        Finalize_PrintJob();
        // The debug mode is a global that Finalize is not relied on to reset, and a leftover value
        // would silence the next test's output.
        DebugPrintMode = 0;
    }

    // The default job turns 8 x 4 source pixels into 16 x 8 dots, so one source row serves two
    // output rows. Input mode 5 is the one the tests use for jobs that should be accepted.
    uint8_t Prepare(int32_t sw = 8, int32_t sh = 4, int32_t ow = 16, int32_t oh = 8,
                    int32_t mode = 5) {
        return Prepare_PrintJob(sw, sh, ow, oh, mode, name.data());
    }
    // Prepared, open, document and page started.
    void StartJob(int32_t sw = 8, int32_t sh = 4, int32_t ow = 16, int32_t oh = 8) {
        // The order matters, since each step builds on the one before. A failed ASSERT returns
        // only from this helper, so tests that call it in a loop check HasFatalFailure before
        // going on.
        ASSERT_EQ(Prepare(sw, sh, ow, oh), 0);
        ASSERT_EQ(Plugin_OpenPrinter(), 0);
        ASSERT_EQ(Plugin_StartDoc(name.data()), 0);
        ASSERT_EQ(Plugin_StartPage(1), 0);
    }
    // Sends one source row: the first channel holds the amount, the other two are zero and the
    // fourth array gives the mode of each pixel. The row number -1 tells the export that this is
    // source data to separate and not a request to print.
    uint8_t SourceRow(uint8_t amount, uint8_t mode = 1, int32_t count = 8) {
        std::vector<uint8_t> a(count, amount), z(count, 0), m(count, mode);
        return Plugin_PrintRow(a.data(), z.data(), z.data(), m.data(), count, 16, -1);
    }
    // Asks for one output row from the ink rows separated last. The pixel count is 0, so the
    // one-byte array only supplies pointers that are not null.
    uint8_t OutputRow(int32_t row) {
        uint8_t dummy[1] = {};
        return Plugin_PrintRow(dummy, dummy, dummy, dummy, 0, 16, row);
    }

    std::vector<uint8_t> name = Text("job");
    std::shared_ptr<TMemorySpoolRecord> record;
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::unique_ptr<ScopedPrinterList> printers;
};

TEST_F(JobExports, PrepareFillsTheJobRecord) {
    ASSERT_EQ(Prepare(300, 100, 600, 200), 0);
    EXPECT_EQ(JobSettings.SourceWidth, 300);
    EXPECT_EQ(JobSettings.SourceHeight, 100);
    EXPECT_EQ(JobSettings.OutputWidth, 600);
    EXPECT_EQ(JobSettings.OutputHeight, 200);
    EXPECT_EQ(JobSettings.InputMode, 5);
    EXPECT_EQ(ReadShortString(JobSettings.JobName), "job");
    EXPECT_EQ(Stage(), "Initializing Printjob...");
    ASSERT_TRUE(PrintEngine);
    EXPECT_EQ(PrintEngine->RasterWidth, 600);
    EXPECT_EQ(PrintEngine->Planes->Width, 600);
    EXPECT_EQ(RowWidth, 300);
    EXPECT_EQ(RowCount, 4);
    // The preview keeps the shape of the source: 300 x 100 pixels become 210 wide and 100 * 210 /
    // 300 = 70 high.
    EXPECT_EQ(PreviewWidth, 210);
    EXPECT_EQ(PreviewHeight, 70);
    // The block's black-generation record became the working one.
    EXPECT_TRUE(SameGcr(CurrentGcr, GcrPresets[4]));
    // Finalize frees the engine and the row buffers, which the two checks after it confirm.
    Finalize_PrintJob();
    EXPECT_FALSE(PrintEngine);
    EXPECT_EQ(RowCount, 0);
}

TEST_F(JobExports, BadJobsAreRefusedWithAMessage) {
    // The responder answers each message box at once and keeps its text, so the test neither waits
    // for a user nor loses the wording.
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    // Each case has a single fault, so the message can only be about that one. Ink sets -1 and 6
    // and input modes 3, 4 and 6 are values just outside what is accepted.
    struct Case {
        int32_t sw, sh, ow, oh, mode, inkSet;
        const char* says;
    } cases[] = {
        {0, 10, 10, 10, 5, 0, "no pixels"},      {10, 0, 10, 10, 5, 0, "no pixels"},
        {10, 10, 0, 10, 5, 0, "no dots"},        {10, 10, 10, 0, 5, 0, "no dots"},
        {10, 10, -4, 10, 5, 0, "no dots"},       {10, 10, 10, 10, 5, 6, "ink set 6"},
        {10, 10, 10, 10, 5, -1, "ink set -1"},   {10, 10, 10, 10, 3, 0, "input mode 3"},
        {10, 10, 10, 10, 4, 0, "input mode 4"},  {10, 10, 10, 10, 6, 0, "input mode 6"},
    };
    for (const Case& c : cases) {
        PluginSettings.InkSet = c.inkSet;
        const size_t before = boxes.Messages().size();
        EXPECT_EQ(Prepare_PrintJob(c.sw, c.sh, c.ow, c.oh, c.mode, name.data()), 1) << c.says;
        ASSERT_EQ(boxes.Messages().size(), before + 1) << c.says;
        EXPECT_NE(boxes.Messages().back().text.find(c.says), std::string::npos)
            << boxes.Messages().back().text;
        // A refused job still leaves an engine behind, so an existing engine does not mean that
        // the job is ready. Source rows must be refused all the same.
        EXPECT_TRUE(PrintEngine) << "the engine stays until it is freed";
        EXPECT_EQ(SourceRow(100), 1) << c.says;  // no rows can be printed
    }
    // A good job has to start straight after the refused ones, with no Finalize in between.
    PluginSettings.InkSet = 0;
    EXPECT_EQ(Prepare(), 0);
}

// Rows wider than the widest roll (60 inches) at the resolution the printer is
// sent are refused before anything is allocated, with the width and the limit.
TEST_F(JobExports, RowsWiderThanTheWidestRollAreRefused) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    // The limit is 60 times the resolution: 43200 dots at 720 dpi and 21600 at 360. It holds for
    // the source width as well as the output width, and each limit is tried at the exact value and
    // at one dot more.
    struct Case {
        int32_t xDpi, sw, ow;
        bool ready;
        const char* width;  // named in the message, with the limit
        const char* limit;
    } cases[] = {
        {720, 100, 43200, true, "", ""},
        {720, 43200, 100, true, "", ""},
        {720, 100, 43201, false, "43201", "43200"},
        {720, 43201, 100, false, "43201", "43200"},
        {1440, 100, 43201, false, "43201", "43200"},  // the printer is sent 720 dpi
        {360, 100, 21600, true, "", ""},
        {360, 100, 21601, false, "21601", "21600"},
        {720, 100, 2147483647, false, "2147483647", "43200"},
        {720, 2147483647, 100, false, "2147483647", "43200"},
    };
    for (const Case& c : cases) {
        PluginSettings.XDpi = c.xDpi;
        const size_t before = boxes.Messages().size();
        EXPECT_EQ(Prepare(c.sw, 4, c.ow, 2), c.ready ? 0 : 1) << c.xDpi << " dpi, " << c.ow;
        if (c.ready) {
            EXPECT_EQ(boxes.Messages().size(), before);
            continue;
        }
        ASSERT_EQ(boxes.Messages().size(), before + 1);
        const std::string& text = boxes.Messages().back().text;
        EXPECT_NE(text.find(std::string(" ") + c.width + " dots wide"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("at most ") + c.limit + " dots"), std::string::npos) << text;
        // The cases before the first refusal did allocate planes, and Finalize is not called
        // between them. A null pointer here therefore also shows that the refused job did not keep
        // the buffers of the last good one.
        EXPECT_EQ(PrintEngine->Planes, nullptr) << "nothing allocated";
    }
}

// Engines that fail in the ways a job set-up can: each failure is shown with
// its text, and the job is not ready.
class FailingEngine : public TPrintEngine_Generic {
public:
    // The mode is static because Prepare creates the engine itself through the registered class,
    // so the test has no object to set it on beforehand.
    static inline int Mode = 0;
    void SetupChannels() override {
        if (Mode == 1) throw std::runtime_error("channels broke");
        // An int is not derived from std::exception, so this reaches the handling for failures
        // that carry no text.
        if (Mode == 2) throw 42;
        TPrintEngine_Generic::SetupChannels();
    }
    void CreatePlaneBuffers(int32_t channels, int32_t bits, int32_t width, bool errors) override {
        // Stands for a job too large for memory. The message must then name the output size, here
        // the default 16 x 8 dots.
        if (Mode == 3) throw std::bad_alloc();
        TPrintEngine_Generic::CreatePlaneBuffers(channels, bits, width, errors);
    }
};

TEST_F(JobExports, EveryFailureOfPrepareIsShown) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    // The registered engine class is a global, so it is kept here and put back after the cases.
    // The first two replace the creation of the engine itself: one throws and one returns no
    // engine.
    const TPrintEngineClass registered = PrintEngineClass;
    struct Case {
        TPrintEngineClass engineClass;
        int mode;
        const char* says;
    } cases[] = {
        {[]() -> std::unique_ptr<TPrintEngine> { throw std::runtime_error("no engine today"); },
         0, "no engine today"},
        {[]() -> std::unique_ptr<TPrintEngine> { return nullptr; }, 0, "no print engine"},
        {[]() -> std::unique_ptr<TPrintEngine> { return NewPrintEngine<FailingEngine>(); }, 1,
         "channels broke"},
        {[]() -> std::unique_ptr<TPrintEngine> { return NewPrintEngine<FailingEngine>(); }, 2,
         "unknown failure"},
        {[]() -> std::unique_ptr<TPrintEngine> { return NewPrintEngine<FailingEngine>(); }, 3,
         "not enough memory for a job of 16 x 8 dots"},
    };
    for (const Case& c : cases) {
        PrintEngineClass = c.engineClass;
        FailingEngine::Mode = c.mode;
        const size_t before = boxes.Messages().size();
        EXPECT_EQ(Prepare(), 1) << c.says;
        ASSERT_EQ(boxes.Messages().size(), before + 1) << c.says;
        EXPECT_NE(boxes.Messages().back().text.find(c.says), std::string::npos)
            << boxes.Messages().back().text;
    }
    PrintEngineClass = registered;
    FailingEngine::Mode = 0;
    EXPECT_EQ(Prepare(), 0);
    // The count is still one message for each case, so the successful Prepare just before added
    // none.
    EXPECT_EQ(boxes.Messages().size(), std::size(cases));
}

TEST_F(JobExports, TinyOutputsAndExtremePreviewsPrint) {
    struct Case {
        int32_t sw, sh, ow, oh;
    } cases[] = {{1, 300, 1, 1},   // no preview at all, one dot
                 {1, 200, 2, 5},   // a one-pixel-wide preview
                 {300, 1, 1, 3},   // a preview of no lines
                 {5, 5, 1, 1}};
    for (const Case& c : cases) {
        // The helper can fail without ending this test, hence the check that follows it.
        StartJob(c.sw, c.sh, c.ow, c.oh);
        if (HasFatalFailure()) return;
        for (int32_t r = 0; r < c.oh; ++r) {
            // The row is built to the width of this case's source, since SourceRow always passes
            // 16 as the output width and these jobs have 1 or 2 dots.
            std::vector<uint8_t> a(c.sw, 200), z(c.sw, 0), m(c.sw, 1);
            EXPECT_EQ(Plugin_PrintRow(a.data(), z.data(), z.data(), m.data(), c.sw, c.ow, -1), 0);
            EXPECT_EQ(OutputRow(r), 0) << c.sw << "x" << c.sh << " -> " << c.ow << "x" << c.oh;
        }
        // The button is clicked while the job is open, because Plugin_ClosePrinter takes the
        // status window away.
        StatusWindow()->RadioButtons[3]->click();
        Plugin_EndPage();
        Plugin_EndDoc();
        Plugin_ClosePrinter();
        Finalize_PrintJob();
    }
}

// SetUp prepares no job, so there is no engine yet. Calls with a result must return 1, the others
// must simply return, and none may show a message or open the spooler.
TEST_F(JobExports, CallsWithoutAnEngineFailQuietly) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    EXPECT_EQ(Plugin_OpenPrinter(), 1);
    EXPECT_EQ(Plugin_StartDoc(name.data()), 1);
    EXPECT_EQ(Plugin_StartPage(1), 1);
    EXPECT_EQ(Plugin_StartCut(), 1);
    EXPECT_EQ(Plugin_PrintVector(6, 1.0, 2.0), 1);
    EXPECT_EQ(SourceRow(100), 1);
    EXPECT_EQ(OutputRow(0), 1);
    Plugin_EndCut();
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    Finalize_PrintJob();
    // Finalize may be called again when nothing is left to free.
    Finalize_PrintJob();
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(record->Opened, 0);
}

TEST_F(JobExports, AWholeJobWithItsStagesAndStatus) {
    // The steps are written out here instead of using StartJob, so that the stage text and the
    // counters can be checked between them.
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(Plugin_OpenPrinter(), 0);
    ASSERT_NE(StatusWindow(), nullptr);
    EXPECT_EQ(record->Printer, "Office");
    // The document is opened under the name given to Prepare. The name passed to StartDoc comes
    // later and changes the job record.
    EXPECT_EQ(record->DocumentName, "job");
    const auto doc = Text("document");
    ASSERT_EQ(Plugin_StartDoc(doc.data()), 0);
    EXPECT_EQ(Stage(), "Printing Header...");
    EXPECT_EQ(ReadShortString(JobSettings.JobName), "document");
    // The counter is 0 after StartDoc and goes up with StartPage, while PageNumber simply takes
    // the caller's argument, 7 here.
    EXPECT_EQ(JobSettings.PageCounter, 0);
    const size_t header = record->Bytes.size();
    EXPECT_GT(header, 0u);
    ASSERT_EQ(Plugin_StartPage(7), 0);
    EXPECT_EQ(Stage(), "Printing...");
    EXPECT_EQ(JobSettings.PageNumber, 7);
    EXPECT_EQ(JobSettings.PageCounter, 1);
    for (int32_t r = 0; r < 8; ++r) {
        // Eight output rows from four source rows: a new source row arrives before rows 0, 2, 4
        // and 6, and the odd rows print the same ink again.
        if (r % 2 == 0) ASSERT_EQ(SourceRow(static_cast<uint8_t>(r * 30)), 0);
        ASSERT_EQ(OutputRow(r), 0);
        EXPECT_EQ(JobSettings.CurrentRow, r);
        EXPECT_EQ(PrintEngine->Planes->Row, r);
        // The direction changes with each row, -1 on even rows and 1 on odd ones.
        EXPECT_EQ(PrintEngine->Planes->Direction, r % 2 == 0 ? -1 : 1);
        // The count in the job record includes the header, so it equals the whole of what the
        // spooler has received so far.
        EXPECT_EQ(JobSettings.BytesSent, static_cast<int32_t>(record->Bytes.size()));
        EXPECT_EQ(Plugin_Status(), 0);
    }
    Plugin_EndPage();
    Plugin_EndDoc();
    EXPECT_EQ(Stage(), "Printing Footer...");
    Plugin_ClosePrinter();
    EXPECT_EQ(Stage(), "Finalizing Printjob...");
    // While rows were printing the status was 0. A 1 after closing means that the job is over, so
    // the host cannot take it for an abort alone.
    EXPECT_EQ(Plugin_Status(), 1);  // also without an abort
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_EQ(record->Closed, 1);
}

TEST_F(JobExports, CutterCommandsGoIntoTheDocument) {
    StartJob();
    // Taken after the header and page start, so that only the cutter's bytes are compared.
    const size_t before = record->Bytes.size();
    EXPECT_EQ(Plugin_StartCut(), 0);
    EXPECT_EQ(Plugin_PrintVector(6, 0.125, 2.5), 0);
    EXPECT_EQ(Plugin_PrintVector(0, -1.0, 3.0), 0);
    Plugin_EndCut();
    const std::string written(record->Bytes.begin() + before, record->Bytes.end());
    // Coordinates are written in hundredths, with the second argument first. The pair 0.125 and
    // 2.5 becomes 250,12, where the half of 12.5 is dropped, and -1.0 and 3.0 become 300,-100.
    // Code 6 gives the PA command and code 0 the PD command.
    EXPECT_EQ(written, "\x1b%0B!ST1;SP1;PU;PA250,12;PD300,-100;\x1bPG;");
}

// Coordinates whose hundredths are no 32-bit number never reach the stream:
// the command is refused and the job has failed.
TEST_F(JobExports, CutterCoordinatesOutOfRangeAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each pair has one bad value, so both coordinates are tested by themselves. 21474838.0 is an
    // ordinary number, but its hundredths, 2147483800, exceed the 32-bit limit of 2147483647.
    const std::pair<double, double> refused[] = {
        {nan, 1.0}, {1.0, nan}, {inf, 1.0}, {1.0, -inf}, {1e300, 1.0}, {1.0, -1e39},
        {21474838.0, 1.0}, {1.0, -9.3e18},
    };
    for (const auto& [x, y] : refused) {
        // A refused command marks the whole job as failed, so each pair needs a fresh one.
        StartJob();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Plugin_StartCut(), 0);
        // Measured after StartCut, whose own bytes are allowed.
        const size_t before = record->Bytes.size();
        EXPECT_EQ(Plugin_PrintVector(6, x, y), 1) << x << ", " << y;
        EXPECT_EQ(record->Bytes.size(), before) << x << ", " << y;
        EXPECT_EQ(PrintEngine->ErrorFlag, 1);
        EXPECT_NE(PrintEngine->LastErrorText().find("Cutter coordinates out of range"),
                  std::string::npos);
        EXPECT_EQ(Stage(), "Print Error Detected!");
        Finalize_PrintJob();
    }
    // The largest distances that fit are written.
    StartJob();
    const size_t before = record->Bytes.size();
    EXPECT_EQ(Plugin_PrintVector(0, 21474836.0, -21474836.0), 0);
    EXPECT_EQ(std::string(record->Bytes.begin() + before, record->Bytes.end()),
              "PD-2147483600,2147483600;");
    EXPECT_EQ(PrintEngine->ErrorFlag, 0);
}

TEST_F(JobExports, OutputRowsBeforeAnySourceRowPrintNoInk) {
    StartJob();
    const size_t before = record->Bytes.size();
    ASSERT_EQ(OutputRow(0), 0);
    // Four blank planes: each the two trimmed bytes 00 00 as one PackBits literal.
    const std::string row(record->Bytes.begin() + before, record->Bytes.end());
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    const std::string blank("\x01\x00\x00", 3);
    // The first three planes end their command with V and the last one with W. The 3 counts the
    // packed bytes, and the leading 01 announces two literal bytes.
    EXPECT_EQ(row, "\x1b*b3V" + blank + "\x1b*b3V" + blank + "\x1b*b3V" + blank + "\x1b*b3W" + blank);
}

TEST_F(JobExports, DebugPrintModes) {
    StartJob();
    // Mode 1 accepts both kinds of row and reports success, but separates, previews and sends
    // nothing.
    DebugPrintMode = 1;
    const size_t before = record->Bytes.size();
    EXPECT_EQ(SourceRow(200), 0);
    EXPECT_EQ(InkRows[InkK][0], 255);  // untouched
    EXPECT_EQ(OutputRow(0), 0);
    EXPECT_EQ(record->Bytes.size(), before);
    EXPECT_EQ(PreviewLine, -1);

    // Mode 2 separates and previews as usual and leaves out only the sending.
    DebugPrintMode = 2;
    EXPECT_EQ(SourceRow(200), 0);
    // Ink is stored inverted, with 255 for none, so an amount of 200 gives 255 - 200 = 55.
    EXPECT_EQ(InkRows[InkK][0], 55);  // separated
    // The current row is 0, so the new source row belongs to output row 1 of 8, and its preview
    // line is scaled from that.
    EXPECT_EQ(PreviewLine, PreviewHeight * 1 / 8);  // and previewed
    EXPECT_EQ(OutputRow(0), 0);
    EXPECT_EQ(record->Bytes.size(), before);  // nothing sent
    EXPECT_EQ(JobSettings.CurrentRow, 0);
}

// A job prepared with a debug mode that sends nothing says so on standard error.
TEST_F(JobExports, PrepareNamesADebugModeThatSendsNothing) {
    // Modes 1 and 2 must be named, while 0, 3 and -1 must stay silent.
    for (const int32_t mode : {0, 1, 2, 3, -1}) {
        DebugPrintMode = mode;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Prepare(), 0);
        // Each capture has to be ended before the next one starts, so it is fetched before the
        // checks.
        const std::string err = testing::internal::GetCapturedStderr();
        Finalize_PrintJob();
        EXPECT_EQ(err.find("DebugPrintMode " + std::to_string(mode)) != std::string::npos,
                  mode == 1 || mode == 2)
            << mode << ": " << err;
    }
}

TEST_F(JobExports, SourceRowsUseOnlyTheSourceWidth) {
    // The source is 4 pixels wide. Ten pixels of amount 100 set only the first four to 155 and
    // leave the fifth at 255. Two pixels of amount 10 then set the first two to 245, and the third
    // keeps its 155.
    StartJob(4, 4, 16, 8);
    EXPECT_EQ(SourceRow(100, 1, 10), 0);  // more pixels than the source has
    for (int p = 0; p < 4; ++p) EXPECT_EQ(InkRows[InkK][p], 155);
    EXPECT_EQ(InkRows[InkK][4], 255);
    EXPECT_EQ(SourceRow(10, 1, 2), 0);  // fewer: the rest stays
    EXPECT_EQ(InkRows[InkK][1], 245);
    EXPECT_EQ(InkRows[InkK][2], 155);
}

TEST_F(JobExports, ReadingTheRecordMidJobStopsSourceRows) {
    StartJob();
    ASSERT_EQ(SourceRow(100), 0);
    TJobSettings copy{};
    // The record comes back without the job's dimensions, and from then on source rows are
    // refused. Output rows still print from the ink rows separated earlier.
    Get_Plugin_Settings(&copy);
    EXPECT_EQ(copy.OutputHeight, 0);
    EXPECT_EQ(copy.Status, 0);
    EXPECT_EQ(SourceRow(100), 1);
    const size_t before = record->Bytes.size();
    EXPECT_EQ(OutputRow(1), 0);  // output rows still go out
    EXPECT_GT(record->Bytes.size(), before);
}

TEST_F(JobExports, SpoolerFailures) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    // A refused open: message, result 1, and StartDoc then reports the failure.
    record->FailOpen = true;
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(Plugin_OpenPrinter(), 1);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text.rfind("Cant Open Printer!\n\n", 0), 0u);
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_EQ(Plugin_StartDoc(name.data()), 1);
    // Finalize ends the failed job before the spooler is made to accept the next one.
    Finalize_PrintJob();

    // A refused write: that row and every later one report 1, rows still go to the engine.
    record->FailOpen = false;
    StartJob();
    // Write calls are counted from 0, so WriteCalls is the next write and WriteCalls + 1 the one
    // after it. The row is therefore refused partway through.
    record->FailWrites = {record->WriteCalls + 1};
    ASSERT_EQ(SourceRow(100), 0);
    EXPECT_EQ(OutputRow(0), 1);
    EXPECT_EQ(Stage(), "Print Error Detected!");
    EXPECT_TRUE(StatusWindow()->imageError->isVisibleTo(StatusWindow()));
    const size_t before = record->WriteCalls;
    EXPECT_EQ(OutputRow(1), 1);
    // The failure stays with the job, yet the later row still causes writes, so a result of 1 does
    // not mean that the engine was skipped.
    EXPECT_GT(record->WriteCalls, before);
}

TEST_F(JobExports, AbortIsReportedThroughTheStatus) {
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    StartJob();
    ASSERT_EQ(SourceRow(100), 0);
    ASSERT_EQ(OutputRow(0), 0);
    // The click asks whether to abort, and the responder answers Yes.
    StatusWindow()->dabort->click();
    // Makes the status refresh due at once, so the next row takes notice of the abort. That row
    // still returns 0, and the host learns of the abort only from Plugin_Status.
    NextStatusRefresh = 0;
    ASSERT_EQ(OutputRow(1), 0);
    EXPECT_EQ(Plugin_Status(), 1);
}

// How a job ends: a whole document is closed; a refused write anywhere (the
// trailer's too) or a refused close fails the job with a message and status 2,
// and its document is cancelled; an aborted job is cancelled without a message.
TEST_F(JobExports, AJobEndsClosedFailedOrCancelled) {
    struct Case {
        const char* what;
        bool failTrailer, failRow, failClose, abort;
        int32_t status;
        const char* says;  // "" for no message
        int closed, aborted;
    } cases[] = {
        {"whole", false, false, false, false, 1, "", 1, 0},
        {"trailer refused", true, false, false, false, 2, "Printing Error:Write refused", 0, 1},
        {"row refused", false, true, false, false, 2, "Printing Error:Write refused", 0, 1},
        {"close refused", false, false, true, false, 2, "Printing Error:Close refused", 1, 0},
        {"aborted", false, false, false, true, 1, "", 0, 1},
    };
    for (const Case& c : cases) {
        // The fixture's factory keeps pointing to the old record, so each case needs a new record
        // and a factory of its own. The counters then start from zero.
        record = std::make_shared<TMemorySpoolRecord>();
        ScopedSpoolSinkFactory sink([r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Yes; });
        StartJob();
        if (HasFatalFailure()) return;
        record->FailClose = c.failClose;
        ASSERT_EQ(SourceRow(100), 0);
        // Names the very next write, which is the first one of the output row.
        if (c.failRow) record->FailWrites = {record->WriteCalls};
        EXPECT_EQ(OutputRow(0), c.failRow ? 1 : 0) << c.what;
        if (c.abort) {
            StatusWindow()->dabort->click();
            NextStatusRefresh = 0;
            EXPECT_EQ(OutputRow(1), 0);
            EXPECT_EQ(Plugin_Status(), 1);
        }
        Plugin_EndPage();
        // Set after EndPage, so the next write is the one made by EndDoc for the trailer.
        if (c.failTrailer) record->FailWrites = {record->WriteCalls};
        Plugin_EndDoc();
        Plugin_ClosePrinter();
        EXPECT_EQ(Plugin_Status(), c.status) << c.what;
        EXPECT_EQ(StatusWindow(), nullptr) << c.what;
        EXPECT_EQ(record->Closed, c.closed) << c.what;
        // A refused close counts as closed and is not cancelled afterwards. The document of any
        // other failed case, like that of the aborted one, is cancelled and never closed.
        EXPECT_EQ(record->Aborted, c.aborted) << c.what;
        const std::string says = c.says;
        std::vector<std::string> texts;
        // The abort question goes through the same responder, so it is left out. What remains is
        // compared as a whole list, and a repeated error message would fail the case.
        for (const MessageRequest& m : boxes.Messages())
            if (m.text != "Abort Printing?") texts.push_back(m.text);
        EXPECT_EQ(texts, says.empty() ? std::vector<std::string>{} : std::vector<std::string>{says})
            << c.what;
        if (!says.empty()) EXPECT_EQ(Stage(), "Print Error Detected!") << c.what;
        Finalize_PrintJob();
        // Finalize must not close or cancel a document that has already ended.
        EXPECT_EQ(record->Closed + record->Aborted, 1) << c.what << ": one end only";
    }
}

// After a refused open nothing of the job reports success, and its end says
// it failed without a second message.
TEST_F(JobExports, NothingSucceedsAfterARefusedOpen) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    record->FailOpen = true;
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(Plugin_OpenPrinter(), 1);
    EXPECT_EQ(Plugin_StartDoc(name.data()), 1);
    EXPECT_EQ(Plugin_StartPage(1), 1);
    EXPECT_EQ(SourceRow(100), 0);  // separating needs no printer
    EXPECT_EQ(OutputRow(0), 1);
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    // Status 2 stands for a failed job, as against 1 for one that ended or was aborted.
    EXPECT_EQ(Plugin_Status(), 2);
    // The one message is that of the refused open. The failing calls after it and the end of the
    // job add none.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text.rfind("Cant Open Printer!", 0), 0u);
}

// The trailer ends the document: later rows are refused and nothing follows
// it in the print file; a new document takes rows again.
TEST_F(JobExports, RowsAfterTheTrailerAreRefused) {
    StartJob();
    ASSERT_EQ(SourceRow(100), 0);
    ASSERT_EQ(OutputRow(0), 0);
    Plugin_EndPage();
    Plugin_EndDoc();
    const std::vector<uint8_t> ended = record->Bytes;
    const uint8_t trailer[] = {0x1B, '*', 'r', 'C', 0x1B, '%', '0', 'B', 'P', 'G', ';'};
    // Guards the comparison below, which steps back 11 bytes from the end.
    ASSERT_GE(ended.size(), sizeof trailer);
    EXPECT_TRUE(std::equal(std::begin(trailer), std::end(trailer), ended.end() - sizeof trailer));
    EXPECT_EQ(SourceRow(100), 1);
    EXPECT_EQ(OutputRow(1), 1);
    EXPECT_EQ(OutputRow(2), 1);
    EXPECT_EQ(record->Bytes, ended);
    // A new document on the same prepared job is enough to lift the refusal, with no second
    // Prepare.
    ASSERT_EQ(Plugin_StartDoc(name.data()), 0);
    ASSERT_EQ(Plugin_StartPage(1), 0);
    EXPECT_EQ(SourceRow(100), 0);
    EXPECT_EQ(OutputRow(0), 0);
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    // The next job's rows are taken.
    StartJob();
    EXPECT_EQ(SourceRow(100), 0);
    EXPECT_EQ(OutputRow(0), 0);
}

TEST_F(JobExports, PreviewLinesOfHugeRowNumbersStayInRange) {
    StartJob();
    // One more than this row number no longer fits 32 bits, so the preview line has to be worked
    // out without overflow. The line would lie outside the preview, and PreviewLine stays at -1.
    ASSERT_EQ(OutputRow(2147483647), 0);
    EXPECT_EQ(SourceRow(100), 0);  // the preview line lies far below the preview
    EXPECT_EQ(PreviewLine, -1);
    ASSERT_EQ(OutputRow(3), 0);
    EXPECT_EQ(SourceRow(100), 0);
    // After output row 3 the next source row belongs to row 4 of 8, which is halfway down the
    // preview.
    EXPECT_EQ(PreviewLine, PreviewHeight * 4 / 8);
}

TEST_F(JobExports, FinalizeClosesAWindowLeftOpen) {
    QWidget host;
    // The window is shown before the job starts, so that there is something for the status window
    // to disable.
    host.show();
    StartJob();
    ASSERT_NE(StatusWindow(), nullptr);
    EXPECT_FALSE(host.isEnabled());
    // Finalize has to close the status window and enable the host again, or the program would stay
    // locked after a job that was never closed.
    Finalize_PrintJob();  // the host never closed the printer
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_TRUE(host.isEnabled());
    EXPECT_EQ(record->Aborted, 1);  // the unfinished document is cancelled
}

// With the print server out of reach, a job for the default printer says so,
// with CUPS's text, instead of "No default printer".
TEST(JobQueue, AnUnreachableServerIsNamedWhenTheJobOpens) {
    ResetSettingsToDefaults();
    const std::string socket = test::MakeTempFolder("nocups") + "none.sock";
    // A server name that begins with a slash is taken by CUPS as a local socket. No such file
    // exists in the new folder, so the connection must fail. This test runs without the fixture's
    // printer list, so the real lookup is used.
    cupsSetServer(socket.c_str());
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    const std::vector<uint8_t> name = Text("job");
    ASSERT_EQ(Prepare_PrintJob(8, 4, 16, 8, 5, name.data()), 0);
    EXPECT_EQ(Plugin_OpenPrinter(), 1);
    Finalize_PrintJob();
    // A null name returns CUPS to its default server for the tests that follow.
    cupsSetServer(nullptr);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const std::string& text = boxes.Messages()[0].text;
    // Only the start is compared, since the text after it comes from CUPS and can differ between
    // systems.
    EXPECT_EQ(text.rfind("The print server " + socket + " cannot be reached: ", 0), 0u) << text;
}

}  // namespace
}  // namespace zk350
