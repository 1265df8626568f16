#pragma once
// What a print engine takes from the halftoning unit: level tables, the dither
// routines with their screen state, the ink splits, bit packing and PackBits.
// The engine reaches them only through this seam, so the row pipeline can be
// run against a recording stand-in.

#include <cstdint>

namespace zk350 {

enum class TDitherRoutine : int32_t { ScreenRow, DiffuseRow };

class TEngineHalftoning {
public:
    virtual ~TEngineHalftoning() = default;

    virtual void BuildLevelTables(int32_t method, int32_t levelsA, int32_t levelsB) = 0;
    // Which level table the dither routines read: A (false) or B (true).
    virtual void SetActiveLevels(bool tableB) = 0;
    // Method 5: when the channel's slot holds a screen, it becomes the screen in use.
    virtual void UseChannelScreen(int32_t channel) = 0;
    // Loads the module-wide screen coordinates before a dither call.
    virtual void SetScreenCoordinates(uint32_t u, uint32_t v) = 0;
    // Runs the routine (DiffuseRow or ScreenRow) in place on the plane.
    virtual void Dither(TDitherRoutine routine, uint8_t* plane, int32_t* errorRow,
                        int32_t direction, int32_t cosStep, int32_t sinStep, int32_t width) = 0;
    // Error diffusion of several planes in order, each with level table B
    // where tableB[i] is set, else A: as Dither with DiffuseRow on each in
    // turn; the module's unit does them in one pass.
    virtual void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[],
                                 const bool tableB[], int32_t count, int32_t direction,
                                 int32_t width) {
        for (int32_t i = 0; i < count; ++i) {
            SetActiveLevels(tableB[i]);
            Dither(TDitherRoutine::DiffuseRow, planes[i], errorRows[i], direction, 0, 0, width);
        }
    }
    virtual void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t last, int32_t bits) = 0;
    virtual void SplitThreeInks(uint8_t* main, uint8_t* second, uint8_t* third, int32_t last,
                                int32_t bits) = 0;
    // Returns the index of the last packed byte.
    virtual int32_t PackPlane(uint8_t* plane, int32_t last, int32_t bits) = 0;
    // Returns the index of the last byte written.
    virtual int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination,
                                   int32_t lastIndex) = 0;
};

// The module's halftoning unit.
TEngineHalftoning& ModuleHalftoning();

}  // namespace zk350
