/*
 * Turns a black-generation record into the numbers, texts and point lists a dialog shows, without
 * touching any window. The graph takes its curve from the record passed in, not from the working
 * one, but folds black through the pipeline's current tables, so its ink lines also depend on the
 * loaded profile. Points use rows that grow downwards, which is why amounts appear as 255 minus a
 * value.
 */
#include "Drivers/GamutTools/BlackgenDialogModel.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {
namespace {

// Under the default rounding mode halves go to the even neighbour: 126.5 gives 126 and 127.5 gives
// 128.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The separator is added only once there is some text, so an empty first line would leave no
// trace.
std::string JoinLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

}  // namespace

// The table is indexed by combo position and must be kept in step with kGcrDialogPresetItems.
int32_t GcrPresetOfItem(int32_t item) {
    // The combo lists the presets in another order than GcrPresets holds them.
    constexpr int32_t kPresetOfItem[] = {-1,
                                         kGcrPresetStandard,
                                         kGcrPresetNone,
                                         kGcrPresetLight,
                                         kGcrPresetHeavy,
                                         kGcrPresetTotal};
    if (item < 0 || item >= static_cast<int32_t>(std::size(kPresetOfItem))) return -1;
    return kPresetOfItem[item];
}

double InkLimitPercent(int32_t InkLimit) { return InkLimit * 100.0 / 255.0; }

// Inverts InkLimitPercent up to rounding: a limit of 765 shows as 300 percent, and 300 percent
// gives 765 again.
int32_t InkLimitFromPercent(double Percent) { return Round(Percent * 2.55); }

std::string GcrGraphStatusText(int32_t X, int32_t Y) {
    char text[96];
    // Both coordinates count away from full ink, so X = 0 reads 100.00% and X = 255 reads 0.00%.
    std::snprintf(text, sizeof text, "Black Channel Value: %.2f%s  Ink Value: %.2f%s",
                  (255 - X) / 2.55, "%", (255 - Y) / 2.55, "%");
    return text;
}

GcrDialogGraph MakeGcrDialogGraph(const TGcrSettings& g) {
    GcrDialogGraph graph;
    graph.BeginX = Round(255 * g.BeginAt);
    graph.FullX = Round(255 * g.FullAt);
    graph.EffectTop = 255 - Round(255 * g.Effect);
    graph.Curve.reserve(257);
    // The extra corner point makes the polyline start with a vertical stroke down to the first
    // curve value.
    graph.Curve.push_back({0, 0});
    for (int32_t i = 0; i <= 255; ++i)
        graph.Curve.push_back({i, 255 - Round(255 * GcrCurveOf(g, i / 255.0))});
    for (auto& ink : graph.Inks) ink.reserve(256);
    for (int32_t j = 0; j <= 255; ++j) {
        // The black at j is 255 - j, and the curve gives the share handed to FoldBlack: j = 55 and
        // a curve value of 0.25 give k = 50 out of 200.
        const int32_t k = Round(GcrCurveOf(g, j / 255.0) * (255 - j));
        int32_t c = 0, m = 0, y = 0, black = k;
        FoldBlack(c, m, y, black);
        graph.Inks[0].push_back({j, 255 - y});
        graph.Inks[1].push_back({j, 255 - m});
        graph.Inks[2].push_back({j, 255 - c});
        // This is 255 minus the total black, which is the unfolded 255 - j - k plus what FoldBlack
        // left. With j = 55, k = 50 and 10 left, the black is 160 and the row 95.
        graph.Inks[3].push_back({j, j + k - black});
    }
    return graph;
}

std::string BlueAreaHint() {
    return JoinLines({"The blue area of the graph represents the range of ",
                      "black values that is comprised solely of black ink.", " ",
                      "There is no black generation in this area.", "  ",
                      "It is useful to set this value for the darker regions to ",
                      "minimize the amount of ink required for very dark", "colors."});
}

std::string YellowAreaHint() {
    return JoinLines({"The yllow area of the graph represents the range of ",
                      "black values that is comprised solely of neutral",
                      "combinations of cyan, magenta and yellow ink.", " ",
                      "There is total black generation in this area.", "  ",
                      "It is useful to set this value for the lighter regions to ",
                      "minimize the amount of black ink used in lighter",
                      "colors, as they can look dirty as a result of the",
                      "black specs, in contrast to the equivilant amount", "of CMY combinations."});
}

}  // namespace zk350
