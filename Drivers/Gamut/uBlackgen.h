#pragma once
// The black-generation record: working record, presets and curve. `ResetGcr`,
// which the unit ULUT declares, lives here beside the record it resets.

#include "zk350/plugin.h"

namespace zk350 {

// The working record that the ink pipeline reads.
extern TGcrSettings CurrentGcr;

constexpr int kGcrPresetCount = 5;
extern const TGcrSettings GcrPresets[kGcrPresetCount];

// The unit's start-up step: CurrentGcr gets its start-up values.
void InitGcrPresets();

// CurrentGcr := BeginAt 0, Smoothing 0, FullAt 1, Effect 1, Mode 1; the ink
// limit is kept.
void ResetGcr();

// Same curve values and mode; the ink limit is not compared.
bool SameGcr(const TGcrSettings& a, const TGcrSettings& b);

// The curve of `g` at lightness x in 0..1.
double GcrCurveOf(const TGcrSettings& g, double x);
// The curve of CurrentGcr.
inline double GcrCurve(double x) { return GcrCurveOf(CurrentGcr, x); }

}  // namespace zk350
