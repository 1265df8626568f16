/*
 * Evaluates a 64-term cubic by direct summation over precomputed powers, and holds the shared
 * coefficient tables, whose entries own their blocks.
 */
#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"

namespace zk350 {

std::array<TPolyTable, 3> PolyTables;

double EvalPoly444(const TPolyCoefficients& coef, double x, double y, double z) {
    const double xs[4] = {1.0, x, x * x, x * x * x};
    const double ys[4] = {1.0, y, y * y, y * y * y};
    const double zs[4] = {1.0, z, z * z, z * z * z};
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) sum += coef[16 * i + 4 * j + k] * xs[k] * ys[j] * zs[i];
    return sum;
}

// Leaves each entry null, so a second call does nothing.
void FreePolyTables() {
    for (TPolyTable& table : PolyTables)
        for (auto& entry : table) entry.reset();
}

}  // namespace zk350
