// Choose_Plugin_Data: the host asks the module to show one of its windows.
#include "Drivers/Requests/DialogRequests.h"

#include <optional>

#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Drivers/GamutTools/Tfblackgen.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Plugin/DialogRequestIds.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/Rounding.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

bool EditBlackGeneration() {
    struct FreeAtEnd {
        ~FreeAtEnd() { FreeProfile(); }
    } freeAtEnd;
    LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0);
    SetCurrentGcr(PluginSettings.Gcr);
    const bool accepted = ExecuteGcrDialog();
    if (accepted) PluginSettings.Gcr = CurrentGcr;
    return accepted;
}

bool ChooseAndSelectProfile() {
    const std::string chosen = ChooseProfile(ReadShortString(PluginSettings.ProfilePath), "ZK350");
    if (chosen.empty()) return false;
    // The block holds 255 bytes: a longer path would name another file.
    if (chosen.size() > sizeof(PluginSettings.ProfilePath) - 1) {
        ShowMessage("The profile path is too long to be kept:\r" + chosen, "Error", MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    SelectProfile(chosen);
    return true;
}

// Millimetres x 1000, halves to even; none for a size that is no page.
std::optional<int32_t> Thousandths(double mm) {
    if (!(mm > 0)) return std::nullopt;
    return TryRoundHalfEven(mm * 1000);
}

bool SoftProof() {
    // A host without a widget application gets no window and no change.
    if (!EnsureQtApplication()) return false;
    SetGmaWindowCallback(&GmaWindowCallback);
    // For roll media the width is the roll's printable width.
    const std::optional<int32_t> width = Thousandths(MediaWidthMm(PluginSettings));
    const std::optional<int32_t> height = Thousandths(PluginSettings.PageHeightMm);
    if (width && height) GmaEvent(1, *width, *height, 0);
    LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0);
    SetCurrentGcr(PluginSettings.Gcr);
    TGMASettings set = PluginSettings.Gma;
    const bool accepted = ShowSoftProof(set);
    if (accepted) {
        PluginSettings.Gma = set;
        PluginSettings.Gcr = CurrentGcr;
    }
    return accepted;
}

}  // namespace

void GmaWindowCallback(int32_t Event, ZkBitmap* Bitmap, int32_t XDpi, int32_t YDpi) {
    if (Event != 2 && Event != 3) return;
    // Printing reloads the profile and the block's set; the set being edited stays.
    const TGMASettings underEdit = CurrentGMA;
    const TGcrSettings gcrUnderEdit = CurrentGcr;
    if (Event == 2) {
        uint8_t name[256] = {};
        WriteShortString(name, 255, "GMA Samples");
        const int32_t resolution[2] = {XDpi, YDpi};
        Plugin_Rip_BMP(Bitmap, 2, resolution, 0, name, name);
    } else {
        Choose_Plugin_Data(kRequestSettings);
    }
    Plugin_Load_Profile();
    CurrentGcr = gcrUnderEdit;
    SetCurrentGMA(underEdit);
}

}  // namespace zk350

using namespace zk350;

extern "C" {

uint8_t Choose_Plugin_Data(int32_t Request) {
    return Guarded("Choose_Plugin_Data", uint8_t{0}, [&]() -> uint8_t {
        switch (Request) {
            case kRequestSettings:
                return ShowSettingsWindow(false) ? 1 : 0;
            case kRequestSettingsPageSize:
                return ShowSettingsWindow(true) ? 1 : 0;
            case kRequestBlackGeneration:
                return EditBlackGeneration() ? 1 : 0;
            case kRequestProfileManager:
                return ChooseAndSelectProfile() ? 1 : 0;
            case kRequestUserGma: {
                // Read aside: a damaged section leaves the block's set as it was.
                TGMASettings gma = PluginSettings.Gma;
                ReadProfileGMA(ReadShortString(PluginSettings.ProfilePath), gma);
                PluginSettings.Gma = gma;
                return 1;
            }
            case kRequestSoftProof:
                return SoftProof() ? 1 : 0;
            default:
                return 0;
        }
    });
}

}  // extern "C"
