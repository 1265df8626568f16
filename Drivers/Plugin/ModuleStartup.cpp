// What runs when the module is loaded and unloaded, in the module's order:
// each unit's start-up step here, their finalisation in reverse.
#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {
namespace {

struct ModuleLifetime {
    ModuleLifetime() {
        InitGamutGrids();
        InitCIECAM97Defaults();
        InitColorConversions();
        InitGmaToolsFrontend();
        InitProfileState();
        InitImagePreview();
        InitMonitors();
        InitGcrPresets();
    }
    ~ModuleLifetime() {
        ClearPreviewImage();
        FinalizeProfileState();
        FreePolyTables();
        FreeGamutGrids();
    }
};

const ModuleLifetime g_lifetime;

}  // namespace
}  // namespace zk350
