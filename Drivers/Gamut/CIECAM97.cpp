#include "Drivers/Gamut/CIECAM97.h"

#include "Drivers/Gamut/FastMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include "Drivers/Gamut/FastMathAvx2.h"
#include "Platform/CpuFeatures.h"
#endif

namespace zk350 {

TViewingConditions SourceViewing;
TViewingConditions PaperViewing;
TViewingConditions MonitorViewing;

namespace {

using namespace fastmath;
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

// Hue eccentricity table: (degrees, e); each interval is closed at its top.
constexpr double kHueAngles[6] = {0, 20.14, 90, 164.25, 237.53, 360};
constexpr double kHueE[6] = {0.8565, 0.8, 0.7, 1.0, 1.2, 0.8565};
constexpr std::array<double, 5> kHueSlopes = [] {
    std::array<double, 5> slopes{};
    for (int i = 0; i < 5; ++i) slopes[i] = (kHueE[i + 1] - kHueE[i]) / (kHueAngles[i + 1] - kHueAngles[i]);
    return slopes;
}();

// The same for any lane type: the interval by comparisons and selections.
template <class L>
inline L Eccentricity(const L& h) {
    L start = kHueAngles[0], e = kHueE[0], slope = kHueSlopes[0];
    for (int i = 1; i < 5; ++i) {
        const auto above = h > kHueAngles[i];
        start = Select(above, kHueAngles[i], start);
        e = Select(above, kHueE[i], e);
        slope = Select(above, kHueSlopes[i], slope);
    }
    return e + (h - start) * slope;
}
inline double Eccentricity(double h) { return HueEccentricity(h); }

// ---- steps of the forward model, for a lane type L (FastMath.h)

template <class L>
using Triple = std::array<L, 3>;

template <class L>
inline Triple<L> Apply(const Matrix3& m, const Triple<L>& v, const TTriple& offset) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + offset[0],
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2] + offset[1],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2] + offset[2]};
}

// x^y for x >= 0 (0 gives 0 for y > 0).
template <class L>
inline L PowPositive(const L& x, double y) {
    return Exp(y * Log(x));
}

// 40 t / (t + 2) + 1 with t = (FL v)^0.73, mirrored about 1 for negative v;
// u = FL v.
template <class L>
inline L Compressed(const L& u) {
    const L t = PowPositive(Abs(u), kCompressionExp);
    return Select(u >= 0.0, 41.0 * t + 2.0, 2.0 - 39.0 * t) / (t + 2.0);
}

template <class L>
inline Triple<L> CompressResponses(const Triple<L>& u) {
    return {Compressed(u[0]), Compressed(u[1]), Compressed(u[2])};
}

// A / Nbb.
template <class L>
inline L AchromaticSum(const Triple<L>& pa) {
    return 2.0 * pa[0] + pa[1] + 0.05 * pa[2] - 3.05;
}

// j = J / 100 = q^(c z) (mirrored for q < 0), q the ratio of achromatic
// responses; C = 0.7487 s^0.973 |j|^(0.945 n) ChromaFactor, where
// |j|^(0.945 n) = |q|^(c z 0.945 n).
template <class L>
inline void LightnessAndChroma(const TViewingConditions& vc, const L& q, const L& s, L& j,
                               L& C) {
    const L logAbsQ = Log(Abs(q));
    const L absJ = Exp(vc.LightnessExp * logAbsQ);
    j = Select(q >= 0.0, absJ, -absJ);
    C = vc.ChromaScale * Exp(kSaturationExp * Log(s) + vc.ChromaQExp * logAbsQ);
}

template <class L>
inline L SaturationDenominator(const Triple<L>& pa, const Triple<L>& flared) {
    const L S = pa[0] + pa[1] + 1.05 * pa[2];
    return Select((S < 3.05) & (flared[0] >= 0.0) & (flared[1] >= 0.0) & (flared[2] >= 0.0), 3.05, S);
}

template <class L>
inline Triple<L> Forward(const TViewingConditions& vc, const Triple<L>& XYZ) {
    // 1: only the signs of the flared colour are needed (step 9); steps 1-4
    // are one affine map to FL (R', G', B').
    const Triple<L> flared = {vc.FlareScale * XYZ[0] + vc.FlareXYZ[0], vc.FlareScale * XYZ[1] + vc.FlareXYZ[1],
                              vc.FlareScale * XYZ[2] + vc.FlareXYZ[2]};
    const Triple<L> pa = CompressResponses(Apply(vc.ForwardMatrix, XYZ, vc.ForwardOffset));  // 1-5
    const L a = pa[0] - (12.0 / 11.0) * pa[1] + (1.0 / 11.0) * pa[2];                        // 6
    const L b = (pa[0] + pa[1] - 2.0 * pa[2]) * (1.0 / 9.0);
    const L e = Eccentricity(fastmath::HueDegrees(a, b));                                    // 7
    const L ab = Sqrt(a * a + b * b);
    const L q = AchromaticSum(pa) / vc.AwSum;                                                // 8
    const L S = SaturationDenominator(pa, flared);                                           // 9
    // The divisions by S and |ab| do not wait for the hue.
    const L s = e * (vc.SaturationScale * ab / S);                                           // 10
    const L abInv = 1.0 / ab;
    L j, C;
    LightnessAndChroma(vc, q, s, j, C);                                                      // 8, 11
    const auto grey = ab <= 1e-10;                                                           // 12
    const L toChroma = C * abInv;
    return {100.0 * j, Select(grey, 0.0, toChroma * a), Select(grey, 0.0, toChroma * b)};
}

// ---- steps of the inverse model

// A / Nbb = j^(1/(c z)) Aw / Nbb; s = (C / k)^(1/0.973) with k = 0.7487
// j^(0.945 n) ChromaFactor, at least 1e-6.
template <class L>
inline void AchromaticAndSaturation(const TViewingConditions& vc, const L& j, const L& C,
                                    L& AByNbb, L& s) {
    const L logJ = Log(j);
    const L logK = Max(vc.LogChromaScale + vc.ChromaJExp * logJ, kLogMinChromaK);
    AByNbb = Exp(vc.LightnessExpInv * logJ) * vc.AwSum;
    s = Exp(kSaturationExpInv * (Log(C) - logK));
}

// Opponent signals a', b' from s, P and the direction of (a, b), C = |(a, b)|.
// The two branches of the model (|a| > |b| with r = b / a, else r = a / b,
// each with its sign rule) both come to
//   a' = s P a / (f C + s (11/23 a + 108/23 b)),  b' = a' b / a,
// which needs neither the ratio nor its branch nor a square root. Near
// a = b = 0 the signals are a and b themselves.
template <class L>
inline void OpponentSignals(const L& a, const L& b, const L& C, const L& s, const L& P, const L& f,
                            L& ao, L& bo) {
    const auto tiny = (Abs(a) < 1e-10) & (Abs(b) < 1e-10);
    const L g = Select(tiny, 1.0, s * P / (f * C + s * (k11by23 * a + k108by23 * b)));
    // Counterpart of the forward model's floor on its denominator:
    // m = f |(a', b')| / 3.05 = f |g| C / 3.05; below s, (a', b') is
    // stretched by s / m.
    const L m = f * Abs(g) * C / 3.05;
    const L stretch = Select(m < s, s / m, 1.0);
    ao = g * a * stretch;
    bo = g * b * stretch;
}

template <class L>
inline L ClampResponse(const L& v) {
    return Select(v < -38.0, -38.0, Select(v > 40.0, 40.0, v));
}

template <class L>
inline Triple<L> CompressedResponses(const L& P, const L& ao, const L& bo) {
    constexpr double p = 20.0 / 61.0;
    return {ClampResponse(p * P + (451.0 / 1403.0) * ao + (288.0 / 1403.0) * bo),
            ClampResponse(p * P - (891.0 / 1403.0) * ao - (261.0 / 1403.0) * bo),
            ClampResponse(p * P - (220.0 / 1403.0) * ao - (6300.0 / 1403.0) * bo)};
}

// FL R' = ((2v - 2) / (41 - v))^(1/0.73) for v >= 1, mirrored below.
template <class L>
inline L Expanded(const L& v) {
    const auto high = v >= 1.0;
    const L base = Select(high, 2.0 * v - 2.0, 2.0 - 2.0 * v) / Select(high, 41.0 - v, 39.0 + v);
    const L t = PowPositive(base, kExpansionExp);
    return Select(high, t, -t);
}

template <class L>
inline Triple<L> Inverse(const TViewingConditions& vc, const Triple<L>& Jab) {
    const L a = Jab[1], b = Jab[2];
    const L j = Max(Jab[0] / 100.0, 0.0001);                                    // 1
    const L h = fastmath::HueDegrees(a, b);                                     // 2
    const L C = Sqrt(a * a + b * b);
    const L e = Eccentricity(h);
    L AByNbb, s;
    AchromaticAndSaturation(vc, j, C, AByNbb, s);                               // 3, 4
    const L P = AByNbb + 3.05;                                                  // 5
    const L f = vc.InverseF * e;
    L ao, bo;
    OpponentSignals(a, b, C, s, P, f, ao, bo);                                  // 6, 7
    const Triple<L> pa = CompressedResponses(P, ao, bo);                        // 8
    const Triple<L> expanded = {Expanded(pa[0]), Expanded(pa[1]), Expanded(pa[2])};  // 9
    return Apply(vc.InverseMatrix, expanded, vc.InverseOffset);                 // 10-13
}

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
    TTriple adaptation;
    for (int i = 0; i < 3; ++i) {
        adaptation[i] = VC.D / VC.WhiteRGB[i] + 1 - VC.D;
        VC.WhiteRGBc[i] = adaptation[i] * VC.WhiteRGB[i];
    }
    // The white's Hunt-Pointer-Estevez responses (H M^-1 WhiteRGBc) are not
    // kept apart: step 12 takes them, with FL, from the same forward map as
    // every colour, so the white lands exactly where a colour of its XYZ does.

    // 8.-11.
    VC.N = VC.Yb / Yw;
    VC.ChromaFactor = std::pow(1.64 - std::pow(0.29, VC.N), 1.41);
    const double k = 1 / (5 * LA + 1);
    const double k4 = k * k * k * k;
    VC.FL = 0.2 * k4 * (5 * LA) + 0.1 * (1 - k4) * (1 - k4) * std::cbrt(5 * LA);
    VC.Nbb = 0.725 * std::pow(1 / VC.N, 0.2);
    VC.Ncb = VC.Nbb;
    VC.Z = 1 + std::sqrt(VC.N);

    // Forward steps 1-4 as one affine map to FL (R', G', B'), and the
    // inverse steps 10-13 as the way back.
    Matrix3 toResponses{}, fromResponses{};  // H M^-1 diag(adaptation) M and its inverse
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                toResponses[3 * i + j] += kHMInv[3 * i + k] * adaptation[k] * kM[3 * k + j];
                fromResponses[3 * i + j] += kMInv[3 * i + k] / adaptation[k] * kHMInvInv[3 * k + j];
            }
    Matrix3 whiteMatrix{};
    for (int i = 0; i < 9; ++i) {
        whiteMatrix[i] = VC.FL * toResponses[i];
        VC.ForwardMatrix[i] = (VC.FL * VC.FlareScale) * toResponses[i];
        VC.InverseMatrix[i] = (VC.FlareScaleInv / VC.FL) * fromResponses[i];
    }
    const TTriple flareResponses = Multiply(toResponses, VC.FlareXYZ);
    for (int i = 0; i < 3; ++i) {
        VC.ForwardOffset[i] = VC.FL * flareResponses[i];
        VC.InverseOffset[i] = -VC.FlareXYZ[i] * VC.FlareScaleInv;
    }

    // 12.-13. Compressed white (40 t / (t + 2) + 1), through the forward
    // model's own steps so that without flare the white gives J = 100 exactly.
    VC.WhiteRGBa = CompressResponses(Apply(whiteMatrix, white, TTriple{}));
    VC.AwSum = AchromaticSum(VC.WhiteRGBa);
    VC.Aw = VC.AwSum * VC.Nbb;

    VC.LightnessExp = VC.C * VC.Z;
    VC.LightnessExpInv = 1 / VC.LightnessExp;
    VC.ChromaJExp = 0.945 * VC.N;
    VC.ChromaScale = 0.7487 * VC.ChromaFactor;
    VC.LogChromaScale = std::log(VC.ChromaScale);
    VC.ChromaQExp = VC.LightnessExp * VC.ChromaJExp;
    VC.SaturationScale = 50.0 * 100.0 * (10.0 / 13.0) * VC.Nc * VC.Ncb;
    VC.InverseF = kInverseF * VC.Nc * VC.Ncb;
}

TTriple CAM97sForward(const TViewingConditions& VC, TTriple XYZ) { return Forward(VC, XYZ); }

TTriple CAM97sInverse(const TViewingConditions& VC, const TTriple& Jab) { return Inverse(VC, Jab); }

#if defined(__x86_64__) || defined(__i386__)
namespace {

using fastmath::Vec4;

// Colours c[0..3] as three vectors: X of each, Y of each, Z of each.
__attribute__((target("avx2,fma"))) inline Triple<Vec4> Load4(const TTriple* c) {
    return {_mm256_set_pd(c[3][0], c[2][0], c[1][0], c[0][0]),
            _mm256_set_pd(c[3][1], c[2][1], c[1][1], c[0][1]),
            _mm256_set_pd(c[3][2], c[2][2], c[1][2], c[0][2])};
}

__attribute__((target("avx2,fma"))) inline void Store4(const Triple<Vec4>& v, TTriple* c, size_t count) {
    alignas(32) double lanes[3][4];
    for (int k = 0; k < 3; ++k) _mm256_store_pd(lanes[k], v[k].v);
    for (size_t i = 0; i < count; ++i) c[i] = {lanes[0][i], lanes[1][i], lanes[2][i]};
}

// Four colours per step; a last group of fewer is padded with zeros. Every
// step of the model is inlined here, so all of it is compiled for AVX2.
template <bool kForward>
__attribute__((target("avx2,fma"), flatten)) void BatchAvx2(const TViewingConditions& vc, const TTriple* in,
                                                             TTriple* out, size_t n) {
    auto model = [&](const Triple<Vec4>& x) { return kForward ? Forward(vc, x) : Inverse(vc, x); };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) Store4(model(Load4(in + i)), out + i, 4);
    if (i < n) {
        TTriple rest[4] = {};
        std::copy(in + i, in + n, rest);
        Store4(model(Load4(rest)), out + i, n - i);
    }
}

}  // namespace
#else
namespace {
bool HasAvx2Fma() { return false; }
template <bool kForward>
void BatchAvx2(const TViewingConditions&, const TTriple*, TTriple*, size_t) {}
}  // namespace
#endif

void CAM97sForwardBatch(const TViewingConditions& VC, const TTriple* XYZ, TTriple* Jab, size_t n) {
    if (HasAvx2Fma()) return BatchAvx2<true>(VC, XYZ, Jab, n);
    for (size_t i = 0; i < n; ++i) Jab[i] = CAM97sForward(VC, XYZ[i]);
}

void CAM97sInverseBatch(const TViewingConditions& VC, const TTriple* Jab, TTriple* XYZ, size_t n) {
    if (HasAvx2Fma()) return BatchAvx2<false>(VC, Jab, XYZ, n);
    for (size_t i = 0; i < n; ++i) XYZ[i] = CAM97sInverse(VC, Jab[i]);
}

void InitCIECAM97Defaults() {
    for (TViewingConditions* vc : {&SourceViewing, &PaperViewing, &MonitorViewing})
        InitViewingConditions(*vc, 3, kD50, 0.2, 33, 0, 0, kD50);
}

}  // namespace zk350
