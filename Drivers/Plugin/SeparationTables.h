// The job's per-ink separation tables: one 65 x 65 x 65 byte table per ink in
// ink order, holding stored ink values (255 = no ink), built when an RGB or
// Lab job is prepared and kept in a disk cache.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace zk350 {

struct TGamutMapping;
struct TGamutTransform;

constexpr int32_t kLutGridPoints = 65;
constexpr int32_t kLutCells = kLutGridPoints * kLutGridPoints * kLutGridPoints;  // 274625

// Byte of cell (i, j, k) in a table.
constexpr int32_t LutCell(int32_t i, int32_t j, int32_t k) { return i * 4225 + j * 65 + k; }

// The first ChannelCount of the job are allocated, the others are none.
extern std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

// Worker threads of a table build; 0 takes one per processor. The tables are
// the same bytes for every count.
extern int32_t LutBuildThreads;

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
// and FillLutCellGeneric write.
std::array<uint8_t, 8> ProfileCellInks(int32_t Value1, int32_t Value2, int32_t Value3, bool IsLab);
// The same through the given mapping and lookup table, for the build's workers.
std::array<uint8_t, 8> ProfileCellInks(const TGamutMapping& Mapping, const TGamutTransform* Lut,
                                       int32_t Value1, int32_t Value2, int32_t Value3, bool IsLab);
std::array<uint8_t, 8> GenericCellInks(int32_t R, int32_t G, int32_t B);

// Runs Fill(i, j, k) for every cell of the 65^3 grid on Threads workers
// (0: one per processor), k innermost; Plane(i) is called on the calling
// thread once the planes before i are done, for i = 0..64 in order. A failure
// in a worker stops the others and is thrown here once all have stopped.
void ForEachLutCell(const std::function<void(int32_t, int32_t, int32_t)>& Fill, int32_t Threads,
                    const std::function<void(int32_t)>& Plane);

// The cache key of the tables the block and the module's colour state make
// for InkCount inks in InputMode: the block's profile path, GMA set and
// black-generation record from the start value, then what else shapes them.
uint32_t LutCacheHash(int32_t InputMode, int32_t InkCount);

}  // namespace zk350
