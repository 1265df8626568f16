#pragma once
// The black-generation record: working record, presets and curve. `ResetGcr`,
// which the unit ULUT declares, lives here beside the record it resets.

#include "zk350/plugin.h"

namespace zk350 {

// The working record that the ink pipeline reads.
extern TGcrSettings CurrentGcr;

constexpr int kGcrPresetCount = 5;
extern const TGcrSettings GcrPresets[kGcrPresetCount];

// The rows of GcrPresets.
constexpr int kGcrPresetTotal = 0;     // "Total BG (all CMY, no K)"
constexpr int kGcrPresetHeavy = 1;     // "Heavy BG (more CMY)"
constexpr int kGcrPresetStandard = 2;  // "Standard Mode"
constexpr int kGcrPresetLight = 3;     // "Light BG (small CMY)"
constexpr int kGcrPresetNone = 4;      // "No BG ( K only)"

// The unit's start-up step: CurrentGcr gets its start-up values.
void InitGcrPresets();

// CurrentGcr := BeginAt 0, Smoothing 0, FullAt 1, Effect 1, Mode 1; the ink
// limit is kept.
void ResetGcr();

// A record from outside (a settings block, a profile, a host) as the working
// record may hold it: BeginAt, Smoothing, FullAt and Effect held to 0..1 (a
// value that is not a number takes the start-up record's), InkLimit to
// 255..1020.
TGcrSettings UsableGcr(const TGcrSettings& g);
// CurrentGcr := UsableGcr(g).
void SetCurrentGcr(const TGcrSettings& g);

// Same curve values (at single precision) and mode; the ink limit is not compared.
bool SameGcr(const TGcrSettings& a, const TGcrSettings& b);

// A new 24-bit picture of CurrentGcr, owned by the caller (DeleteBitmap):
// its curve, where it begins and ends, and what black generation makes of
// each black in cyan, magenta, yellow and black; null for a side below 1.
ZkBitmap* DrawGcrGraph(int32_t Width, int32_t Height);

// The curve of `g` at lightness x in 0..1.
double GcrCurveOf(const TGcrSettings& g, double x);
// The curve of CurrentGcr.
inline double GcrCurve(double x) { return GcrCurveOf(CurrentGcr, x); }

}  // namespace zk350
