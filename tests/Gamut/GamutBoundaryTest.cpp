#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "Drivers/Gamut/USEGMENT.h"
#include "GamutTestGrids.h"

namespace zk350 {
namespace {

constexpr double kPi = kGbdPi;
constexpr double kTwoPi = kGbdTwoPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHueShiftForTest = 0.8726646259971648;  // 50 degrees

TSpherical SphericalOf(const TGamutCell& c) { return LabToSpherical(c.L, c.A, c.B); }

// True when the cell's point lies in its own segment (to float precision).
::testing::AssertionResult InOwnSegment(const TGamutGrid& g, int i, int j) {
    const TSpherical s = SphericalOf(g.Cell(i, j));
    double h = s.Hue < 0 ? s.Hue + kTwoPi : s.Hue;
    const double lo = i * kGbdSectorWidth, hi = lo + kGbdSectorWidth;
    if (i == 0 && h > hi + 1e-4) h -= kTwoPi;  // 2 pi is hue 0
    if (i == 20 && h < lo - 1e-4) h += kTwoPi;
    const double elo = j * kGbdBandWidth - kPi / 2, ehi = elo + kGbdBandWidth;
    if (h < lo - 1e-4 || h > hi + 1e-4 || s.Elevation < elo - 1e-4 || s.Elevation > ehi + 1e-4 ||
        s.Radius < 0.5 - 1e-5)
        return ::testing::AssertionFailure() << "cell " << i << "," << j << " at hue " << s.Hue
                                             << " elevation " << s.Elevation << " radius "
                                             << s.Radius;
    return ::testing::AssertionSuccess();
}

TEST(GamutBoundary, StartUpStateAndResetSetsPrinterBlack) {
    // Module start: the printer and mapped grids allocated with radius 0, printer
    // black 50, mapped black 0; the source grid holds the RGB cube's surface.
    for (const TGamutGrid* g : {&PrinterGamut, &MappedSourceGamut}) {
        ASSERT_TRUE(g->Allocated());
        EXPECT_EQ(g->Cell(7, 3).L, 50.0f);
        EXPECT_EQ(g->Cell(7, 3).Count, 0);
    }
    ASSERT_TRUE(SourceGamut.Allocated());
    EXPECT_GT(SourceGamut.Cell(7, 3).Count, 0);
    EXPECT_EQ(PrinterBlackL, 50.0f);
    EXPECT_GT(SourceBlackL, 0.0f);
    EXPECT_EQ(MappedSourceBlackL, 0.0f);
    // Whichever grid is reset, the printer black follows its radius.
    ResetGamutGrid(SourceGamut, 5.0f);
    EXPECT_EQ(PrinterBlackL, 45.0f);
    const TGamutCell& c = SourceGamut.Cell(20, 0);
    EXPECT_FLOAT_EQ(c.Hue, float(20.5 * kTwoPi / 21));
    EXPECT_FLOAT_EQ(c.Elevation, float(0.5 * kPi / 21 - kPi / 2));
    EXPECT_FLOAT_EQ(c.Radius, 5.0f);
    EXPECT_NEAR(c.L, 50 + 5 * std::sin(c.Elevation), 1e-5);
}

TEST(GamutBoundary, SegmentIndexesStayInsideTheGrid) {
    struct Case {
        double hue, elevation;
        int hueIndex, elevationIndex;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 10},
        {kTwoPi - 0.0001, 0.0, 20, 10},
        {-0.1, 0.0, 20, 10},  // taken as 2 pi - 0.1
        {kGbdSectorWidth * 3.5, -kPi / 2, 3, 0},
        {1.0, kPi / 2, 3, 20},       // band 21 is kept as 20
        {kTwoPi, 0.0, 0, 10},        // a full turn is hue 0
        {kTwoPi + 1.0, 0.0, 3, 10},  // hue shifted past a turn
        {-kTwoPi - 1.0, 0.0, 17, 10},
        {-5 * kHueShiftForTest, 0.0, HueIndexOf(std::fmod(-5 * kHueShiftForTest, kTwoPi) + kTwoPi),
         10},
        {1e300, -7.0, HueIndexOf(std::fmod(1e300, kTwoPi)), 0},
        {kNaN, kNaN, 0, 0},
        {std::numeric_limits<double>::infinity(), 9.0, 0, 20},
    };
    for (const Case& c : cases) {
        const TSegmentIndex k = SegmentOfAngles(c.hue, c.elevation);
        EXPECT_EQ(k.Hue, c.hueIndex) << "hue " << c.hue;
        EXPECT_EQ(k.Elevation, c.elevationIndex) << "elevation " << c.elevation;
        EXPECT_GE(k.Hue, 0);
        EXPECT_LE(k.Hue, 20);
    }
}

TEST(GamutBoundary, AddGamutPointKeepsTheOutermostPoint) {
    TGamutGrid g;
    AllocGamutCells(g);
    ResetGamutGrid(g, 0.0f);
    AddGamutPoint(g, 50, 0.3f, 0.3f);  // chroma 0.42: ignored
    AddGamutPoint(g, kNaN, 30, 0);     // arithmetic failure: ignored
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) ASSERT_EQ(g.Cell(i, j).Count, 0);

    AddGamutPoint(g, 50, 20, 1);
    AddGamutPoint(g, 50, 10, 0.5f);  // same segment, nearer: ignored
    AddGamutPoint(g, 50, 30, 1.5f);  // further: taken
    const TGamutCell& c = g.Cell(0, 10);
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(c.A, 30.0f);
    EXPECT_EQ(c.B, 1.5f);
    EXPECT_FLOAT_EQ(c.Radius, float(std::hypot(30.0, 1.5)));
    EXPECT_FLOAT_EQ(c.Hue, float(std::atan2(1.5, 30.0)));
}

TEST(GamutBoundary, ClampTakesTheNearEdgeOfTheSector) {
    TGamutGrid g;
    test::MakeSphere(g, 30);
    struct Case {
        int i;
        double pointHue, expectedHue;
    };
    const Case cases[] = {
        {0, -0.05, 0.0},                 // just below hue 0: edge 0, not 17 degrees
        {3, -0.05, 3 * kGbdSectorWidth},  // far below: the lower edge
        {20, 0.05, kTwoPi},              // just past a turn: the upper edge of sector 20
        {20, -0.05, kTwoPi - 0.05},      // inside: kept
        {5, 5.5 * kGbdSectorWidth, 5.5 * kGbdSectorWidth},
        {10, 0.0, 10 * kGbdSectorWidth},  // below the sector: its lower edge
        {11, 0.0, 12 * kGbdSectorWidth},  // nearer its upper edge, a turn on
    };
    for (const Case& c : cases) {
        TGamutCell& cell = g.Cell(c.i, 10);
        const TGamutPoint p = SphericalToLab(c.pointHue, 0.0, 30);
        cell.L = float(p.L), cell.A = float(p.A), cell.B = float(p.B);
        ClampCellToSegment(c.i, 10, g);
        const double h = std::atan2(cell.B, cell.A);
        EXPECT_NEAR(std::remainder(h - c.expectedHue, kTwoPi), 0.0, 1e-5) << "sector " << c.i;
        EXPECT_NEAR(std::hypot(cell.A, cell.B), 30, 1e-4);
        EXPECT_TRUE(InOwnSegment(g, c.i, 10));
    }
    // The centre itself moves out to radius 0.5; rows outside the grid are ignored.
    g.Cell(4, 4) = {0, 0, 0, 50, 0, 0, 1};
    ClampCellToSegment(4, 4, g);
    EXPECT_TRUE(InOwnSegment(g, 4, 4));
    ClampCellToSegment(4, 21, g);
    ClampCellToSegment(4, -1, g);
    ClampCellToSegment(-1, 4, g);
}

TEST(GamutBoundary, HueNeighboursWrapRoundTheCircle) {
    TGamutGrid g;
    AllocGamutCells(g);
    ResetGamutGrid(g, 10.0f);
    const int j = 8;
    g.Cell(2, j).Count = 1;
    g.Cell(19, j).Count = 1;
    struct Case {
        int i;
        bool found;
        int lower, upper;
    };
    const Case cases[] = {
        {0, true, 19, 2},   // lower found by counting down past 0
        {20, true, 19, 2},  // upper found past 20
        {1, true, 19, 2},
        {19, true, 19, 2},  // lower counts down from 2 to the cell itself
        {10, false, 10, 10},
    };
    for (const Case& c : cases) {
        const TNeighbours n = FindHueNeighbours(c.i, j, g);
        EXPECT_EQ(n.Found, c.found) << "cell " << c.i;
        if (c.found) {
            EXPECT_EQ(n.Lower, c.lower) << "cell " << c.i;
            EXPECT_EQ(n.Upper, c.upper) << "cell " << c.i;
        }
        EXPECT_GE(n.Lower, 0);
        EXPECT_LE(n.Lower, 20);
        EXPECT_GE(n.Upper, 0);
        EXPECT_LE(n.Upper, 20);
    }
    // Upper six steps away leaves no room below it.
    ResetGamutGrid(g, 10.0f);
    g.Cell(6, j).Count = 1;
    EXPECT_FALSE(FindHueNeighbours(0, j, g).Found);
}

TEST(GamutBoundary, ElevationNeighboursReachThePoles) {
    TGamutGrid g;
    AllocGamutCells(g);
    ResetGamutGrid(g, 10.0f);
    const int i = 4;
    g.Cell(i, 17).Count = 1;
    g.Cell(i, 3).Count = 1;
    TNeighbours n = FindElevationNeighbours(i, 20, g);  // top empty cell
    EXPECT_TRUE(n.Found);
    EXPECT_EQ(n.Upper, 21);
    EXPECT_EQ(n.Lower, 17);
    n = FindElevationNeighbours(i, 0, g);
    EXPECT_TRUE(n.Found);
    EXPECT_EQ(n.Upper, 3);
    EXPECT_EQ(n.Lower, -1);
    n = FindElevationNeighbours(i, 10, g);
    EXPECT_FALSE(n.Found);  // 11..16 hold nothing
    // Without a filled cell in rows 15..19 the top pole alone is not enough.
    ResetGamutGrid(g, 10.0f);
    EXPECT_FALSE(FindElevationNeighbours(i, 20, g).Found);
}

TEST(GamutBoundary, FillsPutEmptyCellsOnTheirNeighboursChord) {
    const double r = 40;
    TGamutGrid g;
    test::MakeSphere(g, r);
    // Row 10: every other cell empty, including cell 0 whose lower neighbour is 20.
    for (int i = 0; i < 21; i += 2) g.Cell(i, 10).Count = 0;
    g.Cell(20, 10).Count = 1;
    FillHueRow(10, g);
    for (int i = 0; i < 21; ++i) {
        const TGamutCell& c = g.Cell(i, 10);
        EXPECT_EQ(c.Count, 1);
        EXPECT_TRUE(InOwnSegment(g, i, 10));
        const double rr = SphericalOf(c).Radius;
        // A filled cell lies on the chord between sector centres two apart.
        const double low = i % 2 == 0 && i != 20 ? r * std::cos(kGbdSectorWidth) : r;
        EXPECT_GE(rr, low * std::cos(BandCentreElevation(10)) - 1e-3) << i;
        EXPECT_LE(rr, r + 1e-3) << i;
    }

    // A column with three rows filled fills out to both poles.
    for (int j = 0; j < 21; ++j) g.Cell(6, j).Count = (j == 4 || j == 10 || j == 16) ? 1 : 0;
    FillElevationColumn(6, g, 50 + r, 50 - r);
    for (int j = 0; j < 21; ++j) {
        EXPECT_EQ(g.Cell(6, j).Count, 1) << j;
        EXPECT_TRUE(InOwnSegment(g, 6, j));
        const double rr = SphericalOf(g.Cell(6, j)).Radius;
        EXPECT_LE(rr, r + 1e-3) << j;
        EXPECT_GE(rr, 0.5 * r) << j;
    }
    // Nothing to fill from: cells stay empty.
    TGamutGrid empty;
    AllocGamutCells(empty);
    ResetGamutGrid(empty, 0.0f);
    FillHueRow(3, empty);
    FillElevationColumn(3, empty, 100, 0);
    EXPECT_EQ(empty.Cell(3, 3).Count, 0);
    FillHueRow(21, g);  // outside the grid: ignored
    FillElevationColumn(-1, g, 100, 0);
}

TEST(GamutBoundary, SignedVertexAngle) {
    struct Case {
        const char* what;
        TVec3 p, q, r, ref;
        double expected;
    };
    const Case cases[] = {
        {"straight on", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1000}, 0.0},
        {"left turn seen from above", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1000}, kPi / 2},
        {"right turn seen from above", {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 0, 1000}, -kPi / 2},
        {"zero edge", {1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {0, 0, 1000}, kPi / 2},
        {"turn back", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1000}, kPi},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std::fabs(SignedVertexAngle(c.p, c.q, c.r, c.ref)), std::fabs(c.expected),
                    1e-6)
            << c.what;
    EXPECT_GT(SignedVertexAngle(cases[1].p, cases[1].q, cases[1].r, cases[1].ref), 0);
    EXPECT_LT(SignedVertexAngle(cases[2].p, cases[2].q, cases[2].r, cases[2].ref), 0);
    EXPECT_EQ(SignedVertexAngle({0, 0, 0}, {kNaN, 0, 0}, {2, 0, 0}, {0, 0, 1}), 0.0);
}

TEST(GamutBoundary, SmoothingRemovesADentAndThenStops) {
    const float threshold = float(-45 * kPi / 180);
    TGamutGrid g;
    test::MakeSphere(g, 40);
    PrinterBlackL = 10;
    // Row: cell 0 pushed in to a tenth of its radius.
    TGamutCell& c = g.Cell(0, 10);
    c.A *= 0.1f, c.B *= 0.1f;
    EXPECT_TRUE(SmoothHueRow(10, g, threshold));
    EXPECT_GT(std::hypot(c.A, c.B), 40 * std::cos(kGbdSectorWidth) - 0.01);
    EXPECT_TRUE(InOwnSegment(g, 0, 10));
    EXPECT_FALSE(SmoothHueRow(10, g, threshold));

    // Column: cell 12 of hue row 20 pushed to the centre.
    TGamutCell& d = g.Cell(20, 12);
    const TGamutPoint p = SphericalToLab(SectorCentreHue(20), BandCentreElevation(12), 4);
    d.L = float(p.L), d.A = float(p.A), d.B = float(p.B);
    EXPECT_TRUE(SmoothElevationColumn(20, g, threshold));
    EXPECT_GT(SphericalOf(d).Radius, 38.0);
    EXPECT_TRUE(InOwnSegment(g, 20, 12));
    EXPECT_FALSE(SmoothElevationColumn(20, g, threshold));
    EXPECT_FALSE(SmoothHueRow(21, g, threshold));
}

TEST(GamutBoundary, BoundaryPointAtHueLiesInTheHuePlane) {
    TGamutGrid g;
    test::MakeSphere(g, 40);
    for (int j : {0, 5, 10, 20}) {
        const double ce = 40 * std::cos(BandCentreElevation(j));
        // At a sector centre the cell itself.
        const TGamutCell& q = g.Cell(7, j);
        const TGamutPoint at = BoundaryPointAtHue(j, g, SectorCentreHue(7));
        EXPECT_EQ(at.A, q.A);
        EXPECT_EQ(at.L, q.L);
        for (double hue = -7.0; hue < 13.0; hue += 0.37) {
            const TGamutPoint p = BoundaryPointAtHue(j, g, hue);
            const double v = -std::sin(hue) * p.A + std::cos(hue) * p.B;
            const double u = std::cos(hue) * p.A + std::sin(hue) * p.B;
            EXPECT_LT(std::fabs(v), 0.1) << hue;
            EXPECT_GE(u, ce * std::cos(kGbdSectorWidth / 2) - 1e-3) << hue;
            EXPECT_LE(u, ce + 1e-3) << hue;
        }
    }
    // A hue far below zero (a large negative hue shift) reads cells of the grid only.
    const TGamutPoint far = BoundaryPointAtHue(10, g, -5 * 0.8726646259971648 - 3);
    const TGamutPoint same = BoundaryPointAtHue(10, g, -5 * 0.8726646259971648 - 3 + 2 * kTwoPi);
    EXPECT_NEAR(far.A, same.A, 1e-9);
    EXPECT_NEAR(far.B, same.B, 1e-9);
}

TEST(GamutBoundary, DistancesNextToTheLightnessAxis) {
    TGamutGrid g;
    test::MakeSphere(g, 30);
    // Point on the axis above, below and at the focal lightness.
    EXPECT_DOUBLE_EQ(BoundaryDistanceOnLine(g, 1.0, kPi / 2, 20, 40, 12), 60.0);
    EXPECT_DOUBLE_EQ(BoundaryDistanceOnLine(g, 1.0, -kPi / 2, 20, 40, 12), 28.0);
    EXPECT_DOUBLE_EQ(BoundaryDistanceOnLine(g, 1.0, 0.0, 1.0, 50, 12), 0.0);
    // A grid still at its start (every cell at the centre) lies at the focal point.
    EXPECT_EQ(BoundaryDistanceOnLine(PrinterGamut, 1.0, 0.0, 20, 50, 50), 0.0);
}

// For a sphere of radius R about the centre (poles on it: top 100, black
// 50 - R), every vertex of a hue plane's boundary lies inside the sphere and,
// interpolated across a sector of 2 pi / 21, at least R cos(pi / 21) from the
// centre; neighbouring vertices are less than 2 pi / 21 apart, so every edge
// stays outside the circle of radius R cos^2(pi / 21) (about 2.2 % inside).
// A ray from any focal point inside therefore meets the boundary between
// those two circles, give or take the walk's 0.1 tolerance across the ray.
TEST(GamutBoundary, SphereDistancesLieWithinTheSamplingBound) {
    const double R = 50;
    const double inner = R * std::cos(kPi / 21) * std::cos(kPi / 21);
    TGamutGrid g;
    test::MakeSphere(g, R);
    double worst = 0;
    for (double lf : {50.0, 30.0, 70.0, 10.0, 90.0}) {
        for (double hue = -3.0; hue < 3.2; hue += 0.29) {
            for (double phi = -1.4; phi <= 1.4; phi += 0.05) {
                // A point on the ray at some distance, in the centre's polar form.
                const double C = 10 * std::cos(phi), L = lf + 10 * std::sin(phi);
                const TSpherical s = LabToSpherical(L, C * std::cos(hue), C * std::sin(hue));
                const double d = BoundaryDistanceOnLine(g, hue, s.Elevation, s.Radius, lf, 50 - R);
                const double hi = test::CircleDistance(lf, phi, R, +1);
                const double lo = test::CircleDistance(lf, phi, inner, -1);
                ASSERT_GE(d, lo - 1e-3) << "Lf " << lf << " hue " << hue << " phi " << phi;
                ASSERT_LE(d, hi + 1e-3) << "Lf " << lf << " hue " << hue << " phi " << phi;
                worst = std::max(worst, (test::CircleDistance(lf, phi, R) - d) / R);
            }
        }
    }
    EXPECT_GT(worst, 0.001);  // the bound is not trivially met by an exact sphere

    // The radius query agrees with the same bound.
    for (double hue = 0.1; hue < 6.3; hue += 0.5)
        for (double e = -1.4; e <= 1.4; e += 0.2) {
            const double r = BoundaryRadiusAt(g, hue, e, 100, 50 - R);
            EXPECT_GE(r, inner - 1e-3) << hue << " " << e;
            EXPECT_LE(r, R + 1e-3) << hue << " " << e;
        }
    EXPECT_EQ(BoundaryRadiusAt(g, 1.0, 1.55, 10, 0), 50.0);  // next to the axis
    PrinterBlackL = 8;
    EXPECT_EQ(BoundaryRadiusAt(g, 1.0, -1.55, 10, 0), 42.0);
}

// The walk as first written, one row at a time: the processor's vector road
// must give the same distance to the bit.
double ReferenceDistance(const TGamutGrid& grid, double hue, double elevation, double radius,
                         double focalL, double blackL) {
    const double cp = radius * std::cos(elevation);
    const double lp = radius * std::sin(elevation) + 50.0;
    if (cp <= 1.5) {
        const double d = lp - focalL;
        if (d < -0.15) return std::fabs(blackL - focalL);
        if (d > 0.15) return std::fabs(100.0 - focalL);
        return 0.0;
    }
    const double phi = std::atan((lp - focalL) / cp);
    const double cf = std::cos(phi), sf = std::sin(phi);
    const int index = HueIndexOf(hue), previous = (index + 20) % kGbdSegments,
              next = (index + 1) % kGbdSegments;
    const double cosNeg = std::cos(-hue), sinNeg = std::sin(-hue);
    auto pointInRow = [&](int j) -> TGamutPoint {
        const TGamutCell* P = &grid.Cell(previous, j);
        const TGamutCell& Q = grid.Cell(index, j);
        const TGamutCell* R = &grid.Cell(next, j);
        double vP = sinNeg * P->A + cosNeg * P->B;
        const double vQ = sinNeg * Q.A + cosNeg * Q.B;
        double vR = sinNeg * R->A + cosNeg * R->B;
        if (std::fabs(vP) < 0.1) return {P->L, P->A, P->B};
        if (std::fabs(vQ) < 0.1) return {Q.L, Q.A, Q.B};
        if (std::fabs(vR) < 0.1) return {R->L, R->A, R->B};
        if (vR > vP) {
            std::swap(P, R);
            std::swap(vP, vR);
        }
        if (vP > 0 && vQ < 0) {
            const double t = -vP / (vQ - vP);
            return {P->L + t * (Q.L - P->L), P->A + t * (Q.A - P->A), P->B + t * (Q.B - P->B)};
        }
        if (vQ > 0 && vR < 0) {
            const double t = -vQ / (vR - vQ);
            return {Q.L + t * (R->L - Q.L), Q.A + t * (R->A - Q.A), Q.B + t * (R->B - Q.B)};
        }
        return {(P->L + R->L) * 0.5, (P->A + R->A) * 0.5, (P->B + R->B) * 0.5};
    };
    double best = -1.0;
    double us = sf * (100.0 - focalL), vs = cf * (100.0 - focalL);
    for (int j = kGbdMaxIndex; j >= 0; --j) {
        const TGamutPoint p = pointInRow(j);
        const double c = std::sqrt(p.A * p.A + p.B * p.B);
        const double ue = cf * c + sf * (p.L - focalL);
        const double ve = -sf * c + cf * (p.L - focalL);
        if (std::fabs(vs) < 0.1)
            best = std::max(best, us);
        else if (std::fabs(ve) < 0.1)
            best = std::max(best, ue);
        else if ((vs < 0 && ve > 0) || (vs > 0 && ve < 0))
            best = std::max(best, us - vs * (ue - us) / (ve - vs));
        us = ue;
        vs = ve;
    }
    const double ue = sf * (blackL - focalL), ve = cf * (blackL - focalL);
    if ((vs < 0 && ve > 0) || (vs > 0 && ve < 0))
        best = std::max(best, us - vs * (ue - us) / (ve - vs));
    return best;
}

// A dented, lopsided ellipsoid with some cells pulled onto the axis, on their
// neighbours' hue planes, onto the focal lightnesses or past their
// neighbours' hues, so that every choice of the row walk is taken: a cell in
// the plane, crossings at a row and between rows, neighbours in either order,
// no crossing at all.
TEST(GamutBoundary, TheWalkGivesTheSameDistanceOnEveryRoad) {
    TGamutGrid g, plain;
    test::MakeEllipsoid(g, 60, 45, 40);
    test::MakeEllipsoid(plain, 55, 48, 38);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            TGamutCell& c = g.Cell(i, j);
            const double scale = 0.6 + 0.8 * next();
            c.A = float(c.A * scale);
            c.B = float(c.B * scale);
            c.L = float(50 + (c.L - 50) * (0.7 + 0.6 * next()));
            if ((i * 7 + j) % 11 == 0) c.A = c.B = 0.0f;                    // on the axis
            if ((i * 5 + j) % 13 == 0) {                                    // on a neighbour's plane
                const double h = SectorCentreHue((i + 1) % kGbdSegments);
                const double r = std::hypot(c.A, c.B);
                c.A = float(r * std::cos(h));
                c.B = float(r * std::sin(h));
            }
            if ((i + 3 * j) % 17 == 0) c.L = 40.0f;                         // at a focal lightness
            if ((i * 3 + j) % 7 == 0 || (i * 3 + j) % 7 == 3) {             // past its neighbours
                const double turn = (i * 3 + j) % 7 == 0 ? -2.5 : 2.5;
                const double h = std::atan2(c.B, c.A) + turn * kGbdSectorWidth;
                const double r = std::hypot(c.A, c.B);
                c.A = float(r * std::cos(h));
                c.B = float(r * std::sin(h));
            }
        }
    size_t count = 0, met = 0;
    for (int n = 0; n < 4000; ++n) {
        double hue = -kPi + kTwoPi * next();
        if (n % 5 == 0) hue = SectorCentreHue(n % kGbdSegments);             // the cells' own planes
        if (n % 7 == 0) hue = SectorCentreHue(n % kGbdSegments) + kGbdSectorWidth / 2;
        const double elevation = -kPi / 2 + kPi * next();
        const double radius = n % 9 == 0 ? 1.0 : 80 * next();
        const double focalL = n % 3 == 0 ? 40.0 : 100 * next();
        const double blackL = n % 4 == 0 ? 5.0 : 10 + 20 * next();
        const double want = ReferenceDistance(g, hue, elevation, radius, focalL, blackL);
        const double got = BoundaryDistanceOnLine(g, hue, elevation, radius, focalL, blackL);
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
            << "hue " << hue << " elevation " << elevation << " radius " << radius << " focal "
            << focalL << ": " << got << " against " << want;
        // Both walks of one ray at once, through the plain ellipsoid as well,
        // at the same hue and at a shifted one.
        const double otherHue = n % 2 ? hue : hue + 0.3;
        const TBoundaryRay ray = BoundaryRay(elevation, radius, focalL);
        double first = 0, second = 0;
        BoundaryDistancesOnRay(g, hue, blackL, plain, otherHue, 12.0, ray, first, second);
        ASSERT_EQ(std::bit_cast<uint64_t>(first), std::bit_cast<uint64_t>(want)) << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(second),
                  std::bit_cast<uint64_t>(ReferenceDistance(plain, otherHue, elevation, radius, focalL, 12.0)))
            << n;
        ++count;
        if (want > 0) ++met;
    }
    EXPECT_GT(met, count / 2);
    EXPECT_LT(met, count);
    FreeGamutCells(g);
    FreeGamutCells(plain);
}

TEST(GamutBoundary, MaxPrinterChromaAtHue) {
    test::MakeEllipsoid(PrinterGamut, 60, 45, 40);
    // The equator row (band 10 is centred on elevation 0) at a sector centre.
    EXPECT_FLOAT_EQ(float(MaxPrinterChromaAtHue(SectorCentreHue(4))), 60.0f);
    const double between = MaxPrinterChromaAtHue(5 * kGbdSectorWidth);
    EXPECT_LT(between, 60.0);
    EXPECT_GT(between, 60.0 * std::cos(kGbdSectorWidth / 2) - 1e-3);
    ResetGamutGrid(PrinterGamut, 0.0f);
    EXPECT_EQ(MaxPrinterChromaAtHue(2.0), 0.0);
}

}  // namespace
}  // namespace zk350
