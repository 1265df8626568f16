/*
 * Converts colours between RGB levels, XYZ, L*a*b*, appearance J, a, b and J, a, b scaled to
 * -1..1, with XYZ as the hub between the others. The plain functions read module-wide state: the
 * source and display spaces, the viewing conditions, the paper white and the level tables.
 * SetupViewingConditions derives the values that tie these together, so InitColorConversions, or a
 * new set-up after a change to SourceSpace or PaperWhite, has to come before any conversion.
 * Overloads taking a TSourceConversion read that record in place of the globals.
 */
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zk350 {

TColorSpaceSetup SourceSpace;
TColorSpaceSetup MonitorSpace;
TTriple PaperWhite = kDefaultPaperWhite;
// XYZ on the same scale as LabWhite, because CompensateBlackPoint sends it through XYZToNormJab.
TTriple PaperBlackPoint{};
// Derived by SetupViewingConditions from RGB 0, 0, 0; a value stored here by hand lasts only until
// the next set-up.
TTriple SourceBlackJab{};
// The conversions only raise this flag, so it gathers misses over many colours until a caller
// lowers it.
bool OutOfGamut = false;

namespace {

constexpr double kLabEpsilon = 0.008856;
constexpr double kLabKappa = 903.3;
constexpr double kLabSlope = 7.787;
constexpr double kLabOffset = 16.0 / 116.0;
// The L* at which the cube-root branch begins (about 7.9996).
inline double LabLightnessThreshold() {
    static const double threshold = 116 * std::cbrt(kLabEpsilon) - 16;
    return threshold;
}

// The two branches meet at the threshold: for t = 0.008856 both give about 0.2069, the limit
// LabFInverse tests, so the curve has no step.
inline double LabF(double t) { return t > kLabEpsilon ? std::cbrt(t) : kLabSlope * t + kLabOffset; }

inline double LabFInverse(double f) {
    return f > 0.206893 ? f * f * f : (f - kLabOffset) / kLabSlope;
}

// Every negative value becomes 0 too, which catches L*a*b* inputs whose X or Z would fall below
// zero. A NaN fails the comparison and passes through.
inline double SnapTiny(double v) { return v < 1e-7 ? 0.0 : v; }

// The level tables of SourceSpace's gamma, made when the viewing conditions
// are set up; a gamma set without them is computed level by level, with the
// same result. Nothing writes them while conversions run.
TLevelTables g_levelTables = MakeLevelTables({std::nan(""), std::nan(""), std::nan("")});

inline double LinearLevel(const TLevelTables& t, int channel, int32_t value, double gamma) {
    // A NaN gamma equals nothing, itself included, so the tables made before the first set-up are
    // never read. The check is per channel: one changed gamma sends only its own channel to pow.
    if (value < 0 || value > 255 || !(t.Gamma[channel] == gamma))
        return std::pow(value / 255.0, gamma);
    return t.Linear[channel][value];
}

// A linear channel to 0..255: clipped to [0, 1] (a miss of more than 0.0001
// raises OutOfGamut), gamma-encoded, rounded half to even.
inline int32_t EncodeChannel(double v, double gamma) {
    // Written as a negated test so that NaN enters this branch as well: it fails the inner test
    // too, raises OutOfGamut and encodes as 0. A value such as -0.00005 is clipped without raising
    // the flag.
    if (!(v >= 0)) {
        if (!(v >= -0.0001)) OutOfGamut = true;
        v = 0;
    } else if (v > 1) {
        if (v > 1.0001) OutOfGamut = true;
        v = 1;
    }
    // exp and log cost half of a pow; v = 0 gives exp(-infinity) = 0.
    return static_cast<int32_t>(std::nearbyint(std::exp(std::log(v) / gamma) * 255));
}

inline double ClampUnit(double v) {
    if (v >= -1 && v <= 1) return v;
    if (v < -1) return -1;
    if (v > 1) return 1;
    return 0;  // not a number: the grid's centre, never an index outside it
}

bool UsableTriple(const TTriple& t) {
    return std::all_of(t.begin(), t.end(), [](double v) { return std::isfinite(v) && v > 0; });
}

inline double UsableGamma(double g) { return std::isfinite(g) && g > 0 ? g : kDefaultGamma; }

}  // namespace

// Uses the same expression as the fallback in LinearLevel, which is why both paths agree to the
// last bit. The gamma is stored beside the levels as the key that tells whether the tables still
// fit.
TLevelTables MakeLevelTables(const TTriple& Gamma) {
    TLevelTables t;
    t.Gamma = Gamma;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) t.Linear[c][i] = std::pow(i / 255.0, Gamma[c]);
    return t;
}

TSourceConversion CurrentSourceConversion() {
    TSourceConversion s{SourceSpace, SourceViewing, PaperViewing, SourceBlackJab, g_levelTables};
    // The gamma may have been changed since the last set-up. Without fresh tables LinearLevel
    // would still be right, but would call pow for every pixel of that channel.
    if (s.Levels.Gamma != SourceSpace.Gamma) s.Levels = MakeLevelTables(SourceSpace.Gamma);
    return s;
}

TMatrix3 InvertMatrix3(const TMatrix3& m) {
    // Indices wrap modulo 3, so each cofactor comes out with its sign already applied. For r = 0,
    // c = 1 the formula gives m12 m20 - m10 m22, the negated minor.
    auto at = [&](int r, int c) { return m[3 * (r % 3) + (c % 3)]; };
    double cof[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cof[3 * r + c] = at(r + 1, c + 1) * at(r + 2, c + 2) - at(r + 1, c + 2) * at(r + 2, c + 1);
    const double det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2];
    TMatrix3 inv{};
    // A singular matrix, such as one with two equal primaries, gives all zeros, so later products
    // are 0 rather than infinite.
    if (det == 0) return inv;
    // The inverse is the transposed cofactor matrix over the determinant, hence the swapped
    // indices.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inv[3 * r + c] = cof[3 * c + r] / det;
    return inv;
}

TTriple MatrixTimesVector3(const TMatrix3& m, const TTriple& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2],  //
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2],  //
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

namespace {
inline TTriple SpaceRGBToXYZ(const TColorSpaceSetup& s, const TLevelTables& t, int32_t R,
                             int32_t G, int32_t B) {
    const TTriple lin = {LinearLevel(t, 0, R, s.Gamma[0]), LinearLevel(t, 1, G, s.Gamma[1]),
                         LinearLevel(t, 2, B, s.Gamma[2])};
    return MatrixTimesVector3(s.Matrix, lin);
}
}  // namespace

void RGBToXYZ(int32_t R, int32_t G, int32_t B, double& X, double& Y, double& Z) {
    const TTriple xyz = SpaceRGBToXYZ(SourceSpace, g_levelTables, R, G, B);
    X = xyz[0];
    Y = xyz[1];
    Z = xyz[2];
}

void XYZToRGB(double X, double Y, double Z, int32_t& R, int32_t& G, int32_t& B) {
    const TTriple lin = MatrixTimesVector3(SourceSpace.InverseMatrix, {X, Y, Z});
    R = EncodeChannel(lin[0], SourceSpace.Gamma[0]);
    G = EncodeChannel(lin[1], SourceSpace.Gamma[1]);
    B = EncodeChannel(lin[2], SourceSpace.Gamma[2]);
}

// Colours are taken relative to LabWhite, so that white gives L = 100, a = b = 0, and its
// components must not be zero. For y = 0.18, L is 116 x 0.5646 - 16, about 49.5.
void XYZToLab(double X, double Y, double Z, double& L, double& a, double& b) {
    const TTriple& n = SourceSpace.LabWhite;
    const double y = Y / n[1];
    L = y > kLabEpsilon ? 116 * std::cbrt(y) - 16 : kLabKappa * y;
    const double fx = LabF(X / n[0]), fy = LabF(y), fz = LabF(Z / n[2]);
    a = 500 * (fx - fy);
    b = 200 * (fy - fz);
}

namespace {
inline void WhiteLabToXYZ(const TTriple& n, double L, double a, double b, double& X, double& Y,
                          double& Z) {
    double y = 0;
    // The same split as in XYZToLab, expressed in L: L = 50 gives t = 66 / 116 and y of about
    // 0.184, while L = 4 takes the linear branch.
    if (L >= LabLightnessThreshold()) {
        const double t = (L + 16) / 116;
        y = t * t * t;
    } else {
        y = L / kLabKappa;
    }
    Y = SnapTiny(y * n[1]);
    // Taken from y before snapping, so rounding a tiny Y to zero does not shift X and Z. For L =
    // 0, a = -20, fy is 16/116 and X comes out near -0.005 times the white, which SnapTiny turns
    // into 0.
    const double fy = y > kLabEpsilon ? std::cbrt(y) : kLabSlope * y + kLabOffset;
    X = SnapTiny(LabFInverse(fy + a / 500) * n[0]);
    Z = SnapTiny(LabFInverse(fy - b / 200) * n[2]);
}
}  // namespace

void LabToXYZ(double L, double a, double b, double& X, double& Y, double& Z) {
    WhiteLabToXYZ(SourceSpace.LabWhite, L, a, b, X, Y, Z);
}

void XYZToJab(const TViewingConditions& VC, double X, double Y, double Z, double& J, double& a,
              double& b) {
    const TTriple jab = CAM97sForward(VC, {X, Y, Z});
    J = jab[0];
    a = jab[1];
    b = jab[2];
}

void JabToXYZ(const TViewingConditions& VC, double J, double a, double b, double& X, double& Y,
              double& Z) {
    const TTriple xyz = CAM97sInverse(VC, {J, a, b});
    X = xyz[0];
    Y = xyz[1];
    Z = xyz[2];
}

namespace {
// The tristimulus values that the source viewing condition sees for an RGB
// colour: rescaled so that RGB white lands exactly on J = 100, a = b = 0.
inline TTriple SourceCamXYZ(const TColorSpaceSetup& s, const TLevelTables& t, int32_t R,
                            int32_t G, int32_t B) {
    const TTriple xyz = SpaceRGBToXYZ(s, t, R, G, B);
    // J100White is the XYZ for which the model gives J = 100, found in SetupViewingConditions. RGB
    // 255, 255, 255 yields RGBWhite, the quotients become 1 and J100White remains. The scaling is
    // needed because flare moves J = 100 away from the adapting white.
    return {xyz[0] * s.J100White[0] / s.RGBWhite[0], xyz[1] * s.J100White[1] / s.RGBWhite[1],
            xyz[2] * s.J100White[2] / s.RGBWhite[2]};
}
inline TTriple SourceCamXYZ(int32_t R, int32_t G, int32_t B) {
    return SourceCamXYZ(SourceSpace, g_levelTables, R, G, B);
}

inline void BlackCastOut(const TTriple& black, double& J, double& a, double& b) {
    // The share of the black's cast to remove: 1 at the black's own lightness, falling linearly to
    // 0 at J = 100. With the black at J = 10, a colour at J = 55 loses half the cast. J itself is
    // left as it is, and a black at J = 100 would divide by zero.
    const double k = 1 - (J - black[0]) / (100 - black[0]);
    a -= k * black[1];
    b -= k * black[2];
}
}  // namespace

void RGBToJab(int32_t R, int32_t G, int32_t B, double& J, double& a, double& b) {
    const TTriple xyz = SourceCamXYZ(R, G, B);
    XYZToJab(SourceViewing, xyz[0], xyz[1], xyz[2], J, a, b);
}

void RGBToJab(const TSourceConversion& S, int32_t R, int32_t G, int32_t B, double& J, double& a,
              double& b) {
    const TTriple xyz = SourceCamXYZ(S.Space, S.Levels, R, G, B);
    XYZToJab(S.SourceViewing, xyz[0], xyz[1], xyz[2], J, a, b);
}

void RGBsToJab(const TColor3* RGB, TTriple* Jab, size_t Count) {
    // Jab first holds the XYZ values and is then converted in place, which the batch function
    // permits, so no second buffer is needed.
    for (size_t i = 0; i < Count; ++i) Jab[i] = SourceCamXYZ(RGB[i][0], RGB[i][1], RGB[i][2]);
    CAM97sForwardBatch(SourceViewing, Jab, Jab, Count);
}

void JabToRGB(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B) {
    double X, Y, Z;
    // The same floor that the inverse model puts on J / 100 (0.0001), since it takes the logarithm
    // of the lightness.
    JabToXYZ(SourceViewing, std::max(J, 0.01), a, b, X, Y, Z);
    const TColorSpaceSetup& s = SourceSpace;
    // Undoes the white scaling of SourceCamXYZ, so J = 100, a = b = 0 returns to RGB white.
    XYZToRGB(X * s.RGBWhite[0] / s.J100White[0], Y * s.RGBWhite[1] / s.J100White[1],
             Z * s.RGBWhite[2] / s.J100White[2], R, G, B);
}

void NeutraliseBlackCast(double& J, double& a, double& b) { BlackCastOut(SourceBlackJab, J, a, b); }

void NeutraliseBlackCast(const TSourceConversion& S, double& J, double& a, double& b) {
    BlackCastOut(S.SourceBlackJab, J, a, b);
}

void JabToMonitorRGB(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B) {
    double na, nb, nJ;
    // Black point compensation works on scaled values, hence the detour. It also cuts J to 0..100
    // and a, b to -180..180 before the display model sees them.
    NormaliseJab(J, a, b, na, nb, nJ);
    CompensateBlackPoint(na, nb, nJ);
    DenormaliseJab(na, nb, nJ, J, a, b);
    double X, Y, Z;
    JabToXYZ(MonitorViewing, std::max(J, 0.01), a, b, X, Y, Z);
    // Unlike the source path there is no white rescaling here: the display matrix takes the XYZ
    // just as MonitorViewing returns it.
    const TTriple lin = MatrixTimesVector3(MonitorSpace.InverseMatrix, {X, Y, Z});
    R = EncodeChannel(lin[0], MonitorSpace.Gamma[0]);
    G = EncodeChannel(lin[1], MonitorSpace.Gamma[1]);
    B = EncodeChannel(lin[2], MonitorSpace.Gamma[2]);
}

void RGBToLab(int32_t R, int32_t G, int32_t B, double& L, double& a, double& b) {
    double X, Y, Z;
    RGBToXYZ(R, G, B, X, Y, Z);
    XYZToLab(X, Y, Z, L, a, b);
}

void LabToRGB(double L, double a, double b, int32_t& R, int32_t& G, int32_t& B) {
    double X, Y, Z;
    LabToXYZ(L, a, b, X, Y, Z);
    XYZToRGB(X, Y, Z, R, G, B);
}

namespace {

// XYZ relative to LabWhite -> J, a, b under PaperViewing, and back.
inline TTriple PaperCamXYZ(const TColorSpaceSetup& s, double X, double Y, double Z) {
    // The paper counterpart of SourceCamXYZ: LabWhite lands on J100PaperWhite, so L = 100, a = b =
    // 0 becomes J = 100 with no chroma. JabToLabRelative applies the reciprocal factors.
    return {X * s.J100PaperWhite[0] / s.LabWhite[0], Y * s.J100PaperWhite[1] / s.LabWhite[1],
            Z * s.J100PaperWhite[2] / s.LabWhite[2]};
}
inline TTriple PaperCamXYZ(double X, double Y, double Z) {
    return PaperCamXYZ(SourceSpace, X, Y, Z);
}

inline void LabRelativeToJab(double X, double Y, double Z, double& J, double& a, double& b) {
    const TTriple xyz = PaperCamXYZ(X, Y, Z);
    XYZToJab(PaperViewing, xyz[0], xyz[1], xyz[2], J, a, b);
}

inline void JabToLabRelative(double J, double a, double b, double& X, double& Y, double& Z) {
    const TColorSpaceSetup& s = SourceSpace;
    JabToXYZ(PaperViewing, J, a, b, X, Y, Z);
    X *= s.LabWhite[0] / s.J100PaperWhite[0];
    Y *= s.LabWhite[1] / s.J100PaperWhite[1];
    Z *= s.LabWhite[2] / s.J100PaperWhite[2];
}

}  // namespace

void LabToJab(double L, double a, double b, double& J, double& ja, double& jb) {
    double X, Y, Z;
    LabToXYZ(L, a, b, X, Y, Z);
    LabRelativeToJab(X, Y, Z, J, ja, jb);
}

void LabToJab(const TSourceConversion& S, double L, double a, double b, double& J, double& ja,
              double& jb) {
    double X, Y, Z;
    WhiteLabToXYZ(S.Space.LabWhite, L, a, b, X, Y, Z);
    const TTriple xyz = PaperCamXYZ(S.Space, X, Y, Z);
    XYZToJab(S.PaperViewing, xyz[0], xyz[1], xyz[2], J, ja, jb);
}

void LabsToJab(const TTriple* Lab, TTriple* Jab, size_t Count) {
    for (size_t i = 0; i < Count; ++i) {
        double X, Y, Z;
        LabToXYZ(Lab[i][0], Lab[i][1], Lab[i][2], X, Y, Z);
        Jab[i] = PaperCamXYZ(X, Y, Z);
    }
    CAM97sForwardBatch(PaperViewing, Jab, Jab, Count);
}

void JabToLab(double J, double ja, double jb, double& L, double& a, double& b) {
    double X, Y, Z;
    JabToLabRelative(J, ja, jb, X, Y, Z);
    XYZToLab(X, Y, Z, L, a, b);
}

void XYZToNormJab(double X, double Y, double Z, double& na, double& nb, double& nJ) {
    double J, a, b;
    LabRelativeToJab(X, Y, Z, J, a, b);
    NormaliseJab(J, a, b, na, nb, nJ);
}

void NormJabToXYZ(double na, double nb, double nJ, double& X, double& Y, double& Z) {
    double J, a, b;
    DenormaliseJab(na, nb, nJ, J, a, b);
    JabToLabRelative(J, a, b, X, Y, Z);
}

void CompensatedNormJabToXYZ(double na, double nb, double nJ, double& X, double& Y, double& Z) {
    CompensateBlackPoint(na, nb, nJ);
    NormJabToXYZ(na, nb, nJ, X, Y, Z);
}

// Maps J 0..100 and a, b -180..180 to -1..1, so J = 75 gives 0.5. Values outside are clamped, so
// DenormaliseJab restores only colours within these ranges.
void NormaliseJab(double J, double a, double b, double& na, double& nb, double& nJ) {
    na = ClampUnit(a / 180);
    nb = ClampUnit(b / 180);
    nJ = ClampUnit((J - 50) / 50);
}

void DenormaliseJab(double na, double nb, double nJ, double& J, double& a, double& b) {
    J = 50 * nJ + 50;
    a = 180 * na;
    b = 180 * nb;
}

void CompensateBlackPoint(double& na, double& nb, double& nJ) {
    double ka, kb, kJ;
    // Brings the black point into the same scaled space as the colour; kJ lies in -1..1 because
    // NormaliseJab clamps it.
    XYZToNormJab(PaperBlackPoint[0], PaperBlackPoint[1], PaperBlackPoint[2], ka, kb, kJ);
    // A black point at or above the white (J >= 100, e.g. from a profile's
    // BlackPoint section) leaves no lightness range to simulate; the steps
    // below would divide by zero.
    if (!(kJ < 1)) return;
    // The black's cast extended along a straight line from zero at nJ = 1, through ka at kJ, down
    // to nJ = -1. With ka = 0.02 and kJ = -0.6, sa is 0.025.
    const double sa = 2 * ka / (1 - kJ);
    const double sb = 2 * kb / (1 - kJ);
    // The distance from white to black in steps of 1/32, with kJ truncated toward zero; because kJ
    // < 1 it is at least 1, so q is never zero. For kJ = -0.9, m is 60 and q = 60 / 60.8, about
    // 0.987; for kJ = -1, m is 64 and q is exactly 1.
    const int32_t m = 32 - static_cast<int32_t>(std::trunc(32 * kJ));
    const double q = m / (32 * (1 - kJ));
    // Lightness is scaled about white, so nJ = 1 stays put. This has to precede the next two
    // lines, which weight the cast by the new nJ: none at white, all of sa and sb at -1. The
    // results are not clamped again and may leave -1..1.
    nJ = (nJ - 1) / q + 1;
    na = na + 0.5 * sa * (1 - nJ);
    nb = nb + 0.5 * sb * (1 - nJ);
}

void ColorToRGBBytes(int32_t Color, int32_t& R, int32_t& G, int32_t& B) {
    // Red sits in the lowest byte, so 0x0000FF is pure red, and the top byte is ignored. The
    // unsigned copy keeps the shifts free of sign extension for negative values.
    const uint32_t c = static_cast<uint32_t>(Color);
    R = static_cast<int32_t>(c & 255);
    G = static_cast<int32_t>((c >> 8) & 255);
    B = static_cast<int32_t>((c >> 16) & 255);
}

void SetupViewingConditions() {
    TColorSpaceSetup& s = SourceSpace;
    // The order in this function matters: each white for J = 100 needs its finished viewing
    // condition. Surround is given as 3, so the zero passed as surround reference is never divided
    // by.
    InitViewingConditions(SourceViewing, 3, s.CamWhite, 0.2, s.LA, 0, s.Flare, s.CamWhite);
    s.J100White = CAM97sInverse(SourceViewing, {100, 0, 0});
    // A white point from a profile with a zero or unreadable component would
    // divide by zero here and in every L*a*b* conversion: keep the default.
    if (!UsableTriple(PaperWhite)) PaperWhite = kDefaultPaperWhite;
    // Scaled to Y = 1, the relative scale of the model; the check above guarantees a nonzero
    // divisor.
    PaperWhite = {PaperWhite[0] / PaperWhite[1], 1.0, PaperWhite[2] / PaperWhite[1]};
    InitViewingConditions(PaperViewing, 3, PaperWhite, 0.2, 80, 0, 0.01, PaperWhite);
    s.J100PaperWhite = CAM97sInverse(PaperViewing, {100, 0, 0});
    // Made before the black is converted below, and only when the gamma changed, as a rebuild
    // costs 768 calls of pow.
    if (g_levelTables.Gamma != s.Gamma) g_levelTables = MakeLevelTables(s.Gamma);
    // Comes last because RGBToJab reads SourceViewing, J100White and the level tables, all settled
    // above.
    RGBToJab(0, 0, 0, SourceBlackJab[0], SourceBlackJab[1], SourceBlackJab[2]);
}

void SetMonitorColorSpace(const TTriple& Red, const TTriple& Green, const TTriple& Blue,
                          const TTriple& Gammas, const TTriple& White, const TTriple& FlareWhite,
                          double LA, double Flare) {
    TColorSpaceSetup& m = MonitorSpace;
    // The primaries form the columns, so linear RGB 1, 0, 0 gives exactly Red.
    m.Matrix = {Red[0], Green[0], Blue[0], Red[1], Green[1], Blue[1], Red[2], Green[2], Blue[2]};
    m.InverseMatrix = InvertMatrix3(m.Matrix);
    // A gamma of 0 or below (from the display description) would make every
    // channel black or infinite.
    m.Gamma = {UsableGamma(Gammas[0]), UsableGamma(Gammas[1]), UsableGamma(Gammas[2])};
    m.CamWhite = White;
    m.FlareWhite = FlareWhite;
    // An adapting luminance of 0 or below, or a negative flare, turns the
    // whole display model black: the display defaults stand in, and one line
    // says which values were replaced.
    const bool usableLA = std::isfinite(LA) && LA > 0;
    const bool usableFlare = std::isfinite(Flare) && Flare >= 0;
    m.LA = usableLA ? LA : kDefaultAdaptingLuminance;
    m.Flare = usableFlare ? Flare : kDefaultFlare;
    if (!usableLA || !usableFlare) {
        char replaced[2][64] = {};
        if (!usableLA)
            std::snprintf(replaced[0], sizeof replaced[0], " adapting luminance %g (now %g)", LA,
                          m.LA);
        if (!usableFlare)
            std::snprintf(replaced[1], sizeof replaced[1], " flare %g (now %g)", Flare, m.Flare);
        std::fprintf(stderr, "Display description: unusable%s%s\n", replaced[0], replaced[1]);
    }
    InitViewingConditions(MonitorViewing, 3, White, 0.2, m.LA, 0, m.Flare, FlareWhite);
}

// Resets the source and paper side only; the display side is filled by SetMonitorColorSpace.
void InitColorConversions() {
    SourceBlackJab = {0, 0, 0};
    SourceSpace = TColorSpaceSetup{};
    SourceSpace.Matrix = {0.4124, 0.3576, 0.1805,  //
                          0.2126, 0.7152, 0.0722,  //
                          0.0193, 0.1192, 0.9505};
    SourceSpace.InverseMatrix = InvertMatrix3(SourceSpace.Matrix);
    // The row sums of the matrix, 0.9505, 1.0 and 1.089: the XYZ of full red, green and blue
    // together. It has to follow any change of the matrix, or RGB white no longer lands on J =
    // 100.
    SourceSpace.RGBWhite = MatrixTimesVector3(SourceSpace.Matrix, {1, 1, 1});
    SourceSpace.Gamma = {2.2, 2.2, 2.2};
    SourceSpace.CamWhite = {0.95, 1.0, 1.09};
    SourceSpace.LA = 80;
    SourceSpace.Flare = 0.01;
    PaperWhite = kDefaultPaperWhite;
    // SetupViewingConditions does not touch LabWhite, so it is set here explicitly, before the
    // conversions that divide by it.
    SourceSpace.LabWhite = PaperWhite;
    PaperBlackPoint = {0, 0, 0};
    SetupViewingConditions();
}

}  // namespace zk350
