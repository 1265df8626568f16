/*
 * Fills and reads the printer part of the settings block. The functions taking a TPluginSettings
 * write or read the block the caller passes, while the job rule derives two fields inside a job
 * record. The width rule feeds the description handed to the host, so both report the same media
 * width.
 */
#include "Drivers/Print/uprintcontroller.h"

#include <cstring>

#include "Drivers/Print/printer_declarations.h"
#include "Platform/ShortString.h"

namespace zk350 {

TPluginSettings PluginSettings{};

// Roll media is on here, so MediaWidthMm reports 1045 (roll index 2) and not the 1500 of
// PageWidthMm. Queue index -1 stands for the default destination when a file is spooled.
void SetPrinterDefaults(TPluginSettings& Settings) {
    // Field by field: the padding bytes belong to the stored block and must survive.
    Settings.BlockSize = SettingsBlockSize;
    WriteShortString(Settings.ModuleName, ModuleNameText);
    Settings.ReservedByte = 0;
    Settings.RollWidthIndex = DefaultRollWidthIndex;
    Settings.CutSheet = 0;
    Settings.Unidirectional = 1;
    Settings.RollMedia = 1;
    Settings.XDpi = 720;
    Settings.YDpi = 720;
    Settings.InkSet = 0;
    Settings.DotStyle = 0;
    Settings.Passes = 1;
    Settings.QueueIndex = -1;
    WriteShortString(Settings.OutputFile, "");
    Settings.PageWidthMm = 1500;
    Settings.PageHeightMm = 0;
}

// The result is set on every path: a name equal only to entry 11 ends at 0, just as an unknown one
// does.
void SelectInkSetByName(std::string_view Name, TPluginSettings& Settings) {
    // Entries 11 and 12 are never chosen by name.
    constexpr int32_t lastSearched = 10;
    for (int32_t i = 0; i <= lastSearched; ++i) {
        if (InkSetNames[static_cast<size_t>(i)] == Name) {
            Settings.InkSet = i;
            return;
        }
    }
    Settings.InkSet = 0;
}

// "HIRES" differs from the normal mode only in its 2 passes. Each mode but "CUSTOM" also resets
// DotStyle to 0.
void SelectPrintModeByName(std::string_view Name, TPluginSettings& Settings) {
    if (Name == "CUSTOM") return;
    if (Name == "DRAFT") {
        Settings.XDpi = 360;
        Settings.YDpi = 360;
        Settings.Passes = 2;
    } else if (Name == "HIRES") {
        Settings.XDpi = 720;
        Settings.YDpi = 720;
        Settings.Passes = 2;
    } else {
        Settings.XDpi = 720;
        Settings.YDpi = 720;
        Settings.Passes = 1;
    }
    Settings.DotStyle = 0;
}

// InkSet 3 with DotStyle 4 gives 6 channels and flag 2; InkSet 0 with DotStyle 0 gives 4 and 1.
void SetJobChannelCount(TJobSettings& Job) {
    Job.ChannelCount = (Job.InkSet == 1 || Job.InkSet == 3) ? 6 : 4;
    Job.DotSizeFlag = (Job.DotStyle >= 3 && Job.DotStyle <= 5) ? 2 : 1;
}

double MediaWidthMm(const TPluginSettings& Settings) {
    if (!Settings.RollMedia) return Settings.PageWidthMm;
    int32_t index = Settings.RollWidthIndex;
    // A block from the host or the store may carry any index; report the default roll then.
    if (index < 0 || index >= RollWidthCount) index = DefaultRollWidthIndex;
    return RollPrintableWidths[index];
}

void FillPrinterDescription(TPrinterDescription* Description, const TPluginSettings& Settings) {
    if (!Description) return;
    // Built in a zeroed local, so fields not set below reach the host as 0.
    TPrinterDescription d{};
    d.DescriptionVersion = 100;
    WriteShortString(d.DeviceTitle, "Quarnel ZK350");
    WriteShortString(d.DriverDescription, "Quarnel ZK350 Driver V2.0");
    WriteShortString(d.ModuleName, ModuleNameText);
    WriteShortString(d.ModelName, "ZK350");
    d.FixedWord1 = 5;
    d.FixedWord2 = 215;
    d.MediaWidthMm = MediaWidthMm(Settings);
    d.MediaLengthMm = Settings.RollMedia ? 0.0 : static_cast<double>(Settings.PageHeightMm);
    d.MaxXDpi = 720;
    d.MaxYDpi = 720;
    d.SettingsSize = SettingsBlockSize;
    // The host's record ends at 580 bytes; the struct's alignment tail must not be written.
    std::memcpy(Description, &d, ZK350_PRINTER_DESCRIPTION_SIZE);
}

int32_t ForceInkColorStub(int32_t, int32_t, int32_t) { return 0; }

bool HasOwnModuleName(const TPluginSettings& Settings) {
    const uint8_t length = Settings.ModuleName[0];
    // Comparing the length first also bounds the memcmp: a damaged length byte cannot make it read
    // past the name.
    if (length != ModuleNameText.size()) return false;
    return std::memcmp(Settings.ModuleName + 1, ModuleNameText.data(), length) == 0;
}

}  // namespace zk350
