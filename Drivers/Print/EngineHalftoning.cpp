/*
 * Adapts the halftoning unit's free functions to the interface the print engine calls. The adapter
 * has no data of its own: the active level table and the screen coordinates go into the shared
 * state behind Halftone(), so they stay set between calls. Dither takes neither as an argument, so
 * both are set before it runs.
 */
#include "Drivers/Print/EngineHalftoning.h"

#include "Drivers/Print/uprintUtils.h"

namespace zk350 {
namespace {

// The engine's seam onto the module-wide halftoning state.
class TModuleHalftoning final : public TEngineHalftoning {
public:
    // The zk350:: qualifier is needed here and below: inside the class the plain name finds this
    // method, which would then call itself without end.
    void BuildLevelTables(int32_t method, int32_t levelsA, int32_t levelsB) override {
        zk350::BuildLevelTables(method, levelsA, levelsB);
    }
    void SetActiveLevels(bool tableB) override {
        Halftone().ActiveLevels = tableB ? TActiveLevels::B : TActiveLevels::A;
    }
    void UseChannelScreen(int32_t channel) override { SelectChannelScreen(channel); }
    void SetScreenCoordinates(uint32_t u, uint32_t v) override {
        Halftone().ScreenU = u;
        Halftone().ScreenV = v;
    }
    void Dither(TDitherRoutine routine, uint8_t* plane, int32_t* errorRow, int32_t direction,
                int32_t cosStep, int32_t sinStep, int32_t width) override {
        // Any routine other than DiffuseRow runs ScreenRow.
        const TDitherRowFunction row =
            routine == TDitherRoutine::DiffuseRow ? zk350::DiffuseRow : zk350::ScreenRow;
        // The plane is both source and destination, so its input values are overwritten.
        row(plane, plane, errorRow, direction, cosStep, sinStep, width);
    }
    void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[], const bool tableB[],
                         int32_t count, int32_t direction, int32_t width) override {
        zk350::DiffuseChannels(planes, errorRows, count, direction, width, tableB);
    }
    void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t last, int32_t bits) override {
        zk350::SplitTwoInks(main, light, last, bits);
    }
    void SplitThreeInks(uint8_t* main, uint8_t* second, uint8_t* third, int32_t last,
                        int32_t bits) override {
        zk350::SplitThreeInks(main, second, third, last, bits);
    }
    int32_t PackPlane(uint8_t* plane, int32_t last, int32_t bits) override {
        return zk350::PackPlane(plane, last, bits);
    }
    int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination,
                           int32_t lastIndex) override {
        return zk350::PackBitsEncode(source, destination, lastIndex);
    }
};

}  // namespace

TEngineHalftoning& ModuleHalftoning() {
    // Built on the first call; later calls return the same object.
    static TModuleHalftoning halftoning;
    return halftoning;
}

}  // namespace zk350
