#pragma once
// A halftoning stand-in that records what the engine asks of it. It leaves
// the plane values as they are, "packs" every plane to its first three bytes
// and copies them through the encoder, so each plane's bytes show up in the
// stream unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "Drivers/Print/EngineHalftoning.h"
#include "Drivers/Print/TPrintEngine.h"

namespace zk350::test {

class RecordingHalftoning final : public TEngineHalftoning {
public:
    struct DitherCall {
        int plane;
        bool tableB;
        int screenSlot;  // last UseChannelScreen, -1 none
        uint32_t u, v;
        TDitherRoutine routine;
        int32_t direction, cosStep, sinStep, width;
        bool hasErrorRow;
    };
    struct LevelCall {
        int32_t method, a, b;
    };

    // The planes whose pointers identify the dither and split calls.
    const TPlaneBuffers* planes = nullptr;
    std::vector<LevelCall> levels;
    std::vector<DitherCall> dithers;
    std::vector<std::string> splits;  // e.g. "2:1>4" or "3:1>4,6"
    std::vector<int32_t> packLast;    // `last` given to PackPlane

    int PlaneOf(const uint8_t* p) const {
        for (int i = 0; i < kMaxPlanes; ++i)
            if (planes && !planes->PlaneRows[i].empty() && planes->PlaneRows[i].data() == p) return i;
        return -1;
    }

    void BuildLevelTables(int32_t method, int32_t a, int32_t b) override {
        levels.push_back({method, a, b});
    }
    void SetActiveLevels(bool b) override { tableB = b; }
    void UseChannelScreen(int32_t channel) override { slot = channel; }
    void SetScreenCoordinates(uint32_t u, uint32_t v) override {
        screenU = u;
        screenV = v;
    }
    void Dither(TDitherRoutine routine, uint8_t* plane, int32_t* err, int32_t direction,
                int32_t cosStep, int32_t sinStep, int32_t width) override {
        dithers.push_back({PlaneOf(plane), tableB, slot, screenU, screenV, routine, direction,
                           cosStep, sinStep, width, err != nullptr});
    }
    void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t, int32_t bits) override {
        splits.push_back(std::to_string(bits) + ":" + std::to_string(PlaneOf(main)) + ">" +
                         std::to_string(PlaneOf(light)));
    }
    void SplitThreeInks(uint8_t* main, uint8_t* second, uint8_t* third, int32_t,
                        int32_t bits) override {
        splits.push_back(std::to_string(bits) + ":" + std::to_string(PlaneOf(main)) + ">" +
                         std::to_string(PlaneOf(second)) + "," + std::to_string(PlaneOf(third)));
    }
    int32_t PackPlane(uint8_t*, int32_t last, int32_t) override {
        packLast.push_back(last);
        return 2;
    }
    int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination, int32_t last) override {
        for (int32_t i = 0; i <= last; ++i) destination[i] = source[i];
        return last;
    }

private:
    bool tableB = false;
    int slot = -1;
    uint32_t screenU = 0, screenV = 0;
};

}  // namespace zk350::test
