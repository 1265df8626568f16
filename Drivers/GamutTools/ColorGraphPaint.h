#pragma once
// The colour-specific parameter graph: parameters 6 (red) and 0 (black) of a
// GMA set's twelve hue sectors over the hue circle, and the hue strip under
// it. Coordinates in the paint box's own pixels.

#include "Platform/GdiCanvas.h"
#include "zk350/plugin.h"

namespace zk350 {

// x of a hue angle in degrees in a box W wide: round(A x W / 360).
int ColorGraphX(double degrees, int width);
// y of a parameter value in a box H high: H / 2 - round(H x 0.5 x v); +1 is
// the top edge (0) and -1 the bottom edge (H; one below the last row when H
// is odd the other way round).
int ColorGraphY(double value, int height);

// The graph `P1`; nothing is drawn in a box with a side of 0.
void PaintColorGraph(TGdiCanvas& canvas, const TGMASettings& gma, int selectedHue);
// The hue strip `PHUE`: hue 2 pi x / W at elevation 15 degrees and radius 100.
void PaintHueStrip(TGdiCanvas& canvas);

}  // namespace zk350
