#include "Drivers/Print/PackingFast.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "Platform/CpuFeatures.h"

namespace zk350 {

namespace {
uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Index (0..7) of the first zero byte of v, 8 when there is none.
int FirstZeroByte(uint64_t v) {
    const uint64_t zero = (v - kLowBits) & ~v & kHighBits;
    return zero ? __builtin_ctzll(zero) / 8 : 8;
}

#if defined(__x86_64__)
// One bit a pixel, 32 pixels a step while the levels are 0 or 1; returns the
// first byte index not packed. Reads pixels 8 j .. 8 j + 31 before writing
// bytes j .. j + 3, so packing in place is safe.
__attribute__((target("avx2"))) int32_t PackOneBitAvx2(uint8_t* plane, int32_t n) {
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xFE));
    int32_t j = 0;
    for (; j + 3 <= n; j += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane + 8 * j));
        if (!_mm256_testz_si256(v, high)) break;
        // First pixel of each byte to its top bit.
        const auto bits = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_slli_epi16(_mm256_shuffle_epi8(v, reverse), 7)));
        std::memcpy(plane + j, &bits, 4);
    }
    return j;
}
#endif

}  // namespace

int32_t TrimBlankWords(const uint8_t* plane, int32_t last) {
    while (last > 16 && Load64(plane + last - 7) == 0) last -= 8;
    return last;
}

int32_t PackBytesFast(uint8_t* plane, int32_t n, int32_t bits) {
    int32_t j = 0;
    if (bits == 2) {
        for (; j <= n; ++j) {
            const uint32_t w = Load32(plane + 4 * j);
            if ((w & 0xFCFCFCFCu) != 0) break;
            // Four 2-bit levels gathered into one byte by one multiply.
            plane[j] = static_cast<uint8_t>((uint64_t{w} * 0x40100401u) >> 24);
        }
        return j;
    }
#if defined(__x86_64__)
    if (HasAvx2()) j = PackOneBitAvx2(plane, n);
#endif
    for (; j <= n; ++j) {
        const uint64_t w = Load64(plane + 8 * j);
        if ((w & ~kLowBits) != 0) break;
        // Eight 0/1 levels, first pixel to the top bit, by one multiply.
        plane[j] = static_cast<uint8_t>((w * 0x8040201008040201ull) >> 56);
    }
    return j;
}

// The runs are found in bulk (a literal run ends where three equal bytes
// start, a repeat run where the byte changes or 128 is reached) but are
// written exactly as the byte-by-byte rules lay them out.
int32_t PackBitsRuns(const uint8_t* source, uint8_t* destination, int32_t lastIndex) {
    if (lastIndex < 0) return -1;
    const int32_t m = lastIndex;
    const uint8_t* s = source;
    uint8_t* out = destination;
    int32_t header = 0;  // position of the current run's header
    int32_t o = 0;       // next output position
    out[o++] = 0;
    out[o++] = s[0];
    int32_t c = 0;  // >= 0: literal of c + 1 bytes; < 0: repeat of 1 - c bytes
    int32_t k = 1;
    while (k <= m) {
        if (c >= 0) {
            // First j >= k with s[j - 1] = s[j] = s[j + 1] and j < m - 1.
            int32_t j = k;
            while (j + 8 <= m) {
                const uint64_t here = Load64(s + j);
                const int z = FirstZeroByte((here ^ Load64(s + j - 1)) | (here ^ Load64(s + j + 1)));
                if (z < 8) {
                    j += z;
                    break;
                }
                j += 8;
            }
            while (j < m - 1 && !(s[j] == s[j - 1] && s[j + 1] == s[j])) ++j;
            const bool repeat = j < m - 1;
            const int32_t end = repeat ? j : m + 1;  // literal bytes k..end-1
            while (k < end) {
                if (c == 127) {
                    header = o;
                    out[o++] = 0;
                    out[o++] = s[k++];
                    c = 0;
                    continue;
                }
                const int32_t take = std::min(127 - c, end - k);
                std::memcpy(out + o, s + k, static_cast<size_t>(take));
                o += take;
                k += take;
                c += take;
                out[header] = static_cast<uint8_t>(c);
            }
            if (!repeat) break;
            const uint8_t reference = s[k - 1];
            if (c == 0) {
                out[header] = 0xFF;
            } else {
                // The literal gives its last byte to the new repeat run.
                out[header] = static_cast<uint8_t>(c - 1);
                header = o - 1;
                out[header] = 0xFF;
                out[o++] = reference;
            }
            c = -1;
            ++k;
        } else {
            const uint8_t reference = s[k - 1];
            const uint64_t pattern = kLowBits * reference;
            // Runs reach 128 bytes at most: c goes down to -127.
            const int32_t limit = std::min(m, k + (126 + c));  // last index the run may take
            bool changed = false;
            while (!changed && k + 7 <= limit) {
                const uint64_t diff = Load64(s + k) ^ pattern;
                const int same = diff ? __builtin_ctzll(diff) / 8 : 8;
                k += same;
                c -= same;
                changed = same < 8;
            }
            while (!changed && k <= limit && s[k] == reference) {
                ++k;
                --c;
            }
            out[header] = static_cast<uint8_t>(c);
            if (k <= m) {
                header = o;
                out[o++] = 0;
                out[o++] = s[k++];
                c = 0;
            }
        }
    }
    return o - 1;
}

}  // namespace zk350
