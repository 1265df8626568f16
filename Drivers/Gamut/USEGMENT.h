#pragma once
// Gamut boundary descriptors: the outer surface of a colour gamut kept as
// the outermost point seen in each of 21 x 21 direction segments about the
// centre (L 50, a 0, b 0), the queries the gamut mapping measures against,
// and the stored form (a 5312-byte stream, as base64 lines in a profile's
// GBD section).
//
// Coordinates are appearance coordinates: L is the lightness J, a and b the
// rectangular chroma coordinates. Angles are radians. Vectors of the fills
// and smoothing passes are (a, b, L) triples.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk350 {

class TBigIniFile;

constexpr int kGbdMaxIndex = 20;  // highest segment index (NVal)
constexpr int kGbdSegments = kGbdMaxIndex + 1;
constexpr int kGbdCellCount = kGbdSegments * kGbdSegments;
constexpr double kGbdPi = 3.14159265358979323846;
constexpr double kGbdTwoPi = 2.0 * kGbdPi;
constexpr double kGbdSectorWidth = 0.2991993003418851;  // 2 pi / 21
constexpr double kGbdBandWidth = 0.14959965017094254;   // pi / 21

// One segment's boundary point. L, A, B are the point; the spherical fields
// are refreshed only by the routines that say so.
struct TGamutCell {
    float Hue;
    float Elevation;
    float Radius;
    float L;
    float A;
    float B;
    int32_t Count;  // 0 = no point yet
};
static_assert(sizeof(TGamutCell) == 28);

// 21 x 21 cells, [hue index][elevation index]. Cells exist between
// AllocGamutCells and FreeGamutCells.
class TGamutGrid {
public:
    bool Allocated() const { return cells_ != nullptr; }
    TGamutCell& Cell(int hue, int elevation) { return cells_[hue * kGbdSegments + elevation]; }
    const TGamutCell& Cell(int hue, int elevation) const {
        return cells_[hue * kGbdSegments + elevation];
    }

private:
    friend void AllocGamutCells(TGamutGrid& grid);
    friend void FreeGamutCells(TGamutGrid& grid);
    std::unique_ptr<TGamutCell[]> cells_;
};

// The record that is stored and exchanged. Its stored header is 20 bytes
// whatever the size of the grid reference here, so it is always written and
// read field by field.
struct TGamutDescriptor {
    int32_t NVal = kGbdMaxIndex;
    int32_t HeaderSize = 20;
    float BlackL = 0.0f;
    int32_t Reserved = 0;
    TGamutGrid* Grid = nullptr;
};

constexpr size_t kGamutHeaderBytes = 20;
constexpr size_t kGamutStreamBytes = kGamutHeaderBytes + kGbdCellCount * 12;
static_assert(kGamutStreamBytes == 5312);

// A stored descriptor that cannot be used; the grid is left a sphere of radius 5.
class GamutStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Module-wide grids and their black lightnesses.
extern TGamutGrid PrinterGamut;
extern TGamutGrid SourceGamut;
extern TGamutGrid MappedSourceGamut;
extern float PrinterBlackL;
extern float SourceBlackL;
extern float MappedSourceBlackL;

// The unit's start-up step: the three grids allocated and reset with radius 0
// (PrinterBlackL 50, the two others 0); and its finalisation.
void InitGamutGrids();
void FreeGamutGrids();

// A point or direction in (a, b, L); the smoothing passes use the float
// form, everything else the double one.
template <class T>
struct TVec3Of {
    T a, b, L;
};
using TVec3 = TVec3Of<double>;

template <class T>
TVec3Of<T> Add(const TVec3Of<T>& u, const TVec3Of<T>& v) {
    return {u.a + v.a, u.b + v.b, u.L + v.L};
}
template <class T>
TVec3Of<T> Sub(const TVec3Of<T>& u, const TVec3Of<T>& v) {
    return {u.a - v.a, u.b - v.b, u.L - v.L};
}
template <class T>
TVec3Of<T> Scale(const TVec3Of<T>& u, T t) {
    return {u.a * t, u.b * t, u.L * t};
}
template <class T>
TVec3Of<T> Cross(const TVec3Of<T>& u, const TVec3Of<T>& v) {
    return {u.b * v.L - u.L * v.b, u.L * v.a - u.a * v.L, u.a * v.b - u.b * v.a};
}
template <class T>
T Dot(const TVec3Of<T>& u, const TVec3Of<T>& v) {
    return u.a * v.a + u.b * v.b + u.L * v.L;
}

inline TVec3 CrossProduct3(const TVec3& u, const TVec3& v) { return Cross(u, v); }
inline double DotProduct3(const TVec3& u, const TVec3& v) { return Dot(u, v); }

struct TSpherical {
    double Hue;        // atan2(b, a), in [-pi, pi]
    double Elevation;  // atan2(L - 50, C)
    double Radius;
};
struct TGamutPoint {
    double L, A, B;
};
struct TSegmentIndex {
    int Hue;
    int Elevation;
};

TSpherical LabToSpherical(double L, double a, double b);
TGamutPoint SphericalToLab(double hue, double elevation, double radius);
// Always a cell of the grid: any hue is folded into [0, 2 pi) first and a
// value that is not finite gives index 0.
TSegmentIndex SegmentOfAngles(double hue, double elevation);
int HueIndexOf(double hue);
int ElevationIndexOf(double elevation);
// Centre directions of a segment.
double SectorCentreHue(int hueIndex);
double BandCentreElevation(int elevationIndex);

void AllocGamutCells(TGamutGrid& grid);
void FreeGamutCells(TGamutGrid& grid);
// A sphere of radius r, every cell empty; sets PrinterBlackL := 50 - r
// whichever grid it resets.
void ResetGamutGrid(TGamutGrid& grid, float radius);
// The same sphere, PrinterBlackL left as it is: for a grid that is not the
// printer's, or not yet taken as it.
void ResetGamutCells(TGamutGrid& grid, float radius);
void AddGamutPoint(TGamutGrid& grid, float L, float a, float b);
void ClampCellToSegment(int hueIndex, int elevationIndex, TGamutGrid& grid);

struct TNeighbours {
    bool Found;
    int Lower;
    int Upper;
};
// Hue neighbours are indexes 0..20 (wrapping round the circle); elevation
// neighbours may be 21 (top pole) or -1 (bottom pole).
TNeighbours FindHueNeighbours(int hueIndex, int elevationIndex, const TGamutGrid& grid);
TNeighbours FindElevationNeighbours(int hueIndex, int elevationIndex, const TGamutGrid& grid);
void FillHueRow(int elevationIndex, TGamutGrid& grid);
void FillElevationColumn(int hueIndex, TGamutGrid& grid, double topL, double bottomL);

double SignedVertexAngle(const TVec3& previous, const TVec3& current, const TVec3& next,
                         const TVec3& reference);
// One convexity pass; true when a cell moved.
bool SmoothHueRow(int elevationIndex, TGamutGrid& grid, float threshold);
bool SmoothElevationColumn(int hueIndex, TGamutGrid& grid, float threshold);

TGamutPoint BoundaryPointAtHue(int elevationIndex, const TGamutGrid& grid, double hue);
double MaxPrinterChromaAtHue(double hue);
// Distance from the focal point (chroma 0, lightness focalL) to the boundary
// along the ray through the point (elevation, radius) in the hue's plane;
// -1 when the ray never meets it.
double BoundaryDistanceOnLine(const TGamutGrid& grid, double hue, double elevation,
                              double radius, double focalL, double blackL);
// The same in two steps, for walks through several grids along one ray: the
// ray's part, which needs no grid, and the walk.
struct TBoundaryRay {
    double cp, lp;  // the point's chroma and lightness
    double focalL;
    double cf, sf;  // cos and sin of the ray's angle; 0 where cp <= 1.5
};
TBoundaryRay BoundaryRay(double elevation, double radius, double focalL);
double BoundaryDistanceOnRay(const TGamutGrid& grid, double hue, const TBoundaryRay& ray,
                             double blackL);
// Two walks along one ray at once (two grids, each at its own hue): the
// distances BoundaryDistanceOnRay gives for each.
void BoundaryDistancesOnRay(const TGamutGrid& first, double firstHue, double firstBlackL,
                            const TGamutGrid& second, double secondHue, double secondBlackL,
                            const TBoundaryRay& ray, double& firstDistance,
                            double& secondDistance);
double BoundaryRadiusAt(const TGamutGrid& grid, double hue, double elevation, double scale,
                        double blackL);

// Appends the 5312-byte stream of the descriptor's grid (sets NVal and
// HeaderSize). Throws std::logic_error for a descriptor without a grid.
void WriteGamutStream(TGamutDescriptor& d, std::vector<uint8_t>& stream);
// Loads the stream into the descriptor's grid and header (the grid reference
// is kept). A stream that is short, has another NVal or holds values that are
// not finite is refused with GamutStreamError before anything is taken: the
// grid is then a sphere of radius 5 and the header is unchanged. PrinterBlackL
// is not touched: a caller that takes the grid as the printer's takes BlackL.
void ReadGamutStream(TGamutDescriptor& d, std::span<const uint8_t> stream);

// The stream as base64 text in lines of 60 characters (45 bytes), and back.
// Blanks and tabs inside a line are skipped; any other character outside the
// alphabet throws GamutStreamError.
std::vector<std::string> GamutStreamToLines(std::span<const uint8_t> stream);
std::vector<uint8_t> GamutStreamFromLines(const std::vector<std::string>& lines);

// Section GBD of a profile: COUNT and the lines 0 .. COUNT-1.
constexpr int kGbdMaxLineCount = 1000;
void SaveGamutToIni(const std::string& fileName, TGamutDescriptor& d);
// Without the section the grid is a sphere of radius 5 and BlackL 50. A
// damaged section (a negative COUNT or one beyond kGbdMaxLineCount, no line
// with text, bad base64, a stream of another size, another NVal, values that
// are not finite) leaves the same state and throws GamutStreamError naming
// the file. PrinterBlackL is not touched (see ReadGamutStream).
void LoadGamutFromIni(const std::string& fileName, TGamutDescriptor& d);
// The same from a profile already read.
void LoadGamutFromIni(const TBigIniFile& ini, TGamutDescriptor& d);

}  // namespace zk350
