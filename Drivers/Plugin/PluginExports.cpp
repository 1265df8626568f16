// The exports that start and end the module, describe the printer and exchange settings.
// Each is a boundary: nothing thrown inside may leave it.
#include <cstring>
#include <string>

#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Plugin/SettingsExchange.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uspoolfile.h"
#include "Platform/ExportBarrier.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

void WriteLogIni() {
    // The log ini names where the profile loader lies in this process. It is a private
    // per-user file; the address is written in full width so a 64-bit value is not cut.
    WritePrivateProfileString("ADDRESS", "@GMA_LOAD_PROFILE",
                              HexAddress(reinterpret_cast<const void*>(&LoadProfile)),
                              "VESTRELLOG.INI");
}

bool LoadStoredSettings() {
    // A damaged store reads as no block: the defaults take its place.
    try {
        return LoadSettingsFromRegistry();
    } catch (...) {
        return false;
    }
}

}  // namespace

void InitializePluginState() {
    try {
        WriteLogIni();
    } catch (...) {
        // The log ini is informational; the module starts without it.
    }
    if (!LoadStoredSettings()) {
        ResetSettingsToDefaults();
        SaveSettingsToRegistry();
    }
}

void FinalizePluginState() {
    FreeProfile();
    FreePreview();
}

}  // namespace zk350

using namespace zk350;

extern "C" {

void Query_Printer(TPrinterDescription* Description) {
    Guarded("Query_Printer", [&] { FillPrinterDescription(Description); });
}

void Initialize_Plugin(void) {
    Guarded("Initialize_Plugin", [] {
        if (!RefusedDuringJobCall("Initialize_Plugin")) InitializePluginState();
    });
}

void Plugin_Load_Profile(void) {
    Guarded("Plugin_Load_Profile", [] {
        if (RefusedDuringJobCall("Plugin_Load_Profile")) return;
        LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0.0);
        SetCurrentGMA(PluginSettings.Gma);
    });
}

void Plugin_Free_Profile(void) {
    Guarded("Plugin_Free_Profile", [] {
        if (!RefusedDuringJobCall("Plugin_Free_Profile")) FreeProfile();
    });
}

void Set_Plugin_Preview(ZkBitmap* Bitmap) {
    // The host's bitmap is only read; a handle that describes none leaves no preview.
    Guarded("Set_Plugin_Preview", [&] {
        if (!RefusedDuringJobCall("Set_Plugin_Preview")) SetPreviewImage(Bitmap);
    });
}

void Finalize_Plugin(void) {
    Guarded("Finalize_Plugin", [] {
        if (!RefusedDuringJobCall("Finalize_Plugin")) FinalizePluginState();
    });
}

void Set_Plugin_Data(const void* Buffer, int32_t Size) {
    Guarded("Set_Plugin_Data", [&] {
        if (!RefusedDuringJobCall("Set_Plugin_Data")) SetPluginData(Buffer, Size);
    });
}

int32_t Get_Plugin_Data(void* Buffer) {
    return Guarded("Get_Plugin_Data", int32_t{0}, [&] { return GetPluginData(Buffer); });
}

uint8_t Set_Plugin_Datatype(int32_t Id, const uint8_t* Value) {
    // The one export of the exchange that reports its own failures: false, value unchanged.
    try {
        if (RefusedDuringJobCall("Set_Plugin_Datatype")) return 0;
        return SetPluginDatatype(Id, Value ? ReadShortString(Value, 255) : std::string()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void Get_Plugin_Datatype(int32_t Id, uint8_t* Value) {
    if (!Value) return;
    WriteShortString(Value, 255, "");
    Guarded("Get_Plugin_Datatype", [&] { WriteShortString(Value, 255, GetPluginDatatype(Id)); });
}

ZkBitmap* Get_GMA_Data(int32_t Kind, int32_t, int32_t Width, int32_t Height) {
    // Kind 1: the gamut plot (needs a loaded profile); kind 2: the preview rendered with
    // the block's GMA set, which stays the current set (needs a preview image).
    constexpr int32_t kMaxSide = 4096;
    if (Width < 1 || Height < 1 || Width > kMaxSide || Height > kMaxSide) return nullptr;
    return Guarded("Get_GMA_Data", static_cast<ZkBitmap*>(nullptr), [&]() -> ZkBitmap* {
        if (Kind == 1) return GetGamutPlotBitmap(Width, Height, 1);
        if (Kind == 2) return GetPreviewBitmap(0, PluginSettings.Gma, Width, Height);
        return nullptr;
    });
}

void Get_GMA_Desc(int32_t, uint8_t* Text) {
    static constexpr char desc[] = "Not implimented yet";
    static_assert(sizeof desc == 20);  // length byte and 19 characters fill the 20 bytes
    if (!Text) return;
    Text[0] = static_cast<uint8_t>(sizeof desc - 1);
    std::memcpy(Text + 1, desc, sizeof desc - 1);
}

void Get_Plugin_Settings(TJobSettings* Job) {
    Guarded("Get_Plugin_Settings", [&] {
        BuildJobSettings();
        if (Job) std::memcpy(Job, &JobSettings, sizeof JobSettings);
    });
}

int32_t Force_InkColor(int32_t Arg1, int32_t Arg2, int32_t Arg3) {
    return ForceInkColorStub(Arg1, Arg2, Arg3);
}

uint8_t Plugin_SpoolPrintJob(const char* FileName) {
    return Guarded("Plugin_SpoolPrintJob", uint8_t{0}, [&] {
        const std::string name = FileName ? FileName : "";
        return static_cast<uint8_t>(SpoolFileToPrinter(name, PluginSettings.QueueIndex) ? 1 : 0);
    });
}

int32_t Plugin_CustomEvent(int32_t, int32_t) { return 0; }

}  // extern "C"
