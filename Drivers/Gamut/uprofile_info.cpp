#include "Drivers/Gamut/uprofile_info.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/IniFile.h"

namespace zk350 {
namespace {

constexpr const char* kSearch = "Search Info";
constexpr const char* kPrinted = "PrintedSettings";

std::string Text20(const TBigIniFile& ini, const char* section, const char* key,
                   const std::string& fallback) {
    return ini.ReadString(section, key, fallback).substr(0, 20);
}

float Single(const TBigIniFile& ini, const char* key, double fallback) {
    double v = fallback;
    ParseProfileReal(ini.ReadString(kPrinted, key, ""), v);
    return static_cast<float>(v);
}

}  // namespace

void ReadProfileSearchInfo(const std::string& Path, TProfileSearchInfo& Info) {
    Info = TProfileSearchInfo{};
    Info.GcrBeginAt = static_cast<float>(CurrentGcr.BeginAt);
    Info.GcrSmoothing = static_cast<float>(CurrentGcr.Smoothing);
    Info.GcrFullAt = static_cast<float>(CurrentGcr.FullAt);
    Info.GcrEffect = static_cast<float>(CurrentGcr.Effect);
    Info.GcrInkLimit = CurrentGcr.InkLimit;
    Info.GcrMode = CurrentGcr.Mode;
    struct stat st {};
    if (Path.empty() || ::stat(Path.c_str(), &st) != 0) return;
    std::unique_ptr<TBigIniFile> ini;
    try {
        ini = std::make_unique<TBigIniFile>(Path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return;
    }
    Info.Read = true;
    Info.ProfileCategory = Text20(*ini, kSearch, "Profile_Catagory", "");
    Info.GenericProfile = ini->ReadBool(kSearch, "Generic_Profile", true);
    Info.PrinterCategory = Text20(*ini, kSearch, "PRN_Catagory", "");
    Info.InkSetName = Text20(*ini, kSearch, "INK_Set", "");
    Info.InkCategory = Text20(*ini, kSearch, "INK_Catagory", "");
    Info.MediaCategory = Text20(*ini, kSearch, "MEDIA_Catagory", "");
    Info.OutputCategory = Text20(*ini, kSearch, "Output_Catagory", "CUSTOM");
    // One key for both resolutions: the profiles name no other.
    Info.HasResolution = ini->ValueExists(kPrinted, "XResolution");
    Info.XResolution = ini->ReadInteger(kPrinted, "XResolution", 1);
    Info.YResolution = Info.XResolution;
    Info.GcrBeginAt = Single(*ini, "UCR_X1", Info.GcrBeginAt);
    Info.GcrSmoothing = Single(*ini, "UCR_Y1", Info.GcrSmoothing);
    Info.GcrFullAt = Single(*ini, "UCR_X2", Info.GcrFullAt);
    Info.GcrEffect = Single(*ini, "UCR_Y2", Info.GcrEffect);
    Info.GcrInkLimit = ini->ReadInteger(kPrinted, "UCR_MaxInk", Info.GcrInkLimit);
    Info.GcrMode = ini->ReadInteger(kPrinted, "UCR_MODE", Info.GcrMode);
    Info.InkSetNumber = ini->ReadInteger(kPrinted, "Inkset", 0);
}

}  // namespace zk350
