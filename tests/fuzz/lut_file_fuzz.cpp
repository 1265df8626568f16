// Lookup-table files. The input gives the header, a length change and the
// node bytes (repeated over the whole grid), then colours to look up.
// Holds: a file is taken exactly when it has the table's length and format
// tag, and then holds the file's bytes; a lookup gives, for every ink, a
// value between the least and the greatest of the eight nodes about the
// colour, and a node's own value at a node; an invalid table gives zeros.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "FuzzSupport.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

// The grid cell about one normalised coordinate, worked out on its own:
// held to [-1, 1], a value that is no number as 0.
void Enclosing(double x, int& lo, int& hi) {
    if (std::isnan(x)) x = 0;
    x = std::clamp(x, -1.0, 1.0);
    const double g = (x + 1) * 32;
    lo = std::min(static_cast<int>(std::floor(g)), 64);
    hi = std::min(lo + 1, 64);
}

double Coordinate(Input& in) {
    switch (in.Byte() % 4) {
    case 0: return (in.Range(0, 64) - 32) / 32.0;  // a node
    case 1: return in.Take<double>();              // anything, NaN and infinities included
    default: return in.Range(-40000, 40000) / 32768.0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string file = fuzz::FreshFolder("lut") + "table.lut";
    static std::vector<uint8_t> image(kLutFileSize + 64);

    Input in(data, size);
    const bool ownTag = in.Bool();
    const int lengthChange = in.Bool() ? in.Range(-3, 3) : 0;
    std::vector<uint8_t> header = in.Bytes(kLutHeaderSize);
    header.resize(kLutHeaderSize, 0);
    if (!ownTag) std::memcpy(header.data(), &kLutFormatTag, 4);
    const int lookups = in.Byte() % 8;
    std::vector<double> colours;
    for (int k = 0; k < 3 * lookups; ++k) colours.push_back(Coordinate(in));
    std::vector<uint8_t> nodes = in.Rest();
    if (nodes.empty()) nodes.push_back(0);

    const size_t length = kLutFileSize + lengthChange;
    std::memcpy(image.data(), header.data(), kLutHeaderSize);
    // The node bytes repeated: one copy, then doubling copies of what is there.
    const size_t first = std::min(nodes.size(), length - kLutHeaderSize);
    std::memcpy(image.data() + kLutHeaderSize, nodes.data(), first);
    for (size_t filled = first; kLutHeaderSize + filled < length;) {
        const size_t n =
            std::min(filled / nodes.size() * nodes.size(), length - kLutHeaderSize - filled);
        std::memcpy(image.data() + kLutHeaderSize + filled, image.data() + kLutHeaderSize, n);
        filled += n;
    }
    fuzz::WriteFile(file, image.data(), length);

    int32_t tag;
    std::memcpy(&tag, header.data(), 4);
    const bool usable = length == kLutFileSize && tag == kLutFormatTag;
    std::unique_ptr<TGamutTransform> t;
    try {
        t = LoadGamutTransform(file);
    } catch (const ELookupTableError&) {
        FUZZ_CHECK(!usable, "a table of the right length and tag was refused");
        t = NewGamutTransform();
    }
    FUZZ_CHECK(!t->Valid || usable, "a table of " + std::to_string(length) + " bytes and tag " +
                                        std::to_string(tag) + " was taken");
    if (t->Valid) {
        FUZZ_CHECK(std::memcmp(t->Header.data(), image.data(), kLutHeaderSize) == 0,
                   "header differs");
        FUZZ_CHECK(std::memcmp(t->Nodes.data(), image.data() + kLutHeaderSize, kLutNodesSize) == 0,
                   "nodes differ from the file");
    }

    for (size_t k = 0; k + 2 < colours.size(); k += 3) {
        const double na = colours[k], nb = colours[k + 1], nJ = colours[k + 2];
        TLutInks inks;
        inks.fill(0xEE);
        GamutTransformLookup(*t, inks, na, nb, nJ);
        if (!t->Valid) {
            for (uint8_t v : inks) FUZZ_CHECK(v == 0, "an invalid table gave ink");
            continue;
        }
        int a[2], b[2], j[2];
        Enclosing(na, a[0], a[1]);
        Enclosing(nb, b[0], b[1]);
        Enclosing(nJ, j[0], j[1]);
        for (int ink = 0; ink < kLutInkCount; ++ink) {
            int lo = 255, hi = 0;
            for (int x = 0; x < 2; ++x)
                for (int y = 0; y < 2; ++y)
                    for (int z = 0; z < 2; ++z) {
                        const int v = t->Nodes[LutNodeOffset(a[x], b[y], j[z]) + ink];
                        lo = std::min(lo, v), hi = std::max(hi, v);
                    }
            FUZZ_CHECK(inks[ink] >= lo && inks[ink] <= hi,
                       "ink " + std::to_string(ink) + " = " + std::to_string(inks[ink]) +
                           " outside its nodes' " + std::to_string(lo) + ".." + std::to_string(hi));
            const bool atNode =
                na == (a[0] - 32) / 32.0 && nb == (b[0] - 32) / 32.0 && nJ == (j[0] - 32) / 32.0;
            if (atNode)
                FUZZ_CHECK(inks[ink] == t->Nodes[LutNodeOffset(a[0], b[0], j[0]) + ink],
                           "a lookup at a node is not the node");
        }
    }
    return 0;
}
