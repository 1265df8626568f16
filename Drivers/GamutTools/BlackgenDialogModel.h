// What the black-generation dialog computes, apart from its window: the ink
// limit as a percentage, which preset a combo item names, the status text,
// and the lines of its graph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zk350/plugin.h"

namespace zk350 {

// The combo's items, in order.
inline constexpr std::array<const char*, 6> kGcrDialogPresetItems = {
    "Current Settings",    "Standard Mode",       "No BG ( K only)",
    "Light BG (small CMY)", "Heavy BG (more CMY)", "Total BG (all CMY, no K)"};

// The index into GcrPresets that combo item `item` names; -1 for item 0
// ("Current Settings") and for anything that names no preset.
int32_t GcrPresetOfItem(int32_t item);

// The ink limit (255 per full channel) as the dialog shows it, and back.
double InkLimitPercent(int32_t InkLimit);
int32_t InkLimitFromPercent(double Percent);

// "Black Channel Value: ...%  Ink Value: ...%" for a point of the graph.
std::string GcrGraphStatusText(int32_t X, int32_t Y);

struct GraphPoint {
    int32_t x, y;
    bool operator==(const GraphPoint&) const = default;
};

// The graph of record `g` on a 255 x 256 box: where black generation begins
// and ends, its curve (starting at the top-left corner), and the yellow,
// magenta, cyan and black amounts black generation makes of each grey
// (through FoldBlack, so with the tables of the loaded profile).
struct GcrDialogGraph {
    int32_t BeginX = 0;     // round(255 BeginAt)
    int32_t FullX = 0;      // round(255 FullAt)
    int32_t EffectTop = 0;  // 255 - round(255 Effect)
    std::vector<GraphPoint> Curve;             // 257 points: (0, 0), then i = 0..255
    std::array<std::vector<GraphPoint>, 4> Inks;  // yellow, magenta, cyan, black; 256 each
};
GcrDialogGraph MakeGcrDialogGraph(const TGcrSettings& g);

// The two colour keys' hints: the lines of each joined by CR LF.
std::string BlueAreaHint();
std::string YellowAreaHint();

}  // namespace zk350
