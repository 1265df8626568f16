#pragma once
// The gamut mapping editor's boundary commands over the module-wide grids,
// the paper white and black point: opening a profile's boundary, rebuilding
// the source gamut, smoothing, the polar form, storing the boundary, and the
// chroma peaks plot.

#include <functional>
#include <string>
#include <vector>

namespace zk350 {

class TGamutGrid;

// The profile's WhitePoint (a white with Yn not above 0 or not finite keeps
// the default), BlackPoint (a value that is not finite reads 0) and GBD
// section into PaperWhite, PaperBlackPoint, PrinterGamut and PrinterBlackL.
// A file that cannot be read changes nothing and throws; a damaged GBD
// leaves the sphere of radius 5 with black 50 and throws its reason.
void OpenProfileBoundary(const std::string& path);

// The smoothing commands: rows 0..20 of the pass, each repeated while it
// moves a cell; `processEvents` runs after every pass. After 60 s of the
// clock (TickMs) the command stops with "Assertion failure". True when any
// pass moved a cell.
enum class TSmoothing { HueRows, ElevationColumns };
inline constexpr const char* kSmoothingTimeoutText = "Assertion failure";
constexpr int kSmoothingLimitMs = 60000;
constexpr int kDefaultMinAngle = -45;
bool SmoothGamut(TGamutGrid& grid, TSmoothing kind, int minAngleDegrees,
                 const std::function<void()>& processEvents);
// The same loop over any pass (true when the pass moved a cell of the row).
bool SmoothRows(const std::function<bool(int row)>& pass, const std::function<void()>& processEvents);

// A minimum angle typed by the user: a whole number (blanks around it
// allowed); throws for anything else.
int ParseMinAngle(const std::string& text);

// Every cell into its own segment, then its polar form from L, a, b.
void RecalcPolar(TGamutGrid& grid);

// PrinterGamut with PrinterBlackL as the profile's GBD section; every other
// line of the file stays. An empty path is refused.
void SaveProfileBoundary(const std::string& path);

// "Test Black": the paper white as the L*a*b* reference white, then the
// viewing conditions set up again.
void UsePaperWhiteAsLabWhite();

// "Set BP crt": SourceBlackL from the text (0 <= value < 75, which keeps the
// lightness stage finite for any brightness), then the mapped source gamut
// rebuilt. Throws for a text that is no number or out of that range.
inline constexpr double kMaxSourceBlackL = 75;
void SetSourceBlackFromText(const std::string& text);

// "H1": the largest chroma over rows 1..19 of both gamuts at each whole
// degree 0..359.
struct TChromaPeaks {
    std::vector<double> Printer, Source;
};
TChromaPeaks ChromaPeaksPerDegree();

}  // namespace zk350
