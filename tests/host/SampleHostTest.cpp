// The sample host as a user runs it: its exit codes, what it prints, and what it
// refuses.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Drivers/Print/HalftoneScreens.h"
#include "Platform/IniFile.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

// Runs the sample_host program as a child process and checks its exit code, its two output streams
// and the print files it leaves. Most tests go through RunHost, which starts the child in the
// environment made by HostEnvironment and collects the result in a HostRun; tests that must signal
// the child, merge its streams or change its environment drive a QProcess themselves.
// PlanesOfFirstRow and SampleGmaFor supply expected facts from the print file and the sample
// profile. Across the tests, exit code 2 stands for a refused command line, 1 for a failure and
// 130 for an interrupted job.
struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

// Builds on the test's own environment and overrides only what must be controlled. An empty
// hostFolder or cupsServer leaves that variable as inherited, not set to an empty value.
QProcessEnvironment HostEnvironment(const std::string& hostFolder = {},
                                    const std::string& cupsServer = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!cupsServer.empty()) env.insert("CUPS_SERVER", QString::fromStdString(cupsServer));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The tests' leak rules hold for the child too (libraries that keep their caches).
    env.insert("LSAN_OPTIONS",
               "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
    if (!hostFolder.empty()) env.insert("ZK350_HOST_FOLDER", QString::fromStdString(hostFolder));
    // A store of its own: what other tests left in theirs is not this host's.
    static int runs = 0;
    // The counter gives each call its own folder name (host-config1, host-config2, ...), so two
    // runs within one test don't share stored settings either.
    env.insert("XDG_CONFIG_HOME",
               QString::fromStdString(MakeTempFolder("host-config" + std::to_string(++runs))));
    return env;
}

HostRun RunHost(const QStringList& args, const std::string& hostFolder = {},
                const std::string& cupsServer = {}) {
    QProcess p;
    p.setProcessEnvironment(HostEnvironment(hostFolder, cupsServer));
    p.start(ZK350_BINARY_DIR "/sample_host", args);
    EXPECT_TRUE(p.waitForStarted(10000));
    if (!p.waitForFinished(240000)) p.kill();
    HostRun r;
    // A child that ended by a crash has no exit code of its own; -1 matches none of the codes the
    // tests expect.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// The fixed start of every print file of this printer.
std::string JobHeaderStart() { return "\x07Quarnel_PM*ID21;"; }

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The planes of a print file's first raster row: ESC "*b" n "V" and n bytes
// for each plane but the last, which ends in "W".
int PlanesOfFirstRow(const std::vector<uint8_t>& file) {
    // Built from iterators, so zero bytes in the raster data don't cut the string short.
    const std::string s(file.begin(), file.end());
    size_t at = s.find("\x1b*b2M");
    if (at == std::string::npos) return -1;
    at += 5;
    // Each pass reads one plane header. For ESC \"*b3V\", three bytes, ESC \"*b2W\", the first
    // pass skips the three data bytes and the second meets the W and returns 2.
    for (int planes = 1; s.compare(at, 3, "\x1b*b") == 0; ++planes) {
        size_t end = at + 3;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
        // No digits after the escape, or a file that ends within the number, isn't a plane header.
        if (end == at + 3 || end >= s.size()) return -1;
        const size_t n = std::stoul(s.substr(at + 3, end - at - 3));
        if (s[end] == 'W') return planes;
        // Steps over the letter and the n data bytes, so that data which happens to look like an
        // escape sequence is never parsed.
        at = end + 1 + n;
    }
    return -1;
}

// The DESC of the sample profile's GMA set for a rendering intent.
std::string SampleGmaFor(int intent) {
    TBigIniFile profile(ZK350_SAMPLE_PROFILE);
    // The numbering may have gaps, so a missing section is passed over and doesn't end the search.
    // The first match wins; a section without RI# reads as -1 and matches no intent from 0 up.
    for (int n = 0; n <= 20; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        if (profile.SectionExists(section) && profile.ReadInteger(section, "RI#", -1) == intent)
            return profile.ReadString(section, "DESC", "");
    }
    return {};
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
        {{"--intent", "6"}, "--intent takes 0 to 5"},
        {{"--rip", "--size", "100", "100"}, "--rip prints the image at its own resolution: it takes no --size"},
    };
    // Values must be numbers as a whole: \"2x\" is refused like \"abc\", not read as 2. 3000000000
    // lies above the 32-bit limit of 2147483647, so it must be caught before it is narrowed.
    for (const Case& c : cases) {
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");  // refused before anything is loaded
    }
}

// The windows need a screen: without one they are refused before the module
// loads, and nothing is printed.
TEST(SampleHost, WindowsWithoutAScreenAreRefused) {
    for (const char* option : {"--settings", "--profiles"}) {
        const std::string file = MakeTempFolder("windows") + "out.prn";
        // HostEnvironment selects the offscreen platform, which is why the child finds no screen.
        const HostRun r = RunHost({option, "--file", QString::fromStdString(file)});
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_TRUE(Has(r.err, std::string(option) + " opens a window, and there is no screen"))
            << r.err;
        EXPECT_EQ(r.out, "");
        // The file can't be opened for reading, so the refusal came before the destination was
        // created.
        EXPECT_FALSE(std::ifstream(file).good()) << option;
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
          "130 interrupted", "--intent N", "3 Photo", "the job prints too unless\n",
          "without the printer's job header is refused", "--settings", "--profiles"})
        EXPECT_TRUE(Has(r.out, part)) << part;
}

TEST(SampleHost, SaysWhyAModuleDoesNotLoad) {
    const std::string folder = MakeTempFolder("not-a-module");
    // This file exists but isn't a shared object, so the failure comes from the loader's look at
    // its content, unlike the missing name below.
    WriteFileText(folder + "banana.so", "not a shared object");
    HostRun r = RunHost({"banana-missing"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "Cannot load the driver module banana-missing: No such file or directory"))
        << r.err;
    r = RunHost({QString::fromStdString(folder + "banana.so")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "banana.so: ")) << r.err;  // the loader's own reason follows
    // A colon directly followed by a line end would mean that the loader's reason was lost on the
    // way.
    EXPECT_FALSE(Has(r.err, "banana.so: \n")) << r.err;
}

TEST(SampleHost, PrintsWhatTheJobUses) {
    const std::string folder = MakeTempFolder("sample-print");
    const std::string file = folder + "ramps.prn";
    const HostRun r =
        RunHost({"--file", QString::fromStdString(file), "--ink-set", "5", "--dot-style", "3",
                 "--resolution", "360", "360", "--dither", "2", "--size", "720", "400"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The plain literals are wrapped in std::string because the elements of a braced list in a
    // range-for must all have one type, and the concatenated ones already are strings.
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
    // Row 200 of 400 is exactly half, so the percentage is checked in the middle as well as at
    // both ends.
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
    // These checks must come before the comparisons: npos is the largest size_t, so a missing last
    // message would otherwise satisfy the final EXPECT_LT.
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
        // 200000 rows make the job long enough to be still running when the signal arrives.
        p.start(ZK350_BINARY_DIR "/sample_host",
                {"--file", QString::fromStdString(folder + "long.prn"), "--size", "14400",
                 "200000"});
        ASSERT_TRUE(p.waitForStarted(10000));
        std::string err;
        // The first progress line: the job runs.
        while (!Has(err, "Printing: row") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            // The text is collected over all reads, because a progress line may arrive in pieces.
            // The loop also ends when the child stops by itself, and the assertion after it then
            // shows what it said.
            err += p.readAllStandardError().toStdString();
        }
        ASSERT_TRUE(Has(err, "Printing: row")) << err;
        ::kill(static_cast<pid_t>(p.processId()), signo);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError().toStdString();
        const std::string out = p.readAllStandardOutput().toStdString();
        // A normal exit shows that the host caught the signal and ended on its own terms; an
        // uncaught one would count as a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signo;
        // 130 is 128 plus SIGINT's number 2, and the host uses the same code for SIGTERM.
        EXPECT_EQ(p.exitCode(), 130) << signo;
        EXPECT_TRUE(Has(err, "Interrupted: the job was cancelled")) << err;
        EXPECT_FALSE(Has(out, "Printed the RGB test image")) << out;
    }
}

// The sample profile is made for ink set 1 at 720 dpi: the main job prints
// with them and the profile's GMA set for the intent asked for, and says so
// when an ink set given differs.
TEST(SampleHost, PrintsWithTheSettingsTheProfileIsMadeFor) {
    const std::string folder = MakeTempFolder("sample-made-for");
    const std::string file = folder + "job.prn";
    // Neither ink set nor resolution is given, so the values checked below come from the profile.
    HostRun r = RunHost({"--file", QString::fromStdString(file), "--size", "100", "10"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string part :
         {std::string("ink set:         1 CMYK_OrGr"), std::string("resolution:      720 x 720 dpi"),
          std::string("made for:        ink set 1 CMYK_OrGr, 720 x 720 dpi"),
          "GMA set:         " + SampleGmaFor(0)})
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
    EXPECT_FALSE(Has(r.err, "different Ink Set")) << r.err;
    EXPECT_EQ(PlanesOfFirstRow(ReadFileBytes(file)), 6);  // and orange and green

    // Writes to the same path again, so the plane count checked below belongs to this second job.
    // Options given on the command line win over the profile's values.
    r = RunHost({"--file", QString::fromStdString(file), "--size", "100", "10", "--ink-set", "0",
                 "--resolution", "360", "360", "--intent", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Guards the GMA check that follows: if both intents had the same description, the output
    // couldn't tell which set was used.
    EXPECT_NE(SampleGmaFor(2), SampleGmaFor(0));
    for (const std::string part :
         {std::string("ink set:         0 CMYK"), std::string("resolution:      360 x 360 dpi"),
          "GMA set:         " + SampleGmaFor(2)})
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
    EXPECT_TRUE(Has(r.err, "Profile is designed for a different Ink Set (CMYK_OrGr), not CMYK\n"))
        << r.err;
    // Ink set 0 prints four planes against the six above, so the option reached the raster data
    // and not only the printed summary.
    EXPECT_EQ(PlanesOfFirstRow(ReadFileBytes(file)), 4);

    // Without a profile the settings stay the module's.
    r = RunHost({"--file", QString::fromStdString(file), "--size", "100", "10", "--profile", ""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "ink set:         0 CMYK")) << r.out;
    EXPECT_FALSE(Has(r.out, "made for:")) << r.out;
}

TEST(SampleHost, AProfileThatCannotBeReadPrintsNothing) {
    const std::string host = MakeTempFolder("sample-no-profile");
    const std::string file = host + "job.prn";
    // Length 3 is given explicitly so that the content is exactly these bytes.
    WriteFileText(host + "binary.icc", std::string("\x01\x02\x03", 3));
    struct Case {
        QString profile;
        std::string says;
    } cases[] = {
        {"nosuch.icc", "Cannot read the colour profile " + host + "Profiles/nosuch.icc: " +
                           std::strerror(ENOENT)},
        {QString::fromStdString(host + "binary.icc"),
         host + "binary.icc is not a colour profile"},
    };
    for (const Case& c : cases) {
        const HostRun r =
            RunHost({"--file", QString::fromStdString(file), "--profile", c.profile}, host);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(Has(r.err, c.says)) << r.err;
        EXPECT_FALSE(Has(r.out, "Printed")) << r.out;
        // Holds whether the print file was never created or was left empty.
        EXPECT_TRUE(ReadFileBytes(file).empty());
    }
}

TEST(SampleHost, APreviewThatCannotBeWrittenIsNamed) {
    // The parent folder is missing, so the preview itself can be made and only writing it fails.
    const std::string out = MakeTempFolder("sample-preview") + "no-such-folder/p.png";
    const HostRun r = RunHost({"--preview", QString::fromStdString(out), "--no-print"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "Cannot write the soft-proof preview to " + out + ": ")) << r.err;
}

// An image that names no resolution prints at 72 dpi, one that names its
// own at that: the print's width says which.
TEST(SampleHost, RipPrintsAtTheResolutionItNames) {
    const std::string folder = MakeTempFolder("sample-rip");
    const std::string file = folder + "rip.prn";
    HostRun r = RunHost({"--rip", "--file", QString::fromStdString(file)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "(512 x 384 pixels at 72 x 72 dpi)")) << r.out;
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    // At 72 dpi each pixel covers ten dots of 720 dpi: 512 * 10 = 5120 wide and 384 * 10 = 3840
    // high.
    EXPECT_TRUE(Has(std::string(bytes.begin(), bytes.end()), "\x1b*r5120S\x1b*r3840T"));

    QImage image(288, 144, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Qt stores the resolution in dots per metre: 5669 * 0.0254 = 143.99, which has to be reported
    // as 144 dpi.
    image.setDotsPerMeterX(5669);  // 144 dpi
    image.setDotsPerMeterY(5669);
    ASSERT_TRUE(image.save(QString::fromStdString(folder + "red.png")));
    r = RunHost({"--rip", "--image", QString::fromStdString(folder + "red.png"), "--file",
                 QString::fromStdString(file)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "(288 x 144 pixels at 144 x 144 dpi)")) << r.out;
    bytes = ReadFileBytes(file);
    // 288 * 720 / 144 = 1440 and 144 * 720 / 144 = 720; had the image's own resolution been
    // ignored, the width would be 2880.
    EXPECT_TRUE(Has(std::string(bytes.begin(), bytes.end()), "\x1b*r1440S\x1b*r720T"));
}

// A headless run of the main job, with the table built afresh (its progress
// window and the status window shown) and no runtime folder named, gives
// Qt no cause for a warning.
TEST(SampleHost, AHeadlessRunGivesQtNoCauseForWarnings) {
    const std::string folder = MakeTempFolder("sample-quiet");
    QProcessEnvironment env = HostEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_CACHE_HOME", QString::fromStdString(MakeTempFolder("sample-quiet-cache")));
    // The empty string stands for the pass in which QT_QPA_PLATFORM is removed altogether.
    for (const char* platform : {"offscreen", ""}) {
        if (*platform) env.insert("QT_QPA_PLATFORM", platform);
        else env.remove("QT_QPA_PLATFORM");  // the module chooses
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ZK350_BINARY_DIR "/sample_host",
                {"--file", QString::fromStdString(folder + "quiet.prn"), "--size", "200", "20"});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForFinished(240000));
        EXPECT_EQ(p.exitCode(), 0);
        std::string err = p.readAllStandardError().toStdString();
        std::string rest;
        for (size_t at = 0; at < err.size();) {
            // A last line without a line end makes find return npos, and min turns that into the
            // end of the text, so the line is still examined.
            const size_t end = std::min(err.find('\n', at), err.size());
            const std::string line = err.substr(at, end - at);
            // Progress lines are expected on this stream; everything else is collected, so a
            // message from any source fails the test, not just one from Qt.
            if (line.rfind("Printing: row", 0) != 0) rest += line + "\n";
            at = end + 1;
        }
        EXPECT_EQ(rest, "") << platform;
    }
}

TEST(SampleHost, SpoolReportsAFileThatWasNotSent) {
    const HostRun r = RunHost({"--spool", "/no/such/file.prn"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "The print file was not sent")) << r.err;

    // A file that is not a print file of this printer is never sent.
    const std::string folder = MakeTempFolder("spool-not-a-job");
    // The second text is the true job header cut two characters short, so a partial match of the
    // header must not be enough; the third is an empty file.
    for (const std::string text : {std::string("print data"), std::string("\x07Quarnel_PM*ID2"),
                                   std::string()}) {
        WriteFileText(folder + "other.prn", text);
        const HostRun other = RunHost({"--spool", QString::fromStdString(folder + "other.prn")});
        EXPECT_EQ(other.exitCode, 1);
        EXPECT_TRUE(Has(other.err, folder + "other.prn is not a print file of this printer"))
            << other.err;
        EXPECT_FALSE(Has(other.out, "Sending")) << other.out;
    }
}

// With no print server listening, spooling says what is wrong with the
// print file first, and otherwise why the server cannot be reached.
TEST(SampleHost, SpoolWithoutAServerNamesTheFileOrTheRealReason) {
    const std::string folder = MakeTempFolder("spool-nocups");
    // No socket is ever created at this path, so a connection attempt fails with \"no such file\",
    // the reason the messages must give.
    const std::string socket = folder + "none.sock";
    const std::string file = folder + "job.prn";
    // The correct header gets this file past the print file check, which leaves the unreachable
    // server as the only thing to report.
    std::ofstream(file, std::ios::binary) << JobHeaderStart() << "print data";
    const std::string missing = folder + "missing.prn";
    const std::string noSuchFile = std::strerror(ENOENT);
    struct Case {
        QStringList args;
        std::string says;
    } cases[] = {
        {{"--spool", QString::fromStdString(missing)},
         "Unable to Print!\n\n" + missing + ": " + noSuchFile},
        {{"--spool", QString::fromStdString(missing), "--queue", "zk350test"},
         "Cannot read the print file " + missing + ": " + noSuchFile},
        {{"--spool", QString::fromStdString(file)},
         "The print server " + socket + " cannot be reached: " + noSuchFile},
        {{"--spool", QString::fromStdString(file), "--queue", "zk350test"},
         "The print server " + socket + " cannot be reached: " + noSuchFile},
    };
    for (const Case& c : cases) {
        const HostRun r = RunHost(c.args, {}, socket);
        const std::string label = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 1) << label;
        EXPECT_TRUE(Has(r.err, c.says)) << label << "\n" << r.err;
        // The text for a bad descriptor would mean that the reported reason was not the one that
        // made the connection fail.
        EXPECT_FALSE(Has(r.err, std::strerror(EBADF))) << label << "\n" << r.err;
        // With a missing print file, the server must not be mentioned at all: the file is checked
        // first.
        if (c.args[1] == QString::fromStdString(missing))
            EXPECT_FALSE(Has(r.err, "cannot be reached")) << label << "\n" << r.err;
    }
}

TEST(SampleHost, ScreenFileForOneJob) {
    const std::string host = MakeTempFolder("sample-screen");
    const std::string screen = host + "mine.dmx";
    // A built-in screen, written out unchanged, serves as a valid screen file.
    const std::vector<uint8_t> image = BuiltinScreenResource("FINEDITHER2");
    std::ofstream(screen, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // The host copies the screen to this name in the host folder for the length of the job; the
    // name carries the 720 x 720 dpi the job runs at.
    const std::string placed = host + "ZK350720x720.dmx";

    HostRun r = RunHost({"--file", QString::fromStdString(host + "s.prn"), "--screen-file",
                         QString::fromStdString(screen), "--size", "100", "10", "--profile", ""},
                        host);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "screening:       Custom Screen (user defined)")) << r.out;
    EXPECT_TRUE(Has(r.out, "placed as " + placed)) << r.out;
    EXPECT_TRUE(ReadFileBytes(placed).empty());  // gone after the job

    // Not a screen file; another screen already in its place.
    WriteFileText(host + "short.dmx", "short");
    r = RunHost({"--screen-file", QString::fromStdString(host + "short.dmx"), "--profile", ""}, host);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "not a halftone screen file")) << r.err;
    // A different valid screen now occupies the name, as if a user had installed it. The host must
    // refuse and not overwrite it, and must not delete it in its clean-up either.
    std::vector<uint8_t> other = BuiltinScreenResource("FINEDITHER");
    std::ofstream(placed, std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
    r = RunHost({"--screen-file", QString::fromStdString(screen), "--profile", ""}, host);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "already holds another")) << r.err;
    EXPECT_EQ(ReadFileBytes(placed), other);  // left as it was
}

}  // namespace
}  // namespace zk350::test
