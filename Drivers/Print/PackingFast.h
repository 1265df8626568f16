// Bit packing and PackBits in their fast forms: whole words and AVX2
// vectors where the levels allow, runs found in bulk. Each gives the bytes
// the byte-by-byte rules give.
#pragma once

#include <cstdint>

namespace zk350 {

// `PackPlane`'s trim over whole blank words: a smaller last index with only
// zero pixels after it, never below 16 (the rule trims the rest).
int32_t TrimBlankWords(const uint8_t* plane, int32_t last);

// Packs bytes 0.. of n + 1 in place while their pixels hold plain levels
// (0/1 for one bit, 0..3 for two); returns the first byte not packed.
int32_t PackBytesFast(uint8_t* plane, int32_t n, int32_t bits);

// `PackBitsEncode` with its runs found in bulk.
int32_t PackBitsRuns(const uint8_t* source, uint8_t* destination, int32_t lastIndex);

}  // namespace zk350
