// Halftoning of ink rows into dot levels, ink splitting, bit packing and
// PackBits. Plain C++ over byte buffers: the print engine and the dither
// preview call these once per plane and row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zk350 {

// A threshold screen holds t(a, b) at byte a x 256 + b.
inline constexpr int kScreenSide = 256;
inline constexpr size_t kScreenBytes = 65536;
inline constexpr int kMaxChannels = 8;
inline constexpr int kMaxNoiseAmount = 128;

// For error diffusion: LevelValue[i] is the plane value of the level nearest
// to i and LevelCode[i] its dot level. For screens: LevelValue[i] is the
// fraction (0..255) between two levels and LevelCode[i] the darker of them.
struct TLevelTable {
    int32_t LevelValue[256];
    int32_t LevelCode[256];
};

enum class TActiveLevels : uint8_t { A, B };

// Derived forms of the screen that the fast screening keeps (ScreenRowFast).
struct TScreenCaches;

struct TChannelScreen {
    std::unique_ptr<uint8_t[]> Thresholds;  // kScreenBytes, or none
    int32_t Width = 255;
    int32_t Height = 255;
};

// Seedable generator for the noise table and the per-call start index.
class TNoiseRandom {
public:
    explicit TNoiseRandom(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    // Uniform in 0..bound-1 (bound >= 1).
    uint32_t Below(uint32_t bound);

private:
    uint64_t State_ = 0;
    uint64_t Inc_ = 0;
};

// The unit's module-wide state. One instance (`Halftone()`); one job or one
// dither preview uses it at a time, on the calling thread.
struct THalftoneState {
    THalftoneState();

    int32_t NoiseTable[256];
    int32_t ClampTable[770];  // entry v at index v + 256, v = -256..513
    TLevelTable LevelTableA;
    TLevelTable LevelTableB;
    TActiveLevels ActiveLevels = TActiveLevels::A;
    alignas(64) uint8_t BuiltinScreen[kScreenBytes];
    const uint8_t* ScreenMatrix = nullptr;
    int32_t ScreenWidth = 16;
    int32_t ScreenHeight = 16;
    TChannelScreen ChannelScreens[kMaxChannels];
    uint32_t ScreenU = 0;
    uint32_t ScreenV = 0;
    TNoiseRandom Random;
    // Counts changes of the screen (matrix, extent or thresholds), so that
    // what the fast screening derived from it is made again.
    uint64_t ScreenGeneration = 0;
    std::shared_ptr<TScreenCaches> ScreenCaches;

    void ScreenChanged() { ++ScreenGeneration; }

    const TLevelTable& Active() const {
        return ActiveLevels == TActiveLevels::A ? LevelTableA : LevelTableB;
    }
    int32_t Clamp(int32_t v) const { return ClampTable[v + 256]; }
};

THalftoneState& Halftone();

// Fixes the generator so a test or a preview can repeat its noise.
void SeedHalftoneRandom(uint64_t seed);

// Entry i := a uniform integer in -n..n, n held to 0..kMaxNoiseAmount; then
// fills the clamp table.
void BuildNoiseTable(int32_t amplitude);
void BuildDiffusionLevels(int32_t levels, TLevelTable& table);
void BuildScreenLevels(int32_t levels, TLevelTable& table);
void BuildLevelTables(int32_t method, int32_t levelsA, int32_t levelsB);
// Releases the channel screens and makes the 16 x 16 Bayer matrix the screen.
void BuildBayerMatrix();
// Makes channel slot n's thresholds the screen; false when the slot is empty.
bool SelectChannelScreen(int channel);

// The common dither signature. src and dst may be the same plane. err needs
// width + 2 entries and is read by `DiffuseRow` only; direction is read by
// `DiffuseRow` only, the steps (angle x 65536) by `ScreenRow` only.
using TDitherRowFunction = void (*)(const uint8_t* src, uint8_t* dst, int32_t* err,
                                int32_t direction, int32_t cosStep, int32_t sinStep,
                                int32_t width);
void DiffuseRow(const uint8_t* src, uint8_t* dst, int32_t* err, int32_t direction,
                int32_t cosStep, int32_t sinStep, int32_t width);
void ScreenRow(const uint8_t* src, uint8_t* dst, int32_t* err, int32_t direction,
               int32_t cosStep, int32_t sinStep, int32_t width);

// Error diffusion of several planes of one row: exactly `DiffuseRow` on each
// present plane in turn (in place, with its error row, the same random draws
// in plane order), with level table B where tableB[i] is set and A otherwise
// (the active table for all when tableB is null). A plane or error row that
// is missing is left alone and draws nothing, as `DiffuseRow` does. The
// planes' independent error chains run side by side in vector lanes; tables
// the lanes cannot hold take `DiffuseRow` itself.
void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[], int32_t count,
                     int32_t direction, int32_t width, const bool* tableB = nullptr);

// Ink splits over pixels 0..last of the main plane; bits is 1 or 2.
void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t last, int32_t bits);
void SplitThreeInks(uint8_t* main, uint8_t* second, uint8_t* third, int32_t last,
                    int32_t bits);

// Trims and packs pixels 0..last in place (the plane needs 8 spare zero bytes
// past last); returns the index of the last packed byte, -1 when last < 0.
int32_t PackPlane(uint8_t* plane, int32_t last, int32_t bits);

// Bytes a PackBits stream of count source bytes can take at most.
constexpr size_t PackBitsBound(size_t count) { return count * 128 / 127 + 1; }

// Encodes source bytes 0..lastIndex into destination (PackBitsBound(lastIndex
// + 1) bytes); returns the index of the last byte written, -1 when
// lastIndex < 0 (nothing written).
int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination, int32_t lastIndex);

}  // namespace zk350
