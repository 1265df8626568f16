#pragma once
// What the gamut mapping editor's views show, apart from the drawing: the
// L/C plane's band, K point, boundaries, cusp and focal lightness at a hue;
// the hue bars; the hue plane's colours; the per-pixel preview's mapping;
// and the colour inspector's lines. Colours are 0xRRGGBB.

#include <cstdint>
#include <string>
#include <vector>

namespace zk350 {

// The L/C plane (400 x 200): x = 2C, y = 200 - 2J.
constexpr int kLCPlaneWidth = 400;
constexpr int kLCPlaneHeight = 200;
int LCPlaneX(double chroma);
int LCPlaneY(double lightness);

struct TLCPoint {
    double C, J;
};

struct TLCPlane {
    double ShiftedHue = 0;   // the hue plus parameter 0 x 50 degrees
    double Target = 50;      // 50 + 50 x parameter 2
    double BandLow = 1, BandHigh = 99;
    double KPointC = 50;     // 50 + 50 x parameter 1
    bool KClip = false;
    double PrinterBlack = 0, MappedSourceBlack = 0;
    std::vector<TLCPoint> Printer;       // rows 0..20 at the shifted hue
    std::vector<TLCPoint> MappedSource;  // rows 0..20 at the hue
    TLCPoint Cusp{0, 50};                // of the mapped source
    double Focal = 50;
};
// From CurrentGMA and the module's grids; MappedSourceGamut must be current.
TLCPlane ComputeLCPlane(double hue);

// The mapping grid: polylines of J = 0, 10, .., 100 over C = 0, 10, .., 200
// and of C = 0, 10, .., 200 over J = 0, 10, .., 100, each point through the
// lightness and chroma stage at the hue.
std::vector<std::vector<TLCPoint>> MappingGridLines(double hue);

// Hue bars: bar a of n spans [a W / n, (a + 1) W / n) (none when n < 1). The
// colours of the bars that span at least one pixel of a box W wide; the
// others are empty.
struct THueBar {
    int Left, Right;
    uint32_t Colour;        // the source boundary colour
    uint32_t MappedColour;  // after the whole mapping
};
std::vector<THueBar> HueBars(int64_t n, double hue, int width);

// The hue plane's colour at row i (J = 100 - i) and column j (C = j): false
// when the colour is outside the source space (drawn white).
bool HuePlaneColour(int i, int j, double hue, bool mapped, uint32_t& colour);

// One pixel of the per-pixel preview.
uint32_t PreviewPixel(uint32_t rgb, bool gamutMapping, bool monitor);

// The colour inspector: the memo's lines, the six ink values after the ink
// limit (K, C, M, Y, O, G) for the bars. Reals with the given separator.
struct TInspection {
    std::vector<std::string> Lines;
    int32_t Inks[6] = {0, 0, 0, 0, 0, 0};
};
// `colour` holds red in its lowest byte, then green, then blue.
TInspection InspectColor(int32_t colour, char separator);

// The inspected colour's place: the hue slider's position and the points of
// the L/C plane after the lightness stage and after the compression.
struct TInspectPoints {
    int HuePosition;
    TLCPoint Adjusted, Compressed;
    uint32_t CompressedColour;
};
TInspectPoints InspectPoints(int32_t colour);

// The L/C plane's click: the point compressed into the printer gamut at the
// hue.
TLCPoint CompressedPlanePoint(double chroma, double lightness, double hue);
// The colour under the mouse in the plane (compressed with Ctrl).
uint32_t PlaneColourAt(double chroma, double lightness, double hue, bool compress);

}  // namespace zk350
