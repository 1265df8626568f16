// The job's per-ink separation tables: one 65 x 65 x 65 byte table per ink in
// ink order, holding stored ink values (255 = no ink), built when an RGB or
// Lab job is prepared and kept in a disk cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "zk350/plugin.h"

namespace zk350 {

constexpr int32_t kLutGridPoints = 65;
constexpr int32_t kLutCells = kLutGridPoints * kLutGridPoints * kLutGridPoints;  // 274625

// Byte of cell (i, j, k) in a table.
constexpr int32_t LutCell(int32_t i, int32_t j, int32_t k) { return i * 4225 + j * 65 + k; }

// The first ChannelCount of the job are allocated, the others are none.
extern std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

// Worker threads of a table build; 0 takes one per processor. The tables are
// the same bytes for every count. Starts as the environment says.
extern int32_t LutBuildThreads;

// The environment variable that sets LutBuildThreads when the module starts.
inline constexpr const char* kLutBuildThreadsVariable = "ZK350_LUT_BUILD_THREADS";
// Its value: a whole number of 0 or more; unset, empty or anything else is 0.
int32_t LutBuildThreadsFromEnvironment();

// One copy of every input a table build reads, taken on the host's thread
// once the profile is loaded with its lookup table. The workers read nothing
// else, so a host call in between cannot change what they read, and the
// cache key is the hash of the copy itself, so no input can be missed.
struct TLutBuildSnapshot {
    int32_t InputMode = 0;
    int32_t InkCount = 0;
    bool Generic = false;     // RGB cells without the profile
    std::string ProfilePath;  // the block's text
    TGMASettings Gma{};       // the job's set, DISSABLED as the job options make it
    TGcrSettings Gcr{};
    TInkCurves Curves{};
    TBlackGenTables BlackGen{};
    bool LCMapEnabled = false;
    TGamutGrid PrinterGamut;
    TGamutGrid MappedSourceGamut;
    float PrinterBlackL = 0, SourceBlackL = 0, MappedSourceBlackL = 0;
    std::unique_ptr<const TGamutTransform> Lut;  // none without one
    TSourceConversion Source{};
    uint32_t Key = 0;  // the cache key: the hash of everything above

    bool IsLab() const { return InputMode == 2; }
    TGamutMapping Mapping() const;
    TInkAdjustment Adjustment() const;
    // Hands each hashed part to Part(bytes, length) in key order: the profile
    // path's characters, the GMA set, the black-generation record, then the
    // rest. The key is their hash from LutHashStart.
    void ForEachKeyPart(const std::function<void(const void*, size_t)>& Part) const;
};

// InkCount x 10 + InputMode, and 1 more for Lab.
uint32_t LutHashStart(int32_t InputMode, int32_t InkCount);

// The snapshot of the module's records for a build of InkCount tables.
TLutBuildSnapshot TakeLutBuildSnapshot(int32_t InputMode, int32_t InkCount);

// The stored values (K, C, M, Y, O, G, R, B) of cell (i, j, k) of the
// snapshot's tables, and of its white cells.
std::array<uint8_t, 8> SnapshotCellInks(const TLutBuildSnapshot& S, int32_t i, int32_t j,
                                        int32_t k);
std::array<uint8_t, 8> SnapshotWhiteInks(const TLutBuildSnapshot& S);

// Prepares the tables for a job: frees the old ones and takes the block's
// black-generation record as the working one; for input modes 1 (RGB) and 2
// (Lab) reads the tables from the cache or builds them through the profile.
void BuildColorLUT(int32_t InputMode, int32_t InkCount);

// Releases all eight tables; safe when none exist.
void FreeColorLUT();

// The cell fillers. Each writes the stored ink values of one colour into cell
// (i, j, k) of tables K, C, M, Y, then O, G when InkCount >= 6, then R, B
// when InkCount >= 8 (tables that do not exist are skipped). They read the
// colour state only, so cells may be filled on several threads at once.
void FillLutCellFromProfile(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t Value1,
                            int32_t Value2, int32_t Value3, bool IsLab);
void FillLutCellGeneric(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t R, int32_t G,
                        int32_t B);
void FillLutCellFromInkCode(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t V1,
                            int32_t V2, int32_t V3, int32_t Mode);

// The eight stored values (K, C, M, Y, O, G, R, B) that FillLutCellFromProfile
// and FillLutCellGeneric write, from the module's records.
std::array<uint8_t, 8> ProfileCellInks(int32_t Value1, int32_t Value2, int32_t Value3, bool IsLab);
std::array<uint8_t, 8> GenericCellInks(int32_t R, int32_t G, int32_t B);

// Runs Fill(i, j, k) for every cell of the 65^3 grid on Threads workers
// (0: one per processor), k innermost; Plane(i) is called on the calling
// thread once the planes before i are done, for i = 0..64 in order. A failure
// in a worker stops the others and is thrown here once all have stopped.
void ForEachLutCell(const std::function<void(int32_t, int32_t, int32_t)>& Fill, int32_t Threads,
                    const std::function<void(int32_t)>& Plane);

}  // namespace zk350
