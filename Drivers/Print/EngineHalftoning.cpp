#include "Drivers/Print/EngineHalftoning.h"

#include <stdexcept>

namespace zk350 {
namespace {

// Stands in until the halftoning unit is wired in: every row operation fails
// loudly instead of sending unscreened planes.
class TMissingHalftoning final : public TEngineHalftoning {
public:
    [[noreturn]] static void Missing() {
        throw std::logic_error("The halftoning unit is not available");
    }
    void BuildLevelTables(int32_t, int32_t, int32_t) override {}
    void SetActiveLevels(bool) override {}
    void UseChannelScreen(int32_t) override {}
    void SetScreenCoordinates(uint32_t, uint32_t) override {}
    void Dither(TDitherRoutine, uint8_t*, int32_t*, int32_t, int32_t, int32_t, int32_t) override {
        Missing();
    }
    void SplitTwoInks(uint8_t*, uint8_t*, int32_t, int32_t) override { Missing(); }
    void SplitThreeInks(uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t) override { Missing(); }
    int32_t PackPlane(uint8_t*, int32_t, int32_t) override { Missing(); }
    int32_t PackBitsEncode(const uint8_t*, uint8_t*, int32_t) override { Missing(); }
};

}  // namespace

TEngineHalftoning& ModuleHalftoning() {
    static TMissingHalftoning halftoning;
    return halftoning;
}

}  // namespace zk350
