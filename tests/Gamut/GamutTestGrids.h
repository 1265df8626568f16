#pragma once
// Boundaries of known shape for the gamut tests.

#include <cmath>

#include "Drivers/Gamut/USEGMENT.h"

namespace zk350::test {

// Every cell at its segment's centre direction, filled. A radius that
// depends on the direction gives an ellipsoid: chroma semi-axis rc, lightness
// semi-axes top (above L 50) and bottom (below).
inline void MakeEllipsoid(TGamutGrid& grid, double rc, double top, double bottom) {
    if (!grid.Allocated()) AllocGamutCells(grid);
    const float keepBlack = PrinterBlackL;
    ResetGamutGrid(grid, 1.0f);
    PrinterBlackL = keepBlack;
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            const double h = SectorCentreHue(i), e = BandCentreElevation(j);
            const double rl = e >= 0 ? top : bottom;
            const double ce = std::cos(e) / rc, se = std::sin(e) / rl;
            const double r = 1.0 / std::sqrt(ce * ce + se * se);
            const TGamutPoint p = SphericalToLab(h, e, r);
            TGamutCell& c = grid.Cell(i, j);
            c = {float(h), float(e), float(r), float(p.L), float(p.A), float(p.B), 1};
        }
    }
}

inline void MakeSphere(TGamutGrid& grid, double r) { MakeEllipsoid(grid, r, r, r); }

// Every cell at one point (chroma c, lightness l) in its sector's centre hue.
// At those hues the boundary walk meets the cells themselves, so in the hue
// plane the boundary is the triangle white (0, 100), (c, l), black (0, blackL),
// and distances along a ray are plain line crossings.
inline void MakeCone(TGamutGrid& grid, double c, double l) {
    if (!grid.Allocated()) AllocGamutCells(grid);
    for (int i = 0; i < kGbdSegments; ++i) {
        const double h = SectorCentreHue(i);
        const TSpherical s = LabToSpherical(l, c * std::cos(h), c * std::sin(h));
        for (int j = 0; j < kGbdSegments; ++j)
            grid.Cell(i, j) = {float(h), float(s.Elevation), float(s.Radius), float(l),
                               float(c * std::cos(h)), float(c * std::sin(h)), 1};
    }
}

// Where the ray from (chroma 0, lightness lf) at angle phi in a hue plane
// meets the circle of radius r about (0, 50); the focal point lies inside.
// The boundary walk takes a vertex less than 0.1 off the ray as lying on it;
// slack +1 gives the furthest such point of the disc, -1 the nearest one
// outside it, 0 the exact crossing.
inline double CircleDistance(double lf, double phi, double r, int slack = 0) {
    const double y0 = lf - 50.0;
    const double b = y0 * std::sin(phi);
    const double c = std::fabs(y0 * std::cos(phi));  // the centre's distance from the ray
    const double lateral = slack > 0 ? 0.2 * c : slack < 0 ? -(0.2 * c + 0.01) : 0.0;
    return -b + std::sqrt(b * b - (y0 * y0 - r * r) + lateral);
}

}  // namespace zk350::test
