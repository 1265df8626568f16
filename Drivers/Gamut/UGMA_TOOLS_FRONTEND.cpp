#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"

#include <cstring>

#include "Platform/ShortString.h"

namespace zk350 {

TGMASettings CurrentGMA{};
bool LCMapEnabled = false;

namespace {

struct DefaultSector {
    double degrees;
    uint8_t r, g, b;
    const char* name;
};

constexpr DefaultSector kDefaultSectors[kHueSectorCount] = {
    {6.97, 255, 0, 128, "Maroon"},   {27.1, 255, 0, 0, "Red"},      {47.78, 255, 128, 0, "Orange"},
    {102.64, 255, 255, 0, "Yellow"}, {136.7, 128, 255, 0, "Lime"},  {147.19, 0, 255, 0, "Green"},
    {160.76, 0, 255, 128, "Jade"},   {197.87, 0, 255, 255, "Cyan"}, {244.56, 0, 128, 255, "Aqua"},
    {263.37, 0, 0, 255, "Blue"},     {295.47, 128, 0, 255, "Purple"},
    {336.81, 255, 0, 255, "Magenta"}};

constexpr double kDegreesToRadians = 0.017453292519943295;

constexpr const char* kIntentNames[] = {"Default", "Accurate", "Saturation",
                                        "Photo",   "Pleasant", "Logo"};

}  // namespace

void SetDefaultHueSectors(TGMASettings& g) {
    for (int i = 0; i < kHueSectorCount; ++i) {
        TGMAHueSector& s = g.Sectors[i];
        const DefaultSector& d = kDefaultSectors[i];
        s.Angle = d.degrees * kDegreesToRadians;
        s.Color = static_cast<int32_t>(d.r | (d.g << 8) | (d.b << 16));
        WriteShortString(s.Name, d.name);
        for (double& p : s.Params) p = 0.0;
    }
}

void InitGMARecord(TGMASettings& g) {
    SetDefaultHueSectors(g);
    WriteShortString(g.Desc, "UNTITLED");
    g.RenderingIntent = 0;
    g.Method = 0;
    g.Global[1] = 0.85;
    g.Global[2] = 0.44;
    g.Global[3] = 0.5;
    g.Global[4] = 0.5;
    g.Global[5] = 0.38;
}

const char* RenderingIntentName(int intent) {
    return intent >= 0 && intent < 6 ? kIntentNames[intent] : "";
}

void InitGmaToolsFrontend() {
    InitGMARecord(CurrentGMA);
    LCMapEnabled = false;
}

}  // namespace zk350
