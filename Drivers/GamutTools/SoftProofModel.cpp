/*
 * Keeps the soft-proof state that other code shares, and offers helper functions that work on
 * their arguments alone and do not touch that state. The print-mode functions scan the same
 * numbered profile sections upward: one lists them, and the other two lead from a description or
 * an intent back to the first matching section name. The rest turns positions, hues and widths
 * into texts, indexes and numbers.
 */
#include "Drivers/GamutTools/SoftProofModel.h"

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Platform/IniFile.h"
#include "Platform/Rounding.h"

namespace zk350 {

TGMASettings LoadedGMA{};
int32_t SelectedSector = 0;
int32_t SelectedHueDegrees = 0;

// Cutting at the first " [" keeps numbers from piling up: "Proof [2]" with 5 becomes "Proof [5]".
std::string NumberedName(const std::string& name, int n) {
    std::string base = name;
    if (const size_t at = base.find(" ["); at != std::string::npos) base.erase(at);
    return base + " [" + std::to_string(n) + "]";
}

BitmapPtr MakeTestChart() {
    BitmapPtr chart = MakeBitmap(80, 320, 24);
    auto put = [&](int x, int y, int r, int g, int b) {
        uint8_t* px = RowOf(*chart, y) + 3 * x;
        // A 24-bit pixel is stored in the order blue, green, red.
        px[0] = static_cast<uint8_t>(b);
        px[1] = static_cast<uint8_t>(g);
        px[2] = static_cast<uint8_t>(r);
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                // For i = 1, j = 2, k = 3 the patch starts at x = 20, y = 20 * 11 = 220 and has
                // the colour (85, 170, 255).
                const int left = 20 * i, top = 20 * (4 * j + k);
                for (int y = top; y < top + 20; ++y)
                    for (int x = left; x < left + 20; ++x) {
                        const bool edge = x == left || x == left + 19 || y == top || y == top + 19;
                        if (edge)
                            put(x, y, 0, 0, 0);
                        else
                            put(x, y, i * 255 / 3, j * 255 / 3, k * 255 / 3);
                    }
            }
    return chart;
}

std::vector<TPrintMode> ReadPrintModes(const TBigIniFile& profile) {
    std::vector<TPrintMode> modes;
    for (int n = 0; n <= kLastPrintModeSection; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        const std::string desc = profile.ReadString(section, kGmaKeyDesc, "");
        // A missing section also reads as empty, so gaps in the numbering are skipped and do not
        // end the scan.
        if (desc.empty()) continue;
        modes.push_back({desc, section, profile.ReadInteger(section, kGmaKeyIntent, -1)});
    }
    return modes;
}

std::string PrintModeSectionByDesc(const TBigIniFile& profile, const std::string& desc) {
    for (int n = 0; n <= kLastPrintModeSection; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        // Without the existence test, an empty description would match the first number that has
        // no section.
        if (profile.SectionExists(section) && profile.ReadString(section, kGmaKeyDesc, "") == desc)
            return section;
    }
    return {};
}

std::string PrintModeSectionByIntent(const TBigIniFile& profile, int32_t intent) {
    for (int n = 0; n <= kLastPrintModeSection; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        // A missing section would read as -1, so without the existence test a search for -1 could
        // return a name that is not in the profile.
        if (profile.SectionExists(section) && profile.ReadInteger(section, kGmaKeyIntent, -1) == intent)
            return section;
    }
    return {};
}

std::string IntentStatusText(int32_t intent) {
    const std::string name = RenderingIntentName(intent);
    return "Intent: " + std::to_string(intent) + (name.empty() ? "" : " " + name);
}

// The difference does not wrap at 2 pi: with a sector at 0, a hue of 6.2 counts as 6.2 away from
// it. A hue that is no number fails every comparison and gives sector 0.
int NearestHueSector(const TGMASettings& g, double hue) {
    int best = 0;
    double bestDiff = std::fabs(hue - g.Sectors[0].Angle);
    for (int s = 1; s < kHueSectorCount; ++s) {
        const double d = std::fabs(hue - g.Sectors[s].Angle);
        if (d < bestDiff) {
            best = s;
            bestDiff = d;
        }
    }
    return best;
}

std::string HueShiftMarkerText(int position) { return std::to_string(position / 2) + " Deg."; }

std::string GammaLabelText(int position) {
    // The formula would give 25 at position 0. Position 50 gives 150 / 2 + 25 = 100.
    if (position == 0) return "100 %";
    return std::to_string(3 * position / 2 + 25) + " %";
}

TNudge NudgePosition(int position, int nudge, bool more) {
    // From 95, a step of 10 more gives 105, held to 100 with a beep. A step that lands exactly on
    // 100 beeps too.
    const int p = std::clamp(more ? position + nudge : position - nudge, 0, 100);
    return {p, p == 0 || p == 100};
}

// The divisor is 50 mm in inches, 50 / 25.4. A width of 600 gives 304.8, hence 305.
int32_t ThumbnailDpi(int32_t width) { return RoundHalfEven(width / 1.968503937007874); }

int SliderPosition(double value, int lo, int hi) {
    const double scaled = 100 * value;
    // No number would fail both limit tests below and reach the rounding, which has no whole
    // number for it.
    if (std::isnan(scaled)) return std::clamp(0, lo, hi);
    // The limits are tested while the value is still a double, so a huge one does not overflow the
    // conversion to int.
    if (scaled <= lo) return lo;
    if (scaled >= hi) return hi;
    return std::clamp(RoundHalfEven(scaled), lo, hi);
}

}  // namespace zk350
