#pragma once
// Derivations of the gamut mapping editor: per-hue parameters of a GMA set
// filled from a printer gamut, and the preset sets built from them.

#include <string>

#include "zk350/plugin.h"

namespace zk350 {

class TGamutGrid;

struct TCusp {
    double L = 50;
    double C = 0;
};
// The boundary point of largest chroma at the hue over the elevation rows
// first..last (the first of equal ones wins); lightness 50 and chroma 0 for
// a hue without boundary.
TCusp CuspAtHue(const TGamutGrid& grid, double hue, int firstRow = 0, int lastRow = 20);

// "H": the hue shift of each odd sector from the chroma peak between its even
// neighbours (rows 1..19); the even sectors keep theirs.
void DeriveHueShiftsFromPeaks(TGMASettings& g, const TGamutGrid& grid);

// The printer model's ink set for "Hue".
constexpr int kHueModelInkSet = 14;
// Ink set n has an L* model.
bool HasPrinterModel(int inkSet);
// J, a, b of a print of the amounts (0..1); 0, 0, 0 without a model.
void PrinterModelColor(int inkSet, double cyan, double magenta, double yellow, double& J,
                       double& a, double& b);
// "Hue": hue shifts that put the primaries and secondaries of the model on
// their sectors, scaled by the amount. Nothing changes for amount 0, nor
// without a model for the ink set (false then).
bool DeriveHueShiftsFromModel(TGMASettings& g, double amount, int inkSet = kHueModelInkSet);

// "LT": each sector's target lightness at its cusp (rows 0..20).
void DeriveTargetsAtCusps(TGMASettings& g, const TGamutGrid& grid);
// "LS": each sector's K Clip point chroma from amount x its cusp chroma.
void DeriveKPointChroma(TGMASettings& g, const TGamutGrid& grid, double amount);
// "?": each sector's target band from f x the cusp lightness above the
// printer black down to g above that black.
void DeriveTargetBands(TGMASettings& g, const TGamutGrid& grid, double blackL, double f,
                       double offset);

// The preset buttons: the set they build, the controls they set and the
// section they write. -1 (or a negative shift of -10) keeps a value.
enum class TPresetDerivation { None, TargetBands, TargetsAndKPoints };
struct TGmaPreset {
    const char* Caption;
    const char* Desc;
    int Intent;
    const char* Section;
    bool Defaults;
    TPresetDerivation Derivation;
    int Method;
    int Gamma, Contrast, Saturation;  // slider positions
    double CyanShift, BlueShift;      // parameter 0 of sectors 7 and 9
};
constexpr double kKeepShift = -10;
inline constexpr const char* kNoPrinterModelText = "There is no printer model for ink set 14";
inline constexpr TGmaPreset kGmaPresets[4] = {
    {"Ac", "Acurate", 1, "GMA_1", true, TPresetDerivation::TargetBands, 0, 37, 45, 45, kKeepShift, kKeepShift},
    {"St", "Saturation", 2, "GMA_2", true, TPresetDerivation::TargetsAndKPoints, 1, 37, 45, -1, 0.4, -0.45},
    {"Ph", "Photo", 3, "GMA_3", true, TPresetDerivation::TargetBands, 0, 37, 45, 45, 0.37, -0.44},
    {"Df", "Default", 0, "GMA_0", false, TPresetDerivation::None, -1, -1, -1, -1, kKeepShift, kKeepShift},
};
constexpr int kCyanSector = 7;
constexpr int kBlueSector = 9;

}  // namespace zk350
