#pragma once
// A small evaluator of cubic polynomials in three variables, and the three
// tables of coefficient blocks the gamut mapping editor evaluates (L*, a*, b*
// of a printer model). Nothing in the module fills the tables.

#include <array>
#include <memory>

namespace zk350 {

constexpr int kPolyTableEntries = 256;
using TPolyCoefficients = std::array<double, 64>;
using TPolyTable = std::array<std::unique_ptr<TPolyCoefficients>, kPolyTableEntries>;

// The L*, a* and b* tables; every entry empty at load.
extern std::array<TPolyTable, 3> PolyTables;

// Sum over i, j, k = 0..3 of coef[16 i + 4 j + k] x^k y^j z^i (0^0 = 1).
double EvalPoly444(const TPolyCoefficients& coef, double x, double y, double z);

// Releases every block; the unit's finalisation.
void FreePolyTables();

}  // namespace zk350
