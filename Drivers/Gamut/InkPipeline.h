// Post-processing of ink amounts: black generation, the total ink limit and the
// per-ink tone curves. Plain procedures over the module-wide curve and
// black-generation tables; every value is changed in place.
#pragma once

#include <array>
#include <cstdint>

namespace zk350 {

// Ink order of every table, row and plane: black, cyan, magenta, yellow,
// orange, green, red, blue.
enum InkIndex : int { InkK = 0, InkC, InkM, InkY, InkO, InkG, InkR, InkB, InkCount };

using TToneTable = std::array<uint8_t, 256>;

// The eight tone curves in ink order (profile keys Black, Cyan, Magenta, Yellow,
// Orange, Green, Red, Blue); each maps a plane value to a plane value.
struct TInkCurves {
    std::array<TToneTable, InkCount> Curve;
};

// Black-generation tables: per ink of K, C, M, Y a table from ink to darkness
// ("to L") and its inverse ("L to").
enum BlackGenTable : int {
    KR_TO_L = 0, L_TO_KR, CR_TO_L, L_TO_CR, MR_TO_L, L_TO_MR, YR_TO_L, L_TO_YR, BlackGenTableCount
};

struct TBlackGenTables {
    std::array<TToneTable, BlackGenTableCount> Table;
    std::array<bool, BlackGenTableCount> Present;  // a profile may lack some of them
};

// Identities until a profile fills them; the profile loader writes these and
// ResetInkTables puts them back when the profile is freed.
extern TInkCurves InkCurves;
extern TBlackGenTables BlackGenTables;

TToneTable IdentityToneTable();
void ResetInkTables();

// The effective total ink limit: the working record's InkLimit held to
// 255..1020, so a bad block cannot make the limit negative.
int32_t EffectiveInkLimit();

// Ink amounts (0 = none, 255 = full).
void ApplyBlackGeneration(int32_t& C, int32_t& M, int32_t& Y, int32_t& K);
void FoldBlack(int32_t& C, int32_t& M, int32_t& Y, int32_t& K);
void ApplyInkLimit(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G);

// Plane values (255 = no ink), each through its own curve once.
void ApplyCurves(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                 int32_t& R, int32_t& B);

}  // namespace zk350
