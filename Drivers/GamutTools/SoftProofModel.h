#pragma once
// The soft-proof window's state and rules that need no window: the set as
// last loaded, the selected hue, the print modes of a profile, the numbered
// thumbnail names, the test chart and slider texts.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Bitmap.h"
#include "zk350/plugin.h"

namespace zk350 {

class TBigIniFile;

// The set as last loaded into the soft-proof window.
extern TGMASettings LoadedGMA;
// Hue sector 0..11 of the selected colour, and its hue in whole degrees.
extern int32_t SelectedSector;
extern int32_t SelectedHueDegrees;

// The name with " [n]" appended; a " [" already in it is cut off there first.
std::string NumberedName(const std::string& name, int n);

// 80 x 320 pixels, 24 bits: 64 patches of 20 x 20 with black outlines; red
// level i, green j and blue k (0, 85, 170, 255) in column i, row 4 j + k.
BitmapPtr MakeTestChart();

struct TPrintMode {
    std::string Desc;
    std::string Section;  // "GMA_n"
    int32_t Intent = -1;  // RI#, -1 when missing
};
constexpr int kLastPrintModeSection = 20;
// The sections GMA_0 .. GMA_20 of a profile with a non-empty DESC, in order.
std::vector<TPrintMode> ReadPrintModes(const TBigIniFile& profile);
// The first section whose DESC is the text exactly, or "".
std::string PrintModeSectionByDesc(const TBigIniFile& profile, const std::string& desc);
// The first section whose RI# (-1 when missing) is the intent, or "".
std::string PrintModeSectionByIntent(const TBigIniFile& profile, int32_t intent);

// "Intent: n Name"; an intent without a name reads "Intent: n".
std::string IntentStatusText(int32_t intent);

// The sector whose angle is nearest the hue (radians, 0..2 pi) by the plain
// difference, sector 0 first and a later one only when strictly nearer.
int NearestHueSector(const TGMASettings& g, double hue);

// Text of the hue-shift marker: position div 2 " Deg." (toward zero).
std::string HueShiftMarkerText(int position);
// Text of the gamma slider: (3 p) div 2 + 25 " %", "100 %" at 0.
std::string GammaLabelText(int position);

// A Less or More step held within 0..100; beep when it ends at a limit.
struct TNudge {
    int Position;
    bool Beep;
};
TNudge NudgePosition(int position, int nudge, bool more);

// Resolution that prints a preview of this width 50 mm wide.
int32_t ThumbnailDpi(int32_t width);

// Slider position round(100 x value) held to lo..hi; a value that is no
// number shows 0 (held to the range).
int SliderPosition(double value, int lo, int hi);

}  // namespace zk350
