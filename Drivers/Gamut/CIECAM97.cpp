#include "Drivers/Gamut/CIECAM97.h"

#include "Drivers/Gamut/FastMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zk350 {

TViewingConditions SourceViewing;
TViewingConditions PaperViewing;
TViewingConditions MonitorViewing;

namespace {

using Matrix3 = std::array<double, 9>;

// Adaptation matrix M (X, Y, Z to R, G, B).
constexpr Matrix3 kM = {0.8562, 0.3372, -0.1934,   //
                        -0.8360, 1.8327, 0.0033,   //
                        0.0357, -0.0469, 1.0112};
// Inverse of M.
constexpr Matrix3 kMInv = {0.987399914919927, -0.1768250198556842, 0.1894251049357572,  //
                           0.4504351090445316, 0.4649328977527109, 0.0846319932027575,  //
                           -0.0139683251072516, 0.027806572501434, 0.9861617526058175};
// Hunt-Pointer-Estevez times the inverse of M (adapted R, G, B to R', G', B').
constexpr Matrix3 kHMInv = {0.6962394300923847, 0.2492311682812913, 0.0545394016263241,  //
                            0.3054822636273227, 0.5921282520433844, 0.1023894843292929,  //
                            -0.0139683251072516, 0.027806572501434, 0.9861617526058175};
// Its inverse (R', G', B' back to adapted R, G, B).
constexpr Matrix3 kHMInvInv = {1.7605948990728097, -0.7400833814121892, -0.0205291236096116,  //
                               -0.9170843265341294, 2.0826033118941054, -0.1655098145167107,  //
                               0.0507964678367941, -0.0692054676442407, 1.0184084918427683};

constexpr TTriple kD50 = {0.9642, 1.0, 0.8249};

constexpr double kCompressionExp = 0.73;
constexpr double kExpansionExp = 1.0 / 0.73;
constexpr double kSaturationExp = 0.973;
constexpr double kSaturationExpInv = 1.0277492291880781;
constexpr double kInverseF = 3846.1538461538461;
constexpr double k11by23 = 0.4782608695652174;
constexpr double k108by23 = 4.695652173913044;
constexpr double kLogMinChromaK = -13.815510557964274;  // log(1e-6), floor of the chroma denominator

struct SurroundRow {
    double c, Nc, F;
};

SurroundRow SurroundParameters(int32_t surround) {
    switch (surround) {
        case 1: return {0.525, 0.8, 0.9};
        case 2: return {0.59, 0.95, 0.9};
        case 4: return {0.41, 0.8, 0.9};
        default: return {0.69, 1.0, 1.0};
    }
}

inline TTriple Multiply(const Matrix3& m, const TTriple& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2],  //
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2],  //
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

bool UsableWhite(const TTriple& w) {
    if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]) || !(w[1] > 0))
        return false;
    const TTriple rgb = Multiply(kM, w);
    for (double v : rgb)
        if (!(std::fabs(v) > 1e-10)) return false;
    return true;
}

// x^y for x >= 0 (0 gives 0 for y > 0): a logarithm and an exponential cost
// half of a pow here.
inline double PowPositive(double x, double y) { return std::exp(y * std::log(x)); }

// ---- steps of the forward model

inline TTriple AddFlare(const TViewingConditions& vc, const TTriple& xyz) {
    return {vc.FlareScale * xyz[0] + vc.FlareXYZ[0], vc.FlareScale * xyz[1] + vc.FlareXYZ[1],
            vc.FlareScale * xyz[2] + vc.FlareXYZ[2]};
}

inline TTriple Adapt(const TViewingConditions& vc, const TTriple& rgb) {
    return {vc.Adaptation[0] * rgb[0], vc.Adaptation[1] * rgb[1], vc.Adaptation[2] * rgb[2]};
}

// 40 t / (t + 2) + 1 with t = (FL v)^0.73, mirrored about 1 for negative v.
inline double Compressed(double v, double t) {
    return v >= 0 ? (41 * t + 2) / (t + 2) : (2 - 39 * t) / (t + 2);
}

inline TTriple CompressResponses(const TViewingConditions& vc, const TTriple& p) {
    auto compressed = [&](double v) { return Compressed(v, PowPositive(vc.FL * std::fabs(v), kCompressionExp)); };
    return {compressed(p[0]), compressed(p[1]), compressed(p[2])};
}


inline double AchromaticResponse(const TViewingConditions& vc, const TTriple& pa) {
    return (2 * pa[0] + pa[1] + 0.05 * pa[2] - 3.05) * vc.Nbb;
}

// j = J / 100 = q^(c z) (mirrored for q < 0), q the ratio of achromatic
// responses; C = 0.7487 s^0.973 |j|^(0.945 n) ChromaFactor, where
// |j|^(0.945 n) = |q|^(c z 0.945 n).
inline void LightnessAndChroma(const TViewingConditions& vc, double q, double s, double& j, double& C) {
    const double logAbsQ = std::log(std::fabs(q));
    const double absJ = std::exp(vc.LightnessExp * logAbsQ);
    j = q >= 0 ? absJ : -absJ;
    C = vc.ChromaScale * std::exp(kSaturationExp * std::log(s) + vc.ChromaQExp * logAbsQ);
}

inline double SaturationDenominator(const TTriple& pa, const TTriple& flared) {
    double S = pa[0] + pa[1] + 1.05 * pa[2];
    if (S < 3.05 && flared[0] >= 0 && flared[1] >= 0 && flared[2] >= 0) S = 3.05;
    return S;
}

// ---- steps of the inverse model

// A = j^(1/(c z)) Aw; s = (C / k)^(1/0.973) with k = 0.7487 j^(0.945 n)
// ChromaFactor, at least 1e-6.
inline void AchromaticAndSaturation(const TViewingConditions& vc, double j, double C, double& A,
                                    double& s) {
    const double logJ = std::log(j);
    const double logK = std::max(vc.LogChromaScale + vc.ChromaJExp * logJ, kLogMinChromaK);
    A = std::exp(vc.LightnessExpInv * logJ) * vc.Aw;
    s = std::exp(kSaturationExpInv * (std::log(C) - logK));
}

// Opponent signals a', b' from s, P and the direction of (a, b), C = |(a, b)|.
// The two branches of the model (|a| > |b| with r = b / a, else r = a / b,
// each with its sign rule) both come to
//   a' = s P a / (f C + s (11/23 a + 108/23 b)),  b' = a' b / a,
// which needs neither the ratio nor its branch nor a square root.
inline void OpponentSignals(double a, double b, double C, double s, double P, double f, double& ao,
                            double& bo) {
    if (std::fabs(a) < 1e-10 && std::fabs(b) < 1e-10) {
        ao = a;
        bo = b;
    } else {
        const double g = s * P / (f * C + s * (k11by23 * a + k108by23 * b));
        ao = g * a;
        bo = g * b;
        // Counterpart of the forward model's floor on its denominator:
        // m = f |(a', b')| / 3.05 = f |g| C / 3.05; below s, (a', b') is
        // stretched by s / m.
        const double m = f * std::fabs(g) * C / 3.05;
        if (m < s) {
            const double stretch = s / m;
            ao *= stretch;
            bo *= stretch;
        }
        return;
    }
    const double m = f * std::sqrt(ao * ao + bo * bo) / 3.05;
    if (m < s) {
        const double stretch = s / m;
        ao *= stretch;
        bo *= stretch;
    }
}

inline double ClampResponse(double v) { return v < -38 ? -38 : (v > 40 ? 40 : v); }

inline TTriple CompressedResponses(double P, double ao, double bo) {
    constexpr double p = 20.0 / 61.0;
    return {ClampResponse(p * P + (451.0 / 1403.0) * ao + (288.0 / 1403.0) * bo),
            ClampResponse(p * P - (891.0 / 1403.0) * ao - (261.0 / 1403.0) * bo),
            ClampResponse(p * P - (220.0 / 1403.0) * ao - (6300.0 / 1403.0) * bo)};
}

// R' = (1/FL) ((2v - 2) / (41 - v))^(1/0.73) for v >= 1, mirrored below.
inline double ExpansionBase(double v) { return v >= 1 ? (2 * v - 2) / (41 - v) : (2 - 2 * v) / (39 + v); }

inline TTriple ExpandResponses(const TViewingConditions& vc, const TTriple& pa) {
    auto expanded = [&](double v) {
        const double t = vc.FLInv * PowPositive(ExpansionBase(v), kExpansionExp);
        return v >= 1 ? t : -t;
    };
    return {expanded(pa[0]), expanded(pa[1]), expanded(pa[2])};
}

inline TTriple Unadapt(const TViewingConditions& vc, const TTriple& rgbc) {
    return {rgbc[0] * vc.AdaptationInv[0], rgbc[1] * vc.AdaptationInv[1],
            rgbc[2] * vc.AdaptationInv[2]};
}

inline TTriple RemoveFlare(const TViewingConditions& vc, const TTriple& xyz) {
    return {(xyz[0] - vc.FlareXYZ[0]) * vc.FlareScaleInv, (xyz[1] - vc.FlareXYZ[1]) * vc.FlareScaleInv,
            (xyz[2] - vc.FlareXYZ[2]) * vc.FlareScaleInv};
}

// Hue eccentricity table: (degrees, e); each interval is closed at its top.
constexpr double kHueAngles[6] = {0, 20.14, 90, 164.25, 237.53, 360};
constexpr double kHueE[6] = {0.8565, 0.8, 0.7, 1.0, 1.2, 0.8565};
constexpr std::array<double, 5> kHueSlopes = [] {
    std::array<double, 5> slopes{};
    for (int i = 0; i < 5; ++i) slopes[i] = (kHueE[i + 1] - kHueE[i]) / (kHueAngles[i + 1] - kHueAngles[i]);
    return slopes;
}();

}  // namespace

double HueEccentricity(double h) {
    // The interval by counting, without branches: hues arrive in no order.
    const int i = (h > kHueAngles[1]) + (h > kHueAngles[2]) + (h > kHueAngles[3]) + (h > kHueAngles[4]);
    return kHueE[i] + (h - kHueAngles[i]) * kHueSlopes[i];
}

double HueAngleDegrees(double a, double b) { return fastmath::HueDegrees(a, b); }

int32_t SurroundFromRatio(double LA, double Reference) {
    const double ratio = std::fabs(LA) < 1e-10 ? 1.0 : LA / Reference;
    if (ratio < 0.01) return 1;
    if (ratio < 0.2) return 2;
    return 3;
}

void InitViewingConditions(TViewingConditions& VC, int32_t Surround, const TTriple& White,
                           double Yb, double LA, double SurroundReference, double Flare,
                           const TTriple& FlareWhite) {
    // Values from files: a white or flare colour the arithmetic would divide
    // by zero on gets a usable stand-in, so no infinities reach the tables.
    const TTriple white = UsableWhite(White) ? White : kD50;
    const bool flareUsable = std::isfinite(FlareWhite[0]) && std::isfinite(FlareWhite[1]) &&
                             std::isfinite(FlareWhite[2]) && FlareWhite[1] > 0;
    const TTriple flareWhite = flareUsable ? FlareWhite : white;

    // 1.
    VC.Surround = Surround != 0 ? Surround : SurroundFromRatio(LA, SurroundReference);
    VC.White = white;
    VC.LA = LA;
    VC.Flare = Flare;
    VC.FlareWhite = flareWhite;
    VC.Yb = std::max(0.005, Yb);
    const double Yw = white[1];

    // 2.
    const SurroundRow row = SurroundParameters(VC.Surround);
    VC.C = row.c;
    VC.Nc = row.Nc;
    VC.F = row.F;

    // 3. Flare.
    const double t = Flare * Yw / flareWhite[1];
    const TTriple rawFlare = {t * flareWhite[0], t * flareWhite[1], t * flareWhite[2]};
    VC.FlareScale = Yw / (Yw + rawFlare[1]);
    VC.FlareXYZ = {rawFlare[0] * VC.FlareScale, rawFlare[1] * VC.FlareScale,
                   rawFlare[2] * VC.FlareScale};
    VC.FlareScaleInv = 1 / VC.FlareScale;

    // 4.-7. Adaptation of the white.
    VC.WhiteRGB = Multiply(kM, white);
    VC.D = VC.F - VC.F / (1 + 2 * std::pow(LA, 0.25) + LA * LA / 300);
    for (int i = 0; i < 3; ++i) {
        VC.Adaptation[i] = VC.D / VC.WhiteRGB[i] + 1 - VC.D;
        VC.AdaptationInv[i] = 1 / VC.Adaptation[i];
        VC.WhiteRGBc[i] = VC.Adaptation[i] * VC.WhiteRGB[i];
    }
    VC.WhiteRGBp = Multiply(kHMInv, VC.WhiteRGBc);

    // 8.-11.
    VC.N = VC.Yb / Yw;
    VC.ChromaFactor = std::pow(1.64 - std::pow(0.29, VC.N), 1.41);
    const double k = 1 / (5 * LA + 1);
    const double k4 = k * k * k * k;
    VC.FL = 0.2 * k4 * (5 * LA) + 0.1 * (1 - k4) * (1 - k4) * std::cbrt(5 * LA);
    VC.Nbb = 0.725 * std::pow(1 / VC.N, 0.2);
    VC.Ncb = VC.Nbb;
    VC.Z = 1 + std::sqrt(VC.N);

    // 12.-13. Compressed white (40 t / (t + 2) + 1, through the forward
    // model's own steps so that the white gives J = 100 exactly).
    VC.WhiteRGBa = CompressResponses(VC, VC.WhiteRGBp);
    VC.Aw = AchromaticResponse(VC, VC.WhiteRGBa);

    VC.FLInv = 1 / VC.FL;
    VC.LightnessExp = VC.C * VC.Z;
    VC.LightnessExpInv = 1 / VC.LightnessExp;
    VC.ChromaJExp = 0.945 * VC.N;
    VC.NbbInv = 1 / VC.Nbb;
    VC.ChromaScale = 0.7487 * VC.ChromaFactor;
    VC.LogChromaScale = std::log(VC.ChromaScale);
    VC.ChromaQExp = VC.LightnessExp * VC.ChromaJExp;
    VC.SaturationScale = 50.0 * 100.0 * (10.0 / 13.0) * VC.Nc * VC.Ncb;
    VC.InverseF = kInverseF * VC.Nc * VC.Ncb;
}

TTriple CAM97sForward(const TViewingConditions& VC, TTriple XYZ) {
    XYZ = AddFlare(VC, XYZ);                                                  // 1
    const TTriple rgbc = Adapt(VC, Multiply(kM, XYZ));                        // 2, 3
    const TTriple pa = CompressResponses(VC, Multiply(kHMInv, rgbc));         // 4, 5
    const double a = pa[0] - (12.0 / 11.0) * pa[1] + (1.0 / 11.0) * pa[2];    // 6
    const double b = (pa[0] + pa[1] - 2 * pa[2]) * (1.0 / 9.0);
    const double e = HueEccentricity(fastmath::HueDegrees(a, b));             // 7
    const double ab = std::sqrt(a * a + b * b);
    const double q = AchromaticResponse(VC, pa) / VC.Aw;                     // 8
    const double S = SaturationDenominator(pa, XYZ);                          // 9
    // The divisions by S and |ab| do not wait for the hue.
    const double s = e * (VC.SaturationScale * ab / S);                       // 10
    const double abInv = 1 / ab;
    double j, C;
    LightnessAndChroma(VC, q, s, j, C);                                       // 8, 11
    if (ab <= 1e-10) return {100 * j, 0, 0};                                  // 12
    const double toChroma = C * abInv;
    return {100 * j, toChroma * a, toChroma * b};
}

TTriple CAM97sInverse(const TViewingConditions& VC, const TTriple& Jab) {
    const double a = Jab[1], b = Jab[2];
    const double j = std::max(Jab[0] / 100, 0.0001);                          // 1
    const double h = fastmath::HueDegrees(a, b);                              // 2
    const double C = std::sqrt(a * a + b * b);
    const double e = HueEccentricity(h);
    double A, s;
    AchromaticAndSaturation(VC, j, C, A, s);                                  // 3, 4
    const double P = A * VC.NbbInv + 3.05;                                    // 5
    const double f = VC.InverseF * e;
    double ao = 0, bo = 0;
    OpponentSignals(a, b, C, s, P, f, ao, bo);                                // 6, 7
    const TTriple pa = CompressedResponses(P, ao, bo);                        // 8
    const TTriple rgbc = Multiply(kHMInvInv, ExpandResponses(VC, pa));        // 9, 10
    return RemoveFlare(VC, Multiply(kMInv, Unadapt(VC, rgbc)));               // 11-13
}

void InitCIECAM97Defaults() {
    for (TViewingConditions* vc : {&SourceViewing, &PaperViewing, &MonitorViewing})
        InitViewingConditions(*vc, 3, kD50, 0.2, 33, 0, 0, kD50);
}

}  // namespace zk350
