/*
 * Backs the editor's boundary commands, which work on module-wide grids, white and black points.
 * Opening a profile publishes its white and black first and then fills the printer grid; storing
 * writes that grid back with the matching black lightness. Smoothing is one row loop that takes
 * its pass as a function, so both directions share the repeat rule and the time limit. Changing
 * the reference white or the source black is followed at once by the set-up that uses the new
 * value.
 */
#include "Drivers/GamutTools/GamutBoundaryTools.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GmaDerivations.h"
#include "Drivers/GamutTools/GmaEditorModel.h"
#include "Platform/Clock.h"
#include "Platform/IniFile.h"
#include "Platform/NumberFormat.h"

namespace zk350 {

namespace {

// Empty text and text that does not parse both give the fallback. Finiteness is not tested here,
// so callers must check the result.
double ReadReal(const TBigIniFile& ini, const char* section, const char* key, double fallback) {
    const std::string text = ini.ReadString(section, key, "");
    double v = 0;
    if (text.empty() || !ParseProfileReal(text, v)) return fallback;
    return v;
}

// Once a first non-blank exists the backward search must find one too. For a tab, "-45" and a
// blank, first is 1 and last is 3, so three characters are kept.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void OpenProfileBoundary(const std::string& path) {
    const TBigIniFile ini(path);
    const double xn = ReadReal(ini, "WhitePoint", "Xn", kDefaultPaperWhite[0]);
    const double yn = ReadReal(ini, "WhitePoint", "Yn", kDefaultPaperWhite[1]);
    const double zn = ReadReal(ini, "WhitePoint", "Zn", kDefaultPaperWhite[2]);
    TTriple white = kDefaultPaperWhite;
    // The white is scaled to Y = 1: Xn 48, Yn 50, Zn 40 become 0.96, 1, 0.8. The quotients are
    // tested as well because a tiny Yn can push them to infinity.
    if (yn > 0 && std::isfinite(yn) && std::isfinite(xn / yn) && std::isfinite(zn / yn))
        white = {xn / yn, 1.0, zn / yn};
    TTriple black{};
    const char* keys[3] = {"Xn", "Yn", "Zn"};
    for (int i = 0; i < 3; ++i) {
        const double v = ReadReal(ini, "BlackPoint", keys[i], 0);
        black[i] = std::isfinite(v) ? v : 0.0;
    }
    // Both points were built in locals, so an exception while reading leaves the globals
    // untouched. From here they stand even if the boundary load below throws.
    PaperWhite = white;
    PaperBlackPoint = black;
    TGamutDescriptor d;
    // The loader works directly on the module's grid; the black lightness comes back in the
    // descriptor and has to be copied out afterwards.
    d.Grid = &PrinterGamut;
    try {
        LoadGamutFromIni(path, d);
    } catch (const GamutStreamError&) {
        // This black belongs to the replacement sphere left by a damaged section. Other exception
        // types pass through without changing PrinterBlackL.
        PrinterBlackL = 50.0f;
        throw;
    }
    PrinterBlackL = d.BlackL;
}

bool SmoothGamut(TGamutGrid& grid, TSmoothing kind, int minAngleDegrees,
                 const std::function<void()>& processEvents) {
    const float threshold = static_cast<float>(minAngleDegrees * kGbdPi / 180.0);
    return SmoothRows(
        [&](int row) {
            return kind == TSmoothing::HueRows ? SmoothHueRow(row, grid, threshold)
                                               : SmoothElevationColumn(row, grid, threshold);
        },
        processEvents);
}

// A row is repeated until its pass reports no movement, and the loop does not return to it later.
// A timeout throws from the middle of the work, so cells already moved stay moved.
bool SmoothRows(const std::function<bool(int row)>& pass, const std::function<void()>& processEvents) {
    const int64_t deadline = TickMs() + kSmoothingLimitMs;
    bool movedAny = false;
    for (int row = 0; row <= kGbdMaxIndex;) {
        const bool moved = pass(row);
        movedAny = movedAny || moved;
        if (processEvents) processEvents();
        // Tested after the events have run, so time spent in the callback counts towards the
        // limit.
        if (TickMs() >= deadline) throw std::runtime_error(kSmoothingTimeoutText);
        if (!moved) ++row;
    }
    return movedAny;
}

int ParseMinAngle(const std::string& text) {
    const std::string t = Trimmed(text);
    int value = 0;
    const char* end = t.data() + t.size();
    // std::from_chars does not accept a leading plus, so it is stepped over: "+30" is parsed from
    // the 3. The end pointer test refuses trailing text such as "30x", and the error code covers
    // overflow.
    const auto r = std::from_chars(t.data() + (!t.empty() && t[0] == '+'), end, value);
    if (t.empty() || r.ec != std::errc() || r.ptr != end)
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return value;
}

void RecalcPolar(TGamutGrid& grid) {
    if (!grid.Allocated()) return;
    for (int i = 0; i < kGbdSegments; ++i) {
        for (int j = 0; j < kGbdSegments; ++j) {
            // The clamp must come before the conversion, otherwise the polar form would describe
            // the position the cell had before it was moved.
            ClampCellToSegment(i, j, grid);
            TGamutCell& c = grid.Cell(i, j);
            const TSpherical s = LabToSpherical(c.L, c.A, c.B);
            c.Hue = static_cast<float>(s.Hue);
            c.Elevation = static_cast<float>(s.Elevation);
            c.Radius = static_cast<float>(s.Radius);
        }
    }
}

void SaveProfileBoundary(const std::string& path) {
    CheckProfilePath(path);
    TGamutDescriptor d;
    d.Grid = &PrinterGamut;
    d.BlackL = PrinterBlackL;
    SaveGamutToIni(path, d);
}

void UsePaperWhiteAsLabWhite() {
    SourceSpace.LabWhite = PaperWhite;
    SetupViewingConditions();
}

void SetSourceBlackFromText(const std::string& text) {
    double v = 0;
    if (!ParseUserNumber(text, v)) throw std::invalid_argument("'" + text + "' is not a valid floating point value");
    // The negated form also refuses NaN, for which both comparisons are false. Exactly 75 is
    // refused too.
    if (!(v >= 0 && v < kMaxSourceBlackL))
        throw std::invalid_argument("The black point must be at least 0 and below 75");
    SourceBlackL = static_cast<float>(v);
    MapSourceGamut();
}

// Index d is the hue in whole degrees, so entry 90 is taken at about 1.571 radians. Both vectors
// have 360 entries even when a grid is not allocated; its peaks are then 0.
TChromaPeaks ChromaPeaksPerDegree() {
    TChromaPeaks peaks;
    peaks.Printer.resize(360);
    peaks.Source.resize(360);
    for (int d = 0; d < 360; ++d) {
        const double h = d * kGbdPi / 180.0;
        peaks.Printer[d] = CuspAtHue(PrinterGamut, h, 1, 19).C;
        peaks.Source[d] = CuspAtHue(SourceGamut, h, 1, 19).C;
    }
    return peaks;
}

}  // namespace zk350
