// Without a widget application (a host with a core application only) the
// tools build no window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>

#include "Drivers/GamutTools/TFCOLORGRAPH.h"
#include "Drivers/GamutTools/TFCRTSET.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Print/uprintcontroller.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// The checks need a process with a core application only, so the test starts its own program again
// with a variable set and judges that run. The child finds the variable, skips this branch and
// does the checks, which also ends the recursion.
TEST(HeadlessTools, NoWindowWithoutAWidgetApplication) {
    if (!std::getenv("ZK350_TEST_CORE_APPLICATION")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZK350_TEST_CORE_APPLICATION", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=HeadlessTools.NoWindowWithoutAWidgetApplication"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string out = child.readAllStandardOutput().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out << child.readAllStandardError().toStdString();
        // An exit code of 0 is not enough, since a filter that matches nothing also exits with 0
        // by default; the text proves that one test ran.
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    // The cast gives null for a plain QCoreApplication, which confirms that the child runs in the
    // mode under test.
    ASSERT_EQ(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(CreateGMAWindowList(nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateColorGraph(nullptr), nullptr);
    ExecuteCalibration(nullptr);  // returns at once
    EXPECT_EQ(FCRTSET, nullptr);

    // The soft proof: no window, nothing registered, the block as it was.
    TGMASettings set{};
    EXPECT_FALSE(ShowSoftProof(set));
    PrintCallback = nullptr;
    // Copies taken before the call show that a refused soft proof leaves the settings and the
    // media size alone.
    const TPluginSettings before = PluginSettings;
    const TMediaSizePair media = MediaSizePair;
    EXPECT_EQ(Choose_Plugin_Data(11), 0);
    EXPECT_EQ(PrintCallback, nullptr);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
    EXPECT_EQ(MediaSizePair.Width, media.Width);
    EXPECT_EQ(FPREVIEWGMA, nullptr);
}

}  // namespace
}  // namespace zk350
