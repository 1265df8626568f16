/*
 * Keeps PluginSettings in the registry as one binary value, resets it, and adapts it to a chosen
 * profile. The stored value is the raw image of the struct, so the struct's layout is the storage
 * format. FindClosestProfile builds a search request from the current block and hands the winner
 * to SelectProfile. Resetting and selecting change memory only, until SaveSettingsToRegistry is
 * called.
 */
#include "Drivers/Plugin/SettingsPersistence.h"

#include <cstring>
#include <vector>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Paths.h"
#include "Platform/Registry.h"
#include "Platform/ShortString.h"

namespace zk350 {

std::string CompleteProfilePath(const std::string& Path) { return CompleteProfileName(Path); }

// False does not mean untouched: a short value has already replaced the start of the block, and a
// bare profile name is completed even when nothing was stored.
bool LoadSettingsFromRegistry() {
    size_t count = 0;
    const std::optional<std::vector<uint8_t>> stored =
        Registry::ReadBinary(SettingsRegistryKey, SettingsValueName);
    // An oversized value counts as missing; a short one still overwrites the start.
    if (stored && stored->size() <= sizeof(TPluginSettings)) {
        count = stored->size();
        if (count > 0) std::memcpy(&PluginSettings, stored->data(), count);
    }
    const std::string profile = ReadShortString(PluginSettings.ProfilePath);
    if (!profile.empty() && !HasFolderPart(profile))
        WriteShortString(PluginSettings.ProfilePath, CompleteProfilePath(profile));
    return count == sizeof(TPluginSettings);
}

void SaveSettingsToRegistry() {
    Registry::WriteBinary(SettingsRegistryKey, SettingsValueName, &PluginSettings,
                          sizeof(TPluginSettings));
}

void ResetSettingsToDefaults() {
    WriteShortString(PluginSettings.ProfilePath, "");
    ResetGcr();
    // Copied after ResetGcr, so the block and CurrentGcr agree.
    PluginSettings.Gcr = CurrentGcr;
    LoadGMAForIntent(PluginSettings.Gma, 0);
    PluginSettings.DitherType = 0;
    PluginSettings.NoiseAmount = 5;
    SetPrinterDefaults(PluginSettings);
}

void SelectProfile(const std::string& Path) {
    const std::string path = CompleteProfileName(Path);
    TProfileSearchInfo info;
    ReadProfileSearchInfo(path, info);
    WriteShortString(PluginSettings.ProfilePath, path);
    if (!info.Read) return;
    // Starts from the current values, so fields the profile does not supply survive.
    TGcrSettings g = CurrentGcr;
    g.BeginAt = info.GcrBeginAt;
    g.Smoothing = info.GcrSmoothing;
    g.FullAt = info.GcrFullAt;
    g.Effect = info.GcrEffect;
    g.InkLimit = info.GcrInkLimit;
    SetCurrentGcr(g);
    // Taken from CurrentGcr rather than g, so the block holds what SetCurrentGcr left in force.
    PluginSettings.Gcr = CurrentGcr;
    if (info.HasResolution && info.XResolution >= 1) {
        PluginSettings.XDpi = info.XResolution;
        PluginSettings.YDpi = info.YResolution;
    }
    if (!info.InkSetName.empty()) SelectInkSetByName(info.InkSetName);
    SelectPrintModeByName(info.OutputCategory);
}

bool FindClosestProfile() {
    TProfileSearchInfo wanted;
    // The current profile's details seed the request; the lines below override category, printer,
    // ink set and resolution, and the rest still counts as read.
    ReadProfileSearchInfo(CompleteProfileName(ReadShortString(PluginSettings.ProfilePath)), wanted);
    wanted.ProfileCategory = "CLR";
    wanted.PrinterCategory = "ZK350";
    wanted.InkSetName = std::string(InkSetName(PluginSettings.InkSet)).substr(0, 20);
    wanted.InkSetNumber = PluginSettings.InkSet;
    wanted.XResolution = PluginSettings.XDpi;
    wanted.YResolution = PluginSettings.YDpi;
    const std::string best = FindBestMatchingProfile(wanted);
    if (best.empty()) return false;
    // The user set first: a damaged one stops the selection before it changes anything.
    TGMASettings gma = PluginSettings.Gma;
    ReadProfileGMA(best, gma);
    SelectProfile(best);
    // Assigned last, so nothing SelectProfile does to the block can replace the set read from the
    // profile.
    PluginSettings.Gma = gma;
    return true;
}

}  // namespace zk350
