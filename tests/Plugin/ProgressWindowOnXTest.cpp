// The table-build progress window on a real X server: what the screen shows
// while the cells fill. Runs only on the xcb platform (scripts/run-tests.sh
// starts Xvfb for the tests labelled xvfb); skipped on the offscreen one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Plugin/Tfprogress.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

Tfprogress* ProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<Tfprogress*>(w); form && form->isVisible()) return form;
    return nullptr;
}

TEST(ProgressWindowOnX, TheCubeIsPaintedOnTheScreenAsCellsFill) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    ResetSettingsToDefaults();
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    PluginSettings.Gcr = GcrPresets[1];
    DisableLutCacheOption = 1;
    LutBuildThreads = 1;  // long enough to be watched

    // While the window processes events: what the screen shows of it, and
    // what it has drawn, at a moment past half of the build.
    QImage screen, drawn;
    int bar = 0;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        Tfprogress* form = ProgressWindow();
        if (!form || form->ProgressBar1->value() < 50 || !screen.isNull()) return;
        bar = form->ProgressBar1->value();
        const QPoint at = form->PaintBox1->mapToGlobal(QPoint(0, 0));
        screen = QGuiApplication::primaryScreen()
                     ->grabWindow(0, at.x(), at.y(), form->PaintBox1->width(),
                                  form->PaintBox1->height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
        drawn = form->PaintBox1->Picture.copy();
    });
    watch.start();
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    BuildColorLUT(1, 4);
    watch.stop();
    FreeColorLUT();
    LutBuildThreads = 0;
    DisableLutCacheOption = 0;

    ASSERT_FALSE(screen.isNull()) << "the window was never seen past half of the build";
    screen.save(QString::fromStdString(test::TestRoot() + "progress-on-x.png"));
    // At a scale factor the screen holds each drawn pixel several times.
    if (screen.size() != drawn.size())
        screen = screen.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The screen shows what the window drew, the cells drawn so far above
    // all, not a black box.
    const QRgb background = drawn.pixel(2, 2) & 0xFFFFFF;
    int cells = 0, cellsShown = 0, black = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb want = drawn.pixel(x, y) & 0xFFFFFF, seen = screen.pixel(x, y) & 0xFFFFFF;
            black += seen == 0 && want != 0;
            if (want == background) continue;
            ++cells;
            cellsShown += seen == want;
        }
    EXPECT_GT(cells, 4000) << "bar at " << bar << "%";
    EXPECT_GT(cellsShown, cells * 95 / 100) << "bar at " << bar << "%";
    EXPECT_LT(black, screen.width() * screen.height() / 20) << "bar at " << bar << "%";
}

}  // namespace
}  // namespace zk350
