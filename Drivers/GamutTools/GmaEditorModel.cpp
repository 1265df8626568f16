/*
 * Converts a set's values to slider and graph positions and back, finds the hue point under the
 * mouse, and builds or checks text for profiles. The functions keep no state. Positions are held
 * to a range before they are rounded, so extreme values still give a usable integer.
 */
#include "Drivers/GamutTools/GmaEditorModel.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Platform/NumberFormat.h"
#include "Platform/Rounding.h"
#include "Platform/ShortString.h"

namespace zk350 {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Rounds a value already held to a small range.
int RoundHeld(double value, double lo, double hi) {
    // NaN would slip through both range comparisons, so it is caught before the rounding.
    if (std::isnan(value)) return 0;
    return RoundHalfEven(value < lo ? lo : value > hi ? hi : value);
}

}  // namespace

int GmaSliderPosition(double value) {
    // Halves go to the even neighbour: 0.125 gives 12 and 0.375 gives 38.
    return RoundHeld(100 * value, 0, kGmaSliderMax);
}

bool NudgeParameter(double& value, bool up) {
    // NaN fails either test, so it is left unchanged and reported as false.
    if (up ? value < 1 : value > -1) {
        value += up ? 0.01 : -0.01;
        return true;
    }
    return false;
}

// Y grows downwards: 0.2 lands on 60, 1 on 0 and -1 on 150.
int GraphY(double value) { return 75 - RoundHeld(75 * value, -1e6, 1e6); }

int GraphX(double angle) { return RoundHeld(angle * kDegreesPerRadian, -1e6, 1e6); }

double GraphValueAtY(int y) {
    // Holding Y keeps a position outside the graph within -1 to 1. Otherwise this inverts GraphY,
    // so 60 gives 0.2 again.
    if (y < 0) y = 0;
    if (y > kGraphHeight) y = kGraphHeight;
    return (75.0 - y) / 75.0;
}

int HotHueAt(const TGMASettings& g, int parameter, int x, int y) {
    int hot = -1;
    for (int n = 0; n < kHueSectorCount; ++n) {
        const TGMAHueSector& s = g.Sectors[n];
        if (std::abs(GraphX(s.Angle) - x) < 6 && std::abs(GraphY(s.Params[parameter]) - y) < 6) hot = n;
    }
    return hot;
}

std::string GraphValueText(const TGMAHueSector& sector, double value) {
    return ReadShortString(sector.Name) + "  " + FormatFixed(value, 3, SystemDecimalSeparator());
}

int HueSliderPosition(double angle) {
    const int degrees = RoundHeld(angle * kDegreesPerRadian, -1e6, 1e6);
    // The remainder of a negative number is negative in C++, hence the added turn: -10 becomes
    // 350. The second remainder brings 0 + 360 back to 0.
    return ((degrees % 360) + 360) % 360;
}

std::string GmaClipboardText(const TGMASettings& g) {
    const std::string eol = "\r\n";
    std::string text = "[GMA_0]" + eol;
    text += "DESC=" + ReadShortString(g.Desc) + eol;
    text += "RI#=" + std::to_string(g.RenderingIntent) + eol;
    text += "GMA=";
    for (double v : g.Global) text += FormatGMANumber(v) + ",";
    // Every value is followed by a comma, so this closing 0 ends the list without an empty field.
    // The hue lines below do the same.
    text += "0";
    for (int n = 0; n < kHueSectorCount; ++n) {
        text += eol + GmaHueKey(n) + "=";
        for (double v : g.Sectors[n].Params) text += FormatGMANumber(v) + ",";
        text += "0";
    }
    return text;
}

void CheckSectionName(const std::string& section) {
    bool bad = section.empty();
    // Read as unsigned, since bytes above 0x7F could otherwise be negative and be taken for
    // control characters.
    for (unsigned char c : section)
        if (c == ']' || c < 0x20 || c == 0x7F) bad = true;
    if (bad) throw std::invalid_argument("Invalid section name \"" + section + "\"");
}

void CheckProfilePath(const std::string& path) {
    if (path.empty()) throw std::invalid_argument("No profile to write to");
}

}  // namespace zk350
