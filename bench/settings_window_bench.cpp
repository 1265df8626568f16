// Opening the printer settings window with the sample profile folder: the
// window made, filled from the block and shown (target: 300 ms or less), and
// one refill, which every change on the printer pages runs (target: 50 ms or
// less with the "Profiles" page's two diagrams and description, also while
// that page is the one shown).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/Spooler.h"

namespace zk350 {
namespace {

void PrepareBlock() {
    ResetSettingsToDefaults();
    PluginSettings.BlockSize = sizeof(TPluginSettings);
    SelectProfile("ZK350_Sample.icc");
}

void BM_OpenSettingsWindow(benchmark::State& state) {
    ScopedPrinterList printers({{"Alpha", false}, {"Beta", true}});
    ScopedMessageResponder answers;
    PrepareBlock();
    for (auto _ : state) {
        Tfsettings window;
        window.SettingsToControls();
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_RefillSettingsWindow(benchmark::State& state) {
    ScopedPrinterList printers({{"Alpha", false}, {"Beta", true}});
    ScopedMessageResponder answers;
    PrepareBlock();
    Tfsettings window;
    window.SettingsToControls();
    for (auto _ : state) {
        window.ControlsToSettings();
        window.SettingsToControls();
    }
}
BENCHMARK(BM_RefillSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_RefillOnTheProfilesPage(benchmark::State& state) {
    ScopedPrinterList printers({{"Alpha", false}, {"Beta", true}});
    ScopedMessageResponder answers;
    PrepareBlock();
    Tfsettings window;
    window.SettingsToControls();
    window.ShowPageNamed("TabSheet2");
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.SettingsToControls();
        QApplication::processEvents();  // the new pictures painted
    }
}
BENCHMARK(BM_RefillOnTheProfilesPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window reads and makes the per-user store: keep it away from the user's own.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    // The sample profile lies in Profiles/ beside the module.
    const std::string module = ZK350_MODULE_PATH;
    setenv("ZK350_HOST_FOLDER", module.substr(0, module.rfind('/') + 1).c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
