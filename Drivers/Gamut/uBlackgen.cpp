#include "Drivers/Gamut/uBlackgen.h"

#include <algorithm>
#include <cmath>

namespace zk350 {

TGcrSettings CurrentGcr{};

const TGcrSettings GcrPresets[kGcrPresetCount] = {
    {0.0, 0.5, 0.0, 1.0, 1020, 1},   // "Total BG (all CMY, no K)"
    {0.15, 0.7, 0.4, 1.0, 1020, 1},  // "Heavy BG (more CMY)"
    {0.4, 0.5, 0.7, 1.0, 1020, 1},   // "Standard Mode"
    {0.6, 0.5, 0.8, 0.6, 1020, 1},   // "Light BG (small CMY)"
    {1.0, 0.5, 1.0, 0.0, 1020, 1},   // "No BG ( K only)"
};

namespace {
constexpr TGcrSettings kStartupGcr{0.0, 0.5, 1.0, 1.0, 1020, 1};

double UnitValue(double v, double fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

void InitGcrPresets() { CurrentGcr = kStartupGcr; }

TGcrSettings UsableGcr(const TGcrSettings& g) {
    TGcrSettings u = g;
    u.BeginAt = UnitValue(g.BeginAt, kStartupGcr.BeginAt);
    u.Smoothing = UnitValue(g.Smoothing, kStartupGcr.Smoothing);
    u.FullAt = UnitValue(g.FullAt, kStartupGcr.FullAt);
    u.Effect = UnitValue(g.Effect, kStartupGcr.Effect);
    u.InkLimit = std::clamp<int32_t>(g.InkLimit, 255, 1020);
    return u;
}

void SetCurrentGcr(const TGcrSettings& g) { CurrentGcr = UsableGcr(g); }

void ResetGcr() {
    CurrentGcr.BeginAt = 0.0;
    CurrentGcr.Smoothing = 0.0;
    CurrentGcr.FullAt = 1.0;
    CurrentGcr.Effect = 1.0;
    CurrentGcr.Mode = 1;
}

bool SameGcr(const TGcrSettings& a, const TGcrSettings& b) {
    // Profiles hold the curve values as singles, so a preset taken from a
    // profile differs from the preset's doubles below single precision.
    auto same = [](double x, double y) { return static_cast<float>(x) == static_cast<float>(y); };
    return same(a.BeginAt, b.BeginAt) && same(a.Smoothing, b.Smoothing) &&
           same(a.FullAt, b.FullAt) && same(a.Effect, b.Effect) && a.Mode == b.Mode;
}

double GcrCurveOf(const TGcrSettings& g, double x) {
    if (x >= g.FullAt) return g.Effect;
    if (x <= g.BeginAt) return 0.0;
    // A smoothing of 0 makes the transition a step; ln of values above 0 only.
    const double e = g.Smoothing <= 0.0 ? 999.0 : std::log(g.Smoothing) / std::log(0.5);
    const double d = g.FullAt - g.BeginAt;
    if (d == 0.0) return g.Effect / 2.0;
    return g.Effect * std::pow((x - g.BeginAt) / d, e);
}

}  // namespace zk350
