/*
 * Holds one replaceable callback and calls it only while it is set.
 */
#include "Drivers/GamutTools/SoftProofHooks.h"

namespace zk350 {

std::function<void()> SoftProofPreviewRepaint;

void RepaintSoftProofPreview() {
    if (SoftProofPreviewRepaint) SoftProofPreviewRepaint();
}

}  // namespace zk350
