#pragma once
// Octree colour quantizer: reduces the colours of a bitmap to at most a given
// number of representative colours, pruning the tree while pixels arrive so it
// never holds more than that number + 1 leaves.

#include <array>
#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

constexpr int kOctreeLevels = 8;

class TOctreeNode {
public:
    // A leaf when level equals colourBits; a leaf raises leafCount, any other
    // node goes to the head of its level's reducible list.
    TOctreeNode(int level, int colourBits, int32_t& leafCount,
                std::array<TOctreeNode*, kOctreeLevels>& reducible);
    ~TOctreeNode();  // destroys the children
    TOctreeNode(const TOctreeNode&) = delete;
    TOctreeNode& operator=(const TOctreeNode&) = delete;

    bool Leaf;
    int32_t PixelCount = 0;
    // 64-bit: an image of many bright pixels would overflow 32-bit sums.
    int64_t RedSum = 0;
    int64_t GreenSum = 0;
    int64_t BlueSum = 0;
    TOctreeNode* NextReducible = nullptr;
    std::array<TOctreeNode*, 8> Children{};
};

class TColorQuantizer {
public:
    // Throws std::invalid_argument for colour bits outside 1..8 or fewer than
    // one colour.
    TColorQuantizer(int32_t maxColors, int32_t colourBits);
    ~TColorQuantizer();
    TColorQuantizer(const TColorQuantizer&) = delete;
    TColorQuantizer& operator=(const TColorQuantizer&) = delete;

    // Feeds every pixel of a 1, 4, 8 or 24-bit bitmap, rows in stored order,
    // each from left to right; other depths and handles that describe no
    // bitmap feed nothing. Throws std::invalid_argument for a side of 2^20
    // pixels or more.
    void ScanBitmap(const ZkBitmap* bitmap);
    // One colour, then the tree is pruned back to the maximum.
    void AddColor(uint8_t r, uint8_t g, uint8_t b);
    void InsertColor(uint8_t r, uint8_t g, uint8_t b);
    void MergeDeepestNode();
    // One (blue, green, red, 0) entry per leaf in depth-first order, children
    // 0 to 7; entries beyond the leaf count are left untouched. Returns the
    // number of entries written (at most the maximum colours).
    int32_t ExportPalette(uint32_t* destination) const;

    int32_t LeafCount() const { return leafCount_; }
    int32_t MaxColors() const { return maxColors_; }

private:
    void CollectLeaves(const TOctreeNode* node, uint32_t* destination, int32_t& written) const;
    static void FreeSubtree(TOctreeNode*& node);

    TOctreeNode* root_ = nullptr;
    int32_t leafCount_ = 0;
    std::array<TOctreeNode*, kOctreeLevels> reducible_{};
    int32_t maxColors_;
    int32_t colourBits_;
};

}  // namespace zk350
