// The calibration window's Apply makes the display the module reads at its
// next start: a host that starts the module again gets the preview through it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/GamutTools/TFCRTSET.h"
#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Checks across processes that a display applied in the calibration window is in force when the
// module next starts. The parent test writes the display into one temporary folder, then runs its
// own executable twice as a child, once on that folder and once on an empty one. Each child draws
// the preview of a fixed picture and leaves its raw bytes in the file named by this environment
// variable. The parent then compares the two results with each other and with a preview it makes
// in its own process.
constexpr const char* kChildOutput = "ZK350_RESTART_PREVIEW_OUT";

// The host's picture: 40 x 30 pixels of colour.
std::vector<uint8_t> g_pixels;
// The returned bitmap points into g_pixels and owns nothing, so a later call rewrites the pixels
// behind an earlier one. No channel wraps: x * 6 ends at 234, y * 8 at 232, and 250 - x * 6 falls
// to 16.
ZkBitmap HostPicture() {
    g_pixels.assign(40 * 3 * 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = g_pixels.data() + (y * 40 + x) * 3;
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 8), p[2] = uint8_t(250 - x * 6);
        }
    return ZkBitmap{sizeof(ZkBitmap), 40, 30, 24, 120, g_pixels.data(), nullptr, 0, nullptr, nullptr};
}

// Copies Stride times Height bytes, any row padding included, so the result outlives the bitmap's
// release.
std::vector<uint8_t> Bytes(const ZkBitmap& b) {
    return {b.Pixels, b.Pixels + size_t(b.Stride) * b.Height};
}

// A new host process: starts the module in the host folder and fetches the preview.
std::vector<uint8_t> PreviewOfAFreshModule(const std::string& hostFolder) {
    const std::string out = test::MakeTempFolder("child") + "preview.bin";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZK350_HOST_FOLDER", QString::fromStdString(hostFolder));
    env.insert(kChildOutput, QString::fromStdString(out));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CalibrationRestart.Child"});
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    return test::ReadFileBytes(out);
}

TEST(CalibrationRestart, Child) {
    const char* out = std::getenv(kChildOutput);
    // In an ordinary run of the whole suite the variable is unset and this test skips.
    if (!out) GTEST_SKIP() << "runs as the host of CalibrationRestart.AppliedDisplayAfterARestart";
    TPluginObject plugin(ZK350_MODULE_PATH);
    ASSERT_TRUE(plugin.Valid);
    plugin.Initialize_Plugin();
    ZkBitmap picture = HostPicture();
    plugin.Set_Plugin_Preview(&picture);
    ZkBitmap* preview = plugin.Get_GMA_Data(2, 0, 40, 30);
    ASSERT_NE(preview, nullptr);
    const std::vector<uint8_t> bytes = Bytes(*preview);
    preview->Release(preview);
    plugin.Finalize_Plugin();
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(CalibrationRestart, AppliedDisplayAfterARestart) {
    if (std::getenv(kChildOutput)) GTEST_SKIP();
    const std::string applied = test::MakeTempFolder("applied"), plain = test::MakeTempFolder("plain");
    MonitorsIniName = applied + "Monitors.ini";
    SetDefaultMonitor();
    {
        TFCRTSET window;
        window.show();
        for (QLineEdit* gamma : {window.EDITRG, window.EDITGG, window.EDITBG}) {
            gamma->setText("1.4");
            // setText does not emit editingFinished, so the test emits it by hand.
            emit gamma->editingFinished();
        }
        ScopedMessageResponder answers;
        // Queued before the click, since click() runs the handler before it returns.
        answers.Then(MsgResult::Yes);
        window.Button2->click();
        ASSERT_EQ(window.result(), QDialog::Accepted);
    }

    const std::vector<uint8_t> restarted = PreviewOfAFreshModule(applied);
    const std::vector<uint8_t> defaults = PreviewOfAFreshModule(plain);
    ASSERT_FALSE(restarted.empty());
    // Had the child ignored the applied file, both previews would be equal.
    EXPECT_NE(restarted, defaults);

    // The same preview made here through the display Apply wrote.
    TMonitorSettings expected;
    ReadMonitor(MonitorsIniName, "MON_0", expected);
    EXPECT_EQ(expected.RG, 1.4);
    CurrentMonitor = expected;
    ApplyMonitor();
    // The child changes no settings after its start, so the comparison here starts from defaults
    // too.
    ResetSettingsToDefaults();
    ZkBitmap picture = HostPicture();
    SetPreviewBitmap(&picture);
    ZkBitmap* here = GetPreviewBitmap(0, PluginSettings.Gma, 40, 30);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(Bytes(*here), restarted);
    here->Release(here);
}

}  // namespace
}  // namespace zk350
