/*
 * Keeps colour boundaries as grids of 21 hue sectors by 21 elevation bands about the centre L 50,
 * a 0, b 0, and measures how far a boundary lies along a ray. AddGamutPoint keeps the outermost
 * point of a cell, the fill passes close gaps where Count is 0, and the smoothing passes pull
 * cells onto the line between their neighbours. The distance queries cut a grid with the plane of
 * one hue and work on the row points this gives. PrinterBlackL is shared state: ResetGamutGrid
 * writes it whichever grid it is given, and SmoothElevationColumn reads it as the bottom pole.
 */
#include "Drivers/Gamut/USEGMENT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "Platform/CpuFeatures.h"
#endif

namespace zk350 {

TGamutGrid PrinterGamut;
TGamutGrid SourceGamut;
TGamutGrid MappedSourceGamut;
// The lightness of the bottom pole, where a boundary meets the neutral axis. The start value 50
// matches a grid reset with radius 0, whose cells all lie in the centre.
float PrinterBlackL = 50.0f;
float SourceBlackL = 0.0f;
float MappedSourceBlackL = 0.0f;

namespace {

constexpr double kHalfPi = kGbdPi / 2.0;

// Hue neighbours wrap round the circle; C++ % keeps the sign of its left side.
int WrapHue(int index) { return ((index % kGbdSegments) + kGbdSegments) % kGbdSegments; }

// Guards both grid indices. Hue indices are wrapped before use where a neighbour is wanted, but
// elevation indices do not wrap, because beyond rows 0 and 20 lie the poles.
bool ValidIndex(int index) { return index >= 0 && index <= kGbdMaxIndex; }

TVec3 PointOf(const TGamutCell& c) { return {c.A, c.B, c.L}; }

// Writes only the Cartesian part of a cell; its Hue, Elevation and Radius keep what AddGamutPoint,
// a reset or a stream stored there.
void StorePoint(TGamutCell& c, const TVec3& p) {
    c.A = static_cast<float>(p.a);
    c.B = static_cast<float>(p.b);
    c.L = static_cast<float>(p.L);
}

// The smoothing passes work in single precision.
using Vec3f = TVec3Of<float>;
Vec3f PointOfF(const TGamutCell& c) { return {c.A, c.B, c.L}; }
TVec3 ToDouble(const Vec3f& v) { return {v.a, v.b, v.L}; }

// New point of a smoothing pass: where the line previous -> next meets the
// plane through `origin` with normal n; the midpoint when it runs parallel.
void StoreOnPlane(TGamutCell& c, const Vec3f& n, const Vec3f& origin, const Vec3f& previous,
                  const Vec3f& next) {
    const Vec3f d = Sub(next, previous);
    const float den = Dot(n, d);
    // Only an exact zero counts as parallel; it also covers previous and next being the same
    // point, where the midpoint is that point.
    if (den == 0.0f) {
        c.A = (previous.a + next.a) * 0.5f;
        c.B = (previous.b + next.b) * 0.5f;
        c.L = (previous.L + next.L) * 0.5f;
        return;
    }
    // With previous (a 10, b -2, L 50), next (10, 2, 50) and the vertical plane of hue 0, t is 0.5
    // and the cell lands on (10, 0, 50).
    const float t = Dot(n, Sub(origin, previous)) / den;
    c.A = previous.a + t * d.a;
    c.B = previous.b + t * d.b;
    c.L = previous.L + t * d.L;
}

// The three cells about a hue and the rotation that turns the hue's plane
// into v = 0; shared by the 21 rows of one boundary walk.
struct HuePlane {
    // Sector numbers of the hue's own cell and of the cells on either side, already wrapped to
    // 0..20.
    int index, previous, next;
    double cosNeg, sinNeg;  // cos(-hue), sin(-hue)
};

HuePlane PlaneAt(double hue) {
    HuePlane p;
    p.index = HueIndexOf(hue);
    // Adding 20 modulo 21 steps one sector back without a negative operand: index 0 gives 20,
    // index 5 gives 4.
    p.previous = (p.index + 20) % kGbdSegments;
    p.next = (p.index + 1) % kGbdSegments;
    p.cosNeg = std::cos(-hue);
    p.sinNeg = std::sin(-hue);
    return p;
}

// Cuts one row of the grid with the hue's plane. The rotated coordinate v of a cell is its signed
// distance from that plane, so the boundary point lies where v changes sign between neighbouring
// cells. RowGroup and ChooseCoordinate repeat this choice for four rows at once, so a change here
// has to be made there as well.
TGamutPoint PointInRow(const TGamutGrid& grid, int j, const HuePlane& plane) {
    const TGamutCell* P = &grid.Cell(plane.previous, j);
    const TGamutCell& Q = grid.Cell(plane.index, j);
    const TGamutCell* R = &grid.Cell(plane.next, j);
    double vP = plane.sinNeg * P->A + plane.cosNeg * P->B;
    const double vQ = plane.sinNeg * Q.A + plane.cosNeg * Q.B;
    double vR = plane.sinNeg * R->A + plane.cosNeg * R->B;
    // A cell within 0.1 of the plane is taken as it is, which also keeps tiny denominators out of
    // the divisions below. The order P, Q, R decides when several are that close.
    if (std::fabs(vP) < 0.1) return {P->L, P->A, P->B};
    if (std::fabs(vQ) < 0.1) return {Q.L, Q.A, Q.B};
    if (std::fabs(vR) < 0.1) return {R->L, R->A, R->B};
    // After the exchange P is the cell on the higher side, so only falling sign changes, P to Q
    // and Q to R, need testing.
    if (vR > vP) {
        std::swap(P, R);
        std::swap(vP, vR);
    }
    if (vP > 0 && vQ < 0) {
        // With vP 3 and vQ -1 the share is -3 / -4 = 0.75: three quarters of the way from P to Q,
        // where v is 3 - 0.75 * 4 = 0.
        const double t = -vP / (vQ - vP);
        // The differences of two cell fields are formed in single precision before t widens them.
        // ChooseCoordinate reproduces exactly that, so casting the fields to double here would
        // make the two walks differ.
        return {P->L + t * (Q.L - P->L), P->A + t * (Q.A - P->A), P->B + t * (Q.B - P->B)};
    }
    if (vQ > 0 && vR < 0) {
        const double t = -vQ / (vR - vQ);
        return {Q.L + t * (R->L - Q.L), Q.A + t * (R->A - Q.A), Q.B + t * (R->B - Q.B)};
    }
    // No sign change was found, for instance with all three cells on one side of the plane; the
    // middle of the two outer cells stands in for a cut.
    return {(P->L + R->L) * 0.5, (P->A + R->A) * 0.5, (P->B + R->B) * 0.5};
}

// Little-endian fields of the stored stream.
void PutU32(std::vector<uint8_t>& s, uint32_t v) {
    // Lowest byte first whatever the machine's own order: 20 is written as the bytes 20, 0, 0, 0.
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void PutI32(std::vector<uint8_t>& s, int32_t v) { PutU32(s, static_cast<uint32_t>(v)); }
void PutF32(std::vector<uint8_t>& s, float v) { PutU32(s, std::bit_cast<uint32_t>(v)); }
// Reads four bytes without a bounds test, so the caller has to check the length first, as
// ReadGamutStream does. Each byte is widened to unsigned before its shift, since a byte of 128 or
// more shifted by 24 would not fit a signed int.
uint32_t GetU32(std::span<const uint8_t> s, size_t at) {
    return uint32_t{s[at]} | uint32_t{s[at + 1]} << 8 | uint32_t{s[at + 2]} << 16 |
           uint32_t{s[at + 3]} << 24;
}
int32_t GetI32(std::span<const uint8_t> s, size_t at) {
    return static_cast<int32_t>(GetU32(s, at));
}
float GetF32(std::span<const uint8_t> s, size_t at) { return std::bit_cast<float>(GetU32(s, at)); }

}  // namespace

// Allocation has to come before the reset, which writes the cells. Radius 0 puts every cell in the
// centre with Count 0, so the first point with a larger radius is accepted.
void InitGamutGrids() {
    for (TGamutGrid* g : {&PrinterGamut, &SourceGamut, &MappedSourceGamut}) {
        AllocGamutCells(*g);
        ResetGamutGrid(*g, 0.0f);
    }
    PrinterBlackL = 50.0f;
    SourceBlackL = 0.0f;
    MappedSourceBlackL = 0.0f;
}

// Releases the cells only; the three black levels keep their values, and the grids need
// AllocGamutCells again before a cell is touched.
void FreeGamutGrids() {
    FreeGamutCells(PrinterGamut);
    FreeGamutCells(SourceGamut);
    FreeGamutCells(MappedSourceGamut);
}


// Angles are taken about L 50 on the neutral axis, not about black. The hue comes out within
// -pi..pi and the elevation within -pi/2..pi/2, so users that need a hue from 0 upward add a turn
// themselves.
TSpherical LabToSpherical(double L, double a, double b) {
    const double c = std::sqrt(a * a + b * b);
    const double dl = L - 50.0;
    return {std::atan2(b, a), std::atan2(dl, c), std::sqrt(c * c + dl * dl)};
}

// The inverse of LabToSpherical: radius 50 at elevation pi/2 gives L 100 on the axis, and radius
// 20 at hue 0 and elevation 0 gives L 50, a 20, b 0.
TGamutPoint SphericalToLab(double hue, double elevation, double radius) {
    const double ce = std::cos(elevation);
    return {50.0 + radius * std::sin(elevation), radius * ce * std::cos(hue),
            radius * ce * std::sin(hue)};
}

int HueIndexOf(double hue) {
    if (!std::isfinite(hue)) return 0;
    // Folded fully, so a hue shifted beyond a turn still finds its own sector;
    // within a turn fmod gives the hue itself.
    double h = std::fabs(hue) < kGbdTwoPi ? hue : std::fmod(hue, kGbdTwoPi);
    // Hue -0.1 becomes about 6.183, which is 20.67 sectors and so index 20.
    if (h < 0) h += kGbdTwoPi;
    const double x = h * kGbdSegments / kGbdTwoPi;
    // A tiny negative hue can round to a full turn when the turn is added, giving 21; the clamp
    // keeps it in the last sector.
    return std::clamp(static_cast<int>(x), 0, kGbdMaxIndex);
}

// Spreads -pi/2..pi/2 over the 21 bands: elevation 0 gives 10.5 and so band 10, while pi/2 gives
// 21 and is held at 20. The limits are tested before the cast, because converting an out-of-range
// or undefined value to int has no defined result.
int ElevationIndexOf(double elevation) {
    const double x = (elevation + kHalfPi) * kGbdSegments / kGbdPi;
    if (!(x > 0)) return 0;  // also a value that is not a number
    if (x >= kGbdMaxIndex) return kGbdMaxIndex;
    return static_cast<int>(x);
}

TSegmentIndex SegmentOfAngles(double hue, double elevation) {
    return {HueIndexOf(hue), ElevationIndexOf(elevation)};
}

double SectorCentreHue(int hueIndex) { return (hueIndex + 0.5) * kGbdTwoPi / kGbdSegments; }

// Band 10 is centred on elevation 0, as 10.5 * pi / 21 is pi/2; the bands below and above it lie
// symmetrically.
double BandCentreElevation(int elevationIndex) {
    return (elevationIndex + 0.5) * kGbdPi / kGbdSegments - kHalfPi;
}

void AllocGamutCells(TGamutGrid& grid) {
    grid.cells_ = std::make_unique<TGamutCell[]>(kGbdCellCount);
}

void FreeGamutCells(TGamutGrid& grid) { grid.cells_.reset(); }

// Besides the cells this sets PrinterBlackL to the bottom of the new sphere, 45 for radius 5, for
// whichever grid is passed. Use ResetGamutCells where that value must survive.
void ResetGamutGrid(TGamutGrid& grid, float radius) {
    ResetGamutCells(grid, radius);
    PrinterBlackL = 50.0f - radius;
}

// Puts each cell on a sphere at the centre of its own segment and marks it empty with Count 0. The
// radius is also the bar for AddGamutPoint: after a reset to 5, points at distance 5 or less are
// dropped.
void ResetGamutCells(TGamutGrid& grid, float radius) {
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            TGamutCell& c = grid.Cell(i, j);
            const double hue = SectorCentreHue(i);
            const double elevation = BandCentreElevation(j);
            const TGamutPoint p = SphericalToLab(hue, elevation, radius);
            c.Hue = static_cast<float>(hue);
            c.Elevation = static_cast<float>(elevation);
            c.Radius = radius;
            c.L = static_cast<float>(p.L);
            c.A = static_cast<float>(p.A);
            c.B = static_cast<float>(p.B);
            c.Count = 0;
        }
    }
}

void AddGamutPoint(TGamutGrid& grid, float L, float a, float b) {
    if (!std::isfinite(L) || !std::isfinite(a) || !std::isfinite(b)) return;
    // Points with a chroma under 0.5 are left out, since their hue is too ill-defined to pick a
    // sector.
    if (double(a) * a + double(b) * b < 0.25) return;
    const TSpherical s = LabToSpherical(L, a, b);
    const float radius = static_cast<float>(s.Radius);
    if (!std::isfinite(radius)) return;
    const TSegmentIndex k = SegmentOfAngles(s.Hue, s.Elevation);
    TGamutCell& c = grid.Cell(k.Hue, k.Elevation);
    // Only a strictly larger radius replaces the cell, so an equal point changes nothing. Count
    // therefore tells how often the cell was taken over, not how many points fell into it; the
    // fill passes only ask whether it is zero.
    if (c.Radius >= radius) return;
    ++c.Count;
    c.L = L;
    c.A = a;
    c.B = b;
    c.Hue = static_cast<float>(s.Hue);
    c.Elevation = static_cast<float>(s.Elevation);
    c.Radius = radius;
}

// Moves a cell's L, A and B into its own hue sector and elevation band, keeping its distance from
// the centre. The spherical fields are not updated and may then differ from the position, which is
// why WriteGamutStream computes them afresh.
void ClampCellToSegment(int hueIndex, int elevationIndex, TGamutGrid& grid) {
    if (!ValidIndex(hueIndex) || !ValidIndex(elevationIndex)) return;
    const double hlo = hueIndex * kGbdTwoPi / kGbdSegments;
    const double hhi = hlo + kGbdSectorWidth;
    const double elo = elevationIndex * kGbdPi / kGbdSegments - kHalfPi;
    const double ehi = elo + kGbdBandWidth;
    TGamutCell& c = grid.Cell(hueIndex, elevationIndex);
    TSpherical s = LabToSpherical(c.L, c.A, c.B);
    if (s.Hue < 0) s.Hue += kGbdTwoPi;
    // Take the turn of the hue that lies nearest the sector, so a point just
    // below hue 0 goes to the sector's near edge, not round to its far one.
    if (s.Hue - hhi > kGbdPi)
        s.Hue -= kGbdTwoPi;
    else if (hlo - s.Hue > kGbdPi)
        s.Hue += kGbdTwoPi;
    const double hue = std::clamp(s.Hue, hlo, hhi);
    const double elevation = std::clamp(s.Elevation, elo, ehi);
    // A cell reset with radius 0 lies in the centre and has no direction. The least radius of 0.5
    // moves it into its segment, and that direction is what FillHueRow builds its plane from.
    const double radius = std::max(s.Radius, 0.5);
    const TGamutPoint p = SphericalToLab(hue, elevation, radius);
    c.L = static_cast<float>(p.L);
    c.A = static_cast<float>(p.A);
    c.B = static_cast<float>(p.B);
}

// Looks up to six sectors upward for a filled cell, then up to six back down from the cell found.
// For an empty cell this bridges a gap of at most five empty sectors: with 0 and 6 filled, cell 1
// finds Upper 6 and Lower 0, but with 0 and 7 filled nothing is found. When Found is false, Upper
// may still have been changed.
TNeighbours FindHueNeighbours(int hueIndex, int elevationIndex, const TGamutGrid& grid) {
    TNeighbours r{false, hueIndex, hueIndex};
    if (!ValidIndex(hueIndex) || !ValidIndex(elevationIndex)) return r;
    bool upper = false;
    for (int k = 1; k <= 6 && !upper; ++k) {
        const int c = WrapHue(hueIndex + k);
        if (grid.Cell(c, elevationIndex).Count > 0) {
            r.Upper = c;
            upper = true;
        }
    }
    if (!upper) return r;
    for (int k = 1; k <= 6; ++k) {
        const int c = WrapHue(r.Upper - k);
        if (grid.Cell(c, elevationIndex).Count > 0) {
            r.Lower = c;
            r.Found = true;
            return r;
        }
    }
    return r;
}

// Works like FindHueNeighbours, but the poles count as filled: Upper 21 stands for the top pole
// and Lower -1 for the bottom one. These are not cells, so callers have to test them before
// indexing the grid.
TNeighbours FindElevationNeighbours(int hueIndex, int elevationIndex, const TGamutGrid& grid) {
    TNeighbours r{false, elevationIndex, elevationIndex};
    if (!ValidIndex(hueIndex) || !ValidIndex(elevationIndex)) return r;
    bool upper = false;
    for (int k = 1; k <= 6 && !upper; ++k) {
        const int c = elevationIndex + k;
        // The range test has to stand first, as it stops the read of a row that does not exist.
        if (c > kGbdMaxIndex || grid.Cell(hueIndex, c).Count > 0) {
            r.Upper = c;
            upper = true;
        }
    }
    if (!upper) return r;
    for (int k = 1; k <= 6; ++k) {
        const int c = r.Upper - k;
        if (c < 0 || grid.Cell(hueIndex, c).Count > 0) {
            r.Lower = std::max(c, -1);
            r.Found = true;
            return r;
        }
    }
    return r;
}

// Fills the empty cells of one row by laying a straight line between the filled neighbours and
// cutting it with the vertical plane through the axis at the cell's own hue. Gaps that
// FindHueNeighbours cannot bridge stay empty.
void FillHueRow(int elevationIndex, TGamutGrid& grid) {
    const int j = elevationIndex;
    if (!ValidIndex(j)) return;
    for (int i = 0; i < kGbdSegments; ++i) {
        if (grid.Cell(i, j).Count != 0) continue;
        const TNeighbours nb = FindHueNeighbours(i, j, grid);
        if (!nb.Found) continue;
        // The neighbours are moved into their segments too, so this pass can shift cells that were
        // filled already. The empty cell needs the step to get a direction before the normal is
        // formed.
        ClampCellToSegment(nb.Upper, j, grid);
        ClampCellToSegment(i, j, grid);
        ClampCellToSegment(nb.Lower, j, grid);
        TGamutCell& cell = grid.Cell(i, j);
        const TVec3 p0 = PointOf(grid.Cell(nb.Lower, j));
        const TVec3 d = Sub(PointOf(grid.Cell(nb.Upper, j)), p0);
        const TVec3 n = CrossProduct3({0, 0, -100}, {cell.A, cell.B, 0});
        const double den = DotProduct3(n, d);
        // Solves n . (p0 + t d) = 0 for the plane through the axis; a line parallel to it gives
        // the midpoint instead of a division by zero.
        const double t = den == 0 ? 0.5 : -DotProduct3(n, p0) / den;
        StorePoint(cell, Add(p0, Scale(d, t)));
        // Set at once, so the next empty cells of the row already see this one as a neighbour; the
        // result thus depends on the ascending order.
        cell.Count = 1;
        ClampCellToSegment(i, j, grid);
    }
}

// The same for one hue sector across the elevations. The cutting plane holds the centre, the
// cell's direction and the horizontal line square to the hue; topL and bottomL give the poles that
// close the column where no filled cell follows.
void FillElevationColumn(int hueIndex, TGamutGrid& grid, double topL, double bottomL) {
    const int i = hueIndex;
    if (!ValidIndex(i)) return;
    const double h = SectorCentreHue(i) - kHalfPi;
    const TVec3 side{1000 * std::cos(h), 1000 * std::sin(h), 0};
    const TVec3 centre{0, 0, 50};
    for (int j = 0; j < kGbdSegments; ++j) {
        if (grid.Cell(i, j).Count != 0) continue;
        const TNeighbours nb = FindElevationNeighbours(i, j, grid);
        if (!nb.Found) continue;
        if (nb.Upper <= kGbdMaxIndex) ClampCellToSegment(i, nb.Upper, grid);
        ClampCellToSegment(i, j, grid);
        if (nb.Lower >= 0) ClampCellToSegment(i, nb.Lower, grid);
        TGamutCell& cell = grid.Cell(i, j);
        const TVec3 upper =
            nb.Upper <= kGbdMaxIndex ? PointOf(grid.Cell(i, nb.Upper)) : TVec3{0, 0, topL};
        const TVec3 lower = nb.Lower >= 0 ? PointOf(grid.Cell(i, nb.Lower)) : TVec3{0, 0, bottomL};
        const TVec3 dc{cell.A, cell.B, cell.L - 50.0};
        const TVec3 n = CrossProduct3(dc, side);
        const TVec3 d = Sub(lower, upper);
        const double den = DotProduct3(n, d);
        // The plane passes through L 50 rather than the origin, hence the centre in the numerator;
        // t runs from the upper neighbour to the lower one.
        const double t = den == 0 ? 0.5 : DotProduct3(n, Sub(centre, upper)) / den;
        StorePoint(cell, Add(upper, Scale(d, t)));
        cell.Count = 1;
        ClampCellToSegment(i, j, grid);
    }
}

// Measures the turn at current between the two edges of the path: 0 when the path runs straight
// on, near pi when it doubles back. The reference point serves only to choose the sign.
double SignedVertexAngle(const TVec3& previous, const TVec3& current, const TVec3& next,
                         const TVec3& reference) {
    const TVec3 u = Sub(current, previous);
    const TVec3 w = Sub(next, current);
    const TVec3 n = CrossProduct3(u, w);
    double den = std::sqrt(DotProduct3(u, u)) * std::sqrt(DotProduct3(w, w));
    // If two consecutive points coincide, the dot product is 0 as well, so the quotient is 0 and
    // the angle pi/2 rather than an undefined value.
    if (den == 0) den = 0.00001;
    const double c = DotProduct3(u, w) / den;
    if (!(c >= -1.0 && c <= 1.0)) return 0.0;  // arccos undefined: no angle
    const double angle = std::acos(c);
    const double side = DotProduct3(n, Sub(reference, previous)) - DotProduct3(n, previous);
    if (!std::isfinite(side)) return 0.0;
    return side < 0 ? -angle : angle;
}

// Moves each cell whose signed angle is below the threshold onto the line between its two
// neighbours, within the cell's own hue plane, and reports whether any cell moved. Cells change in
// place, so a cell is judged against its already smoothed predecessor, and cell 20 against the new
// cell 0.
bool SmoothHueRow(int elevationIndex, TGamutGrid& grid, float threshold) {
    const int j = elevationIndex;
    if (!ValidIndex(j)) return false;
    bool moved = false;
    for (int i = 0; i < kGbdSegments; ++i) {
        const int ip = WrapHue(i - 1);
        const int in = WrapHue(i + 1);
        ClampCellToSegment(ip, j, grid);
        ClampCellToSegment(i, j, grid);
        ClampCellToSegment(in, j, grid);
        TGamutCell& cell = grid.Cell(i, j);
        const Vec3f previous = PointOfF(grid.Cell(ip, j));
        const Vec3f next = PointOfF(grid.Cell(in, j));
        const float angle = static_cast<float>(SignedVertexAngle(
            ToDouble(previous), ToDouble(PointOfF(cell)), ToDouble(next), {0, 0, 1000}));
        if (!(angle < threshold)) continue;
        float ca = cell.A, cb = cell.B;
        // Near the axis the cell's own a and b give no reliable direction, so the centre of its
        // segment supplies the plane's hue.
        if (ca * ca + cb * cb < 0.25f) {
            const TGamutPoint d = SphericalToLab(SectorCentreHue(i), BandCentreElevation(j), 1.0);
            ca = static_cast<float>(d.A);
            cb = static_cast<float>(d.B);
        }
        const Vec3f n = Cross(Vec3f{0, 0, -100}, Vec3f{ca, cb, 0});
        StoreOnPlane(cell, n, {0, 0, 0}, previous, next);
        ClampCellToSegment(i, j, grid);
        moved = true;
    }
    return moved;
}

// Smooths along one hue sector, from row 0 up to row 20. The end rows have no cell beyond them and
// take the poles as neighbours: PrinterBlackL below, which has to be set before the call, and L
// 100 above.
bool SmoothElevationColumn(int hueIndex, TGamutGrid& grid, float threshold) {
    const int i = hueIndex;
    if (!ValidIndex(i)) return false;
    const double h = SectorCentreHue(i) - kHalfPi;
    const Vec3f side{static_cast<float>(1000 * std::cos(h)), static_cast<float>(1000 * std::sin(h)),
                     0};
    bool moved = false;
    for (int j = 0; j < kGbdSegments; ++j) {
        if (j > 0) ClampCellToSegment(i, j - 1, grid);
        ClampCellToSegment(i, j, grid);
        if (j < kGbdMaxIndex) ClampCellToSegment(i, j + 1, grid);
        TGamutCell& cell = grid.Cell(i, j);
        const Vec3f previous = j > 0 ? PointOfF(grid.Cell(i, j - 1)) : Vec3f{0, 0, PrinterBlackL};
        const Vec3f next = j < kGbdMaxIndex ? PointOfF(grid.Cell(i, j + 1)) : Vec3f{0, 0, 100};
        const float angle = static_cast<float>(SignedVertexAngle(
            ToDouble(previous), ToDouble(PointOfF(cell)), ToDouble(next), ToDouble(side)));
        if (!(angle < threshold)) continue;
        const Vec3f dc{cell.A, cell.B, cell.L - 50.0f};
        // The plane goes through the centre and the cell's direction, so the cell slides along its
        // own elevation onto the line between its neighbours.
        StoreOnPlane(cell, Cross(dc, side), {0, 0, 50}, previous, next);
        ClampCellToSegment(i, j, grid);
        moved = true;
    }
    return moved;
}

// The single-row form of the cut; a row index outside 0..20 is held at the nearest row instead of
// being refused.
TGamutPoint BoundaryPointAtHue(int elevationIndex, const TGamutGrid& grid, double hue) {
    return PointInRow(grid, std::clamp(elevationIndex, 0, kGbdMaxIndex), PlaneAt(hue));
}

// Takes the largest chroma where rows 1 to 19 cut the hue's plane, leaving out the two rows next
// to the poles. The plane is worked out once, since it is the same for each row.
double MaxPrinterChromaAtHue(double hue) {
    const HuePlane plane = PlaneAt(hue);
    double best = 0.0;
    for (int j = 1; j <= 19; ++j) {
        const TGamutPoint p = PointInRow(PrinterGamut, j, plane);
        best = std::max(best, std::sqrt(p.A * p.A + p.B * p.B));
    }
    return best;
}

namespace {

// Where the segment between two consecutive walk points (u, v), the ray being
// the positive u axis, gives a distance: NaN where it gives none.
double Crossing(double us, double vs, double ue, double ve) {
    if (std::fabs(vs) < 0.1) return us;
    if (std::fabs(ve) < 0.1) return ue;
    // With the start at (30, 2) and the end at (40, -2) the result is 30 - 2 * 10 / -4 = 35.
    if ((vs < 0 && ve > 0) || (vs > 0 && ve < 0)) return us - vs * (ue - us) / (ve - vs);
    return std::numeric_limits<double>::quiet_NaN();
}

// The walk from the top pole down the rows to the bottom pole; the largest
// distance where it crosses the ray, -1 where it never does. std::max keeps
// its first argument against a NaN, so rows without a crossing drop out.
double WalkRows(const TGamutGrid& grid, const HuePlane& plane, const TBoundaryRay& ray,
                double blackL) {
    const double cf = ray.cf, sf = ray.sf, focalL = ray.focalL;
    double best = -1.0;
    // Walk points are (chroma, L - focalL) rotated by -phi: u runs along the ray and v is the
    // distance from it. A pole has chroma 0, which leaves only the terms in sf and cf.
    double us = sf * (100.0 - focalL), vs = cf * (100.0 - focalL);  // top pole
    for (int j = kGbdMaxIndex; j >= 0; --j) {
        const TGamutPoint p = PointInRow(grid, j, plane);
        const double c = std::sqrt(p.A * p.A + p.B * p.B);
        const double ue = cf * c + sf * (p.L - focalL);
        const double ve = -sf * c + cf * (p.L - focalL);
        best = std::max(best, Crossing(us, vs, ue, ve));
        us = ue;
        vs = ve;
    }
    const double ue = sf * (blackL - focalL), ve = cf * (blackL - focalL);  // bottom pole
    // The last stretch counts only with a true change of sign. Row 0 lying within 0.1 of the ray
    // was already taken as the end of the stretch before.
    if ((vs < 0 && ve > 0) || (vs > 0 && ve < 0))
        best = std::max(best, us - vs * (ue - us) / (ve - vs));
    return best;
}

#if defined(__x86_64__) || defined(__i386__)
// WalkRows four rows at a time. Every value is the same IEEE operation on the
// same operands as there (the cells' single-precision differences and sums
// included, no fused multiply-add), so the distance is the same bits.
#define ZK350_AVX2 __attribute__((target("avx2")))

// Picks ifTrue in the lanes where the mask is set, so the argument order is the reverse of a ?:
// expression.
ZK350_AVX2 inline __m256d Blend(__m256d ifFalse, __m256d ifTrue, __m256d mask) {
    return _mm256_blendv_pd(ifFalse, ifTrue, mask);
}
ZK350_AVX2 inline __m256d Abs(__m256d x) {
    return _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff)));
}
// An ordered comparison: a lane with a NaN gives false, just as < does in the scalar walk.
ZK350_AVX2 inline __m256d Less(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }

struct CellLanes {
    __m128 L, A, B;  // single precision, as stored
};

// L, A, B of the cells of four rows from firstRow of a hue index; rows beyond
// 20 repeat row 20, and their lanes are never read.
ZK350_AVX2 inline CellLanes LoadCells(const TGamutGrid& grid, int hueIndex, int firstRow) {
    // The load takes 16 bytes from L onward, so L, A and B must lie side by side and a fourth
    // value must still belong to the cell; the assertion stops a layout that breaks this.
    static_assert(offsetof(TGamutCell, A) == offsetof(TGamutCell, L) + 4 &&
                  offsetof(TGamutCell, B) == offsetof(TGamutCell, L) + 8 &&
                  sizeof(TGamutCell) >= offsetof(TGamutCell, L) + 16);
    __m128 r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = _mm_loadu_ps(&grid.Cell(hueIndex, std::min(firstRow + i, kGbdMaxIndex)).L);
    // Turns four cells of L, A, B and one more field into one vector per field; the fourth is
    // dropped.
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    return {r[0], r[1], r[2]};
}

// The cells' distances from the hue's plane.
ZK350_AVX2 inline __m256d Across(const CellLanes& c, __m256d sinNeg, __m256d cosNeg) {
    return _mm256_add_pd(_mm256_mul_pd(sinNeg, _mm256_cvtps_pd(c.A)),
                         _mm256_mul_pd(cosNeg, _mm256_cvtps_pd(c.B)));
}

// PointInRow's choice for four rows, for one coordinate.
struct RowChoice {
    // Masks for each of the four rows, shared by L, A and B so that the three coordinates of a row
    // come from the same case.
    __m256d swap, nearP, nearQ, nearR, first, second;
    __m256d t;  // the share of the way, of the first or the second pair
};

ZK350_AVX2 inline __m256d ChooseCoordinate(const RowChoice& k, __m128 p, __m128 q, __m128 r) {
    const __m256d pd = _mm256_cvtps_pd(p), qd = _mm256_cvtps_pd(q), rd = _mm256_cvtps_pd(r);
    const __m256d startP = Blend(pd, rd, k.swap);  // P after the exchange
    // Q - P and R - Q in single precision, for either order of P and R.
    const __m256d qMinusP = Blend(_mm256_cvtps_pd(_mm_sub_ps(q, p)), _mm256_cvtps_pd(_mm_sub_ps(q, r)), k.swap);
    const __m256d rMinusQ = Blend(_mm256_cvtps_pd(_mm_sub_ps(r, q)), _mm256_cvtps_pd(_mm_sub_ps(p, q)), k.swap);
    // The cases are laid over each other from weakest to strongest, so the last blend wins.
    // PointInRow tests P first, which is why nearP comes last here; another order would pick other
    // cells when two cases hold.
    __m256d x = _mm256_mul_pd(_mm256_cvtps_pd(_mm_add_ps(p, r)), _mm256_set1_pd(0.5));
    x = Blend(x, _mm256_add_pd(qd, _mm256_mul_pd(k.t, rMinusQ)), k.second);
    x = Blend(x, _mm256_add_pd(startP, _mm256_mul_pd(k.t, qMinusP)), k.first);
    x = Blend(x, rd, k.nearR);
    x = Blend(x, qd, k.nearQ);
    return Blend(x, pd, k.nearP);
}

// One group of four rows, from row j: their walk points into u and v from
// index 1 + j.
ZK350_AVX2 inline void RowGroup(const TGamutGrid& grid, const HuePlane& plane, const TBoundaryRay& ray,
                                int j, double* u, double* v) {
    const __m256d sinNeg = _mm256_set1_pd(plane.sinNeg), cosNeg = _mm256_set1_pd(plane.cosNeg);
    const __m256d zero = _mm256_setzero_pd(), near = _mm256_set1_pd(0.1);
    const CellLanes P = LoadCells(grid, plane.previous, j);
    const CellLanes Q = LoadCells(grid, plane.index, j);
    const CellLanes R = LoadCells(grid, plane.next, j);
    const __m256d vP = Across(P, sinNeg, cosNeg), vQ = Across(Q, sinNeg, cosNeg),
                  vR = Across(R, sinNeg, cosNeg);
    RowChoice k;
    k.nearP = Less(Abs(vP), near);
    k.nearQ = Less(Abs(vQ), near);
    k.nearR = Less(Abs(vR), near);
    // P and R change places where vR > vP.
    k.swap = Less(vP, vR);
    const __m256d sP = Blend(vP, vR, k.swap), sR = Blend(vR, vP, k.swap);
    k.first = _mm256_and_pd(Less(zero, sP), Less(vQ, zero));
    k.second = _mm256_and_pd(Less(zero, vQ), Less(sR, zero));
    // The two pairs exclude each other (vQ < 0, vQ > 0): one division.
    k.t = _mm256_div_pd(_mm256_xor_pd(Blend(vQ, sP, k.first), _mm256_set1_pd(-0.0)),
                        Blend(_mm256_sub_pd(sR, vQ), _mm256_sub_pd(vQ, sP), k.first));
    const __m256d L = ChooseCoordinate(k, P.L, Q.L, R.L);
    const __m256d A = ChooseCoordinate(k, P.A, Q.A, R.A);
    const __m256d B = ChooseCoordinate(k, P.B, Q.B, R.B);
    const __m256d c = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(A, A), _mm256_mul_pd(B, B)));
    const __m256d dL = _mm256_sub_pd(L, _mm256_set1_pd(ray.focalL));
    const __m256d cf = _mm256_set1_pd(ray.cf), sf = _mm256_set1_pd(ray.sf), negSf = _mm256_set1_pd(-ray.sf);
    // The group from row 20 stores its repeated rows in slots 22 to 24 too, so it overwrites the
    // place of the top pole.
    _mm256_storeu_pd(u + 1 + j, _mm256_add_pd(_mm256_mul_pd(cf, c), _mm256_mul_pd(sf, dL)));
    _mm256_storeu_pd(v + 1 + j, _mm256_add_pd(_mm256_mul_pd(negSf, c), _mm256_mul_pd(cf, dL)));
}

// Walk points: [0] the bottom pole, [1 + j] row j, [22] the top pole; the
// rest pads the last group.
struct WalkPoints {
    alignas(32) double u[28];
    alignas(32) double v[28];
};

// Sets the poles and evaluates the stretches between the walk points. It has to run after all row
// groups, because the last group writes into slot 22, where the top pole belongs.
ZK350_AVX2 inline double Crossings(WalkPoints& w, const TBoundaryRay& ray, double blackL) {
    const double cf = ray.cf, sf = ray.sf, focalL = ray.focalL;
    double* u = w.u;
    double* v = w.v;
    u[0] = sf * (blackL - focalL);
    v[0] = cf * (blackL - focalL);
    u[22] = sf * (100.0 - focalL);
    v[22] = cf * (100.0 - focalL);
    // The last group of stretches loads up to slot 25, so the padding gets defined values; its
    // results are not read.
    for (int i = 23; i < 28; ++i) u[i] = v[i] = 0.0;
    const __m256d zero = _mm256_setzero_pd(), near = _mm256_set1_pd(0.1);
    // Crossing() of the points 2 + j (start) and 1 + j (end) for rows j.
    alignas(32) double crossing[24];
    for (int j = 0; j < kGbdSegments; j += 4) {
        const __m256d us = _mm256_loadu_pd(u + 2 + j), vs = _mm256_loadu_pd(v + 2 + j);
        const __m256d ue = _mm256_loadu_pd(u + 1 + j), ve = _mm256_loadu_pd(v + 1 + j);
        const __m256d atStart = Less(Abs(vs), near), atEnd = Less(Abs(ve), near);
        const __m256d across = _mm256_or_pd(_mm256_and_pd(Less(vs, zero), Less(zero, ve)),
                                            _mm256_and_pd(Less(zero, vs), Less(ve, zero)));
        const __m256d cut = _mm256_sub_pd(
            us, _mm256_div_pd(_mm256_mul_pd(vs, _mm256_sub_pd(ue, us)), _mm256_sub_pd(ve, vs)));
        // Same precedence as Crossing: the start point near the ray beats the end point, which
        // beats the cut, and NaN remains where there is none.
        __m256d x = Blend(_mm256_set1_pd(std::numeric_limits<double>::quiet_NaN()), cut, across);
        x = Blend(x, ue, atEnd);
        _mm256_store_pd(crossing + j, Blend(x, us, atStart));
    }
    double best = -1.0;
    // Kept scalar, from row 20 down and with best as the first argument, so NaN entries drop out
    // as they do in WalkRows.
    for (int j = kGbdMaxIndex; j >= 0; --j) best = std::max(best, crossing[j]);
    const double us = u[1], vs = v[1], ue = u[0], ve = v[0];
    if ((vs < 0 && ve > 0) || (vs > 0 && ve < 0))
        best = std::max(best, us - vs * (ue - us) / (ve - vs));
    return best;
}

ZK350_AVX2 double WalkRowsAvx2(const TGamutGrid& grid, const HuePlane& plane,
                               const TBoundaryRay& ray, double blackL) {
    WalkPoints w;
    for (int j = 0; j < kGbdSegments; j += 4) RowGroup(grid, plane, ray, j, w.u, w.v);
    return Crossings(w, ray, blackL);
}

#undef ZK350_AVX2
#endif

}  // namespace

// Describes the ray from the axis at focalL through the point with the given elevation and radius.
// For elevation 0, radius 30 and focalL 50 the point has chroma 30 and L 50, phi is 0 and cf is 1.
// Up to a chroma of 1.5 the rotation is not set, and users have to treat the ray as vertical, with
// the same limit.
TBoundaryRay BoundaryRay(double elevation, double radius, double focalL) {
    TBoundaryRay ray{};
    ray.cp = radius * std::cos(elevation);
    ray.lp = radius * std::sin(elevation) + 50.0;
    ray.focalL = focalL;
    if (ray.cp > 1.5) {
        const double phi = std::atan((ray.lp - focalL) / ray.cp);
        // Rotated by -phi, the ray is the positive u axis.
        ray.cf = std::cos(phi);
        ray.sf = std::sin(phi);
    }
    return ray;
}

// Distance from the focal point to the boundary along the ray, or -1 when the walk finds no
// crossing. On a horizontal ray with focalL 50, neighbouring row points of chroma 40 at L 60 and
// chroma 60 at L 40 give 50.
double BoundaryDistanceOnRay(const TGamutGrid& grid, double hue, const TBoundaryRay& ray,
                             double blackL) {
    if (ray.cp <= 1.5) {
        const double d = ray.lp - ray.focalL;
        // A nearly vertical ray ends at a pole: with focalL 50, blackL 10 and the point at L 40
        // the distance is 40. Within 0.15 of the focal point there is no direction and the result
        // is 0.
        if (d < -0.15) return std::fabs(blackL - ray.focalL);
        if (d > 0.15) return std::fabs(100.0 - ray.focalL);
        return 0.0;
    }
    const HuePlane plane = PlaneAt(hue);
#if defined(__x86_64__) || defined(__i386__)
    // The vector walk uses instructions that not every x86 processor has, so it must stay behind
    // this test; elsewhere WalkRows gives the same distance.
    if (HasAvx2()) return WalkRowsAvx2(grid, plane, ray, blackL);
#endif
    return WalkRows(grid, plane, ray, blackL);
}

double BoundaryDistanceOnLine(const TGamutGrid& grid, double hue, double elevation,
                              double radius, double focalL, double blackL) {
    return BoundaryDistanceOnRay(grid, hue, BoundaryRay(elevation, radius, focalL), blackL);
}

// Gives the same two distances as separate calls of BoundaryDistanceOnRay, but can share the plane
// of the hue between both grids.
void BoundaryDistancesOnRay(const TGamutGrid& first, double firstHue, double firstBlackL,
                            const TGamutGrid& second, double secondHue, double secondBlackL,
                            const TBoundaryRay& ray, double& firstDistance,
                            double& secondDistance) {
    if (ray.cp <= 1.5) {
        firstDistance = BoundaryDistanceOnRay(first, firstHue, ray, firstBlackL);
        secondDistance = BoundaryDistanceOnRay(second, secondHue, ray, secondBlackL);
        return;
    }
    const HuePlane firstPlane = PlaneAt(firstHue);
    // Without a hue shift both walks lie in one plane.
    const HuePlane secondPlane = std::bit_cast<uint64_t>(secondHue) == std::bit_cast<uint64_t>(firstHue)
                                     ? firstPlane
                                     : PlaneAt(secondHue);
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2()) {
        firstDistance = WalkRowsAvx2(first, firstPlane, ray, firstBlackL);
        secondDistance = WalkRowsAvx2(second, secondPlane, ray, secondBlackL);
        return;
    }
#endif
    firstDistance = WalkRows(first, firstPlane, ray, firstBlackL);
    secondDistance = WalkRows(second, secondPlane, ray, secondBlackL);
}

// Radius of the boundary seen from the centre L 50 in a given direction. It takes the row point in
// the band of that elevation and the next one toward the wanted elevation, then cuts the line
// between them.
double BoundaryRadiusAt(const TGamutGrid& grid, double hue, double elevation, double scale,
                        double blackL) {
    const double e = elevation;
    if (scale * std::cos(e) <= 1.0) return e >= 0 ? 50.0 : std::fabs(PrinterBlackL - 50.0);
    const HuePlane plane = PlaneAt(hue);
    const int j = ElevationIndexOf(e);
    const TGamutPoint p1 = PointInRow(grid, j, plane);
    const TSpherical s1 = LabToSpherical(p1.L, p1.A, p1.B);
    const double e1 = s1.Elevation, r1 = s1.Radius;
    if (std::fabs(e - e1) < 0.001) return r1;
    // When the row's point lies below the wanted elevation the partner is the row above, otherwise
    // the row below; past the last row the pole takes its place.
    const int k = e1 < e ? j + 1 : j - 1;
    double e2, r2;
    if (k > kGbdMaxIndex) {
        r2 = 50.0;
        e2 = kHalfPi;
    } else if (k < 0) {
        r2 = std::fabs(blackL - 50.0);
        e2 = -kHalfPi;
    } else {
        const TGamutPoint p2 = PointInRow(grid, k, plane);
        const TSpherical s2 = LabToSpherical(p2.L, p2.A, p2.B);
        e2 = s2.Elevation;
        r2 = s2.Radius;
        if (std::fabs(e - e2) < 0.001) return r2;
    }
    // Both points are turned by -e, so the wanted direction is the x axis. Radii 40 and 50 at 0.1
    // below and above it give y of about -3.99 and 4.99, t of about 0.444 and a radius of about
    // 44.2.
    const double x1 = r1 * std::cos(e1 - e), y1 = r1 * std::sin(e1 - e);
    const double x2 = r2 * std::cos(e2 - e), y2 = r2 * std::sin(e2 - e);
    if (std::fabs(y2) < 0.1) return r2;
    if (std::fabs(y1) < 0.1) return r1;
    // The share is not limited to 0..1, so two points on the same side of the direction extend
    // their line to it; equal offsets give the midpoint.
    const double t = y1 == y2 ? 0.5 : -y1 / (y2 - y1);
    return x1 + t * (x2 - x1);
}

// Appends the header and three floats per cell to whatever the stream already holds, and sets NVal
// and HeaderSize in the descriptor on the way. A missing grid throws before anything is written.
void WriteGamutStream(TGamutDescriptor& d, std::vector<uint8_t>& stream) {
    if (!d.Grid || !d.Grid->Allocated())
        throw std::logic_error("WriteGamutStream: the descriptor has no grid");
    d.NVal = kGbdMaxIndex;
    d.HeaderSize = static_cast<int32_t>(kGamutHeaderBytes);
    stream.reserve(stream.size() + kGamutStreamBytes);
    PutI32(stream, d.NVal);
    PutI32(stream, d.HeaderSize);
    PutF32(stream, d.BlackL);
    PutI32(stream, 0);
    PutI32(stream, 0);  // the grid reference's slot
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            const TGamutCell& c = d.Grid->Cell(i, j);
            // Taken from the position, as clamping and smoothing leave the stored angles and
            // radius behind.
            const TSpherical s = LabToSpherical(c.L, c.A, c.B);
            // An angle of -pi names the same direction as pi and is written as pi, so that one
            // direction has one value.
            PutF32(stream, static_cast<float>(s.Hue <= -kGbdPi ? kGbdPi : s.Hue));
            PutF32(stream, static_cast<float>(s.Elevation));
            PutF32(stream, static_cast<float>(s.Radius));
        }
    }
}

// Fills the descriptor's grid from a stream laid out as WriteGamutStream writes it; without an
// allocated grid it returns and does nothing. A refused stream throws, and the grid then holds the
// sphere of radius 5 instead of its former cells.
void ReadGamutStream(TGamutDescriptor& d, std::span<const uint8_t> stream) {
    if (!d.Grid || !d.Grid->Allocated()) return;
    TGamutGrid& grid = *d.Grid;
    // The black comes with the descriptor; PrinterBlackL is its owner's to take.
    ResetGamutCells(grid, 5.0f);
    // Everything is checked before anything is taken, so a refused stream
    // leaves the sphere and the descriptor's header as they are.
    if (stream.size() < 4 || GetI32(stream, 0) != kGbdMaxIndex)
        throw GamutStreamError("GAMUT NVAL WRONG SIZE");
    if (stream.size() < kGamutStreamBytes) throw GamutStreamError("GAMUT STREAM TOO SHORT");
    bool finite = std::isfinite(GetF32(stream, 8));
    // Covers the angles and radii of all cells; bytes beyond kGamutStreamBytes are neither checked
    // nor read.
    for (size_t at = kGamutHeaderBytes; at < kGamutStreamBytes; at += 4)
        finite = finite && std::isfinite(GetF32(stream, at));
    if (!finite) throw GamutStreamError("GAMUT VALUE NOT FINITE");
    d.NVal = GetI32(stream, 0);
    d.HeaderSize = GetI32(stream, 4);
    d.BlackL = GetF32(stream, 8);
    d.Reserved = GetI32(stream, 12);
    // Cells start at the fixed header length; the HeaderSize found in the stream is kept but does
    // not move this offset. The elevation runs fastest, so cell (1, 0) begins 21 * 12 = 252 bytes
    // after cell (0, 0).
    size_t at = kGamutHeaderBytes;
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            const float hue = GetF32(stream, at);
            const float elevation = GetF32(stream, at + 4);
            const float radius = GetF32(stream, at + 8);
            at += 12;
            TGamutCell& c = grid.Cell(i, j);
            const TGamutPoint p = SphericalToLab(hue, elevation, radius);
            c.L = static_cast<float>(p.L);
            c.A = static_cast<float>(p.A);
            c.B = static_cast<float>(p.B);
            c.Hue = hue;
            c.Elevation = elevation;
            c.Radius = radius;
            // Marks the cell as filled, so the fill passes leave a grid read from a stream alone.
            c.Count = 1;
            // Needs L, A and B in place, and moves only these if the stored angles lie outside the
            // segment; the angles and radius stay as read.
            ClampCellToSegment(i, j, grid);
        }
    }
}

}  // namespace zk350
