#pragma once
// The hue angle of the colour engine's per-colour paths: atan2 in degrees
// without the library call and without branches on the octant.

#include <cmath>
#include <numbers>

namespace zk350::fastmath {
// atan(x) for |x| <= 0.66 by a rational approximation good to the last bit.
inline double AtanReduced(double x) {
    const double z = x * x;
    const double p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z -
                       7.500855792314704667340e1) * z - 1.228866684490136173410e2) * z -
                     6.485021904942025371773e1;
    const double q = ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z +
                       4.328810604912902668951e2) * z + 4.853903996359136964868e2) * z +
                     1.945506571482613964425e2;
    return x + x * (z * p / q);
}

// atan2(b, a) in degrees, plus 360 when negative. Hues arrive in no order,
// so the octant is handled by selecting constants, not by branching.
inline double HueDegrees(double a, double b) {
    const double absA = std::fabs(a), absB = std::fabs(b);
    const bool steep = absB > absA;
    const double hi = steep ? absB : absA;
    const double lo = steep ? absA : absB;
    if (hi == 0) return 0;
    // t = lo / hi in [0, 1]; above 0.66, atan(t) = pi/4 + atan((t - 1) / (t + 1))
    // = pi/4 + atan((lo - hi) / (lo + hi)): one division either way.
    constexpr double kPiOver4Low = 3.061616997868382943065e-17;  // pi/4 - double(pi/4)
    const bool upper = lo > 0.66 * hi;
    const double x = (upper ? lo - hi : lo) / (upper ? lo + hi : hi);
    double r = (upper ? std::numbers::pi / 4 : 0.0) + (AtanReduced(x) + (upper ? kPiOver4Low : 0.0));
    // Octant, quadrant and half-turn: r := pi/2 - r, pi - r, 2 pi - r.
    r = (steep ? std::numbers::pi / 2 : 0.0) + (steep ? -r : r);
    r = (a < 0 ? std::numbers::pi : 0.0) + (a < 0 ? -r : r);
    const double h = r * (180 / std::numbers::pi);
    return (b < 0 ? 360.0 : 0.0) + (b < 0 ? -h : h);
}

}  // namespace zk350::fastmath
