// Everything of the ink pipeline that depends on one amount, in tables: the
// fold of cyan, magenta and yellow by black amount (each folds on its own),
// the black left and the limit beside it, and each ink's inversion and curve.
// Made with the pipeline's own functions and rebuilt whenever the working
// record or the profile's tables change, so every pixel gets what the
// pipeline gives it.
#pragma once

#include <cstdint>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {

struct TInkAmountTables {
    uint8_t Fold[3][256][256] = {};     // C, M, Y after generation and fold, by k and amount
    int32_t LimitLeft[256] = {};        // ink limit less the black left, by k
    uint8_t StoredBlack[256] = {};      // stored value of the black left, by k
    uint8_t Stored[InkCount][256] = {}; // stored value of an amount, by ink

    // Rebuilds the tables unless they were made from the records as they are
    // now; true when they were rebuilt.
    bool Prepare();

private:
    bool built_ = false;
    TGcrSettings gcr_{};
    TInkCurves curves_{};
    TBlackGenTables blackGen_{};
};

}  // namespace zk350
