#pragma once
// Compiled lookup tables (.LUT): for a 65 x 65 x 65 grid in normalised
// appearance coordinates (a, b, J), the amounts of the six process inks.
// A table is read whole and interpolated trilinearly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Drivers/Gamut/InkOrder.h"

namespace zk350 {

inline constexpr int kLutGridSize = 65;
inline constexpr size_t kLutHeaderSize = 104;
inline constexpr size_t kLutNodeSize = 8;
inline constexpr size_t kLutNodeCount = 274625;  // 65^3
inline constexpr size_t kLutNodesSize = kLutNodeCount * kLutNodeSize;
inline constexpr size_t kLutFileSize = kLutHeaderSize + kLutNodesSize;  // 2,197,104
inline constexpr int32_t kLutFormatTag = 567;
static_assert(kLutNodesSize == 2197000 && kLutFileSize == 2197104);

// A node and a lookup's result hold the first six inks: K, C, M, Y, O, G.
inline constexpr int kLutInkCount = InkG + 1;

using TLutInks = std::array<uint8_t, kLutInkCount>;

struct TGamutTransform {
    uint8_t Valid = 0;  // the header's format tag was 567
    std::array<uint8_t, kLutHeaderSize> Header{};
    std::array<uint8_t, kLutNodesSize> Nodes{};
};

// Byte offset of node (ia, ib, iJ) among the nodes: a slowest, J fastest.
constexpr size_t LutNodeOffset(int ia, int ib, int iJ) {
    return ((static_cast<size_t>(ia) * kLutGridSize + ib) * kLutGridSize + iJ) * kLutNodeSize;
}

// A lookup-table file that cannot be used; the text says why.
class ELookupTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new block, all zero, not valid.
std::unique_ptr<TGamutTransform> NewGamutTransform();
// Reads a table. Only a regular file of exactly kLutFileSize bytes with the
// format tag 567 is taken; anything else throws ELookupTableError.
std::unique_ptr<TGamutTransform> LoadGamutTransform(const std::string& FileName);
void FreeGamutTransform(std::unique_ptr<TGamutTransform>& T);

// Interpolated inks for one normalised colour (as NormaliseJab gives it).
// An invalid table gives six zeros. Coordinates are held to [-1, 1] (a value
// that is not a number counts as 0), so no index leaves the grid.
void GamutTransformLookup(const TGamutTransform& T, TLutInks& Inks, double na, double nb,
                          double nJ);

}  // namespace zk350
