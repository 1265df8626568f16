// Makes the two built-in stochastic screens and writes them as a C++ table
// (Drivers/Print/BuiltinScreenData.inc):
//   FINEDITHER   128 x 128 dispersed dot, thresholds 1..255 (all 255 values),
//                ranked by void-and-cluster with a Gaussian filter;
//   FINEDITHER1  120 x 120 clustered stochastic dot, thresholds 0..252 in 100
//                steps: dot centres spread by best-candidate sampling, each
//                dot grown outward from its centre, all dots together.
// Everything is integer or fixed-seed, so a run gives the same bytes again.
//
//   make_screens [output file]      (default: standard output)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A small fixed-seed generator (SplitMix64), the same everywhere.
struct TSplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

int WrapDistance(int d, int size) {
    d = std::abs(d) % size;
    return std::min(d, size - d);
}

// Void-and-cluster ranking of a side x side torus: rank 0 is the most
// isolated dot, the last rank fills the last void.
std::vector<int> VoidAndClusterRanks(int side, double sigma, uint64_t seed) {
    const int n = side * side;
    // Integer kernel: sums stay exact, so ties break the same way everywhere.
    std::vector<int64_t> kernel(n);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = WrapDistance(x, side), dy = WrapDistance(y, side);
            kernel[y * side + x] =
                std::llround(1e9 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
        }
    std::vector<uint8_t> bits(n, 0);
    std::vector<int64_t> energy(n, 0);
    auto apply = [&](int p, int sign) {
        const int px = p % side, py = p / side;
        for (int y = 0; y < side; ++y) {
            const int ky = ((y - py) % side + side) % side;
            for (int x = 0; x < side; ++x) {
                const int kx = ((x - px) % side + side) % side;
                energy[y * side + x] += sign * kernel[ky * side + kx];
            }
        }
    };
    auto tightestCluster = [&](const std::vector<uint8_t>& b) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (b[i] && (best < 0 || energy[i] > energy[best])) best = i;
        return best;
    };
    auto largestVoid = [&](const std::vector<uint8_t>& b) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (!b[i] && (best < 0 || energy[i] < energy[best])) best = i;
        return best;
    };

    // Initial pattern: a tenth of the cells at random, then relaxed.
    TSplitMix rng{seed};
    int ones = 0;
    while (ones < n / 10) {
        const int p = rng.Below(n);
        if (!bits[p]) {
            bits[p] = 1;
            apply(p, +1);
            ++ones;
        }
    }
    for (;;) {
        const int cluster = tightestCluster(bits);
        bits[cluster] = 0;
        apply(cluster, -1);
        const int gap = largestVoid(bits);
        bits[gap] = 1;
        apply(gap, +1);
        if (gap == cluster) break;
    }
    const std::vector<uint8_t> start = bits;
    const std::vector<int64_t> startEnergy = energy;

    std::vector<int> rank(n, -1);
    for (int r = ones - 1; r >= 0; --r) {
        const int p = tightestCluster(bits);
        bits[p] = 0;
        apply(p, -1);
        rank[p] = r;
    }
    bits = start;
    energy = startEnergy;
    for (int r = ones; r < n; ++r) {
        const int p = largestVoid(bits);
        bits[p] = 1;
        apply(p, +1);
        rank[p] = r;
    }
    return rank;
}

// Clustered stochastic ranking: dot centres by best-candidate sampling; every
// cell joins its nearest centre and the cells are ranked by their distance
// to it relative to the size of the centre's area, so all dots grow at once.
std::vector<int> ClusteredStochasticRanks(int side, int centres, uint64_t seed) {
    TSplitMix rng{seed};
    std::vector<int> cx, cy;
    for (int c = 0; c < centres; ++c) {
        int bestX = 0, bestY = 0, bestD = -1;
        for (int k = 0; k < 24; ++k) {
            const int x = rng.Below(side), y = rng.Below(side);
            int nearest = side * side * 2;
            for (size_t i = 0; i < cx.size(); ++i) {
                const int dx = WrapDistance(x - cx[i], side), dy = WrapDistance(y - cy[i], side);
                nearest = std::min(nearest, dx * dx + dy * dy);
            }
            if (nearest > bestD) {
                bestD = nearest;
                bestX = x;
                bestY = y;
            }
        }
        cx.push_back(bestX);
        cy.push_back(bestY);
    }
    const int n = side * side;
    std::vector<int> owner(n), dist2(n);
    std::vector<int> area(centres, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int best = 0, bestD = side * side * 2;
            for (int c = 0; c < centres; ++c) {
                const int dx = WrapDistance(x - cx[c], side), dy = WrapDistance(y - cy[c], side);
                const int d = dx * dx + dy * dy;
                if (d < bestD) {
                    bestD = d;
                    best = c;
                }
            }
            owner[y * side + x] = best;
            dist2[y * side + x] = bestD;
            ++area[best];
        }
    // Key in fixed point: squared distance over the area (radius^2 ~ area),
    // then a fixed random order among equal keys.
    std::vector<int64_t> key(n);
    std::vector<uint32_t> tieBreak(n);
    for (int i = 0; i < n; ++i) {
        key[i] = (static_cast<int64_t>(dist2[i]) << 20) / std::max(area[owner[i]], 1);
        tieBreak[i] = static_cast<uint32_t>(rng.Next());
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (key[a] != key[b]) return key[a] < key[b];
        if (tieBreak[a] != tieBreak[b]) return tieBreak[a] < tieBreak[b];
        return a < b;
    });
    std::vector<int> rank(n);
    for (int r = 0; r < n; ++r) rank[order[r]] = r;
    return rank;
}

// The first dots to print have the highest thresholds. Cell (x, y) of the
// ranking is threshold t(a = y, b = x).
void WriteTable(FILE* out, const char* name, int side, const std::vector<uint8_t>& t) {
    std::fprintf(out, "constexpr int %sSide = %d;\n", name, side);
    std::fprintf(out, "constexpr uint8_t %s[%d * %d] = {\n", name, side, side);
    for (int i = 0; i < side * side; ++i) {
        std::fprintf(out, "%s%d,", i % 24 == 0 ? "    " : " ", t[i]);
        if (i % 24 == 23 || i + 1 == side * side) std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }

    const int fineSide = 128;
    const std::vector<int> fineRank = VoidAndClusterRanks(fineSide, 1.5, 0x5EED0128ull);
    std::vector<uint8_t> fine(fineSide * fineSide);
    for (int i = 0; i < fineSide * fineSide; ++i)
        fine[i] = static_cast<uint8_t>(255 - fineRank[i] * 255 / (fineSide * fineSide));

    const int clusterSide = 120;
    const std::vector<int> clusterRank = ClusteredStochasticRanks(clusterSide, 400, 0x5EED0120ull);
    std::vector<uint8_t> clustered(clusterSide * clusterSide);
    for (int i = 0; i < clusterSide * clusterSide; ++i) {
        const int step = 99 - clusterRank[i] * 100 / (clusterSide * clusterSide);  // 99..0
        clustered[i] = static_cast<uint8_t>((step * 252 + 49) / 99);
    }

    std::fprintf(out,
                 "// Generated by tools/make_screens; do not edit. Thresholds t(a, b) of the\n"
                 "// built-in stochastic screens, row a after row a, b = 0..side-1.\n\n");
    WriteTable(out, "kFineDither", fineSide, fine);
    WriteTable(out, "kFineDither1", clusterSide, clustered);
    if (out != stdout) std::fclose(out);
    return 0;
}
