/*
 * Converts display figures to whole scroll-bar positions and back, and decides which monitor
 * section an added entry goes to. The conversions to positions clamp to the bar's range, so a
 * round trip can lose precision. The list functions work on the items LoadMonitorList returns,
 * where an item's index and its section number can differ.
 */
#include "Drivers/GamutTools/CalibrationModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Platform/IniFile.h"
#include "Platform/Rounding.h"

namespace zk350 {

int FieldBrightnessPosition(double FB) {
    // Written as a negated test so that a value that is not a number also ends here.
    if (!(FB > 0)) return kFBMin;
    // The upper limit is applied before rounding, so even an infinite brightness yields 99. A
    // brightness of 100 gives 46.
    const auto p = TryRoundHalfEven(std::min(10 * std::log(FB), double(kFBMax - 1)));
    return std::clamp(p.value_or(kFBMin), kFBMin, kFBMax);
}

int FlareRatioPosition(double FR) {
    const auto p = TryRoundHalfEven(1000 * FR);
    return std::clamp(p.value_or(0), kFRMin, kFRMax);
}

int GammaBarPosition(double gamma) {
    const double p = std::clamp(std::pow(0.5, 1 / gamma), 0.0, 1.0);
    const auto level = TryRoundHalfEven(255 * p);
    // Gamma 0 needs its own test: its power comes out as 0, which would otherwise be clamped to
    // position 1. A gamma of 2.2 gives 186.
    if (!level || !(gamma != 0)) return 128;
    return std::clamp(*level, kGammaMin, kGammaMax);
}

// The level must lie in 1..254, because 255 makes the divisor 0 and level 0 has no finite
// logarithm.
double GammaFromLevel(int level) { return std::log(0.5) / std::log(level / 255.0); }

double FieldBrightnessFromPosition(int position) { return std::exp(position / 10.0); }

double FlareRatioFromPosition(int position) { return position / 1000.0; }

int MinusStep(int position) { return position >= 2 ? position - 2 : -1; }

// With a maximum of 100, position 96 steps to 98, while 97 gives no step.
int PlusStep(int position, int maximum) { return position + 3 < maximum ? position + 2 : -1; }

std::vector<TMonitorListItem> LoadMonitorList(const std::string& file) {
    std::vector<TMonitorListItem> items;
    try {
        const TBigIniFile ini(file);
        for (int n = 0; n <= kHighestListedMonitor; ++n) {
            const std::string desc = ini.ReadString("MON_" + std::to_string(n), "DESC", "");
            if (!desc.empty()) items.push_back({n, desc});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Monitor list not read from %s: %s\n", file.c_str(), e.what());
        // Drops items gathered before the failure, so a partial list is never returned.
        items.clear();
    }
    return items;
}

std::string AddProposal(const std::vector<TMonitorListItem>& items, int selected) {
    if (selected > 0 && selected < static_cast<int>(items.size())) return items[selected].Text;
    return "Untitled" + std::to_string(items.size() + 1);
}

TAddTarget AddTarget(const std::vector<TMonitorListItem>& items, int selected, const std::string& answer) {
    if (selected > 0 && selected < static_cast<int>(items.size()) && answer == items[selected].Text)
        return {items[selected].Section, false};
    // Gaps are not filled: sections 0, 2 and 5 give 6. Starting at -1 makes an empty list give 0.
    int highest = -1;
    for (const TMonitorListItem& i : items) highest = std::max(highest, i.Section);
    return {highest + 1, true};
}

}  // namespace zk350
