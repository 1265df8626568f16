/*
 * Paints a GMA set's hue sectors as a graph over the hue circle, and a matching strip of hues.
 * Angles and values become pixels through ColorGraphX and ColorGraphY, which both the sector lines
 * and the curves use, so they stay aligned. Painting goes from the background to the curves, and
 * each step covers the one before.
 */
#include "Drivers/GamutTools/ColorGraphPaint.h"

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/Rounding.h"

namespace zk350 {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
// Far beyond any box, so a wild value still has a place to draw a line to.
constexpr double kFar = 1e6;

// Limiting the value first keeps it within the range of int.
int Round(double v) { return RoundHalfEven(std::clamp(v, -kFar, kFar)); }

double Degrees(const TGMAHueSector& s) { return s.Angle * kDegrees; }

QColor SectorColour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The hue circle wraps, so the line enters from sector 11 shifted back by 360 degrees and leaves
// towards sector 0 shifted forward by 360. With those sectors at 330 and 0 degrees, it runs from
// -30 to 360. The sectors must be in rising angle order, or the line doubles back.
void Curve(TGdiCanvas& c, const TGMASettings& g, int param, QColor colour, int selected) {
    const int W = c.Width(), H = c.Height();
    // A parameter that is not finite is drawn as 0, on the middle line.
    const auto value = [&](int s) { return std::isfinite(g.Sectors[s].Params[param]) ? g.Sectors[s].Params[param] : 0.0; };
    c.SetPen(colour, 1);
    c.MoveTo(ColorGraphX(Degrees(g.Sectors[11]) - 360, W), ColorGraphY(value(11), H));
    for (int s = 0; s < 12; ++s) {
        const int x = ColorGraphX(Degrees(g.Sectors[s]), W), y = ColorGraphY(value(s), H);
        c.SetPenWidth(2);
        c.LineTo(x, y);
        c.SetPenWidth(1);
        if (s == selected) {
            c.SetBrush(Qt::white);
            c.Ellipse(x - 4, y - 4, x + 5, y + 5, true);
        }
        // Puts the pen back on the point after the marker, so the next segment starts there.
        c.MoveTo(x, y);
    }
    c.SetPenWidth(2);
    c.LineTo(ColorGraphX(Degrees(g.Sectors[0]) + 360, W), ColorGraphY(value(0), H));
    c.SetPenWidth(1);
}

}  // namespace

int ColorGraphX(double degrees, int width) { return Round(degrees * width / 360.0); }

// In a box 100 high, 0.5 lands on row 25 and -0.5 on row 75.
int ColorGraphY(double value, int height) { return height / 2 - Round(height * 0.5 * value); }

void PaintColorGraph(TGdiCanvas& c, const TGMASettings& g, int selectedHue) {
    const int W = c.Width(), H = c.Height();
    if (W <= 0 || H <= 0) return;
    c.SetBrush(Qt::white);
    c.FillRect(0, 0, W, H);
    c.SetPen(QColor(192, 192, 192));
    for (int i = 0; i <= 20; ++i) {
        c.MoveTo(0, H * i / 20);
        c.LineTo(W, H * i / 20);
    }
    c.SetPen(QColor(128, 128, 128));
    // Covers the tenth grid line, which falls on the same row, with a darker one.
    c.MoveTo(0, H / 2);
    c.LineTo(W, H / 2);
    for (int s = 0; s < 12; ++s) {
        const int x = ColorGraphX(Degrees(g.Sectors[s]), W);
        c.SetPen(SectorColour(g.Sectors[s].Color), s == selectedHue ? 2 : 1);
        c.MoveTo(x, 0);
        c.LineTo(x, H);
    }
    // Parameter 0 is drawn second and stays visible where both curves meet.
    Curve(c, g, 6, QColor(255, 0, 0), selectedHue);
    Curve(c, g, 0, QColor(0, 0, 0), selectedHue);
}

void PaintHueStrip(TGdiCanvas& c) {
    const int W = c.Width(), H = c.Height();
    if (W <= 0 || H <= 0) return;
    for (int x = 0; x <= W; ++x) {
        // The angles are in radians, so the elevation of 15 degrees is divided by degrees per
        // radian.
        const TGamutPoint p = SphericalToLab(2 * kPi * x / W, 15 / kDegrees, 100);
        int32_t r = 0, g = 0, b = 0;
        JabToRGB(p.L, p.A, p.B, r, g, b);
        // The conversion can yield values outside 0..255, which QColor does not accept.
        c.SetPen(QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
        c.MoveTo(x, 0);
        c.LineTo(x, H);
    }
}

}  // namespace zk350
