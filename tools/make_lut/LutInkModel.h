#pragma once
// A simple ink model of our own and a writer of lookup-table files made from
// it (or from any function of the grid indices), for tests and sample profiles.
// Header only, so tests can make files without running the tool.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"

namespace zk350::lutgen {

using NodeFunction = std::function<TLutInks(int ia, int ib, int iJ)>;

// Ink amounts for the appearance a grid node stands for: black rises below
// J 60; each chromatic ink follows chroma near its own hue angle, and the
// darker a colour, the more of its chromatic inks.
inline TLutInks ModelInks(int ia, int ib, int iJ) {
    const double a = 5.625 * (ia - 32), b = 5.625 * (ib - 32), J = 1.5625 * iJ;
    const double C = std::hypot(a, b);
    const double h = std::atan2(b, a);
    auto amount = [](double v) {
        return static_cast<uint8_t>(std::nearbyint(255 * std::clamp(v, 0.0, 1.0)));
    };
    const double darkness = std::clamp((60 - J) / 60, 0.0, 1.0);
    constexpr double kDeg = std::numbers::pi / 180;
    // Hue angles of cyan, magenta, yellow, orange, green.
    constexpr double kInkHue[5] = {200 * kDeg, 330 * kDeg, 95 * kDeg, 50 * kDeg, 150 * kDeg};
    TLutInks inks{};
    inks[InkK] = amount(std::pow(darkness, 1.5));
    for (int k = 0; k < 5; ++k) {
        const double near = std::max(0.0, std::cos(h - kInkHue[k]));
        inks[InkC + k] = amount(near * near * C / 110 + 0.3 * darkness * (k < 3));
    }
    return inks;
}

// The bytes of a whole lookup-table file: the header (format tag, then a
// short note) and every node as nodes() gives it; bytes 6 and 7 are 0.
inline std::vector<uint8_t> LutFileImage(const NodeFunction& nodes, int32_t tag = kLutFormatTag) {
    std::vector<uint8_t> image(kLutFileSize, 0);
    const uint32_t t = static_cast<uint32_t>(tag);
    for (int i = 0; i < 4; ++i) image[i] = static_cast<uint8_t>(t >> (8 * i));
    const std::string note = "ZK350 ink model";
    std::copy(note.begin(), note.end(), image.begin() + 4);
    for (int ia = 0; ia < kLutGridSize; ++ia)
        for (int ib = 0; ib < kLutGridSize; ++ib)
            for (int iJ = 0; iJ < kLutGridSize; ++iJ) {
                const TLutInks inks = nodes(ia, ib, iJ);
                std::copy(inks.begin(), inks.end(),
                          image.begin() + kLutHeaderSize + LutNodeOffset(ia, ib, iJ));
            }
    return image;
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("Cannot create " + path);
    const size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool closed = std::fclose(f) == 0;
    if (n != bytes.size() || !closed) throw std::runtime_error("Cannot write " + path);
}

}  // namespace zk350::lutgen
