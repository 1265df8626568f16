#include "Drivers/Gamut/InkPipeline.h"

#include <algorithm>
#include <cmath>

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

TBlackGenTables IdentityBlackGen() {
    TBlackGenTables b;
    b.Table.fill(IdentityToneTable());
    b.Present.fill(true);
    return b;
}

bool InByteRange(int32_t v) { return v >= 0 && v <= 255; }

// A missing table reads as the identity.
int32_t BlackGen(BlackGenTable t, int32_t index) {
    return BlackGenTables.Present[t] ? BlackGenTables.Table[t][index] : index;
}

// Out-of-range values can only come from a corrupt working record; they are
// held to the table so the lookup stays inside it.
uint8_t Curve(InkIndex ink, int32_t value) {
    return InkCurves.Curve[ink][static_cast<size_t>(std::clamp(value, 0, 255))];
}

}  // namespace

TInkCurves InkCurves = IdentityCurves();
TBlackGenTables BlackGenTables = IdentityBlackGen();

void ResetInkTables() {
    InkCurves = IdentityCurves();
    BlackGenTables = IdentityBlackGen();
}

int32_t EffectiveInkLimit() { return std::clamp<int32_t>(CurrentGcr.InkLimit, 255, 1020); }

void ApplyBlackGeneration(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    const double g = GcrCurve((255.0 - K) / 255.0);
    int32_t b = static_cast<int32_t>(std::nearbyint(g * K));
    int32_t r = K - b;
    if (b < 255) r = (r * 255) / (255 - b);
    FoldBlack(C, M, Y, b);
    K = std::min(r + b, 255);
}

void FoldBlack(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    if (!BlackGenTables.Present[CR_TO_L]) return;
    if (!InByteRange(C) || !InByteRange(M) || !InByteRange(Y) || !InByteRange(K)) {
        C = M = Y = K = 0;
        return;
    }
    int32_t lc = 255 - BlackGen(CR_TO_L, 255 - C);
    int32_t lm = 255 - BlackGen(MR_TO_L, 255 - M);
    int32_t ly = 255 - BlackGen(YR_TO_L, 255 - Y);
    const int32_t lk = 255 - BlackGen(KR_TO_L, 255 - K);
    // Darkness combines as 1 - (1 - a)(1 - b).
    const double f = 1.0 - lk / 255.0;
    lc = static_cast<int32_t>(std::nearbyint(f * lc)) + lk;
    lm = static_cast<int32_t>(std::nearbyint(f * lm)) + lk;
    ly = static_cast<int32_t>(std::nearbyint(f * ly)) + lk;
    if (!InByteRange(lc) || !InByteRange(lm) || !InByteRange(ly)) {
        C = M = Y = K = 0;
        return;
    }
    C = 255 - BlackGen(L_TO_CR, 255 - lc);
    M = 255 - BlackGen(L_TO_MR, 255 - lm);
    Y = 255 - BlackGen(L_TO_YR, 255 - ly);
    K = 255 - BlackGen(L_TO_KR, 255);
}

void ApplyInkLimit(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G) {
    const int32_t limit = EffectiveInkLimit() - K;
    const int32_t sum = C + M + Y + O + G;
    if (limit >= sum) return;
    if (limit <= 0 || sum <= 0) {
        // Only reachable with a black amount above 255: nothing is left for colour.
        C = M = Y = O = G = 0;
        return;
    }
    C = C * limit / sum;
    M = M * limit / sum;
    Y = Y * limit / sum;
    O = O * limit / sum;
    G = G * limit / sum;
}

void ApplyCurves(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                 int32_t& R, int32_t& B) {
    C = Curve(InkC, C);
    M = Curve(InkM, M);
    Y = Curve(InkY, Y);
    K = Curve(InkK, K);
    O = Curve(InkO, O);
    G = Curve(InkG, G);
    R = Curve(InkR, R);
    B = Curve(InkB, B);
}

}  // namespace zk350
