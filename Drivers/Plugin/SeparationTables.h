// The job's per-ink separation tables: one 65 x 65 x 65 byte table per ink in
// ink order, holding stored ink values (255 = no ink).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace zk350 {

constexpr int32_t kLutGridPoints = 65;
constexpr int32_t kLutCells = kLutGridPoints * kLutGridPoints * kLutGridPoints;  // 274625

// Byte of cell (i, j, k) in a table.
constexpr int32_t LutCell(int32_t i, int32_t j, int32_t k) { return i * 4225 + j * 65 + k; }

// The first ChannelCount of the job are allocated, the others are none.
extern std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

// Prepares the tables for a job: frees the old ones and takes the block's
// black-generation record as the working one; RGB and Lab jobs (input modes
// 1 and 2) need tables.
void BuildColorLUT(int32_t InputMode, int32_t InkCount);

// Releases all eight tables; safe when none exist.
void FreeColorLUT();

}  // namespace zk350
