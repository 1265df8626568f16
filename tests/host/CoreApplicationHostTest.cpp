// A host whose Qt application is a QCoreApplication: no window can be built,
// so the module works without its windows and writes what a message box would
// have said to standard error. Each test runs itself again as such a host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

class CoreApplicationHost : public HostJob {
protected:
    // In the test process: runs this test in a child whose application is a
    // QCoreApplication and checks that it passed; returns its standard error.
    // In the child: returns nothing, and the test goes on as the host.
    static bool InChild() { return std::getenv("ZK350_TEST_CORE_APPLICATION") != nullptr; }

    static std::string RunAsCoreHost() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZK350_TEST_CORE_APPLICATION", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
        EXPECT_TRUE(child.waitForFinished(60000));
        const std::string out = child.readAllStandardOutput().toStdString();
        const std::string err = child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(child.exitCode(), 0) << out << err;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out << err;
        EXPECT_EQ(err.find("Cannot create a QWidget"), std::string::npos) << err;
        return err;
    }

    void SetUp() override {
        if (!InChild()) return;  // the parent only watches
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        ASSERT_EQ(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
        HostJob::SetUp();
    }
    void TearDown() override {
        if (InChild()) HostJob::TearDown();
    }
};

// A whole job through the exports: the status window is never made.
TEST_F(CoreApplicationHost, PrintsAJobWithoutTheStatusWindow) {
    if (!InChild()) {
        RunAsCoreHost();
        return;
    }
    ModelJob job;
    job.SourceWidth = job.OutputWidth = 80;
    job.SourceHeight = job.OutputHeight = 8;
    job.Image = [](int x, int) { return InkPixel{static_cast<uint8_t>(x * 3), 0, 0, 1}; };
    const std::string file = MakeTempFolder("core") + "job.prn";
    Configure(job, file);
    Run(job);
    if (HasFatalFailure()) return;
    ExpectStream(ReadFileBytes(file), job);
}

// RGB and Lab jobs build their tables without the progress window.
TEST_F(CoreApplicationHost, PrintsRgbAndLabJobsWithoutTheProgressWindow) {
    if (!InChild()) {
        RunAsCoreHost();
        return;
    }
    ModelJob job;
    job.SourceWidth = job.OutputWidth = 40;
    job.SourceHeight = job.OutputHeight = 4;
    const std::string folder = MakeTempFolder("core-colour");
    for (int32_t mode : {1, 2}) {
        const std::string file = folder + "job" + std::to_string(mode) + ".prn";
        Configure(job, file);
        UseProfile(ZK350_SAMPLE_PROFILE);
        RunColour(job, mode, [](int x, int) {
            const auto v = static_cast<uint8_t>(x * 6);
            return RgbPixel{v, 128, 128};
        });
        if (HasFatalFailure()) return;
        DecodedStream d;
        ASSERT_NO_THROW(d = DecodeStream(ReadFileBytes(file), InkSetOf(job.InkSet).Planes,
                                         job.OutputWidth, 1, job.OutputHeight));
        EXPECT_EQ(d.Rows.size(), static_cast<size_t>(job.OutputHeight)) << "mode " << mode;
    }
}

// The spool window is never made: a file that is not there fails with the
// window's message on standard error.
TEST_F(CoreApplicationHost, SpoolsWithoutTheSpoolWindow) {
    if (!InChild()) {
        const std::string err = RunAsCoreHost();
        EXPECT_NE(err.find("Unable to Print!"), std::string::npos) << err;
        return;
    }
    const std::string missing = MakeTempFolder("core") + "missing.prn";
    EXPECT_EQ(module.Plugin_SpoolPrintJob(missing.c_str()), 0);
}

// The settings window, the profile manager and the black-generation dialog
// cannot be made: the requests that open them report false and leave the
// block as it was.
TEST_F(CoreApplicationHost, SettingsRequestsWithoutTheWindow) {
    if (!InChild()) {
        RunAsCoreHost();
        return;
    }
    TPluginSettings before{}, after{};
    module.Get_Plugin_Data(&before);
    EXPECT_EQ(module.Choose_Plugin_Data(1), 0);
    EXPECT_EQ(module.Choose_Plugin_Data(22), 0);
    EXPECT_EQ(module.Choose_Plugin_Data(24), 0);
    EXPECT_EQ(module.Choose_Plugin_Data(12), 0);
    module.Get_Plugin_Data(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
}  // namespace zk350::test
