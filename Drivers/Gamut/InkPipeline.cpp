/*
 * Turns RGB or Lab colours into ink amounts and adjusts these amounts. A colour is converted to
 * appearance, gamut mapped unless that is disabled, normalised and looked up in a transform. Black
 * generation, the ink limit and the tone curves are separate steps that rewrite the amounts they
 * are given. Most steps come in two forms: the shorter one uses the current module-wide settings
 * and passes them to the longer one, which works on the settings it receives.
 */
#include "Drivers/Gamut/InkPipeline.h"

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {

TToneTable IdentityToneTable() {
    TToneTable t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    return t;
}

namespace {

TInkCurves IdentityCurves() {
    TInkCurves c;
    c.Curve.fill(IdentityToneTable());
    return c;
}

// The tables are filled as well, but the flags decide: with CR_TO_L not present, FoldBlack returns
// without touching the amounts.
TBlackGenTables NoBlackGen() {
    TBlackGenTables b;
    b.Table.fill(IdentityToneTable());
    b.Present.fill(false);
    return b;
}

bool InByteRange(int32_t v) { return v >= 0 && v <= 255; }

// A missing table reads as the identity.
int32_t BlackGen(const TBlackGenTables& T, BlackGenTable t, int32_t index) {
    return T.Present[t] ? T.Table[t][index] : index;
}

// Out-of-range values can only come from a corrupt working record; they are
// held to the table so the lookup stays inside it.
uint8_t Curve(const TInkCurves& Curves, InkIndex ink, int32_t value) {
    return Curves.Curve[ink][static_cast<size_t>(std::clamp(value, 0, 255))];
}

// The lower bound of 255 leaves room for full black on its own; the upper one equals four full
// inks.
int32_t InkLimitOf(const TGcrSettings& g) { return std::clamp<int32_t>(g.InkLimit, 255, 1020); }

// Splits black into a part to be folded into the colours and a rest that stays black. With K 200
// and a curve value of 0.5, 100 is folded and the other 100 becomes 100 x 255 / 155 = 164.
void SplitBlack(const TGcrSettings& Gcr, int32_t K, int32_t& Folded, int32_t& Rest) {
    // A curve value outside 0..1 (or not a number) can only come from a record
    // that was not held to its ranges; the fold never takes more than K.
    double g = GcrCurveOf(Gcr, (255.0 - K) / 255.0);
    g = g >= 0.0 ? std::min(g, 1.0) : 0.0;
    Folded = std::clamp(static_cast<int32_t>(std::nearbyint(g * K)), std::min(K, 0), std::max(K, 0));
    Rest = K - Folded;
    // The folded part already darkens the colour, so the rest is scaled up to cover what remains.
    // At Folded 255 the divisor would be 0, and there is no rest to scale.
    if (Folded < 255) Rest = (Rest * 255) / (255 - Folded);
}

}  // namespace

TInkCurves InkCurves = IdentityCurves();
TBlackGenTables BlackGenTables = NoBlackGen();

// Unlike FreeInkTables, this marks the tables as present, so FoldBlack does its full calculation
// with identity tables and moves black into the colours.
void SetIdentityInkTables() {
    InkCurves = IdentityCurves();
    BlackGenTables.Table.fill(IdentityToneTable());
    BlackGenTables.Present.fill(true);
}

void FreeInkTables() {
    InkCurves = IdentityCurves();
    BlackGenTables = NoBlackGen();
}

int32_t EffectiveInkLimit() { return InkLimitOf(CurrentGcr); }

TInkAdjustment CurrentInkAdjustment() { return {CurrentGcr, BlackGenTables, InkCurves}; }

namespace {

// Steps 3 to 5 of a colour whose J, a, b are known.
inline void JabToInks(const TGamutMapping& m, const TGamutTransform& lut, double J, double a,
                      double b, TLutInks& inks) {
    // Normalising and the lookup still run when the mapping is disabled; only the change of J, a
    // and b is left out.
    if (!m.Gma.Disabled) ApplyGMA(m, J, a, b);
    double na, nb, nJ;
    NormaliseJab(J, a, b, na, nb, nJ);
    GamutTransformLookup(lut, inks, na, nb, nJ);
}

// The six amounts of a lookup, ink by ink.
void SplitInks(const TLutInks& inks, int32_t& K, int32_t& C, int32_t& M, int32_t& Y, int32_t& O,
               int32_t& G) {
    K = inks[InkK];
    C = inks[InkC];
    M = inks[InkM];
    Y = inks[InkY];
    O = inks[InkO];
    G = inks[InkG];
}

}  // namespace

void ColorToInks(int32_t C1, int32_t C2, int32_t C3, bool IsLab, int32_t& K, int32_t& C,
                 int32_t& M, int32_t& Y, int32_t& O, int32_t& G) {
    ColorToInks(CurrentGamutMapping(), CurrentGamutTransform.get(), C1, C2, C3, IsLab, K, C, M,
                Y, O, G);
}

// Without a transform all six amounts are 0. Only RGB input has its black cast neutralised; Lab
// input goes on as converted.
void ColorToInks(const TGamutMapping& Mapping, const TGamutTransform* Lut, int32_t C1,
                 int32_t C2, int32_t C3, bool IsLab, int32_t& K, int32_t& C, int32_t& M,
                 int32_t& Y, int32_t& O, int32_t& G) {
    TLutInks inks{};
    if (Lut) {
        double J, a, b;
        if (IsLab) {
            LabToJab(C1, C2, C3, J, a, b);
        } else {
            RGBToJab(C1, C2, C3, J, a, b);
            NeutraliseBlackCast(J, a, b);
        }
        JabToInks(Mapping, *Lut, J, a, b, inks);
    }
    SplitInks(inks, K, C, M, Y, O, G);
}

// Same path as above, but both the conversion and the black cast correction work with the Source
// passed in. The two calls must get the same one.
void ColorToInks(const TSourceConversion& Source, const TGamutMapping& Mapping,
                 const TGamutTransform* Lut, int32_t C1, int32_t C2, int32_t C3, bool IsLab,
                 int32_t& K, int32_t& C, int32_t& M, int32_t& Y, int32_t& O, int32_t& G) {
    TLutInks inks{};
    if (Lut) {
        double J, a, b;
        if (IsLab) {
            LabToJab(Source, C1, C2, C3, J, a, b);
        } else {
            RGBToJab(Source, C1, C2, C3, J, a, b);
            NeutraliseBlackCast(Source, J, a, b);
        }
        JabToInks(Mapping, *Lut, J, a, b, inks);
    }
    SplitInks(inks, K, C, M, Y, O, G);
}

void ColorsToInks(const TColorInput* Colors, size_t Count, bool IsLab, std::array<uint8_t, 6>* Inks) {
    ColorsToInks(CurrentGamutMapping(), CurrentGamutTransform.get(), Colors, Count, IsLab, Inks);
}

// Inks must have room for Count entries. Each colour takes the same steps as in ColorToInks, with
// the lookup writing straight into its entry.
void ColorsToInks(const TGamutMapping& Mapping, const TGamutTransform* Lut,
                  const TColorInput* Colors, size_t Count, bool IsLab,
                  std::array<uint8_t, 6>* Inks) {
    // The outputs are set to 0 here too, so the caller never reads old amounts.
    if (!Lut) {
        for (size_t i = 0; i < Count; ++i) Inks[i].fill(0);
        return;
    }
    for (size_t i = 0; i < Count; ++i) {
        const TColorInput& c = Colors[i];
        double J, a, b;
        if (IsLab) {
            LabToJab(c.V1, c.V2, c.V3, J, a, b);
        } else {
            // RGB parts are converted to int32_t before the conversion, while Lab parts are passed
            // on as they are.
            RGBToJab(static_cast<int32_t>(c.V1), static_cast<int32_t>(c.V2),
                     static_cast<int32_t>(c.V3), J, a, b);
            NeutraliseBlackCast(J, a, b);
        }
        JabToInks(Mapping, *Lut, J, a, b, Inks[i]);
    }
}

void BlackSplit(int32_t K, int32_t& Folded, int32_t& Rest) { SplitBlack(CurrentGcr, K, Folded, Rest); }

void ApplyBlackGeneration(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    ApplyBlackGeneration(CurrentInkAdjustment(), C, M, Y, K);
}

void FoldBlack(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    FoldBlack(CurrentInkAdjustment(), C, M, Y, K);
}

void ApplyInkLimit(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G) {
    ApplyInkLimit(CurrentInkAdjustment(), C, M, Y, K, O, G);
}

void ApplyCurves(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                 int32_t& R, int32_t& B) {
    ApplyCurves(CurrentInkAdjustment(), C, M, Y, K, O, G, R, B);
}

// Only the folded part goes through FoldBlack, which replaces it with the black left after
// folding. This is then added to the rest and held to 255. Without black generation tables, the
// folded part comes back unchanged.
void ApplyBlackGeneration(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y,
                          int32_t& K) {
    int32_t b = 0, r = 0;
    SplitBlack(A.Gcr, K, b, r);
    FoldBlack(A, C, M, Y, b);
    K = std::min(r + b, 255);
}

// Adds black to each colour in terms of darkness. With identity tables, C 100 and K 50 give 100 x
// (1 - 50 / 255) = 80, plus 50 = 130, and K becomes 0.
void FoldBlack(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    const TBlackGenTables& T = A.BlackGen;
    // This one flag switches the whole step; any other missing table reads as the identity.
    if (!T.Present[CR_TO_L]) return;
    // The amounts index tables of 256 entries, so one value out of range clears all four instead
    // of reading outside a table.
    if (!InByteRange(C) || !InByteRange(M) || !InByteRange(Y) || !InByteRange(K)) {
        C = M = Y = K = 0;
        return;
    }
    int32_t lc = 255 - BlackGen(T, CR_TO_L, 255 - C);
    int32_t lm = 255 - BlackGen(T, MR_TO_L, 255 - M);
    int32_t ly = 255 - BlackGen(T, YR_TO_L, 255 - Y);
    const int32_t lk = 255 - BlackGen(T, KR_TO_L, 255 - K);
    // Darkness combines as 1 - (1 - a)(1 - b).
    const double f = 1.0 - lk / 255.0;
    lc = static_cast<int32_t>(std::nearbyint(f * lc)) + lk;
    lm = static_cast<int32_t>(std::nearbyint(f * lm)) + lk;
    ly = static_cast<int32_t>(std::nearbyint(f * ly)) + lk;
    if (!InByteRange(lc) || !InByteRange(lm) || !InByteRange(ly)) {
        C = M = Y = K = 0;
        return;
    }
    C = 255 - BlackGen(T, L_TO_CR, 255 - lc);
    M = 255 - BlackGen(T, L_TO_MR, 255 - lm);
    Y = 255 - BlackGen(T, L_TO_YR, 255 - ly);
    // The black has moved into the colours, so the new K is what the table gives for no darkness,
    // which is 0 for the identity.
    K = 255 - BlackGen(T, L_TO_KR, 255);
}

// Black is kept whole, and the five colours share what the limit leaves. With a limit of 300, K
// 100, C 300 and M 100, 200 remain for a sum of 400, so C becomes 150 and M 50.
void ApplyInkLimit(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K,
                   int32_t& O, int32_t& G) {
    const int32_t limit = InkLimitOf(A.Gcr) - K;
    const int32_t sum = C + M + Y + O + G;
    if (limit >= sum) return;
    if (limit <= 0 || sum <= 0) {
        // Only reachable with a black amount above 255: nothing is left for colour.
        C = M = Y = O = G = 0;
        return;
    }
    // The amounts are cast to unsigned in this branch, so a negative one must not get here.
    if (InByteRange(C) && InByteRange(M) && InByteRange(Y) && InByteRange(K) && InByteRange(O) &&
        InByteRange(G)) {
        // The form the row loops use, so both give the same amounts.
        const uint64_t f = InkLimitFactor(limit, sum);
        for (int32_t* v : {&C, &M, &Y, &O, &G}) *v = LimitedAmount(static_cast<uint32_t>(*v), f);
        return;
    }
    // The 64-bit product can't overflow, and for amounts of 0 or more the division rounds down, so
    // the total stays within the limit.
    for (int32_t* v : {&C, &M, &Y, &O, &G}) *v = static_cast<int32_t>(int64_t{*v} * limit / sum);
}

// Each ink has its own curve, and the result is a byte even for an amount outside 0..255.
void ApplyCurves(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K,
                 int32_t& O, int32_t& G, int32_t& R, int32_t& B) {
    const TInkCurves& c = A.Curves;
    C = Curve(c, InkC, C);
    M = Curve(c, InkM, M);
    Y = Curve(c, InkY, Y);
    K = Curve(c, InkK, K);
    O = Curve(c, InkO, O);
    G = Curve(c, InkG, G);
    R = Curve(c, InkR, R);
    B = Curve(c, InkB, B);
}

}  // namespace zk350
