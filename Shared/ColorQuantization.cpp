/*
 * Sorts colours into an octree, one bit of each channel per level, and averages each leaf into a
 * palette entry. An insertion adds at most one leaf; AddColor then folds interior nodes into
 * leaves, deepest level first, until the count fits the maximum. The per-level lists in reducible_
 * hold the interior nodes, so a fold finds its node without walking the tree. Exporting only reads
 * the sums, so more colours can be added afterwards.
 */
#include "Shared/ColorQuantization.h"

#include <stdexcept>
#include <vector>

#include "Platform/Bitmap.h"

namespace zk350 {

TOctreeNode::TOctreeNode(int level, int colourBits, int32_t& leafCount,
                         std::array<TOctreeNode*, kOctreeLevels>& reducible)
    : Leaf(level == colourBits) {
    if (Leaf) {
        ++leafCount;
    } else {
        // Interior levels run from 0 to colourBits - 1, at most 7, which keeps this index within
        // the array.
        NextReducible = reducible[level];
        reducible[level] = this;
    }
}

TOctreeNode::~TOctreeNode() {
    for (TOctreeNode* child : Children) delete child;
}

TColorQuantizer::TColorQuantizer(int32_t maxColors, int32_t colourBits)
    : maxColors_(maxColors), colourBits_(colourBits) {
    if (colourBits < 1 || colourBits > kOctreeLevels)
        throw std::invalid_argument("TColorQuantizer: colour bits must be 1 to 8");
    if (maxColors < 1) throw std::invalid_argument("TColorQuantizer: at least one colour");
}

TColorQuantizer::~TColorQuantizer() { FreeSubtree(root_); }

void TColorQuantizer::FreeSubtree(TOctreeNode*& node) {
    delete node;
    node = nullptr;
}

void TColorQuantizer::InsertColor(uint8_t r, uint8_t g, uint8_t b) {
    TOctreeNode** slot = &root_;
    for (int level = 0;; ++level) {
        if (!*slot) *slot = new TOctreeNode(level, colourBits_, leafCount_, reducible_);
        TOctreeNode* node = *slot;
        if (node->Leaf) {
            ++node->PixelCount;
            node->RedSum += r;
            node->GreenSum += g;
            node->BlueSum += b;
            return;
        }
        // Level 0 takes the top bit of each channel, level 1 the next. For r = 200, g = 100, b =
        // 50 the bits at level 0 are 1, 0, 0 (child 4) and at level 1 they are 1, 1, 0 (child 6).
        const int shift = 7 - level;
        const int child = 4 * ((r >> shift) & 1) + 2 * ((g >> shift) & 1) + ((b >> shift) & 1);
        slot = &node->Children[child];
    }
}

void TColorQuantizer::MergeDeepestNode() {
    // Taking the deepest non-empty list ensures that the node's children are all leaves, since an
    // interior child would be in a deeper list. Their sums are therefore complete.
    int level = colourBits_ - 1;
    while (level > 0 && !reducible_[level]) --level;
    TOctreeNode* node = reducible_[level];
    if (!node) return;  // only a leaf root is left
    reducible_[level] = node->NextReducible;
    node->NextReducible = nullptr;
    int64_t red = 0, green = 0, blue = 0;
    int32_t merged = 0;
    for (TOctreeNode*& child : node->Children) {
        if (!child) continue;
        red += child->RedSum;
        green += child->GreenSum;
        blue += child->BlueSum;
        node->PixelCount += child->PixelCount;
        FreeSubtree(child);
        ++merged;
    }
    node->Leaf = true;
    node->RedSum = red;
    node->GreenSum = green;
    node->BlueSum = blue;
    // The children go and the node itself becomes a leaf: three children lower the count by 2, a
    // single child by 0. That is why AddColor repeats the fold in a loop.
    leafCount_ -= merged - 1;
}

void TColorQuantizer::AddColor(uint8_t r, uint8_t g, uint8_t b) {
    InsertColor(r, g, b);
    while (leafCount_ > maxColors_) MergeDeepestNode();
}

void TColorQuantizer::ScanBitmap(const ZkBitmap* bitmap) {
    if (!DescribesBitmap(bitmap)) return;
    constexpr int32_t kLimit = 1 << 20;
    if (bitmap->Width >= kLimit || bitmap->Height >= kLimit)
        throw std::invalid_argument("TColorQuantizer: bitmap too large");
    const int32_t w = bitmap->Width;
    if (bitmap->BitsPerPixel == 24) {
        // Stored rows are read in place.
        for (int32_t y = 0; y < bitmap->Height; ++y) {
            const uint8_t* p = RowOf(*bitmap, y);
            for (int32_t x = 0; x < w; ++x, p += 3) AddColor(p[2], p[1], p[0]);
        }
        return;
    }
    if (bitmap->BitsPerPixel > 8) return;  // 16 and 32 bits feed nothing
    std::vector<uint8_t> row(static_cast<size_t>(DibStride(w, 24)));
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        ReadRowAs24(*bitmap, y, row.data());
        const uint8_t* p = row.data();
        for (int32_t x = 0; x < w; ++x, p += 3) AddColor(p[2], p[1], p[0]);
    }
}

void TColorQuantizer::CollectLeaves(const TOctreeNode* node, uint32_t* destination,
                                    int32_t& written) const {
    if (node->Leaf) {
        // InsertColor alone does not prune, so the tree can hold more leaves than the maximum;
        // this keeps the writes within maxColors_ entries.
        if (written >= maxColors_) return;
        uint32_t entry = 0;
        if (node->PixelCount > 0) {
            const int64_t n = node->PixelCount;
            entry = static_cast<uint32_t>(node->BlueSum / n) |
                    static_cast<uint32_t>(node->GreenSum / n) << 8 |
                    static_cast<uint32_t>(node->RedSum / n) << 16;
        }
        destination[written++] = entry;
        return;
    }
    for (const TOctreeNode* child : node->Children)
        if (child) CollectLeaves(child, destination, written);
}

int32_t TColorQuantizer::ExportPalette(uint32_t* destination) const {
    int32_t written = 0;
    if (root_ && destination) CollectLeaves(root_, destination, written);
    return written;
}

}  // namespace zk350
