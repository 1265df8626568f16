// The sample host as a user runs it: its exit codes, what it prints, and what it
// refuses.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "Drivers/Print/HalftoneScreens.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

QProcessEnvironment HostEnvironment(const std::string& hostFolder = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The tests' leak rules hold for the child too (libraries that keep their caches).
    env.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
    if (!hostFolder.empty()) env.insert("ZK350_HOST_FOLDER", QString::fromStdString(hostFolder));
    // A store of its own: what other tests left in theirs is not this host's.
    static int runs = 0;
    env.insert("XDG_CONFIG_HOME",
               QString::fromStdString(MakeTempFolder("host-config" + std::to_string(++runs))));
    return env;
}

HostRun RunHost(const QStringList& args, const std::string& hostFolder = {}) {
    QProcess p;
    p.setProcessEnvironment(HostEnvironment(hostFolder));
    p.start(ZK350_BINARY_DIR "/sample_host", args);
    EXPECT_TRUE(p.waitForStarted(10000));
    if (!p.waitForFinished(240000)) p.kill();
    HostRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SampleHost, RefusesBadCommandLines) {
    struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--ink-set", "-3"}, "--ink-set takes 0 to 5"},
        {{"--ink-set", "abc"}, "--ink-set takes 0 to 5"},
        {{"--ink-set", "2x"}, "--ink-set takes 0 to 5"},
        {{"--dither", "9"}, "--dither takes 0 to 5"},
        {{"--dot-style", "6"}, "--dot-style takes 0 to 5"},
        {{"--resolution", "300", "720"}, "--resolution takes 360 or 720 dpi"},
        {{"--size", "3000000000", "1"}, "a width of 1 to 2147483647 dots"},
        {{"--size", "10", "0"}, "a height of 1 to 2147483647 dots"},
        {{"--ink-set"}, "--ink-set needs a value"},
        {{"--queue", "Q", "--file", "F"}, "--file and --queue name two destinations"},
        {{"--spool", "x.prn", "--file", "F"}, "it takes --queue, not --file"},
        {{"--banana"}, "unknown option --banana"},
    };
    for (const Case& c : cases) {
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");  // refused before anything is loaded
    }
}

TEST(SampleHost, HelpListsEveryOptionWithItsValues) {
    const HostRun r = RunHost({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* part :
         {"--file PRN", "--queue NAME", "--spool FILE", "--ink-set N", "--dither N",
          "--dot-style N", "--resolution XDPI YDPI", "--screen-file DMX", "--size WIDTH HEIGHT",
          "--no-print", "--image FILE", "--ramps", "--profile NAME", "5 CMYK_OrGrRB (cyan, magenta, yellow, black, orange, green, red, blue)",
          "0 Error Diffusion (Floyd Steinburg)", "5 Multi-Custom Screen (user defined)", "5 V3",
          "130 interrupted"})
        EXPECT_TRUE(Has(r.out, part)) << part;
}

TEST(SampleHost, SaysWhyAModuleDoesNotLoad) {
    const std::string folder = MakeTempFolder("not-a-module");
    WriteFileText(folder + "banana.so", "not a shared object");
    HostRun r = RunHost({"banana-missing"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "Cannot load the driver module banana-missing: No such file or directory"))
        << r.err;
    r = RunHost({QString::fromStdString(folder + "banana.so")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "banana.so: ")) << r.err;  // the loader's own reason follows
    EXPECT_FALSE(Has(r.err, "banana.so: \n")) << r.err;
}

TEST(SampleHost, PrintsWhatTheJobUses) {
    const std::string folder = MakeTempFolder("sample-print");
    const std::string file = folder + "ramps.prn";
    const HostRun r =
        RunHost({"--file", QString::fromStdString(file), "--ink-set", "5", "--dot-style", "3",
                 "--resolution", "360", "360", "--dither", "2", "--size", "720", "400"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string part :
         {std::string("resolution:      360 x 360 dpi"), std::string("dot style:       3 V1"),
          std::string("ink set:         5 CMYK_OrGrRB"),
          std::string("screening:       Fine Dispersed Dot FM Screen"),
          "destination:     the print file " + file,
          "Printed the RGB test image (720 x 400 dots) to the print file " + file})
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "(none)\n  colour")) << r.out;
    EXPECT_FALSE(ReadFileBytes(file).empty());
    // Without a screen the progress goes to the terminal.
    EXPECT_TRUE(Has(r.err, "Printing: row 0 of 400 (0 %)")) << r.err;
    EXPECT_TRUE(Has(r.err, "Printing: row 200 of 400 (50 %)")) << r.err;
    EXPECT_TRUE(Has(r.err, "Printing: row 400 of 400 (100 %)")) << r.err;
}

// Both streams into one log, as `sample_host > log 2>&1` writes it: what the
// host says stands before the job's progress and the module's messages.
TEST(SampleHost, OneLogKeepsTheOrderOfEvents) {
    const std::string folder = MakeTempFolder("sample-log");
    QProcess p;
    p.setProcessEnvironment(HostEnvironment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ZK350_BINARY_DIR "/sample_host",
            {"--file", QString::fromStdString(folder + "no-such-folder/x.prn"), "--size", "100",
             "10"});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(240000));
    const std::string log = p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 1);
    const size_t loaded = log.find("Loaded "), settings = log.find("Settings of the job"),
                 cannot = log.find("Cant Open Printer!"), failed = log.find("The job failed");
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(settings, std::string::npos) << log;
    ASSERT_NE(cannot, std::string::npos) << log;
    ASSERT_NE(failed, std::string::npos) << log;
    EXPECT_LT(loaded, settings) << log;
    EXPECT_LT(settings, cannot) << log;
    EXPECT_LT(cannot, failed) << log;
}

TEST(SampleHost, AFailedJobIsReportedSo) {
    const std::string file = MakeTempFolder("sample-fail") + "no-such-folder/ramps.prn";
    const HostRun r = RunHost({"--file", QString::fromStdString(file), "--size", "100", "10"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(Has(r.out, "Printed the RGB test image")) << r.out;
    EXPECT_TRUE(Has(r.err, "The job failed")) << r.err;
}

TEST(SampleHost, InterruptAbortsTheJob) {
    const std::string folder = MakeTempFolder("sample-interrupt");
    for (int signo : {SIGINT, SIGTERM}) {
        QProcess p;
        p.setProcessEnvironment(HostEnvironment());
        p.start(ZK350_BINARY_DIR "/sample_host",
                {"--file", QString::fromStdString(folder + "long.prn"), "--size", "14400",
                 "200000"});
        ASSERT_TRUE(p.waitForStarted(10000));
        std::string err;
        // The first progress line: the job runs.
        while (!Has(err, "Printing: row") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            err += p.readAllStandardError().toStdString();
        }
        ASSERT_TRUE(Has(err, "Printing: row")) << err;
        ::kill(static_cast<pid_t>(p.processId()), signo);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError().toStdString();
        const std::string out = p.readAllStandardOutput().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signo;
        EXPECT_EQ(p.exitCode(), 130) << signo;
        EXPECT_TRUE(Has(err, "Interrupted: the job was cancelled")) << err;
        EXPECT_FALSE(Has(out, "Printed the RGB test image")) << out;
    }
}

TEST(SampleHost, SpoolReportsAFileThatWasNotSent) {
    const HostRun r = RunHost({"--spool", "/no/such/file.prn"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "The print file was not sent")) << r.err;
}

TEST(SampleHost, ScreenFileForOneJob) {
    const std::string host = MakeTempFolder("sample-screen");
    const std::string screen = host + "mine.dmx";
    const std::vector<uint8_t> image = BuiltinScreenResource("FINEDITHER2");
    std::ofstream(screen, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const std::string placed = host + "ZK350720x720.dmx";

    HostRun r = RunHost({"--file", QString::fromStdString(host + "s.prn"), "--screen-file",
                         QString::fromStdString(screen), "--size", "100", "10"},
                        host);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "screening:       Custom Screen (user defined)")) << r.out;
    EXPECT_TRUE(Has(r.out, "placed as " + placed)) << r.out;
    EXPECT_TRUE(ReadFileBytes(placed).empty());  // gone after the job

    // Not a screen file; another screen already in its place.
    WriteFileText(host + "short.dmx", "short");
    r = RunHost({"--screen-file", QString::fromStdString(host + "short.dmx")}, host);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "not a halftone screen file")) << r.err;
    std::vector<uint8_t> other = BuiltinScreenResource("FINEDITHER");
    std::ofstream(placed, std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
    r = RunHost({"--screen-file", QString::fromStdString(screen)}, host);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "already holds another")) << r.err;
    EXPECT_EQ(ReadFileBytes(placed), other);  // left as it was
}

}  // namespace
}  // namespace zk350::test
