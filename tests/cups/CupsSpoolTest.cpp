// Raw documents through a real scheduler: the private cupsd that
// scripts/test-cupsd.sh starts, whose queue writes each job's bytes to a file.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uspoolfile.h"
#include "Platform/MessageBox.h"
#include "Platform/Spooler.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

std::string Env(const char* name) {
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
    while (got != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = test::ReadFileBytes(path);
    }
    return got;
}

struct JobState {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job of the queue (0 when there is none).
JobState NewestJob(const std::string& queue) {
    cups_job_t* jobs = nullptr;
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
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == id) state = jobs[i].state;
        cupsFreeJobs(n, jobs);
        if (state >= IPP_JSTATE_STOPPED && state != IPP_JSTATE_STOPPED) return state;
        if (std::chrono::steady_clock::now() > until) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override {
        queue = Env("ZK350_TEST_QUEUE");
        output = Env("ZK350_TEST_QUEUE_OUTPUT");
        if (queue.empty()) GTEST_SKIP() << "no private cupsd (ZK350_TEST_QUEUE unset)";
        folder = test::MakeTempFolder("cups");
    }
    std::string queue, output, folder;
};

TEST_F(PrivateCups, TheQueueIsListedAsTheDefault) {
    const auto list = GetPrinterList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, queue);
    EXPECT_TRUE(list[0].IsDefault);
    EXPECT_EQ(PrinterNameAt(-1), queue);
    EXPECT_EQ(PrinterNameAt(0), queue);
    EXPECT_THROW(PrinterNameAt(1), std::runtime_error);
    std::string upper = queue;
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
    engine.CreatePlaneBuffers(engine.Channels, engine.BitsPerPixel, engine.RasterWidth, true);
    engine.SetupChannels();
    const double angles[8] = {15, 45, 75, 0, 0, 0, 0, 0};
    engine.SetScreenAngles(angles);
    engine.StartDoc();
    engine.StartPage();
    std::mt19937 rng(11);
    for (int32_t r = 0; r < rows; ++r) {
        engine.ClearPlaneBuffers();
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t x = 0; x < engine.RasterWidth; ++x)
                engine.Planes->PlaneRows[p][x] = static_cast<uint8_t>((x * (p + 1) + r) % 256 ^ (rng() & 7));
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
        auto engine = NewPrintEngine<TPrintEngine_Multi>();
        ASSERT_TRUE(engine->OpenPrinter(-1, "ZK350 file job", file)) << engine->LastErrorText();
        PrintJob(*engine, 300);
        ASSERT_TRUE(engine->ClosePrinter()) << engine->LastErrorText();
        EXPECT_EQ(engine->ErrorFlag, 0);
    }
    const JobState before = NewestJob(queue);
    {
        auto engine = NewPrintEngine<TPrintEngine_Multi>();
        ASSERT_TRUE(engine->OpenPrinter(-1, "ZK350 queue job", "")) << engine->LastErrorText();
        EXPECT_EQ(engine->DeviceName, queue);
        PrintJob(*engine, 300);
        ASSERT_TRUE(engine->ClosePrinter()) << engine->LastErrorText();
        EXPECT_EQ(engine->ErrorFlag, 0);
        auto* sink = dynamic_cast<TCupsSpoolSink*>(engine->SpoolSink());
        ASSERT_NE(sink, nullptr);
        EXPECT_GT(sink->JobId(), before.id);
        ASSERT_EQ(WaitForJob(queue, sink->JobId()), IPP_JSTATE_COMPLETED);
    }
    const auto expected = test::ReadFileBytes(file);
    ASSERT_GT(expected.size(), 200000u);
    const auto got = QueueOutputOnceItHolds(output, expected);
    EXPECT_TRUE(got == expected) << "queue output differs from the print file: " << got.size()
                                 << " vs " << expected.size() << " bytes";
}

TEST_F(PrivateCups, SpoolWindowSendsAPrintFileUnchanged) {
    std::vector<uint8_t> bytes(3 * 1024 * 1024 + 4321);
    std::mt19937 rng(5);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const std::string file = folder + "big.prn";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const JobState before = NewestJob(queue);
    ScopedMessageResponder responder;
    ASSERT_TRUE(SpoolFileToPrinter(file, -1));
    EXPECT_TRUE(responder.Messages().empty());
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
    const int id = sink.JobId();
    ASSERT_GT(id, 0);
    sink.Abort();
    EXPECT_FALSE(sink.IsOpen());
    const ipp_jstate_t state = WaitForJob(queue, id);
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
}

TEST_F(PrivateCups, AQueueTheServerDoesNotKnowRefusesTheDocument) {
    TCupsSpoolSink sink;
    EXPECT_FALSE(sink.Open("zk350_no_such_queue", "Doc", ""));
    EXPECT_FALSE(sink.ErrorText().empty());

    // The spool window reports the server's refusal and fails.
    const std::string file = folder + "small.prn";
    std::ofstream(file) << "data";
    ScopedPrinterList listed{{{"zk350_no_such_queue", true}}};
    ScopedMessageResponder responder;
    EXPECT_FALSE(SpoolFileToPrinter(file, -1));
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text.rfind("Unable to Print!\n\n", 0), 0u);
    EXPECT_GT(responder.Messages()[0].text.size(), 18u);
}


// The sample host on the queue: a finished print file sent with --spool arrives
// unchanged; a job interrupted by Ctrl-C is cancelled, not completed.
QProcessEnvironment SampleHostEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
    return env;
}

TEST_F(PrivateCups, SampleHostSpoolsAPrintFile) {
    std::vector<uint8_t> bytes(100000);
    std::mt19937 rng(9);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const std::string file = folder + "spooled.prn";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    QProcess host;
    host.setProcessEnvironment(SampleHostEnvironment());
    host.start(ZK350_BINARY_DIR "/sample_host",
               {"--spool", QString::fromStdString(file), "--queue", QString::fromStdString(queue)});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_NE(host.readAllStandardOutput().indexOf("Sent " + QByteArray::fromStdString(file)), -1);
    const JobState job = NewestJob(queue);
    ASSERT_EQ(WaitForJob(queue, job.id), IPP_JSTATE_COMPLETED);
    EXPECT_TRUE(QueueOutputOnceItHolds(output, bytes) == bytes);
}

TEST_F(PrivateCups, SampleHostInterruptedCancelsTheQueueJob) {
    const JobState before = NewestJob(queue);
    QProcess host;
    host.setProcessEnvironment(SampleHostEnvironment());
    host.start(ZK350_BINARY_DIR "/sample_host",
               {"--queue", QString::fromStdString(queue), "--size", "14400", "200000"});
    ASSERT_TRUE(host.waitForStarted(10000));
    std::string err;
    while (err.find("Printing: row") == std::string::npos && host.state() == QProcess::Running) {
        host.waitForReadyRead(1000);
        err += host.readAllStandardError().toStdString();
    }
    ASSERT_NE(err.find("Printing: row"), std::string::npos) << err;
    ::kill(static_cast<pid_t>(host.processId()), SIGINT);
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 130);
    const JobState job = NewestJob(queue);
    ASSERT_GT(job.id, before.id);
    const ipp_jstate_t state = WaitForJob(queue, job.id);
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
}

}  // namespace
}  // namespace zk350
