/*
 * Fills the per-hue parameters of a GMA set from a boundary grid or from the printer's polynomial
 * model. The grid derivations rest on one cusp search and differ in how they scale its lightness
 * or chroma. Targets and K point chromas are stored as (value - 50) / 50, so 50 becomes 0. The
 * model derivation sets the odd sectors first, because the even ones are then averaged from them.
 */
#include "Drivers/GamutTools/GmaDerivations.h"

#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/Rounding.h"

namespace zk350 {

namespace {

constexpr double kDegree = kGbdPi / 180.0;

// Indexes into a sector's Params. kSpread has two uses: DeriveKPointChroma stores a chroma there
// and DeriveTargetBands half the height of a band, so the later call overwrites the earlier.
enum : int { kHueShift = 0, kSpread = 1, kTarget = 2 };

}  // namespace

TCusp CuspAtHue(const TGamutGrid& grid, double hue, int firstRow, int lastRow) {
    TCusp cusp;
    if (!grid.Allocated()) return cusp;
    for (int row = firstRow; row <= lastRow; ++row) {
        const TGamutPoint p = BoundaryPointAtHue(row, grid, hue);
        const double c = std::sqrt(p.A * p.A + p.B * p.B);
        // The strict comparison keeps the first of equal peaks and leaves the default lightness of
        // 50 when no row has a chroma above 0.
        if (c > cusp.C) cusp = {p.L, c};
    }
    return cusp;
}

void DeriveHueShiftsFromPeaks(TGMASettings& g, const TGamutGrid& grid) {
    for (int c = 0; c < 6; ++c) {
        const int o = 2 * c + 1;
        const double at = g.Sectors[o].Angle;
        // Sector 11 has no even sector after it, so its search runs up to the full circle.
        const double upper = c == 5 ? 2 * kGbdPi : g.Sectors[2 * c + 2].Angle;
        const int lo = RoundHalfEven((g.Sectors[2 * c].Angle - at) / kDegree);
        const int hi = RoundHalfEven((upper - at) / kDegree);
        double best = 0;
        int bestOffset = 0;
        // Offsets are whole degrees from the sector's own angle, both ends included. With even
        // neighbours 30 degrees away, d runs from -30 to 30, and a peak at 10 is stored as 10 / 50
        // = 0.2. Without any chroma the shift becomes 0.
        for (int d = lo; d <= hi; ++d) {
            const double chroma = CuspAtHue(grid, at + d * kDegree, 1, 19).C;
            if (chroma > best) {
                best = chroma;
                bestOffset = d;
            }
        }
        g.Sectors[o].Params[kHueShift] = bestOffset / 50.0;
    }
}

bool HasPrinterModel(int inkSet) {
    // The range test must come first to keep the index inside the table. Tables 1 and 2 are not
    // tested here, so PrinterModelColor checks them itself and leaves a channel without
    // coefficients at 0.
    return inkSet >= 0 && inkSet < kPolyTableEntries && PolyTables[0][inkSet] != nullptr;
}

void PrinterModelColor(int inkSet, double cyan, double magenta, double yellow, double& J,
                       double& a, double& b) {
    J = a = b = 0;
    if (!HasPrinterModel(inkSet)) return;
    double lab[3] = {0, 0, 0};
    for (int t = 0; t < 3; ++t)
        if (const auto& coef = PolyTables[t][inkSet]) lab[t] = EvalPoly444(*coef, cyan, magenta, yellow);
    LabToJab(lab[0], lab[1], lab[2], J, a, b);
}

bool DeriveHueShiftsFromModel(TGMASettings& g, double amount, int inkSet) {
    if (!HasPrinterModel(inkSet)) return false;
    // Tested after the model, so a missing model returns false even for amount 0, and before the
    // sectors are cleared, so the set keeps its shifts.
    if (amount == 0) return true;
    for (auto& s : g.Sectors) s.Params[kHueShift] = 0;
    struct Primary {
        double c, m, y;
        int sector;
    };
    // Cyan, magenta and yellow amounts, then the odd sector that their print should fall on.
    constexpr Primary kPrimaries[] = {{1, 0, 0, 7}, {0, 1, 0, 11}, {0, 0, 1, 3},
                                      {0, 1, 1, 1}, {1, 0, 1, 5},  {1, 1, 0, 9}};
    for (const Primary& p : kPrimaries) {
        double J, a, b;
        PrinterModelColor(inkSet, p.c, p.m, p.y, J, a, b);
        double h = LabToSpherical(J, a, b).Hue;
        if (h < 0) h += 2 * kGbdPi;
        // The hue was brought to 0 or above first, to be comparable with the sector angles. With a
        // unit of 50 degrees, a hue 10 degrees past its sector and amount 0.5 give 0.1.
        g.Sectors[p.sector].Params[kHueShift] = (h - g.Sectors[p.sector].Angle) * amount / kHueShiftUnit;
    }
    for (int k = 1; k <= 5; ++k)
        g.Sectors[2 * k].Params[kHueShift] =
            (g.Sectors[2 * k - 1].Params[kHueShift] + g.Sectors[2 * k + 1].Params[kHueShift]) / 2;
    // Sector 0 closes the ring, so its odd neighbours are 11 and 1 and it cannot be handled by the
    // loop above.
    g.Sectors[0].Params[kHueShift] = (g.Sectors[11].Params[kHueShift] + g.Sectors[1].Params[kHueShift]) / 2;
    // A shift of 1 or more either way is dropped to 0, not held at the limit. The negated test
    // catches NaN as well.
    for (auto& s : g.Sectors)
        if (!(std::fabs(s.Params[kHueShift]) < 1)) s.Params[kHueShift] = 0;
    return true;
}

void DeriveTargetsAtCusps(TGMASettings& g, const TGamutGrid& grid) {
    // A cusp at lightness 70 gives 0.4; a hue without boundary has the default 50 and gives 0.
    for (auto& s : g.Sectors) s.Params[kTarget] = (CuspAtHue(grid, s.Angle).L - 50) / 50;
}

void DeriveKPointChroma(TGMASettings& g, const TGamutGrid& grid, double amount) {
    // A cusp chroma of 80 with amount 0.9 gives (72 - 50) / 50 = 0.44. Without a boundary the
    // chroma is 0 and the result is -1.
    for (auto& s : g.Sectors) s.Params[kSpread] = (amount * CuspAtHue(grid, s.Angle).C - 50) / 50;
}

void DeriveTargetBands(TGMASettings& g, const TGamutGrid& grid, double blackL, double f,
                       double offset) {
    for (auto& s : g.Sectors) {
        const double lc = CuspAtHue(grid, s.Angle).L;
        // With black 10, cusp 60, f 0.8 and offset 20, the band is 30 to 50, stored as target -0.2
        // and spread 0.2. ComputeLCPlane turns these back into 40 plus or minus 10.
        double upper = blackL + (lc - blackL) * f;
        double lower = blackL + offset;
        // A cusp too low for the offset shrinks the band to the single lightness at its lower
        // edge, with spread 0.
        if (upper < lower) upper = lower;
        if (lower > upper) lower = upper;
        s.Params[kTarget] = ((lower + upper) / 2 - 50) / 50;
        s.Params[kSpread] = (upper - lower) * 0.01;
    }
}

}  // namespace zk350
