// Post-processing of ink amounts: black generation, the total ink limit and the
// per-ink tone curves. Plain procedures over the module-wide curve and
// black-generation tables; every value is changed in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Drivers/Gamut/InkOrder.h"
#include "zk350/plugin.h"

namespace zk350 {

struct TGamutMapping;
struct TGamutTransform;
struct TSourceConversion;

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

// The loaded profile's tables. None at start-up and after FreeProfile: the
// curves then read as identities and no black-generation table is present,
// so FoldBlack changes nothing.
extern TInkCurves InkCurves;
extern TBlackGenTables BlackGenTables;

TToneTable IdentityToneTable();
// Every curve and black-generation table the identity, all present: what a
// load finds before it reads a profile's tables.
void SetIdentityInkTables();
// No tables: identity curves, black-generation tables absent.
void FreeInkTables();

// The effective total ink limit: the working record's InkLimit held to
// 255..1020, so a bad block cannot make the limit negative.
int32_t EffectiveInkLimit();

// One colour to the six ink amounts of the loaded lookup table (K, C, M, Y,
// O, G): RGB (0..255) of the source space with its black cast neutralised,
// or L*, a*, b* (IsLab); mapped into the printer gamut unless CurrentGMA is
// disabled; looked up in normalised J, a, b. Without a table all six are 0.
void ColorToInks(int32_t C1, int32_t C2, int32_t C3, bool IsLab, int32_t& K, int32_t& C,
                 int32_t& M, int32_t& Y, int32_t& O, int32_t& G);
// The same through the given mapping and lookup table (none: six zeros), for
// callers on other threads; the source space and viewing conditions are read
// as set up, which only the host's thread changes between jobs.
void ColorToInks(const TGamutMapping& Mapping, const TGamutTransform* Lut, int32_t C1,
                 int32_t C2, int32_t C3, bool IsLab, int32_t& K, int32_t& C, int32_t& M,
                 int32_t& Y, int32_t& O, int32_t& G);

// The same through a source conversion of the caller's as well, so nothing
// module-wide is read.
void ColorToInks(const TSourceConversion& Source, const TGamutMapping& Mapping,
                 const TGamutTransform* Lut, int32_t C1, int32_t C2, int32_t C3, bool IsLab,
                 int32_t& K, int32_t& C, int32_t& M, int32_t& Y, int32_t& O, int32_t& G);

// Many colours at a time: RGB (0..255, fractions dropped) or L*, a*, b* per
// colour; Inks[i] in node order. Each colour takes the single-colour road of
// the appearance model, so the inks are those of ColorToInks to the bit on
// every processor (for whole-numbered L*, a*, b*) and tables built either way
// are the same bytes. The form with a mapping and lookup table is for callers
// on other threads, as above.
struct TColorInput {
    double V1, V2, V3;
};
void ColorsToInks(const TColorInput* Colors, size_t Count, bool IsLab, std::array<uint8_t, 6>* Inks);
void ColorsToInks(const TGamutMapping& Mapping, const TGamutTransform* Lut,
                  const TColorInput* Colors, size_t Count, bool IsLab,
                  std::array<uint8_t, 6>* Inks);

// Black generation's split of a black amount K (0..255): Folded, the black
// that FoldBlack rebuilds from cyan, magenta and yellow (within 0..K whatever
// the working record holds), and Rest, what the black ink keeps of it.
void BlackSplit(int32_t K, int32_t& Folded, int32_t& Rest);

// The ink limit in fixed point, for callers that scale many amounts: with
// `left` the limit less the black and `sum` (1..1275) the sum of the colour
// amounts, LimitedAmount(v, InkLimitFactor(left, sum)) is v * left div sum for
// every amount v of 0..255 and left of 0..1020 (0 when left is below 0).
// Inline, with its table in the open, so the row loops pay one multiplication
// a pixel over the limit and no call.
struct TInkLimitReciprocals {
    // Ceilings of 2^32 / d: (p * Of[d]) >> 32 is p div d exactly for p below
    // 2^19 and d up to 1275 (the error stays below 2^-13, under the 1/d that a
    // quotient step needs); amount x limit stays below 2^18.
    std::array<uint64_t, 5 * 255 + 1> Of{};
    constexpr TInkLimitReciprocals() {
        for (uint64_t d = 1; d < Of.size(); ++d) Of[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
};
inline constexpr TInkLimitReciprocals kInkLimitReciprocals{};
inline uint64_t InkLimitFactor(int32_t left, int32_t sum) {
    if (left <= 0 || sum <= 0 || sum >= static_cast<int32_t>(kInkLimitReciprocals.Of.size())) return 0;
    return static_cast<uint64_t>(left) * kInkLimitReciprocals.Of[static_cast<size_t>(sum)];
}
inline int32_t LimitedAmount(uint32_t v, uint64_t factor) {
    return static_cast<int32_t>((v * factor) >> 32);
}

// Everything black generation, the ink limit and the curves read: the
// working black-generation record and the loaded profile's tables. A caller
// on another thread passes its own; the forms without one read the
// module-wide records.
struct TInkAdjustment {
    const TGcrSettings& Gcr;
    const TBlackGenTables& BlackGen;
    const TInkCurves& Curves;
};
TInkAdjustment CurrentInkAdjustment();

// Ink amounts (0 = none, 255 = full).
void ApplyBlackGeneration(int32_t& C, int32_t& M, int32_t& Y, int32_t& K);
void FoldBlack(int32_t& C, int32_t& M, int32_t& Y, int32_t& K);
void ApplyInkLimit(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G);
void ApplyBlackGeneration(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y,
                          int32_t& K);
void FoldBlack(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K);
void ApplyInkLimit(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K,
                   int32_t& O, int32_t& G);

// Plane values (255 = no ink), each through its own curve once.
void ApplyCurves(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                 int32_t& R, int32_t& B);
void ApplyCurves(const TInkAdjustment& A, int32_t& C, int32_t& M, int32_t& Y, int32_t& K,
                 int32_t& O, int32_t& G, int32_t& R, int32_t& B);

}  // namespace zk350
