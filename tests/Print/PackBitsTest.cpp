// Ink splits, bit packing and PackBits, checked through a decoder of the
// test's own.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "Drivers/Print/uprintUtils.h"

using namespace zk350;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a PackBits stream back; throws on a 0x80 header or a run past the end.
Bytes Unpack(const uint8_t* data, size_t size) {
    Bytes out;
    size_t i = 0;
    while (i < size) {
        const auto h = static_cast<int8_t>(data[i++]);
        if (h == -128) throw std::runtime_error("0x80 header");
        if (h >= 0) {
            if (i + h + 1 > size) throw std::runtime_error("literal past the end");
            out.insert(out.end(), data + i, data + i + h + 1);
            i += h + 1;
        } else {
            if (i >= size) throw std::runtime_error("repeat past the end");
            out.insert(out.end(), 1 - h, data[i++]);
        }
    }
    return out;
}

Bytes Encode(const Bytes& source) {
    Bytes out(PackBitsBound(source.size()) + 16, 0xEE);
    const int32_t last = PackBitsEncode(source.data(), out.data(), int32_t(source.size()) - 1);
    for (size_t i = last + 1; i < out.size(); ++i)
        if (out[i] != 0xEE) ADD_FAILURE() << "wrote past the returned end at " << i;
    EXPECT_LE(size_t(last + 1), PackBitsBound(source.size()));
    out.resize(last + 1);
    return out;
}

// The encoding rules one byte at a time, as the oracle for the encoder,
// which finds its runs in bulk.
Bytes EncodeByteByByte(const Bytes& s) {
    Bytes out = {0, s[0]};
    size_t header = 0;
    int c = 0;
    uint8_t ref = s[0];
    const size_t m = s.size() - 1;
    for (size_t k = 1; k <= m; ++k) {
        const uint8_t b = s[k];
        if (c >= 0) {
            if (b == ref && k + 1 < m && s[k + 1] == ref) {
                if (c == 0) {
                    out[header] = 0xFF;
                } else {
                    out[header] = static_cast<uint8_t>(c - 1);
                    header = out.size() - 1;
                    out[header] = 0xFF;
                    out.push_back(ref);
                }
                c = -1;
            } else {
                if (c == 127) {
                    header = out.size();
                    out.push_back(0);
                    c = 0;
                } else {
                    out[header] = static_cast<uint8_t>(++c);
                }
                out.push_back(b);
                ref = b;
            }
        } else if (b == ref && c >= -126) {
            out[header] = static_cast<uint8_t>(--c);
        } else {
            header = out.size();
            out.push_back(0);
            out.push_back(b);
            c = 0;
            ref = b;
        }
    }
    return out;
}

Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// Pixel x of a packed plane.
int PixelOf(const Bytes& packed, int x, int bits) {
    if (bits == 2) return (packed[x / 4] >> (6 - 2 * (x % 4))) & 3;
    return (packed[x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

TEST(PackBits, WorkedExamples) {
    struct Case {
        Bytes in, out;
    };
    const std::vector<Case> cases = {
        {Hex({5, 5, 5, 5}), Hex({0xFD, 5})},
        {Hex({1, 5, 5, 5, 5}), Hex({0x00, 1, 0xFD, 5})},
        {Hex({1, 2, 2, 2}), Hex({0x03, 1, 2, 2, 2})},
        {Hex({1, 2, 2, 2, 3}), Hex({0x00, 1, 0xFE, 2, 0x00, 3})},
        {Bytes(129, 7), Hex({0x81, 7, 0x00, 7})},
        {Bytes(130, 7), Hex({0x81, 7, 0x01, 7, 7})},
        {Hex({9}), Hex({0x00, 9})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.in), c.out);
        EXPECT_EQ(Unpack(c.out.data(), c.out.size()), c.in);
    }
    uint8_t sink[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(PackBitsEncode(sink, sink + 1, -1), -1);
    EXPECT_EQ(sink[1], 0xEE);
}

TEST(PackBits, RoundTripRandomAndDegenerate) {
    std::mt19937 rng(12345);
    std::vector<Bytes> inputs;
    for (size_t n : {1u, 2u, 3u, 4u, 8u, 9u, 10u, 15u, 16u, 17u, 127u, 128u, 129u, 130u, 255u,
                     256u, 257u, 1000u, 5400u}) {
        inputs.push_back(Bytes(n, 0x00));
        inputs.push_back(Bytes(n, 0xFF));
        Bytes alt(n);
        for (size_t i = 0; i < n; ++i) alt[i] = i % 2 ? 0xAA : 0x55;
        inputs.push_back(alt);
        Bytes noisy(n), runs(n), pairs(n);
        std::uniform_int_distribution<int> any(0, 255), few(0, 2), len(1, 300);
        for (auto& b : noisy) b = static_cast<uint8_t>(any(rng));
        for (size_t i = 0; i < n;) {
            const auto v = static_cast<uint8_t>(few(rng));
            for (int k = len(rng); k > 0 && i < n; --k) runs[i++] = v;
        }
        // Pairs and triples are where literal and repeat runs hand over.
        for (size_t i = 0; i < n; ++i) pairs[i] = static_cast<uint8_t>((i / (2 + i % 3)) & 1);
        inputs.push_back(noisy);
        inputs.push_back(runs);
        inputs.push_back(pairs);
    }
    // Short rows over two or three values: every hand-over between runs.
    for (int i = 0; i < 3000; ++i) {
        Bytes row(std::uniform_int_distribution<int>(1, 300)(rng));
        std::uniform_int_distribution<int> value(0, 1 + i % 2), keep(0, 3);
        uint8_t v = 0;
        for (auto& b : row) {
            if (keep(rng) == 0) v = static_cast<uint8_t>(value(rng));
            b = v;
        }
        inputs.push_back(row);
    }
    for (const Bytes& in : inputs) {
        const Bytes packed = Encode(in);
        EXPECT_EQ(Unpack(packed.data(), packed.size()), in) << "size " << in.size();
        EXPECT_EQ(packed, EncodeByteByByte(in)) << "size " << in.size();
    }
}

TEST(PackPlane, TrimmedMinimumAndMasks) {
    // 1 bit, 10 pixels all blank: pixels 0..8 stay, two bytes.
    Bytes plane(10 + 8, 0);
    EXPECT_EQ(PackPlane(plane.data(), 9, 1), 1);
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(plane[1], 0);

    // 1 bit: the first pixel is the most significant bit; byte 1 keeps pixel 8 only.
    plane = Bytes(18, 0);
    for (int x : {0, 2, 7, 8}) plane[x] = 1;
    plane[9] = 0;
    plane[10] = 1;  // spare tail must be masked off
    EXPECT_EQ(PackPlane(plane.data(), 9, 1), 1);
    EXPECT_EQ(plane[0], 0xA1);
    EXPECT_EQ(plane[1], 0x80);

    // 2 bits, last index 9 after trimming: three bytes, the last masked 0xF0.
    plane = Bytes(12 + 8, 0);
    for (int x = 0; x < 12; ++x) plane[x] = static_cast<uint8_t>(x % 4);
    plane[10] = 0;
    plane[11] = 0;
    plane[9] = 3;
    EXPECT_EQ(PackPlane(plane.data(), 11, 2), 2);
    EXPECT_EQ(plane[0], 0x1B);
    EXPECT_EQ(plane[2], 0x30);  // pixels 8 (0) and 9 (3)

    // 2 bits, last index 11: all four pixels of byte 2 kept.
    plane = Bytes(12 + 8, 3);
    EXPECT_EQ(PackPlane(plane.data(), 11, 2), 2);
    EXPECT_EQ(plane[2], 0xFF);

    // Trimmed 2-bit blank plane: pixels 0..8, three bytes.
    plane = Bytes(40 + 8, 0);
    EXPECT_EQ(PackPlane(plane.data(), 39, 2), 2);
}

TEST(PackPlane, TinyWidths) {
    Bytes plane(1 + 8, 0);
    plane[0] = 1;
    plane[1] = 1;  // tail
    EXPECT_EQ(PackPlane(plane.data(), 0, 1), 0);
    EXPECT_EQ(plane[0], 0x80);
    plane = Bytes(1 + 8, 0);
    plane[0] = 2;
    EXPECT_EQ(PackPlane(plane.data(), 0, 2), 0);
    EXPECT_EQ(plane[0], 0x80);
    // Width 0: nothing to pack, nothing to encode, and the engine's
    // one-byte compression buffer is left alone.
    plane = Bytes(8, 0);
    EXPECT_EQ(PackPlane(plane.data(), -1, 1), -1);
    uint8_t buffer[PackBitsBound(0)] = {0xEE};
    EXPECT_EQ(PackBitsEncode(plane.data(), buffer, -1), -1);
    EXPECT_EQ(buffer[0], 0xEE);
    // Width 1 fits the engine's two-byte buffer (1 x 128 div 127 + 1).
    plane = Bytes(1 + 8, 0);
    plane[0] = 1;
    uint8_t two[PackBitsBound(1)] = {};
    const int32_t n = PackPlane(plane.data(), 0, 1);
    EXPECT_EQ(PackBitsEncode(plane.data(), two, n), 1);
    EXPECT_EQ(two[0], 0x00);
    EXPECT_EQ(two[1], 0x80);
}

// A plane of dot levels goes through PackPlane and PackBitsEncode and comes
// back pixel for pixel: random, blank, full, alternating and one-pixel rows.
TEST(PackPlane, PlaneRoundTripThroughPackBits) {
    std::mt19937 rng(777);
    for (int bits : {1, 2}) {
        const int top = bits == 2 ? 3 : 1;
        for (int width : {1, 2, 7, 8, 9, 10, 17, 100, 1000, 43200}) {
            std::vector<Bytes> rows;
            rows.push_back(Bytes(width, 0));
            rows.push_back(Bytes(width, static_cast<uint8_t>(top)));
            Bytes alt(width), noisy(width), single(width, 0), sparse(width, 0);
            for (int x = 0; x < width; ++x) {
                alt[x] = static_cast<uint8_t>(x % 2 ? top : 0);
                noisy[x] = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, top)(rng));
            }
            single[width / 2] = static_cast<uint8_t>(top);
            if (width > 3) sparse[3] = 1;
            rows.insert(rows.end(), {alt, noisy, single, sparse});
            for (const Bytes& row : rows) {
                Bytes plane = row;
                plane.resize(width + 8, 0);
                const int32_t n = PackPlane(plane.data(), width - 1, bits);
                const size_t b = bits == 2 ? (width + 3) / 4 : (width + 7) / 8;
                // The engine's compression buffer for this width.
                Bytes compressed(PackBitsBound(b), 0);
                ASSERT_LE(size_t(n + 1), b);
                const int32_t last = PackBitsEncode(plane.data(), compressed.data(), n);
                ASSERT_LE(size_t(last + 1), compressed.size());
                const Bytes packed = Unpack(compressed.data(), last + 1);
                ASSERT_EQ(packed.size(), size_t(n + 1));
                const int pixelsPerByte = 8 / bits;
                const int kept = std::min(width, (n + 1) * pixelsPerByte);
                for (int x = 0; x < kept; ++x)
                    ASSERT_EQ(PixelOf(packed, x, bits), row[x])
                        << "bits " << bits << " width " << width << " x " << x;
                // Everything after the kept pixels is blank.
                for (int x = kept; x < (n + 1) * pixelsPerByte; ++x)
                    ASSERT_EQ(PixelOf(packed, x, bits), 0);
                for (int x = kept; x < width; ++x) ASSERT_EQ(row[x], 0);
            }
        }
    }
}

// A level above 1 in a 1-bit plane is packed by the plain formula (its bits
// OR into the byte), wherever it lies in a long row.
TEST(PackPlane, OneBitPlaneWithAStrayLevelFollowsTheFormula) {
    std::mt19937 rng(31);
    for (int stray : {0, 5, 40, 63, 64, 99}) {
        Bytes plane(100 + 8, 0);
        for (int x = 0; x < 100; ++x) plane[x] = static_cast<uint8_t>(rng() % 2);
        plane[99] = 1;  // nothing to trim
        plane[stray] = 3;
        Bytes expected((100 + 7) / 8, 0);
        for (int j = 0; j < int(expected.size()); ++j) {
            int byte = 0;
            for (int b = 0; b < 8; ++b) byte |= plane[8 * j + b] << (7 - b);
            expected[j] = static_cast<uint8_t>(byte);
        }
        const int32_t n = PackPlane(plane.data(), 99, 1);
        ASSERT_EQ(n, 12);
        expected[12] &= 0xF0;  // pixels 96..99 kept
        for (int j = 0; j <= n; ++j) ASSERT_EQ(plane[j], expected[j]) << stray << " byte " << j;
    }
}

TEST(InkSplit, TwoInks) {
    struct Case {
        int bits, v, main, light;
    };
    for (const Case c : {Case{1, 0, 0, 0}, Case{1, 1, 0, 1}, Case{1, 2, 1, 0}, Case{2, 0, 0, 0},
                         Case{2, 3, 0, 3}, Case{2, 4, 1, 0}, Case{2, 6, 3, 0}}) {
        uint8_t main[1] = {static_cast<uint8_t>(c.v)};
        uint8_t light[1] = {0xEE};
        SplitTwoInks(main, light, 0, c.bits);
        EXPECT_EQ(main[0], c.main) << c.bits << "/" << c.v;
        EXPECT_EQ(light[0], c.light) << c.bits << "/" << c.v;
    }
}

TEST(InkSplit, ThreeInks) {
    struct Case {
        int bits, v, main, second, third;
    };
    for (const Case c : {Case{1, 0, 0, 0, 0}, Case{1, 1, 0, 0, 1}, Case{1, 2, 0, 1, 0},
                         Case{1, 3, 1, 0, 0}, Case{2, 0, 0, 0, 0}, Case{2, 3, 0, 0, 3},
                         Case{2, 4, 0, 1, 0}, Case{2, 5, 0, 2, 0}, Case{2, 6, 0, 3, 0},
                         Case{2, 7, 1, 0, 0}, Case{2, 8, 2, 0, 0}, Case{2, 9, 3, 0, 0}}) {
        uint8_t main[1] = {static_cast<uint8_t>(c.v)};
        uint8_t second[1] = {0xEE};
        uint8_t third[1] = {0xEE};
        SplitThreeInks(main, second, third, 0, c.bits);
        EXPECT_EQ(main[0], c.main) << c.bits << "/" << c.v;
        EXPECT_EQ(second[0], c.second) << c.bits << "/" << c.v;
        EXPECT_EQ(third[0], c.third) << c.bits << "/" << c.v;
    }
}

TEST(InkSplit, CoversPixelsZeroToLastOnly) {
    Bytes main = {2, 1, 2, 2}, light = {9, 9, 9, 9};
    SplitTwoInks(main.data(), light.data(), 2, 1);
    EXPECT_EQ(main, (Bytes{1, 0, 1, 2}));
    EXPECT_EQ(light, (Bytes{0, 1, 0, 9}));
}
