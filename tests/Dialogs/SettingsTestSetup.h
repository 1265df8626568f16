#pragma once
// What the settings-window tests share: the block they start from (the
// defaults with the sample profile), the plain settings of the sheet prints,
// and the sheet size a print file declares.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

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

// Width and height in dots from the raster header at the start of a print
// file; -1 for one it does not declare.
inline std::pair<int, int> PrintedSheetSize(const std::vector<uint8_t>& b) {
    const std::string s(b.begin(), b.begin() + std::min<size_t>(b.size(), 400));
    std::smatch w, h;
    std::regex_search(s, w, std::regex("\x1b\\*r(\\d+)S"));
    std::regex_search(s, h, std::regex("\x1b\\*r(\\d+)T"));
    return {w.empty() ? -1 : std::stoi(w[1]), h.empty() ? -1 : std::stoi(h[1])};
}

}  // namespace zk350::test
