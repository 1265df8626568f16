#pragma once
// Arithmetic of the colour engine's per-colour paths, written once for a
// "lane" type: double for one colour, or a vector of several colours
// (FastMathAvx2.h). A lane type offers + - * /, comparisons giving a mask,
// and Select, Abs, Sqrt, Max, Min, Log, Exp. Branches become selections, so
// every lane of a vector takes the same road.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk350::fastmath {

// ---- the scalar lane

inline double Select(bool condition, double ifTrue, double ifFalse) { return condition ? ifTrue : ifFalse; }
inline double Abs(double x) { return std::fabs(x); }
inline double Sqrt(double x) { return std::sqrt(x); }
// std::max and std::min: a NaN first argument is kept.
inline double Max(double a, double b) { return std::max(a, b); }
inline double Min(double a, double b) { return std::min(a, b); }
inline double Log(double x) { return std::log(x); }
inline double Exp(double x) { return std::exp(x); }

// ---- the hue angle: atan2 in degrees without the library call and without
// branches on the octant

// atan(x) for |x| <= 0.66 by a rational approximation good to the last bit.
template <class L>
inline L AtanReduced(const L& x) {
    const L z = x * x;
    const L p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z -
                  7.500855792314704667340e1) * z - 1.228866684490136173410e2) * z -
                6.485021904942025371773e1;
    const L q = ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z +
                  4.328810604912902668951e2) * z + 4.853903996359136964868e2) * z +
                1.945506571482613964425e2;
    return x + x * (z * p / q);
}

// atan2(b, a) in degrees, plus 360 when negative; 0 for a = b = 0. Hues
// arrive in no order, so the octant is handled by selecting constants.
template <class L>
inline L HueDegrees(const L& a, const L& b) {
    const L absA = Abs(a), absB = Abs(b);
    const auto steep = absB > absA;
    const L hi = Select(steep, absB, absA);
    const L lo = Select(steep, absA, absB);
    // t = lo / hi in [0, 1]; above 0.66, atan(t) = pi/4 + atan((t - 1) / (t + 1))
    // = pi/4 + atan((lo - hi) / (lo + hi)): one division either way.
    constexpr double kPiOver4Low = 3.061616997868382943065e-17;  // pi/4 - double(pi/4)
    const auto upper = lo > 0.66 * hi;
    const L x = Select(upper, lo - hi, lo) / Select(upper, lo + hi, hi);
    L r = Select(upper, std::numbers::pi / 4, 0.0) + (AtanReduced(x) + Select(upper, kPiOver4Low, 0.0));
    // Octant, quadrant and half-turn: r := pi/2 - r, pi - r, 2 pi - r.
    r = Select(steep, std::numbers::pi / 2, 0.0) + Select(steep, -r, r);
    const auto left = a < 0;
    r = Select(left, std::numbers::pi, 0.0) + Select(left, -r, r);
    const L h = r * (180 / std::numbers::pi);
    const auto below = b < 0;
    const L degrees = Select(below, 360.0, 0.0) + Select(below, -h, h);
    return Select(hi == 0, 0.0, degrees);
}

}  // namespace zk350::fastmath
