#pragma once
// What the tools ask of the soft-proof window while it is open: it sets the
// hook when it opens and clears it when it closes.

#include <functional>

namespace zk350 {

// Paints the soft-proof preview again at once; empty while no soft-proof
// window is open.
extern std::function<void()> SoftProofPreviewRepaint;

// Runs the hook when one is set.
void RepaintSoftProofPreview();

}  // namespace zk350
