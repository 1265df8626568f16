// An independent reader of the printer's data stream, and a model of what the
// stream must hold for ink-coded jobs printed with no noise: written from the
// printer's command language and the screening rules, sharing no code with the
// module.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk350::test {

using Bytes = std::vector<uint8_t>;
// [row][plane][pixel] dot levels.
using DotImage = std::vector<std::vector<std::vector<uint8_t>>>;

// Whatever follows the requested rows lands in Trailer, so comparing that with kTrailer also
// catches surplus rows or stray bytes.
struct DecodedStream {
    std::string Header;
    DotImage Rows;
    std::string Trailer;
};

// Builds the exact header text expected for a job. For 720 dpi, 720 by 300 dots, no cut sheet, one
// pass and unidirectional it contains "720", "*PR1", "*LY,,0", "*IP1", "*DN1", "*r720S" and
// "*r300T".
inline std::string JobHeader(int xDpi, int width, int height, bool cutSheet, int passes,
                             bool unidirectional) {
    const std::string esc = "\x1b";
    std::string h = "\x07Quarnel_PM*ID21;*TM1;*SC2,,,,";
    h += xDpi == 360 ? "360" : "720";
    h += ",;*CM7;*PR";
    h += xDpi == 360 ? "0" : "1";
    h += ";*ST0,30,1;*HM0;*LY,,";
    h += cutSheet ? "1" : "0";
    h += ";*CB1;*IP";
    // A pass count outside 0 to 2 is written as 1.
    h += (passes >= 0 && passes <= 2) ? std::to_string(passes) : "1";
    h += ";*DN";
    h += unidirectional ? "1" : "2";
    h += ";*SL1000;*DC1;*FF0;";
    // The escape character is joined as a separate string because "\x1bE" in one literal would
    // read E as a further hex digit.
    h += esc + "E" + esc + "%0A" + esc + "&a1N" + esc + "*r" + std::to_string(width) + "S";
    h += esc + "*r" + std::to_string(height) + "T";
    h += esc + "*r-6U" + esc + "*r1A" + esc + "*b2M";
    return h;
}

inline const std::string kTrailer = "\x1b*rC\x1b%0BPG;";

// Expands PackBits data. A header h from 0 to 127 is followed by h + 1 literal bytes, a negative
// one by a single byte repeated 1 - h times: 02 0A 0B 0C FD 55 gives 0A 0B 0C and then 55 four
// times.
inline Bytes UnpackBits(const uint8_t* data, size_t size) {
    Bytes out;
    size_t i = 0;
    while (i < size) {
        const int8_t h = static_cast<int8_t>(data[i++]);
        if (h >= 0) {
            if (i + h + 1 > size) throw std::runtime_error("literal run past the end");
            out.insert(out.end(), data + i, data + i + h + 1);
            i += h + 1;
        } else {
            // The value 0x80 is treated as an error rather than skipped, so data containing it
            // fails the test.
            if (h == -128) throw std::runtime_error("header 0x80 in PackBits data");
            if (i >= size) throw std::runtime_error("repeat run past the end");
            out.insert(out.end(), size_t(1 - h), data[i++]);
        }
    }
    return out;
}

// Reads header, rows of `planes` planes each, and the trailer; pixels beyond
// the packed data of a plane are 0.
inline DecodedStream DecodeStream(const Bytes& s, int planes, int width, int bits, int rows) {
    DecodedStream d;
    size_t at = s.size();
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        // Stops at the first match, because the raster commands of the rows share the prefix ESC
        // "*b" and their byte count may also begin with 2.
        if (s[i] == 0x1b && s[i + 1] == '*' && i + 3 < s.size() && s[i + 2] == 'b' &&
            s[i + 3] == '2') {
            at = i + 5;  // after ESC "*b2M"
            break;
        }
    }
    if (at > s.size()) throw std::runtime_error("no header end");
    d.Header.assign(s.begin(), s.begin() + at);
    for (int r = 0; r < rows; ++r) {
        std::vector<std::vector<uint8_t>> row;
        for (int p = 0; p < planes; ++p) {
            // Planes follow one another without gaps: a wrong byte count in one plane makes the
            // next one fail here, with its row and plane named.
            if (at + 3 > s.size() || s[at] != 0x1b || s[at + 1] != '*' || s[at + 2] != 'b')
                throw std::runtime_error("row " + std::to_string(r) + " plane " +
                                         std::to_string(p) + ": no raster command");
            at += 3;
            size_t n = 0;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9') n = n * 10 + (s[at++] - '0');
            if (at >= s.size()) throw std::runtime_error("truncated raster command");
            const char end = static_cast<char>(s[at++]);
            // V ends the command of a plane that has another one after it, W that of the last
            // plane in the row.
            if (end != (p == planes - 1 ? 'W' : 'V'))
                throw std::runtime_error("row " + std::to_string(r) + " plane " +
                                         std::to_string(p) + ": wrong terminator");
            if (at + n > s.size()) throw std::runtime_error("truncated plane data");
            const Bytes packed = UnpackBits(s.data() + at, n);
            at += n;
            std::vector<uint8_t> dots(width, 0);
            const int perByte = 8 / bits;
            for (int x = 0; x < width; ++x) {
                const size_t byte = x / perByte;
                if (byte >= packed.size()) break;
                // The leftmost pixel sits in the highest bits. With 2 bits a pixel, x = 5 is in
                // byte 1 at shift 8 - 2 * 2 = 4.
                const int shift = 8 - bits * (x % perByte + 1);
                dots[x] = static_cast<uint8_t>((packed[byte] >> shift) & ((1 << bits) - 1));
            }
            row.push_back(std::move(dots));
        }
        d.Rows.push_back(std::move(row));
    }
    d.Trailer.assign(s.begin() + at, s.end());
    return d;
}

// ---------------------------------------------------------------- the model

// One ink-coded pixel: three amounts and the mode byte.
struct InkPixel {
    uint8_t V1 = 0, V2 = 0, V3 = 0, Mode = 0;
};

// Ink amounts K C M Y O G R B of a pixel under "No BG" with a 400 % ink limit,
// identity curves: the amounts go where the mode byte names them.
inline std::array<int, 8> InkAmounts(const InkPixel& p) {
    std::array<int, 8> a{};
    // The top bit of the mode byte has no influence on the amounts.
    const int m = p.Mode & 127;
    if (m == 0) {
        a[1] = p.V1, a[2] = p.V2, a[3] = p.V3;
        return a;
    }
    if (m == 1) {
        a[0] = p.V1;
        return a;
    }
    int mask = m & 63;
    // With bit 64 set the low six bits are an index, not a mask. The masks count up as 7, 11, 13,
    // 14, 19, 21, so entry 5 is 21: K, M and O. There are 56 such masks; an index from 56 on finds
    // none and leaves the pixel without ink.
    if (m & 64) {
        // The s-th of the masks with three of the eight bits set, counting up.
        int s = m & 63, seen = 0;
        mask = 0;
        for (int v = 0; v < 256 && !mask; ++v)
            if (__builtin_popcount(v) == 3 && seen++ == s) mask = v;
    }
    // The two lowest set bits take V1 and V2 and the highest remaining one takes V3, so mode 0x29
    // gives K, Y and G. With two bits set V3 is unused; with more than three, the bits in between
    // get nothing.
    const int values[3] = {p.V1, p.V2, p.V3};
    int found = 0, last = -1;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(mask & (1 << bit))) continue;
        if (found < 2) a[bit] = values[found];
        else last = bit;
        ++found;
    }
    if (last >= 0) a[last] = p.V3;
    return a;
}

// Plane layout of an ink set: planes, role per plane (A, B, S) and splits.
struct InkSetModel {
    int Planes;
    // A and B planes are screened, B with FactorB times as many levels. S planes are not screened;
    // they are filled from a B plane by the splits.
    std::string Roles;  // one letter per plane
    int FactorB;
    std::vector<std::array<int, 3>> Splits;  // main, second, third (-1: two inks)
};

// In set 2, for example, planes 1 and 2 are screened with twice the levels and then shared with
// planes 4 and 5. Unlisted numbers get the layout of set 5.
inline InkSetModel InkSetOf(int inkSet) {
    switch (inkSet) {
        case 0: return {4, "AAAA", 1, {}};
        case 1: return {6, "AAAAAA", 1, {}};
        case 2: return {6, "ABBASS", 2, {{1, 4, -1}, {2, 5, -1}}};
        case 3: return {8, "ABBAAASS", 2, {{1, 6, -1}, {2, 7, -1}}};
        case 4: return {8, "ABBASSSS", 3, {{1, 4, 6}, {2, 5, 7}}};
        default: return {8, "AAAAAAAA", 1, {}};
    }
}

// The number of planes filled from the pixel's amounts. Screened planes beyond it keep the paper
// value 255 and so get no dots.
inline int ChannelCountOf(int inkSet) { return inkSet == 1 || inkSet == 3 ? 6 : 4; }

struct LevelTable {
    int Value[256], Code[256];
};

// Maps a tone to the nearest of n + 1 even steps; a tie keeps the lower one. Code counts dots, so
// it runs against the tone: for n = 3, tone 100 is nearest to 85, with code 2, and 255 has code 0.
inline LevelTable DiffusionLevels(int n) {
    LevelTable t{};
    for (int i = 0; i < 256; ++i) {
        int best = 0;
        for (int k = 1; k <= n; ++k)
            if (std::abs(i - 255 * k / n) < std::abs(i - 255 * best / n)) best = k;
        t.Value[i] = 255 * best / n;
        t.Code[i] = n - best;
    }
    return t;
}

// Splits a tone into a dot level and the fraction, scaled to 255, that is later compared with a
// threshold. For n = 3 a step is 21845, so tone 100 (25600) has code 2 and fraction 3755 * 255 /
// 21845, rounded to 44.
inline LevelTable ScreenLevels(int n) {
    LevelTable t{};
    const int b = 65536 / n;
    for (int i = 0; i < 256; ++i) {
        t.Code[i] = n - (256 * i) / b;
        t.Value[i] = static_cast<int>(std::nearbyint(((256.0 * i) - b * ((256 * i) / b)) * 255 / b));
    }
    // Forces the two lightest tones above the 253 limit in ExpectedDots, so they print no dot
    // whatever the threshold is.
    t.Value[254] = t.Value[255] = 255;
    return t;
}

// The 16 x 16 Bayer thresholds t(a, b).
inline std::array<std::array<int, 16>, 16> BayerThresholds() {
    // Each round doubles the side and turns a value m into 4 * m plus an offset from 0 to 3. The
    // seed holds 0 to 15 once each, so after two rounds the 16 x 16 table holds 0 to 255 once
    // each.
    std::vector<std::vector<int>> m = {{15, 7, 13, 5}, {3, 11, 1, 9}, {12, 4, 14, 6}, {0, 8, 2, 10}};
    const int offset[2][2] = {{3, 1}, {0, 2}};
    for (int round = 0; round < 2; ++round) {
        const size_t s = m.size();
        std::vector<std::vector<int>> d(2 * s, std::vector<int>(2 * s));
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q)
                for (size_t i = 0; i < s; ++i)
                    for (size_t j = 0; j < s; ++j) d[p * s + i][q * s + j] = 4 * m[i][j] + offset[p][q];
        m = d;
    }
    std::array<std::array<int, 16>, 16> t{};
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) t[a][b] = m[b][a];
    return t;
}

struct ModelJob {
    int InkSet = 0;
    int DotStyle = 0;  // 3..5: two bits a pixel
    int DitherType = 0;  // 0 error diffusion, 1 Bayer at angle 0
    int SourceWidth = 0, SourceHeight = 0, OutputWidth = 0, OutputHeight = 0;
    std::function<InkPixel(int x, int y)> Image;
};

inline int BitsOf(const ModelJob& j) { return j.DotStyle >= 3 && j.DotStyle <= 5 ? 2 : 1; }

// The dots every row of the job must carry, with no noise and angle 0.
inline DotImage ExpectedDots(const ModelJob& j) {
    const InkSetModel set = InkSetOf(j.InkSet);
    const int channels = ChannelCountOf(j.InkSet);
    const int bits = BitsOf(j);
    const int levelsA = bits == 2 ? 3 : 1;
    const int levelsB = levelsA * set.FactorB;
    const bool diffusion = j.DitherType == 0;
    const LevelTable tableA = diffusion ? DiffusionLevels(levelsA) : ScreenLevels(levelsA);
    const LevelTable tableB = diffusion ? DiffusionLevels(levelsB) : ScreenLevels(levelsB);
    const auto bayer = BayerThresholds();
    const int w = j.OutputWidth;
    // One error row per plane, kept from row to row. Indexes up to w + 1 are used, so it must be
    // longer than the row itself.
    std::vector<std::vector<int>> err(set.Planes, std::vector<int>(w + 8, 0));
    int direction = 1;
    DotImage rows;
    for (int r = 0; r < j.OutputHeight; ++r) {
        // Maps the first and last output rows exactly onto the first and last source rows and
        // rounds down between them: from 16 to 23 rows, row 11 reads 15 * 11 / 22 = 7. The 64-bit
        // product prevents overflow.
        const int sy = j.OutputHeight > 1
                           ? static_cast<int>(int64_t{j.SourceHeight - 1} * r / (j.OutputHeight - 1))
                           : 0;
        std::vector<std::vector<uint8_t>> planes(set.Planes, std::vector<uint8_t>(w, 255));
        for (int x = 0; x < w; ++x) {
            const int sx = w > 1 ? static_cast<int>(int64_t{x} * (j.SourceWidth - 1) / (w - 1)) : 0;
            const auto amounts = InkAmounts(j.Image(sx, sy));
            // From here a plane holds tones, 255 for bare paper and 0 for full ink, until
            // screening replaces them with dot levels.
            for (int c = 0; c < channels; ++c) planes[c][x] = static_cast<uint8_t>(255 - amounts[c]);
        }
        // The sign flips before the row is used, so the first row runs from right to left and the
        // directions then alternate.
        direction = -direction;
        for (int p = 0; p < set.Planes; ++p) {
            const char role = set.Roles[p];
            if (role == 'S') continue;
            const LevelTable& t = role == 'A' ? tableA : tableB;
            std::vector<uint8_t>& plane = planes[p];
            if (diffusion) {
                std::vector<int>& e = err[p];
                int carry = 0, p1 = 0, p2 = 0;
                int x = direction > 0 ? 0 : w - 1;
                // The error index equals x going right and x + 2 going left. These offsets decide
                // which stored error a pixel receives, so changing them moves dots.
                int ei = direction > 0 ? 0 : w + 1;
                for (int n = 0; n < w; ++n, x += direction, ei += direction) {
                    // Errors are kept in sixteenths. The division truncates toward zero, so after
                    // a carry of 105 alone the tone changes by 113 / 16 = 7, but after -105 by -97
                    // / 16 = -6.
                    const int tt = (carry + e[ei] + 8) / 16;
                    const int v = std::clamp(plane[x] + tt, 0, 255);
                    plane[x] = static_cast<uint8_t>(t.Code[v]);
                    // The error is taken from the clamped tone, so whatever was cut off at 0 or
                    // 255 is not passed on. The next pixel gets 7 parts of it and the next row 3,
                    // 5 and 1.
                    const int E = v - t.Value[v];
                    e[ei] = p2 + 3 * E;
                    p2 = p1 + 5 * E;
                    p1 = E;
                    carry = 7 * E;
                }
                e[ei] = p2;  // one past the last pixel's error index
            } else {
                const int b = (r + 1) % 16;  // rows since the page's angles were set
                for (int x = 0; x < w; ++x) {
                    const int f = t.Value[plane[x]], c = t.Code[plane[x]];
                    // A fraction above the threshold lowers the level by one: tone 100 with three
                    // levels has f = 44 and c = 2, so a threshold of 30 gives 1 and one of 60
                    // gives 2.
                    plane[x] = static_cast<uint8_t>(f > 253 ? 0 : (f > bayer[(x + 1) % 16][b] ? c - 1 : c));
                }
            }
        }
        // Runs after screening because it divides finished dot levels, not tones. With one bit,
        // level 2 of a two-ink split goes to the main plane and level 1 to the second; with two
        // bits, level 5 becomes 2 in the main plane.
        for (const auto& split : set.Splits) {
            auto& main = planes[split[0]];
            auto& second = planes[split[1]];
            for (int x = 0; x < w; ++x) {
                // The level is copied first, since writing main[x] would otherwise destroy it
                // before the other planes are set.
                const int v = main[x];
                if (split[2] < 0) {
                    if (bits == 1) main[x] = v >> 1, second[x] = v & 1;
                    else if (v <= 3) main[x] = 0, second[x] = v;
                    else main[x] = v - 3, second[x] = 0;
                } else {
                    auto& third = planes[split[2]];
                    if (bits == 1) {
                        if (v == 3) main[x] = 1, second[x] = 0, third[x] = 0;
                        else main[x] = 0, second[x] = v >> 1, third[x] = v & 1;
                    } else if (v >= 7) {
                        // Levels 7 to 9 go to the main plane, 4 to 6 to the second and 0 to 3 to
                        // the third, each reduced to 0 to 3: level 8 gives 2 in main, level 5
                        // gives 2 in second.
                        main[x] = v - 6, second[x] = 0, third[x] = 0;
                    } else if (v >= 4) {
                        main[x] = 0, second[x] = v - 3, third[x] = 0;
                    } else {
                        main[x] = 0, second[x] = 0, third[x] = v;
                    }
                }
            }
        }
        rows.push_back(std::move(planes));
    }
    return rows;
}

}  // namespace zk350::test
