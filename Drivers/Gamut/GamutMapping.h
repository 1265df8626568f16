#pragma once
// The mapping routines of the unit UGMA_TOOLS_FRONTEND (whose GMA parameter
// set is UGMA_TOOLS_FRONTEND.h).
//
// Gamut mapping: moves a colour (lightness J, chroma coordinates a, b) from
// the source appearance into the printer's gamut, steered by CurrentGMA.
// Stage one adjusts lightness and chroma (when LCMapEnabled); stage two
// compresses toward a focal point on the lightness axis so that the mapped
// source gamut fits PrinterGamut, and rotates the hue.
//
// Reads CurrentGMA, LCMapEnabled, the three gamut grids and their black
// lightnesses; none of them may change while a table is built.

#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

class TGamutGrid;

constexpr double kHueShiftUnit = 0.8726646259971648;  // 50 degrees

// Everything the mapping reads: the GMA set, the lightness and chroma switch,
// the printer and mapped source grids and the black lightnesses. A caller on
// another thread passes its own; the forms without one map through the
// module-wide records.
struct TGamutMapping {
    const TGMASettings& Gma;
    bool LCMapEnabled;
    const TGamutGrid& Printer;
    const TGamutGrid& MappedSource;
    double PrinterBlackL;
    double SourceBlackL;
    double MappedSourceBlackL;
};
TGamutMapping CurrentGamutMapping();

double HueSectorParam(const TGamutMapping& m, int k, double hue);
double FocalLightness(const TGamutMapping& m, double hue, double L);
double ContrastCurve(const TGamutMapping& m, double x);
void BendElevation(const TGamutMapping& m, double& L, double& C, double hue);
void AdjustLightnessChroma(const TGamutMapping& m, double& J, double& C, double hue);
void CompressToPrinterGamut(const TGamutMapping& m, double& J, double& a, double& b);
void CompressToPrinterGamutKClip(const TGamutMapping& m, double& J, double& a, double& b);
void ApplyGMA(const TGamutMapping& m, double& J, double& a, double& b);
// The display colour (R, G, B of 0..255) of a colour after the whole
// mapping; the set's disabled flag and method do not stop it.
void MappedColor(const TGamutMapping& m, double J, double a, double b, int32_t& R, int32_t& G,
                 int32_t& B);

// Sector parameter k (0..9) of CurrentGMA interpolated round the hue circle;
// 0 for another k or when no pair of sector angles encloses the hue.
double HueSectorParam(int k, double hue);
double FocalLightness(double hue, double L);
double ContrastCurve(double x);
void BendElevation(double& L, double& C, double hue);
void AdjustLightnessChroma(double& J, double& C, double hue);
void CompressToPrinterGamut(double& J, double& a, double& b);
void CompressToPrinterGamutKClip(double& J, double& a, double& b);
void ApplyGMA(double& J, double& a, double& b);
void MappedColor(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B);
// MappedSourceGamut := SourceGamut after the lightness and chroma stage;
// MappedSourceBlackL := SourceBlackL after it.
void MapSourceGamut();

}  // namespace zk350
