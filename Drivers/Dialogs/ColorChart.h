#pragma once
// Colour charts of one hue: 20 lightness rows by 16 chroma columns out to
// just beyond the printer's most saturated colour at that hue, drawn for the
// screen or Lab-encoded for a print, with the spot colour list of its patches.

#include <array>
#include <string>
#include <vector>

#include "Platform/Bitmap.h"

namespace zk350 {

struct TNamedHue {
    const char* Name;
    double Hue;  // degrees
};
inline constexpr std::array<TNamedHue, 12> ColorChartHues{{
    {"Maroon", 6.97},  {"Red", 27.1},    {"Orange", 47.78}, {"Yellow", 102.64},
    {"Lime", 136.7},   {"Green", 147.19}, {"Jade", 160.76},  {"Cyan", 197.87},
    {"Aqua", 244.56},  {"Blue", 263.37},  {"Purple", 295.47}, {"Magenta", 336.81},
}};

// The largest chroma of the chart built last.
extern double ColorChartMaxChroma;

inline constexpr int kChartRows = 20;
inline constexpr int kChartColumns = 16;

struct TChartGeometry {
    int Pitch;  // u
    int Side;   // s, patches are square
};
TChartGeometry ChartGeometry(int width);

// A new 24-bit chart of width x height for the hue (radians). With `list`,
// the spot list's 323 lines are appended to it. Lab encoded: the background
// and patches carry Lab codes (L* x 2.55, a* + 128, b* + 128); otherwise
// screen colours on white. Texts are black either way.
BitmapPtr BuildColorChart(int width, int height, const std::string& name, double hue,
                          std::vector<std::string>* list, bool labEncoded);

// The table hue nearest to `degrees` round the circle; the first on a tie.
int NearestNamedHue(double degrees);

// The marker's column on a strip `width` pixels wide, and the hue of a
// column (held within the strip), in whole degrees.
int HueToStripX(double degrees, int width);
int StripXToHue(int x, int width);

// A name that can only name a file in its folder: not empty, no '/', '\',
// "..", control characters, no '.' in front.
bool IsPlainFileName(const std::string& name);

// Writes the lines, each ended by CR LF, through a temporary file that
// replaces the old one only when whole; false when it cannot be written.
bool SaveSpotList(const std::string& path, const std::vector<std::string>& lines);

}  // namespace zk350
