// Whole ink-coded jobs through the built module, as a host runs them: the print
// file is decoded by the test's own reader and must hold
// exactly the dots that the screening rules give with no noise.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

#include "host/HostJob.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

// Solid blocks of every ink, of the three-amount modes and bare paper, so both
// screening methods print an exact, noise-free pattern for every ink set.
InkPixel SolidBlocks(int x, int y) {
    const int block = x / 8;
    const uint8_t full = (y / 4) % 2 == 0 ? 255 : 0;
    switch (block % 10) {
        case 0: return {full, 0, 0, 1};                   // black
        case 1: return {full, 0, 0, 0x02};                // cyan
        case 2: return {full, 0, 0, 0x04};                // magenta
        case 3: return {full, 0, 0, 0x08};                // yellow
        case 4: return {full, 0, 0, 0x10};                // orange
        case 5: return {full, full, 0, 0x30};             // orange and green
        case 6: return {full, full, full, 0};             // cyan, magenta, yellow
        case 7: return {full, full, full, 0x40 | 5};      // entry 5: K+M+O
        case 8: return {0, 0, 0, 0};                      // bare paper
        default: return {full, 0, full, 0x29};            // K, Y, then G
    }
}

TEST_F(HostJob, SolidInksOfEveryInkSetAndDotStyleToAPrintFile) {
    const std::string folder = MakeTempFolder("solid");
    for (int inkSet = 0; inkSet <= 5; ++inkSet)
        for (int dotStyle : {0, 3})
            for (int method : {0, 1}) {
                ModelJob job;
                job.InkSet = inkSet;
                job.DotStyle = dotStyle;
                job.DitherType = method;
                job.SourceWidth = 80;
                job.SourceHeight = 16;
                job.OutputWidth = 173;  // scaled up by the nearest-pixel rule
                job.OutputHeight = 23;
                job.Image = SolidBlocks;
                const std::string file = folder + "solid" + std::to_string(inkSet) +
                                         std::to_string(dotStyle) + std::to_string(method) + ".prn";
                Configure(job, file);
                Run(job);
                if (HasFatalFailure()) return;
                ExpectStream(ReadFileBytes(file), job);
                if (HasFatalFailure()) return;
            }
}

TEST_F(HostJob, RampsMatchTheScreeningRulesExactly) {
    const std::string folder = MakeTempFolder("ramps");
    for (int method : {0, 1})
        for (int dotStyle : {0, 4}) {
            ModelJob job;
            job.InkSet = 0;
            job.DotStyle = dotStyle;
            job.DitherType = method;
            job.SourceWidth = 300;
            job.SourceHeight = 40;
            job.OutputWidth = 300;
            job.OutputHeight = 40;
            job.Image = Ramps;
            const std::string file = folder + "ramp" + std::to_string(method) +
                                     std::to_string(dotStyle) + ".prn";
            Configure(job, file);
            Run(job);
            if (HasFatalFailure()) return;
            ExpectStream(ReadFileBytes(file), job);
            if (HasFatalFailure()) return;
        }
}

// Bad calls and bad sizes come back as failures; the host goes on and can still
// print afterwards.
TEST_F(HostJob, BadCallsFailAndTheHostGoesOn) {
    const auto name = Text("bad");
    std::vector<uint8_t> row(16, 100), modes(16, 1);
    // No job prepared: every job export does nothing and reports its failure value.
    EXPECT_EQ(module.Plugin_OpenPrinter(), 1);
    EXPECT_EQ(module.Plugin_StartDoc(name.data()), 1);
    EXPECT_EQ(module.Plugin_StartPage(1), 1);
    EXPECT_EQ(module.Plugin_StartCut(), 1);
    EXPECT_EQ(module.Plugin_PrintVector(6, 1.0, 1.0), 1);
    EXPECT_EQ(module.Plugin_PrintRow(row.data(), row.data(), row.data(), modes.data(), 16, 16, -1), 1);
    EXPECT_EQ(module.Plugin_PrintRow(row.data(), row.data(), row.data(), modes.data(), 16, 16, 0), 1);
    module.Plugin_EndCut();
    module.Plugin_EndPage();
    module.Plugin_EndDoc();
    module.Plugin_ClosePrinter();
    module.Finalize_PrintJob();
    // Sizes that cannot be printed, and an ink set the engine does not know.
    EXPECT_EQ(module.Prepare_PrintJob(0, 10, 10, 10, 5, name.data()), 1);
    EXPECT_EQ(module.Prepare_PrintJob(10, 0, 10, 10, 5, name.data()), 1);
    EXPECT_EQ(module.Prepare_PrintJob(10, 10, 0, 10, 5, name.data()), 1);
    EXPECT_EQ(module.Prepare_PrintJob(10, 10, 10, 0, 5, name.data()), 1);
    EXPECT_EQ(module.Prepare_PrintJob(10, 10, 10, 10, 5, nullptr), 0);  // no name: an empty one
    EXPECT_EQ(module.Plugin_PrintRow(nullptr, nullptr, nullptr, nullptr, 16, 16, -1), 1);
    TPluginSettings block{};
    module.Get_Plugin_Data(&block);
    block.InkSet = 9;
    module.Set_Plugin_Data(&block, sizeof block);
    EXPECT_EQ(module.Prepare_PrintJob(10, 10, 10, 10, 5, name.data()), 1);
    module.Finalize_PrintJob();

    ModelJob job;
    job.SourceWidth = job.OutputWidth = 80;
    job.SourceHeight = job.OutputHeight = 8;
    job.Image = SolidBlocks;
    const std::string file = MakeTempFolder("after") + "after.prn";
    Configure(job, file);
    Run(job);
    if (HasFatalFailure()) return;
    ExpectStream(ReadFileBytes(file), job);
}

// A print file named by the host is replaced only by a whole job: a job whose
// trailer cannot be written (the file-size limit just below the job), or one
// that ends before its first row, leaves the previous file and nothing else.
TEST_F(HostJob, APrintFileIsReplacedOnlyByAWholeJob) {
    ModelJob job;
    job.SourceWidth = job.OutputWidth = 80;
    job.SourceHeight = job.OutputHeight = 8;
    job.Image = SolidBlocks;
    const std::string folder = MakeTempFolder("replace");
    const std::string file = folder + "job.prn";
    Configure(job, folder + "whole.prn");
    Run(job);
    if (HasFatalFailure()) return;
    const Bytes whole = ReadFileBytes(folder + "whole.prn");
    ASSERT_GT(whole.size(), 11u);
    std::filesystem::remove(folder + "whole.prn");

    WriteFileText(file, "the previous job");
    Configure(job, file);
    {
        FileSizeLimit limit(whole.size() - 5);  // the trailer's write is refused
        Run(job, 2);  // every row succeeds; the job's end reports the failure
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadFileText(file), "the previous job");
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"job.prn"});

    // Ended before its first row (the host finalizes without closing).
    const auto name = Text("cut short");
    ASSERT_EQ(module.Prepare_PrintJob(80, 8, 80, 8, 5, name.data()), 0);
    ASSERT_EQ(module.Plugin_OpenPrinter(), 0);
    ASSERT_EQ(module.Plugin_StartDoc(name.data()), 0);
    module.Finalize_PrintJob();
    EXPECT_EQ(ReadFileText(file), "the previous job");
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"job.prn"});

    // A whole job replaces it.
    Run(job);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadFileBytes(file) == whole);
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"job.prn"});
}

// The README's main job: the sample host prints its RGB test image through the
// sample profile to a print file; also a user's own image, and the ink ramps.
TEST(SampleHost, PrintsTheTestImageToAPrintFile) {
    const std::string folder = MakeTempFolder("sample");
    QImage own(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            own.setPixel(x, y, y > 20 ? qRgb(0, 0, 0) : qRgb(x * 6, 255 - y * 8, 128));
    own.setPixel(0, 0, qRgb(255, 255, 255));
    ASSERT_TRUE(own.save(QString::fromStdString(folder + "own.png")));
    struct Case {
        QStringList options;
        const char* says;
    } cases[] = {
        {{}, "Printed the RGB test image"},
        {{"--image", QString::fromStdString(folder + "own.png")}, "own.png"},
        {{"--ramps"}, "Printed the ink ramps"},
    };
    for (const Case& c : cases) {
        const std::string file = folder + "job.prn";
        QProcess host;
        // The tests' leak rules hold for the child too (libraries that keep their caches).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
        // The host finds the sample profile beside itself, whatever folder
        // another case pointed this process at.
        environment.remove("ZK350_HOST_FOLDER");
        host.setProcessEnvironment(environment);
        host.start(QString(ZK350_BINARY_DIR) + "/sample_host",
                   QStringList{ZK350_MODULE_PATH, "--file", QString::fromStdString(file),
                               "--size", "720", "300", "--ink-set", "0"} + c.options);
        ASSERT_TRUE(host.waitForFinished(60000));
        const std::string errors = host.readAllStandardError().toStdString();
        ASSERT_EQ(host.exitCode(), 0) << errors;
        EXPECT_EQ(errors.find("No Profile selected"), std::string::npos) << errors;
        EXPECT_NE(host.readAllStandardOutput().indexOf(c.says), -1) << c.says;
        DecodedStream d;
        ASSERT_NO_THROW(d = DecodeStream(ReadFileBytes(file), 4, 720, 1, 300));
        EXPECT_EQ(d.Header, JobHeader(720, 720, 300, false, 1, true));
        EXPECT_EQ(d.Trailer, kTrailer);
        // Every ink of the ink set gets dots somewhere; each image starts from bare paper.
        for (int plane = 0; plane < 4; ++plane) {
            int dots = 0;
            for (const auto& row : d.Rows)
                for (uint8_t level : row[plane]) dots += level != 0;
            EXPECT_GT(dots, 1000) << c.says << ": plane " << plane;
            EXPECT_EQ(d.Rows[0][plane][0], 0) << c.says << ": plane " << plane;
        }
    }
}

// A queue asked for while the print server is out of reach: the sample host
// says that the server cannot be reached, not that the queue does not exist.
TEST(SampleHost, NamesAnUnreachablePrintServer) {
    const std::string socket = MakeTempFolder("nocups") + "none.sock";
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
    environment.insert("CUPS_SERVER", QString::fromStdString(socket));
    host.setProcessEnvironment(environment);
    host.start(QString(ZK350_BINARY_DIR) + "/sample_host",
               QStringList{ZK350_MODULE_PATH, "--queue", "zk350test"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_NE(host.exitCode(), 0);
    const std::string errors = host.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("The print server " + socket + " cannot be reached: "), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("No printer queue named"), std::string::npos) << errors;
}

}  // namespace
}  // namespace zk350::test
