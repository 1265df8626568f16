/*
 * Computes the points, colours and text lines for the editor's views without drawing them. Most
 * functions read module-wide state, such as the current set, the grids and the black lightnesses,
 * so their results change with it. The preview and the inspected points take a colour from RGB to
 * Jab, neutralise the black cast, adjust lightness and chroma at the hue and compress into the
 * printer gamut. InspectColor goes further and follows the colour through the ink stages, writing
 * a line after each.
 */
#include "Drivers/GamutTools/GmaEditorViews.h"

#include <cmath>
#include <cstdio>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GmaEditorModel.h"
#include "Platform/NumberFormat.h"
#include "Platform/Rounding.h"

namespace zk350 {

namespace {

int RoundScreen(double v) {
    if (std::isnan(v)) return 0;
    return RoundHalfEven(v < -1e6 ? -1e6 : v > 1e6 ? 1e6 : v);
}

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    // Each channel is held before the shifts, so 300 becomes 255 and cannot spill into the
    // neighbouring byte, and a negative value becomes 0.
    auto c = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

uint32_t JabColour(double J, double a, double b) {
    int32_t r, g, bl;
    JabToRGB(J, a, b, r, g, bl);
    return Rgb(r, g, bl);
}

uint32_t MappedJabColour(double J, double a, double b) {
    int32_t r, g, bl;
    MappedColor(J, a, b, r, g, bl);
    return Rgb(r, g, bl);
}

// One point per elevation row, in row order, reduced to chroma and lightness. A grid that is not
// allocated gives an empty list.
std::vector<TLCPoint> BoundaryAt(const TGamutGrid& grid, double hue) {
    std::vector<TLCPoint> points;
    if (!grid.Allocated()) return points;
    for (int row = 0; row <= kGbdMaxIndex; ++row) {
        const TGamutPoint p = BoundaryPointAtHue(row, grid, hue);
        points.push_back({std::sqrt(p.A * p.A + p.B * p.B), p.L});
    }
    return points;
}

// Three reals with two decimals, whatever the C library's locale.
std::string Reals(const char* label, double a, double b, double c, char separator) {
    return std::string(label) + FormatFixed(a, 2, separator) + " , " + FormatFixed(b, 2, separator) +
           " , " + FormatFixed(c, 2, separator);
}

std::string Ints(const char* label, std::initializer_list<int32_t> values) {
    std::string s = label;
    bool first = true;
    for (int32_t v : values) {
        if (!first) s += " , ";
        s += std::to_string(v);
        first = false;
    }
    return s;
}

}  // namespace

int LCPlaneX(double chroma) { return RoundScreen(2 * chroma); }
// Lightness 100 is the top edge, 0, and lightness 0 the bottom edge, 200.
int LCPlaneY(double lightness) { return RoundScreen(200 - 2 * lightness); }

TLCPlane ComputeLCPlane(double hue) {
    TLCPlane p;
    // The shift applies to the printer boundary alone; the mapped source, its cusp and the focal
    // lightness below are taken at the unshifted hue.
    p.ShiftedHue = hue + HueSectorParam(0, hue) * kHueShiftUnit;
    p.Target = 50 + 50 * HueSectorParam(2, hue);
    const double spread = 50 * HueSectorParam(1, hue);
    // A target of 40 with parameter 1 at 0.2 gives 30 to 50. The same parameter also gives
    // KPointC, and both are filled whatever the method is.
    p.BandLow = std::max(1.0, p.Target - spread);
    p.BandHigh = std::min(99.0, p.Target + spread);
    p.KPointC = 50 + 50 * HueSectorParam(1, hue);
    p.KClip = CurrentGMA.Method == 1;
    p.PrinterBlack = PrinterBlackL;
    p.MappedSourceBlack = MappedSourceBlackL;
    p.Printer = BoundaryAt(PrinterGamut, p.ShiftedHue);
    p.MappedSource = BoundaryAt(MappedSourceGamut, hue);
    // The first of equal chromas wins. An empty boundary leaves the cusp at chroma 0 and lightness
    // 50, which the focal lightness below then uses, so this search must come first.
    for (const TLCPoint& q : p.MappedSource)
        if (q.C > p.Cusp.C) p.Cusp = q;
    p.Focal = FocalLightness(hue, p.Cusp.J);
    return p;
}

std::vector<std::vector<TLCPoint>> MappingGridLines(double hue) {
    std::vector<std::vector<TLCPoint>> lines;
    // J and C are the lambda's own copies, which the stage changes in place, so the loop counters
    // are not affected.
    auto adjusted = [hue](double J, double C) {
        AdjustLightnessChroma(J, C, hue);
        return TLCPoint{C, J};
    };
    // Gives 11 lines of 21 points, followed by 21 lines of 11 points from the second loop.
    for (int J = 0; J <= 100; J += 10) {
        std::vector<TLCPoint>& line = lines.emplace_back();
        for (int C = 0; C <= 200; C += 10) line.push_back(adjusted(J, C));
    }
    for (int C = 0; C <= 200; C += 10) {
        std::vector<TLCPoint>& line = lines.emplace_back();
        for (int J = 0; J <= 100; J += 10) line.push_back(adjusted(J, C));
    }
    return lines;
}

std::vector<THueBar> HueBars(int64_t n, double hue, int width) {
    std::vector<THueBar> bars;
    if (n < 1 || width <= 0) return bars;
    for (int64_t a = 0; a < n; ++a) {
        // The right edge of a bar is computed like the left edge of the next, so bars meet without
        // gaps: 3 bars over 100 pixels span 0 to 33, 33 to 66 and 66 to 100. The products are
        // 64-bit.
        const int64_t left = a * width / n, right = (a + 1) * width / n;
        if (right <= left) continue;  // a bar narrower than a pixel shows nothing
        // The elevation at the middle of the bar, within -90 to 90 degrees: two bars sit at -45
        // and 45.
        const double e = (a + 0.5) * kGbdPi / static_cast<double>(n) - kGbdPi / 2;
        const double r = SourceGamut.Allocated() ? BoundaryRadiusAt(SourceGamut, hue, e, 300, 0) : 0;
        // A missing grid or a radius that is not finite is replaced by 0, so the bar still gets
        // the colour at the centre of the polar form.
        const TGamutPoint p = SphericalToLab(hue, e, std::isfinite(r) ? r : 0);
        bars.push_back({static_cast<int>(left), static_cast<int>(right), JabColour(p.L, p.A, p.B),
                        MappedJabColour(p.L, p.A, p.B)});
    }
    return bars;
}

bool HuePlaneColour(int i, int j, double hue, bool mapped, uint32_t& colour) {
    const double J = 100 - i, a = j * std::cos(hue), b = j * std::sin(hue);
    // The flag is module-wide, so it has to be cleared just before the conversion and read just
    // after it. The unmapped colour decides, which keeps the white area the same whether or not
    // mapping is on.
    OutOfGamut = false;
    colour = JabColour(J, a, b);
    if (OutOfGamut) {
        colour = 0xFFFFFF;
        return false;
    }
    if (mapped) colour = MappedJabColour(J, a, b);
    return true;
}

uint32_t PreviewPixel(uint32_t rgb, bool gamutMapping, bool monitor) {
    double J, a, b;
    // Red is the high byte here, whereas InspectColor and InspectPoints expect it in the lowest.
    RGBToJab((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, J, a, b);
    NeutraliseBlackCast(J, a, b);
    const TSpherical s = LabToSpherical(J, a, b);
    double C = s.Radius * std::cos(s.Elevation);
    // The stage changes J and C while the hue from before it is reused, so a and b are rebuilt on
    // the same hue. Compression has to follow, as it works on the adjusted colour.
    if (gamutMapping) AdjustLightnessChroma(J, C, s.Hue);
    a = C * std::cos(s.Hue);
    b = C * std::sin(s.Hue);
    if (gamutMapping) CompressToPrinterGamut(J, a, b);
    int32_t R, G, B;
    if (monitor)
        JabToMonitorRGB(J, a, b, R, G, B);
    else
        JabToRGB(J, a, b, R, G, B);
    return Rgb(R, G, B);
}

TInspection InspectColor(int32_t colour, char separator) {
    TInspection r;
    const int32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    r.Lines.push_back(Ints("RGB  : ", {red, green, blue}));
    r.Lines.push_back(Ints("RGB/4: ", {red / 4, green / 4, blue / 4}));
    double J, a, b;
    RGBToJab(red, green, blue, J, a, b);
    NeutraliseBlackCast(J, a, b);
    r.Lines.push_back(Reals("JAB  : ", J, a, b, separator));
    ApplyGMA(J, a, b);
    r.Lines.push_back(Reals("JAB<-: ", J, a, b, separator));
    double na, nb, nJ;
    // The normalised values feed both the ink lookup and the XYZ and Lab lines further down, so
    // the ink stages in between do not affect those lines.
    NormaliseJab(J, a, b, na, nb, nJ);
    r.Lines.push_back(Reals("CXYZ : ", na, nb, nJ, separator));
    TLutInks inks{};
    // Without a current transform the inks stay 0 and the remaining lines are still produced.
    if (CurrentGamutTransform) GamutTransformLookup(*CurrentGamutTransform, inks, na, nb, nJ);
    int32_t K = inks[InkK], C = inks[InkC], M = inks[InkM], Y = inks[InkY], O = inks[InkO], G = inks[InkG];
    r.Lines.push_back(Ints("INK     : ", {K, C, M, Y, O, G}));
    // Black generation runs before the ink limit, and both change their arguments in place, so
    // each line has to be written before the next stage. O and G do not take part in this step and
    // are left out of its line.
    ApplyBlackGeneration(C, M, Y, K);
    r.Lines.push_back(Ints("INK-BG: ", {K, C, M, Y}));
    ApplyInkLimit(C, M, Y, K, O, G);
    r.Lines.push_back(Ints("INK-LM: ", {K, C, M, Y, O, G}));
    double X, Yv, Z, L, la, lb;
    CompensatedNormJabToXYZ(na, nb, nJ, X, Yv, Z);
    r.Lines.push_back(Reals("XYZ  : ", X, Yv, Z, separator));
    XYZToLab(X, Yv, Z, L, la, lb);
    r.Lines.push_back(Reals("LAB  : ", L, la, lb, separator));
    // These are the values after the limit and before the curves, in the order K, C, M, Y, O, G
    // that the bars expect.
    const int32_t limited[6] = {K, C, M, Y, O, G};
    char hex[96];
    // The masks keep each ink to two hex digits. With six such fields and a signed 32-bit decimal,
    // the text stays well within the buffer.
    std::snprintf(hex, sizeof hex, "%.2X,%.2X,%.2X,%.2X,%.2X,%.2X,C,0,0,0,%d", unsigned(K & 0xFF),
                  unsigned(C & 0xFF), unsigned(M & 0xFF), unsigned(Y & 0xFF), unsigned(O & 0xFF),
                  unsigned(G & 0xFF), colour);
    r.Lines.push_back(hex);
    // The curves take inverted values, where 255 means no ink: an ink of 200 goes in as 55. The
    // results are inverted back for the line. The two extra channels are passed as no ink and are
    // not reported.
    int32_t pk = 255 - K, pc = 255 - C, pm = 255 - M, py = 255 - Y, po = 255 - O, pg = 255 - G;
    int32_t pr = 255, pb = 255;
    ApplyCurves(pc, pm, py, pk, po, pg, pr, pb);
    r.Lines.push_back(Ints("INK-RW: ", {255 - pk, 255 - pc, 255 - pm, 255 - py, 255 - po, 255 - pg}));
    for (int k = 0; k < 6; ++k) r.Inks[k] = limited[k];
    return r;
}

TInspectPoints InspectPoints(int32_t colour) {
    double J, a, b;
    RGBToJab(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, J, a, b);
    NeutraliseBlackCast(J, a, b);
    const TSpherical s = LabToSpherical(J, a, b);
    TInspectPoints p{};
    // The position uses the hue of the colour before mapping, the same hue at which both plane
    // points are then computed.
    p.HuePosition = HueSliderPosition(s.Hue);
    double C = std::sqrt(a * a + b * b);
    AdjustLightnessChroma(J, C, s.Hue);
    p.Adjusted = {C, J};
    a = C * std::cos(s.Hue);
    b = C * std::sin(s.Hue);
    // Must follow the copy into Adjusted, since it overwrites J, a and b.
    CompressToPrinterGamut(J, a, b);
    p.Compressed = {std::sqrt(a * a + b * b), J};
    p.CompressedColour = JabColour(J, a, b);
    return p;
}

// Unlike InspectPoints, this skips the lightness and chroma stage and compresses the given point
// as it stands.
TLCPoint CompressedPlanePoint(double chroma, double lightness, double hue) {
    double J = lightness, a = chroma * std::cos(hue), b = chroma * std::sin(hue);
    CompressToPrinterGamut(J, a, b);
    return {std::sqrt(a * a + b * b), J};
}

uint32_t PlaneColourAt(double chroma, double lightness, double hue, bool compress) {
    double J = lightness, a = chroma * std::cos(hue), b = chroma * std::sin(hue);
    // Without compression the point is coloured directly, and a result outside the RGB range is
    // held per channel.
    if (compress) CompressToPrinterGamut(J, a, b);
    return JabColour(J, a, b);
}

}  // namespace zk350
