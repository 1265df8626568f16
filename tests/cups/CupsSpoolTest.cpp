// Raw documents through a real scheduler: the private cupsd that
// scripts/test-cupsd.sh starts, whose queue writes each job's bytes to a file.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QProcess>
#include <QStringList>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uspoolfile.h"
#include "Platform/MessageBox.h"
#include "Platform/Spooler.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

std::string Env(const char* name) {
    // A std::string must not be built from a null pointer; an unset variable and an empty one look
    // alike to callers.
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The queue's output file once it holds `expected`. The test sink puts a job's
// file in place when its connection ends, which can be a moment after the
// scheduler reports the job completed.
std::vector<uint8_t> QueueOutputOnceItHolds(const std::string& path,
                                            const std::vector<uint8_t>& expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<uint8_t> got = test::ReadFileBytes(path);
    // On timeout the last bytes read are returned, so the caller's comparison fails with a useful
    // size instead of the test hanging.
    while (got != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = test::ReadFileBytes(path);
    }
    return got;
}

// Id 0 stands for no job, which lets callers test for a new job with job.id > before.id even on a
// queue that has had none.
struct JobState {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job of the queue (0 when there is none).
JobState NewestJob(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones. A
    // failed call gives a negative count, so the loop is skipped and id 0 is returned.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    JobState newest;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest.id) newest = {jobs[i].id, jobs[i].state};
    cupsFreeJobs(n, jobs);
    return newest;
}

// Waits until the job has left the queue's active states.
ipp_jstate_t WaitForJob(const std::string& queue, int id) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        // Reset on each poll, so a job missing from the list counts as pending and is waited for
        // until the deadline.
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == id) state = jobs[i].state;
        cupsFreeJobs(n, jobs);
        // The IPP states ascend from pending through processing and stopped to cancelled, aborted
        // and completed. Only the last three end the wait, because a stopped job can still resume.
        if (state >= IPP_JSTATE_STOPPED && state != IPP_JSTATE_STOPPED) return state;
        // Past the deadline the unfinished state is returned, and the caller's comparison with a
        // final state then fails.
        if (std::chrono::steady_clock::now() > until) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override {
        queue = Env("ZK350_TEST_QUEUE");
        output = Env("ZK350_TEST_QUEUE_OUTPUT");
        // The skip leaves this function at once and the test body does not run, so folder stays
        // empty. A derived SetUp carries on after this one returns and has to check IsSkipped
        // itself.
        if (queue.empty()) GTEST_SKIP() << "no private cupsd (ZK350_TEST_QUEUE unset)";
        folder = test::MakeTempFolder("cups");
    }
    std::string queue, output, folder;
};

TEST_F(PrivateCups, TheQueueIsListedAsTheDefault) {
    const auto list = GetPrinterList();
    // Exactly one queue is expected on the private scheduler, so a test that adds another must
    // delete it again.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, queue);
    EXPECT_TRUE(list[0].IsDefault);
    // Index -1 selects the default printer; with a single queue it gives the same name as index 0,
    // and index 1 is already out of range.
    EXPECT_EQ(PrinterNameAt(-1), queue);
    EXPECT_EQ(PrinterNameAt(0), queue);
    EXPECT_THROW(PrinterNameAt(1), std::runtime_error);
    std::string upper = queue;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // The lookup must return the queue's own spelling, not the upper-case one passed in.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindPrinterNoCase(upper), queue);
}

// One whole job: header, rows of every plane, cutter commands, trailer.
void PrintJob(TPrintEngine_Multi& engine, int32_t rows) {
    engine.RasterWidth = 2000;
    engine.RasterHeight = rows;
    engine.DotStyle = 3;
    engine.SetInkSet(2);
    engine.SetDitherMode(0);
    SeedHalftoneRandom(3);  // the same noise for both runs
    BuildNoiseTable(5);
    // The buffers are sized from the engine's current Channels, BitsPerPixel and RasterWidth, so
    // the raster size and the ink settings above must be in place first.
    engine.CreatePlaneBuffers(engine.Channels, engine.BitsPerPixel, engine.RasterWidth, true);
    engine.SetupChannels();
    const double angles[8] = {15, 45, 75, 0, 0, 0, 0, 0};
    engine.SetScreenAngles(angles);
    engine.StartDoc();
    engine.StartPage();
    // The fixed seed gives both runs the same pixels, without which their outputs could not be
    // compared byte for byte.
    std::mt19937 rng(11);
    for (int32_t r = 0; r < rows; ++r) {
        engine.ClearPlaneBuffers();
        // Each plane gets a ramp of its own slope with noise in the low three bits. For x = 100, p
        // = 1, r = 60 the ramp is 260 % 256 = 4; the xor comes after the remainder and gives a
        // value from 0 to 7.
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t x = 0; x < engine.RasterWidth; ++x)
                engine.Planes->PlaneRows[p][x] = static_cast<uint8_t>((x * (p + 1) + r) % 256 ^ (rng() & 7));
        // Flipped before each row, so neighbouring rows are printed in opposite directions.
        engine.Planes->Direction = -engine.Planes->Direction;
        engine.PrintRow(*engine.Planes);
    }
    engine.StartCut();
    engine.PrintVector(6, 0.5f, 1.25f);
    engine.PrintVector(0, 10.5f, 1.25f);
    engine.EndCut();
    engine.EndPage();
    engine.EndDoc();
}

TEST_F(PrivateCups, AJobThroughTheQueueArrivesAsItsPrintFile) {
    SetPrinterDefaults(PluginSettings);
    const std::string file = folder + "job.prn";
    {
        // The first run names a file and yields the reference; the second passes an empty file
        // name and goes to the queue. The two titles differ, so equal output also means that the
        // title does not enter the print data.
        auto engine = NewPrintEngine<TPrintEngine_Multi>();
        ASSERT_TRUE(engine->OpenPrinter(-1, "ZK350 file job", file)) << engine->LastErrorText();
        PrintJob(*engine, 300);
        ASSERT_TRUE(engine->ClosePrinter()) << engine->LastErrorText();
        EXPECT_EQ(engine->ErrorFlag, 0);
    }
    // Taken before the queue job is opened, so that the new job can be told from older ones by its
    // higher id.
    const JobState before = NewestJob(queue);
    {
        auto engine = NewPrintEngine<TPrintEngine_Multi>();
        ASSERT_TRUE(engine->OpenPrinter(-1, "ZK350 queue job", "")) << engine->LastErrorText();
        EXPECT_EQ(engine->DeviceName, queue);
        PrintJob(*engine, 300);
        ASSERT_TRUE(engine->ClosePrinter()) << engine->LastErrorText();
        EXPECT_EQ(engine->ErrorFlag, 0);
        // The cast gives null for any other kind of sink, so this also proves that the job went
        // through CUPS. The sink is used inside this block, while the engine it came from still
        // exists.
        auto* sink = dynamic_cast<TCupsSpoolSink*>(engine->SpoolSink());
        ASSERT_NE(sink, nullptr);
        EXPECT_GT(sink->JobId(), before.id);
        ASSERT_EQ(WaitForJob(queue, sink->JobId()), IPP_JSTATE_COMPLETED);
    }
    const auto expected = test::ReadFileBytes(file);
    // Two empty outputs would compare equal, so a minimum size is required first.
    ASSERT_GT(expected.size(), 200000u);
    const auto got = QueueOutputOnceItHolds(output, expected);
    // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes rather than dumping the
    // contents of both vectors.
    EXPECT_TRUE(got == expected) << "queue output differs from the print file: " << got.size()
                                 << " vs " << expected.size() << " bytes";
}

TEST_F(PrivateCups, SpoolWindowSendsAPrintFileUnchanged) {
    // 3,150,049 bytes, an odd length, so a transfer in even-sized blocks ends with a partial one.
    // Random content makes lost, repeated or translated bytes visible.
    std::vector<uint8_t> bytes(3 * 1024 * 1024 + 4321);
    std::mt19937 rng(5);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const std::string file = folder + "big.prn";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is spooled.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const JobState before = NewestJob(queue);
    ScopedMessageResponder responder;
    ASSERT_TRUE(SpoolFileToPrinter(file, -1));
    EXPECT_TRUE(responder.Messages().empty());
    // SpoolFileToPrinter returns no job id, so the newest job is taken as its own; this relies on
    // nothing else printing to the queue meanwhile.
    const JobState job = NewestJob(queue);
    ASSERT_GT(job.id, before.id);
    ASSERT_EQ(WaitForJob(queue, job.id), IPP_JSTATE_COMPLETED);
    {
        const auto got = QueueOutputOnceItHolds(output, bytes);
        EXPECT_TRUE(got == bytes) << "queue output differs from the file: " << got.size() << " vs "
                                  << bytes.size() << " bytes";
    }
}

TEST_F(PrivateCups, AnAbortedDocumentIsCancelled) {
    TCupsSpoolSink sink;
    ASSERT_TRUE(sink.Open(queue, "to be cancelled", "")) << sink.ErrorText();
    ASSERT_TRUE(sink.Write("partial", 7));
    // Read before Abort, because the job is still looked up by this id after the sink has closed.
    const int id = sink.JobId();
    ASSERT_GT(id, 0);
    sink.Abort();
    EXPECT_FALSE(sink.IsOpen());
    const ipp_jstate_t state = WaitForJob(queue, id);
    // Either final state will do; what must not happen is that the partial document completes.
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
}

TEST_F(PrivateCups, AQueueTheServerDoesNotKnowRefusesTheDocument) {
    TCupsSpoolSink sink;
    EXPECT_FALSE(sink.Open("zk350_no_such_queue", "Doc", ""));
    EXPECT_FALSE(sink.ErrorText().empty());

    // The spool window reports the server's refusal and fails.
    const std::string file = folder + "small.prn";
    std::ofstream(file) << "data";
    // Makes the unknown queue the listed default, so that index -1 leads to it and the refusal
    // comes from the server rather than from the printer lookup.
    ScopedPrinterList listed{{{"zk350_no_such_queue", true}}};
    ScopedMessageResponder responder;
    EXPECT_FALSE(SpoolFileToPrinter(file, -1));
    ASSERT_EQ(responder.Messages().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(responder.Messages()[0].text.rfind("Unable to Print!\n\n", 0), 0u);
    // The prefix is 18 characters long with its two line breaks, so a longer text means that a
    // reason follows it.
    EXPECT_GT(responder.Messages()[0].text.size(), 18u);
}

// The user's default named as an instance ("lpoptions -d printer/instance")
// makes that instance's printer the default printer.
TEST_F(PrivateCups, AnInstanceAsTheUsersDefaultMakesItsPrinterTheDefault) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    // CUPS reads a user's own defaults from this folder. The test overwrites and then removes
    // lpoptions there, so HOME must be one set aside for tests. This local folder hides the
    // fixture's member of the same name.
    const std::string folder = std::string(home) + "/.cups";
    std::filesystem::create_directories(folder);
    const std::string lpoptions = folder + "/lpoptions";
    for (const std::string text : {"Default " + queue + "/wide\n",
                                   "Dest " + queue + "/draft copies=2\nDefault " + queue + "/draft\n"}) {
        test::WriteFileText(lpoptions, text);
        const auto list = GetPrinterList();
        // Removed before the assertions, since a failing ASSERT leaves the test and the file would
        // change the default for later tests.
        std::filesystem::remove(lpoptions);
        // The instance must not show up as a second entry beside its printer.
        ASSERT_EQ(list.size(), 1u) << text;
        EXPECT_EQ(list[0].Name, queue);
        EXPECT_TRUE(list[0].IsDefault) << text;
        test::WriteFileText(lpoptions, text);
        EXPECT_EQ(PrinterNameAt(-1), queue) << text;
        std::filesystem::remove(lpoptions);
    }
}

// A job through the exports to the queue, in the host's order; `during` runs
// after the first rows.
class CupsJob : public PrivateCups {
protected:
    void SetUp() override {
        PrivateCups::SetUp();
        // The skip in the base SetUp returns only from that function, so without this check the
        // settings would still be changed.
        if (IsSkipped()) return;
        ResetSettingsToDefaults();
        // Set after the reset, which would otherwise replace it.
        PluginSettings.NoiseAmount = 0;
    }
    // Runs after a skipped test too, and again after the call at the end of Run, so
    // Finalize_PrintJob has to accept being called with no job prepared.
    void TearDown() override { Finalize_PrintJob(); }

    // The CUPS job of the running document.
    static int RunningJobId() {
        // Returns 0 both without an engine and with a sink that is not a CUPS one; Run then
        // reports the missing job.
        auto* sink = PrintEngine ? dynamic_cast<TCupsSpoolSink*>(PrintEngine->SpoolSink()) : nullptr;
        return sink ? sink->JobId() : 0;
    }

    int Run(const std::function<void()>& during) {
        // A length-prefixed string: the 3 counts the letters that follow, and there is no
        // terminator.
        const std::vector<uint8_t> name = {3, 'j', 'o', 'b'};
        EXPECT_EQ(Prepare_PrintJob(80, 8, 80, 8, 5, name.data()), 0);
        EXPECT_EQ(Plugin_OpenPrinter(), 0);
        // The CUPS job must exist as soon as the printer is open. The id is kept here because it
        // is still needed after the job has been finalized.
        const int id = RunningJobId();
        EXPECT_GT(id, 0);
        EXPECT_EQ(Plugin_StartDoc(name.data()), 0);
        EXPECT_EQ(Plugin_StartPage(1), 0);
        std::vector<uint8_t> amount(80, 200), none(80, 0), modes(80, 1);
        // Ends at the first nonzero status, so an abort or an error stops the feeding of rows as
        // it would in a host.
        for (int32_t r = 0; r < 8 && Plugin_Status() == 0; ++r) {
            // Rows 0 to 2 have been sent by now, so the callback acts on a document that is partly
            // written.
            if (r == 3) during();
            EXPECT_EQ(Plugin_PrintRow(amount.data(), none.data(), none.data(), modes.data(), 80, 80, -1), 0);
            EXPECT_EQ(Plugin_PrintRow(amount.data(), none.data(), none.data(), modes.data(), 80, 80, r), 0);
        }
        // These results go unchecked because callers provoke an abort or a refusal; they judge the
        // outcome by Plugin_Status after Run returns.
        Plugin_EndPage();
        Plugin_EndDoc();
        Plugin_ClosePrinter();
        Finalize_PrintJob();
        return id;
    }
};

// Abort in the status window cancels the CUPS job before its document is
// complete: the scheduler never starts it, so the printer gets nothing of it.
TEST_F(CupsJob, AnAbortedJobIsCancelledAndNothingReachesThePrinter) {
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    const std::vector<uint8_t> before = test::ReadFileBytes(output);
    const int id = Run([] {
        StatusWindow()->dabort->click();
        NextStatusRefresh = 0;
    });
    EXPECT_EQ(Plugin_Status(), 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(WaitForJob(queue, id), IPP_JSTATE_CANCELED);
    // Output files can appear a moment after a job ends, so an unwanted one gets time to show up
    // before the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(test::ReadFileBytes(output) == before) << "the printer received data";
    for (const MessageRequest& m : yes.Messages()) EXPECT_EQ(m.text, "Abort Printing?");
}

// A document that the server refuses when it is closed (its queue was deleted
// meanwhile) fails the job: "Printing Error:" with the server's text, status 2.
TEST_F(CupsJob, ADocumentRefusedAtItsCloseFailsTheJob) {
    const std::string gone = "zk350_gone";
    // After -p, the -E option enables the queue and lets it accept jobs. The raw model passes data
    // through unfiltered.
    ASSERT_EQ(QProcess::execute("lpadmin", {"-p", QString::fromStdString(gone), "-E", "-v",
                                            "socket://127.0.0.1:9", "-m", "raw"}),
              0);
    // The queue is searched by name, as its place in the list relative to the test queue is not
    // fixed.
    int32_t index = -1;
    const std::vector<TPrinterEntry> printers = GetPrinterList();
    for (size_t i = 0; i < printers.size(); ++i)
        if (printers[i].Name == gone) index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0);
    PluginSettings.QueueIndex = index;
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    // Deleting the queue at row 3 falls between the creation of the job and the close of its
    // document. It also restores the single-queue list that other tests expect.
    Run([&] { QProcess::execute("lpadmin", {"-x", QString::fromStdString(gone)}); });
    EXPECT_EQ(Plugin_Status(), 2);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const std::string& text = boxes.Messages()[0].text;
    EXPECT_EQ(text.rfind("Printing Error:", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Printing Error:").size()) << "the server's text follows";
}

// The sample host on the queue: a finished print file sent with --spool arrives
// unchanged; a job interrupted by Ctrl-C is cancelled, not completed.
QProcessEnvironment SampleHostEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The pieces are joined at compile time, so ZK350_SOURCE_DIR must be a string literal.
    env.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
    return env;
}

TEST_F(PrivateCups, SampleHostSpoolsAPrintFile) {
    std::vector<uint8_t> bytes(100000);
    std::mt19937 rng(9);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    // The sample host sends only print files of this printer: its job header first.
    const std::string header = "\x07Quarnel_PM*ID21;";
    std::copy(header.begin(), header.end(), bytes.begin());
    const std::string file = folder + "spooled.prn";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    QProcess host;
    host.setProcessEnvironment(SampleHostEnvironment());
    host.start(ZK350_BINARY_DIR "/sample_host",
               {"--spool", QString::fromStdString(file), "--queue", QString::fromStdString(queue)});
    ASSERT_TRUE(host.waitForFinished(60000));
    const std::string err = host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << err;
    // The spool window, shown headless, gives Qt no cause for a warning.
    EXPECT_EQ(err.find("This plugin does not support"), std::string::npos) << err;
    EXPECT_NE(host.readAllStandardOutput().indexOf("Sent " + QByteArray::fromStdString(file)), -1);
    const JobState job = NewestJob(queue);
    ASSERT_EQ(WaitForJob(queue, job.id), IPP_JSTATE_COMPLETED);
    EXPECT_TRUE(QueueOutputOnceItHolds(output, bytes) == bytes);
}

TEST_F(PrivateCups, SampleHostInterruptedCancelsTheQueueJob) {
    const JobState before = NewestJob(queue);
    QProcess host;
    host.setProcessEnvironment(SampleHostEnvironment());
    // The large raster keeps the host busy long enough for the signal to arrive in the middle of
    // the job.
    host.start(ZK350_BINARY_DIR "/sample_host",
               {"--queue", QString::fromStdString(queue), "--size", "14400", "200000"});
    ASSERT_TRUE(host.waitForStarted(10000));
    std::string err;
    // Output is accumulated because the progress text may be split between reads. The loop also
    // ends if the host exits early, and the assertion below then shows what it wrote.
    while (err.find("Printing: row") == std::string::npos && host.state() == QProcess::Running) {
        host.waitForReadyRead(1000);
        err += host.readAllStandardError().toStdString();
    }
    ASSERT_NE(err.find("Printing: row"), std::string::npos) << err;
    ::kill(static_cast<pid_t>(host.processId()), SIGINT);
    ASSERT_TRUE(host.waitForFinished(60000));
    // 130 is 128 plus 2, the number of SIGINT, the usual exit code for a program ended by Ctrl-C.
    EXPECT_EQ(host.exitCode(), 130);
    const JobState job = NewestJob(queue);
    ASSERT_GT(job.id, before.id);
    const ipp_jstate_t state = WaitForJob(queue, job.id);
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
}

}  // namespace
}  // namespace zk350
