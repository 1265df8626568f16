/*
 * Turns the ink pipeline into look-up tables by running ApplyCurves and ApplyBlackGeneration over
 * the amounts 0 to 255. Prepare compares private copies of the live records with the records
 * themselves and refills the tables only when they differ. The curve table is filled first because
 * the black look-up reads it.
 */
#include "Drivers/Plugin/InkAmountTables.h"

#include <algorithm>
#include <cstring>

namespace zk350 {

bool TInkAmountTables::Prepare() {
    const bool same = built_ && std::memcmp(&gcr_, &CurrentGcr, sizeof gcr_) == 0 &&
                      curves_.Curve == InkCurves.Curve &&
                      blackGen_.Table == BlackGenTables.Table &&
                      blackGen_.Present == BlackGenTables.Present;
    if (same) return false;
    gcr_ = CurrentGcr;
    curves_ = InkCurves;
    blackGen_ = BlackGenTables;
    for (int32_t ink = 0; ink < InkCount; ++ink)
        for (int32_t v = 0; v < 256; ++v) {
            int32_t t[InkCount];
            for (int32_t& x : t) x = 255;
            // The curves take inverted values: amount 0 goes in as 255 and amount 255 as 0, with
            // the other inks held at 255.
            t[ink] = 255 - v;
            ApplyCurves(t[InkC], t[InkM], t[InkY], t[InkK], t[InkO], t[InkG], t[InkR], t[InkB]);
            Stored[ink][v] = static_cast<uint8_t>(t[ink]);
        }
    const int32_t limit = EffectiveInkLimit();
    for (int32_t k = 0; k < 256; ++k) {
        // Black generation of k with equal amounts of cyan, magenta and
        // yellow: each of them folds on its own, and the black left depends
        // on k alone.
        int32_t black = k;
        for (int32_t v = 0; v < 256; ++v) {
            int32_t c = v, m = v, y = v;
            // The call below changes black in place, so each amount starts from k again.
            black = k;
            ApplyBlackGeneration(c, m, y, black);
            Fold[0][k][v] = static_cast<uint8_t>(c);
            Fold[1][k][v] = static_cast<uint8_t>(m);
            Fold[2][k][v] = static_cast<uint8_t>(y);
        }
        LimitLeft[k] = limit - black;
        // The index is clamped to the table, while LimitLeft uses black unclamped.
        StoredBlack[k] = Stored[InkK][std::clamp(black, 0, 255)];
    }
    built_ = true;
    return true;
}

}  // namespace zk350
