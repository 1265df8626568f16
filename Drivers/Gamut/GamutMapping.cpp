/*
 * Maps a colour in two stages: lightness and chroma are adjusted first, then the colour is pulled
 * along a ray toward a point on the lightness axis until it suits the printer. Each stage finds
 * the hue's place among twelve sectors once and reuses it. Compression measures against the source
 * boundary after stage one, so MapSourceGamut must have run with the current settings first. Forms
 * taking a TGamutMapping do the work; the others wrap the module-wide records.
 */
#include "Drivers/Gamut/GamutMapping.h"

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"

namespace zk350 {

namespace {

constexpr double kTwoPi = kGbdTwoPi;
constexpr double kHalfPi = kGbdPi / 2.0;

// Sector parameters by use.
enum : int {
    kHueShift = 0,
    kTargetSpread = 1,  // cusp chroma under K Clip
    kTarget = 2,        // cusp lightness under K Clip
    kLightnessSkew = 3,
    kLightnessRange = 4,
    kChromaRange = 5,
    kPolarBlend = 6,
};

double Global(const TGamutMapping& m, int k) { return m.Gma.Global[k]; }

// The colour's angle and distance as seen from the focal point (0, Lf).
struct FocalRay {
    double Lf, phi, d;
};
FocalRay RayFrom(double Lf, double J, double C) {
    return {Lf, std::atan2(J - Lf, C), std::sqrt((J - Lf) * (J - Lf) + C * C)};
}

void PlaceOnRay(const FocalRay& ray, double d, double hue, double& J, double& a, double& b) {
    const double c = d * std::cos(ray.phi);
    J = ray.Lf + d * std::sin(ray.phi);
    a = c * std::cos(hue);
    b = c * std::sin(hue);
}

// The knee: below kr = knee x t a distance is kept (y = x / t); above it the
// rest is squeezed linearly so that x = 1 lands on 1.
double KneeCurve(double x, double t, double knee) {
    // At t = 0.8 and knee = 0.5 the pieces meet at x = 0.4 with 0.5; x = 0.7 gives 0.3 x 0.5 / 0.6
    // + 0.5 = 0.75. A knee of 1 clips. Callers pass t below 1, which keeps 1 - kr above zero for
    // knees up to 1.
    const double kr = knee * t;
    if (x <= kr) return x / t;
    return (x - kr) * (1.0 - knee) / (1.0 - kr) + knee;
}

}  // namespace

namespace {

// Where a hue falls among the sector angles: the pair n - 1, n that encloses
// it (n = 12 for the pair across 2 pi) and the share t of the way to n; the
// same for every parameter of the sectors.
struct HueSectorPlace {
    bool Found;
    int N;
    double T;
};

HueSectorPlace HueSectorAt(const TGamutMapping& m, double hue) {
    double h = hue;
    if (h < 0) h += kTwoPi;
    if (h > kTwoPi) h -= kTwoPi;
    const TGMAHueSector* s = m.Gma.Sectors;
    double pa = s[11].Angle - kTwoPi;
    for (int n = 0; n <= 12; ++n) {
        const double a = n < 12 ? s[n].Angle : s[0].Angle + kTwoPi;
        if (pa <= h && h <= a) return {true, n, a == pa ? 0.5 : (h - pa) / (a - pa)};
        pa = a;
    }
    return {false, 0, 0.0};
}

double SectorParam(const TGamutMapping& m, const HueSectorPlace& place, int k) {
    if (k < 0 || k > 9 || !place.Found) return 0.0;
    const TGMAHueSector* s = m.Gma.Sectors;
    // Places 0 and 12 both join sector 11 to sector 0, reached from either end of the circle.
    const double pv = place.N == 0 ? s[11].Params[k] : s[place.N - 1].Params[k];
    const double v = place.N < 12 ? s[place.N].Params[k] : s[0].Params[k];
    return (1.0 - place.T) * pv + place.T * v;
}

// FocalLightness with the hue's place already found.
double FocalLightnessAt(const TGamutMapping& m, const HueSectorPlace& place, double L) {
    // Within the band the focal point has the colour's own lightness, so compression leaves
    // lightness alone. Target 0 and spread 0.4 give the band 30..70, and L = 85 aims at 70.
    const double c = 50.0 * SectorParam(m, place, kTarget) + 50.0;
    const double d = 50.0 * SectorParam(m, place, kTargetSpread);
    const double lo = std::max(1.0, c - d);
    const double hi = std::min(99.0, c + d);
    if (L < lo) return lo;
    if (L > hi) return hi;
    return L;
}

// Turns the colour about L = 50 on the axis, keeping its distance R. A parabola that fixes both
// ends bends the elevation t, and w fades the bend out toward C = 0. Parameter 0 gives g = 1 and
// no bend; 0.5 gives g = 1.5 and lifts t = 0.5 to q = 0.625.
void BendElevationAt(const TGamutMapping& m, double& L, double& C, const HueSectorPlace& place) {
    const double e0 = std::atan2(L - 50.0, C);
    const double R = std::sqrt(C * C + (L - 50.0) * (L - 50.0));
    const double c3 = C * C * C;
    const double w = 1.0 - std::sqrt(c3 / (c3 + 500000.0));
    const double t = (e0 + kHalfPi) / kGbdPi;
    const double g = (0.5 * SectorParam(m, place, kPolarBlend) + 0.5) * 2.0;
    const double q = t * t * (1.0 - g) + t * g;
    const double t1 = (1.0 - w) * q + w * t;
    const double e1 = kGbdPi * t1 - kHalfPi;
    C = R * std::cos(e1);
    L = R * std::sin(e1) + 50.0;
}

}  // namespace

double HueSectorParam(const TGamutMapping& m, int k, double hue) {
    if (k < 0 || k > 9) return 0.0;
    return SectorParam(m, HueSectorAt(m, hue), k);
}

double FocalLightness(const TGamutMapping& m, double hue, double L) {
    return FocalLightnessAt(m, HueSectorAt(m, hue), L);
}

double ContrastCurve(const TGamutMapping& m, double x) {
    const double c = 0.25 * Global(m, 2);
    x = std::clamp(x, 0.0, 1.0);
    // The outer pieces of width c each cover a tenth of the output. At c = 0 the clamp keeps x out
    // of both, so nothing divides by zero; c = 0.1 leaves x unchanged.
    if (x < c) return 0.1 * x / c;
    if (x > 1.0 - c) return 0.9 + 0.1 * (x - (1.0 - c)) / c;
    // A contrast of exactly 2 leaves no middle piece; its one point is the centre.
    if (1.0 - 2.0 * c == 0.0) return 0.5;
    return 0.1 + 0.8 * (x - c) / (1.0 - 2.0 * c);
}

void BendElevation(const TGamutMapping& m, double& L, double& C, double hue) {
    BendElevationAt(m, L, C, HueSectorAt(m, hue));
}

void AdjustLightnessChroma(const TGamutMapping& m, double& J, double& C, double hue) {
    if (!m.LCMapEnabled) return;
    const double sbl = m.SourceBlackL;
    double g = 1.5 * Global(m, 5);
    g = g == 0.0 ? 1.0 : g + 0.25;
    // Black and 100 stay fixed. Darker values are left out, as pow of a negative base with a
    // fractional exponent is NaN.
    if (J > sbl) J = sbl + (100.0 - sbl) * std::pow((J - sbl) / (100.0 - sbl), g);
    const HueSectorPlace place = HueSectorAt(m, hue);
    BendElevationAt(m, J, C, place);
    C = C * 2.0 * Global(m, 3);
    const double r = C / 50.0;
    const double W = 100.0 - m.PrinterBlackL;
    const double hb = sbl - 50.0 * Global(m, 4) + 25.0;
    double s = ContrastCurve(m, (J - hb) / (100.0 - hb)) - 0.5;
    // Equals s x (1 + parameter x r), so the effect on lightness contrast grows with chroma and
    // greys keep s.
    s = (SectorParam(m, place, kLightnessRange) + 1.0) * r * s + (1.0 - r) * s;
    // s = -0.5 lands on the printer black and 0.5 on 100; with a printer black of 10, s = 0 gives
    // 55.
    J = 100.0 - W / 2.0 + s * W;
    J = J + 0.25 * C * SectorParam(m, place, kLightnessSkew);
    C = C * (1.0 + SectorParam(m, place, kChromaRange) * C / 180.0);
}

void CompressToPrinterGamut(const TGamutMapping& m, double& J, double& a, double& b) {
    if (m.Gma.Method == 1) {
        CompressToPrinterGamutKClip(m, J, a, b);
        return;
    }
    const TSpherical s = LabToSpherical(J, a, b);
    const double C = std::sqrt(a * a + b * b);
    const double h = s.Hue;
    const HueSectorPlace place = HueSectorAt(m, h);
    // The source boundary is taken at the old hue and the printer's at this rotated one, where the
    // colour ends up.
    const double shifted = h + SectorParam(m, place, kHueShift) * kHueShiftUnit;
    const FocalRay ray = RayFrom(FocalLightnessAt(m, place, J), J, C);
    const double knee = Global(m, 1);
    // Both walks follow one ray.
    const TBoundaryRay walk = BoundaryRay(s.Elevation, s.Radius, ray.Lf);
    double dS, dP;
    BoundaryDistancesOnRay(m.MappedSource, h, m.MappedSourceBlackL, m.Printer, shifted,
                           m.PrinterBlackL, walk, dS, dP);
    // ray.d is included so that d / dS does not exceed 1, and the floor of 1 prevents a zero
    // divisor.
    dS = std::max({1.0, dS, ray.d});
    dP = std::max(1.0, dP);
    const double ratio = dP / dS;
    double d = ray.d;
    // With dS = 100, dP = 80 and knee 0.5, d = 40 stays 40 and d = 70 becomes 0.75 x 80 = 60.
    if (ratio < 1.0) d = KneeCurve(d / dS, ratio, knee) * dP;
    PlaceOnRay(ray, d, shifted, J, a, b);
}

void CompressToPrinterGamutKClip(const TGamutMapping& m, double& J, double& a, double& b) {
    const TSpherical s = LabToSpherical(J, a, b);
    const double C = std::sqrt(a * a + b * b);
    // Near-neutral colours stay as they are, without the hue shift; this also keeps the divisions
    // by C below finite.
    if (C < 1.0) return;
    const double h = s.Hue;
    const HueSectorPlace place = HueSectorAt(m, h);
    const double shifted = h + SectorParam(m, place, kHueShift) * kHueShiftUnit;
    const double Lt = 50.0 * SectorParam(m, place, kTarget) + 50.0;
    const double Ls = std::max(1.0, 50.0 * SectorParam(m, place, kTargetSpread) + 50.0);
    const double knee = Global(m, 1);
    const double pbl = m.PrinterBlackL;
    // Slopes of the edges from black and from white to the cusp (Ls, Lt). A colour between them
    // lies in the triangle with the lightness axis and is only clipped.
    const double s1 = (Lt - pbl) / Ls;
    const double s2 = (Lt - 100.0) / Ls;
    const bool below = (J - pbl) / C <= s1;
    const bool above = (J - 100.0) / C >= s2;

    if (!below && !above) {
        const FocalRay ray = RayFrom(Lt, J, C);
        const double dP =
            BoundaryDistanceOnLine(m.Printer, shifted, s.Elevation, s.Radius, ray.Lf, pbl);
        double d = ray.d;
        if (dP > 0) d = std::min(d, dP);
        PlaceOnRay(ray, d, shifted, J, a, b);
        return;
    }

    FocalRay ray;
    double reach;
    if (above && !below) {
        ray = RayFrom(pbl, J, C);
        // Chroma where the line from zero lightness through the colour crosses the white edge;
        // being above that edge makes the divisor at least 100 / C.
        const double gw = 100.0 / (J / C - s2);
        reach = std::sqrt(gw * gw + (gw * J / C - ray.Lf) * (gw * J / C - ray.Lf));
    } else if (below && !above) {
        if (J > 98.0) {
            a = 0.0;
            b = 0.0;
            return;
        }
        ray = RayFrom(99.0, J, C);
        const double slope = (J - 100.0) / C;
        const double gb = (100.0 - pbl) / (s1 - slope);
        reach = std::sqrt(gb * gb + (slope * gb + 100.0 - ray.Lf) * (slope * gb + 100.0 - ray.Lf));
    } else {
        // Beyond both edges the ray runs through the cusp: with C = 80, J = 70 and the cusp at 50,
        // 50 it meets the axis at 70 - 20 x 80 / 30 = 16.7. The 0.01 avoids a zero divisor.
        const double cx = C == Ls ? C + 0.01 : C;
        ray = RayFrom(J - (J - Lt) * cx / (cx - Ls), J, C);
        reach = std::sqrt(Ls * Ls + (Lt - ray.Lf) * (Lt - ray.Lf));
    }
    const TBoundaryRay walk = BoundaryRay(s.Elevation, s.Radius, ray.Lf);
    double dS, dP;
    BoundaryDistancesOnRay(m.MappedSource, h, m.MappedSourceBlackL, m.Printer, shifted, pbl, walk,
                           dS, dP);
    dS = std::max({1.0, dS, ray.d});
    dP = std::max(1.0, dP);
    double d = ray.d;
    if (dP < reach) {
        d = dP;
    } else if (dP > dS) {
        // inside the printer gamut all along: kept
    } else if (dP == reach) {
        // Nothing left to squeeze into (t = 0, and 0 / 0 when dS = reach too): the
        // limit of the curve, a distance kept up to the boundary.
        d = std::min(d, dP);
    } else {
        // Here reach < dP <= dS, so neither division is by zero.
        const double t = (dP - reach) / (dS - reach);
        // Only the part beyond reach is squeezed. With reach 40, dP = 70, dS = 100 and knee 0.5, t
        // is 0.5: d = 55 is kept and d = 70 becomes 40 + 30 x 2/3 = 60.
        if (t < 1.0) d = reach + (dP - reach) * KneeCurve((d - reach) / (dS - reach), t, knee);
    }
    PlaceOnRay(ray, d, shifted, J, a, b);
}

void ApplyGMA(const TGamutMapping& m, double& J, double& a, double& b) {
    const TSpherical s = LabToSpherical(J, a, b);
    double C = s.Radius * std::cos(s.Elevation);
    AdjustLightnessChroma(m, J, C, s.Hue);
    a = C * std::cos(s.Hue);
    b = C * std::sin(s.Hue);
    CompressToPrinterGamut(m, J, a, b);
}

void MappedColor(const TGamutMapping& m, double J, double a, double b, int32_t& R, int32_t& G,
                 int32_t& B) {
    ApplyGMA(m, J, a, b);
    JabToRGB(J, a, b, R, G, B);
}

// Refers to the live settings and grids but copies the switch and the black lightnesses, so a new
// one is needed after those change.
TGamutMapping CurrentGamutMapping() {
    return {CurrentGMA,    LCMapEnabled, PrinterGamut,      MappedSourceGamut,
            PrinterBlackL, SourceBlackL, MappedSourceBlackL};
}

double HueSectorParam(int k, double hue) { return HueSectorParam(CurrentGamutMapping(), k, hue); }
double FocalLightness(double hue, double L) { return FocalLightness(CurrentGamutMapping(), hue, L); }
double ContrastCurve(double x) { return ContrastCurve(CurrentGamutMapping(), x); }
void BendElevation(double& L, double& C, double hue) {
    BendElevation(CurrentGamutMapping(), L, C, hue);
}
void AdjustLightnessChroma(double& J, double& C, double hue) {
    AdjustLightnessChroma(CurrentGamutMapping(), J, C, hue);
}
void CompressToPrinterGamut(double& J, double& a, double& b) {
    CompressToPrinterGamut(CurrentGamutMapping(), J, a, b);
}
void CompressToPrinterGamutKClip(double& J, double& a, double& b) {
    CompressToPrinterGamutKClip(CurrentGamutMapping(), J, a, b);
}
void ApplyGMA(double& J, double& a, double& b) { ApplyGMA(CurrentGamutMapping(), J, a, b); }
void MappedColor(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B) {
    MappedColor(CurrentGamutMapping(), J, a, b, R, G, B);
}

void MapSourceGamut() {
    if (!SourceGamut.Allocated() || !MappedSourceGamut.Allocated()) return;
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            const TGamutCell& src = SourceGamut.Cell(i, j);
            TGamutCell& dst = MappedSourceGamut.Cell(i, j);
            dst.Hue = src.Hue;
            dst.Elevation = src.Elevation;
            const TSpherical s = LabToSpherical(src.L, src.A, src.B);
            double L = src.L;
            double C = s.Radius * std::cos(s.Elevation);
            AdjustLightnessChroma(L, C, s.Hue);
            const double a = C * std::cos(s.Hue), b = C * std::sin(s.Hue);
            dst.L = static_cast<float>(L);
            dst.A = static_cast<float>(a);
            dst.B = static_cast<float>(b);
            dst.Radius = static_cast<float>(std::sqrt((L - 50.0) * (L - 50.0) + a * a + b * b));
        }
    }
    // The black point is mapped as a neutral, so the hue passed here has next to no effect.
    double L = SourceBlackL, C = 0.0;
    AdjustLightnessChroma(L, C, 0.0);
    MappedSourceBlackL = static_cast<float>(L);
}

}  // namespace zk350
