#pragma once
// The settings block the window tests start from: the defaults with the
// sample profile, and the plain sheet-print settings of the test prints.

#include <cstdlib>
#include <string>

#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350::test {

// The defaults with the sample profile selected; the sample profile lies in
// the build's Profiles folder (undo the host folder with
// ::unsetenv("ZK350_HOST_FOLDER")).
inline void UseSampleSettingsBlock() {
    ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);
    ResetSettingsToDefaults();
    PluginSettings.BlockSize = sizeof(TPluginSettings);
    WriteShortString(PluginSettings.ModuleName, "Quarnel_ZK350");
    SelectProfile("ZK350_Sample.icc");
}

// The plain print settings the sheets are checked against: one pass at
// 720 dpi, no noise, a fixed black generation and no queue, so every job goes
// to PrintFile.
inline void UseSheetPrintSettings(const std::string& PrintFile) {
    PluginSettings.InkSet = 0;
    PluginSettings.DotStyle = 0;
    PluginSettings.DitherType = 1;
    PluginSettings.NoiseAmount = 0;
    PluginSettings.XDpi = PluginSettings.YDpi = 720;
    PluginSettings.Passes = 1;
    PluginSettings.Gcr = TGcrSettings{1.0, 0.5, 1.0, 0.0, 1020, 1};
    SetCurrentGcr(PluginSettings.Gcr);
    PluginSettings.QueueIndex = -1;
    WriteShortString(PluginSettings.OutputFile, PrintFile);
}

}  // namespace zk350::test
