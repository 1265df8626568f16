// Saved ink images: the fourth byte survives a round trip, other depths come
// in with mode 0, and damaged or foreign files are refused by name.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/InkBitmapFile.h"
#include "Platform/ServiceSettings.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first whatever the host's byte order: 0x112233 becomes 33 22 11 00. The
// vector must already reach at + 4, as nothing here grows it.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Set16(Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }

// A bitmap file as another program writes it: bits, palette and rows given.
Bytes FileOf(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette,
             const Bytes& rows, uint32_t colorsUsed = 0) {
    // 14 bytes of file header and 40 of info header. Fields not set below stay 0, among them the
    // compression at offset 30, which means plain rows.
    Bytes b(54, 0);
    b[0] = 'B', b[1] = 'M';
    // Pixels follow the palette at 4 bytes an entry, so three colours move them from 54 to 66.
    const uint32_t off = 54 + uint32_t(palette.size()) * 4;
    Set32(b, 2, off + uint32_t(rows.size()));
    Set32(b, 10, off);
    Set32(b, 14, 40);
    Set32(b, 18, uint32_t(width));
    // A negative height keeps its two's complement bits, which is how the format marks rows stored
    // top-down.
    Set32(b, 22, uint32_t(height));
    Set16(b, 26, 1);
    Set16(b, 28, bits);
    // Kept apart from the real palette size so that a test can claim a wrong count. 0 stands for
    // the full palette of the depth.
    Set32(b, 46, colorsUsed);
    for (uint32_t c : palette) {
        b.resize(b.size() + 4);
        Set32(b, b.size() - 4, c);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Steps 4 bytes a pixel, so it suits 32-bit bitmaps only.
std::vector<uint8_t> Pixel(const ZkBitmap& b, int x, int y) {
    const uint8_t* p = RowOf(b, y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

TEST(InkBitmapFile, ThirtyTwoBitsRoundTripWithTheirModeBytes) {
    BitmapPtr b = MakeBitmap(3, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = RowOf(*b, y) + 4 * x;
            // The fourth byte runs from 0 to 5 over the six pixels, so a lost or swapped one shows
            // up.
            p[0] = uint8_t(10 * x), p[1] = uint8_t(y), p[2] = 200, p[3] = uint8_t(x + 3 * y);
        }
    const Bytes file = EncodeInkBitmap(*b);
    ASSERT_EQ(file.size(), 54u + 3 * 4 * 2);
    // The first stored pixel is x 0, y 1, whose fourth byte is 0 + 3 * 1 = 3; with the top row
    // first it would be 0.
    EXPECT_EQ(file[54 + 3], 3) << "bottom row first";
    BitmapPtr back = DecodeInkBitmap(file);
    ASSERT_EQ(back->Width, 3);
    ASSERT_EQ(back->Height, 2);
    // Rows of 12 bytes need no padding, so both bitmaps can be compared as one block of 24 bytes.
    EXPECT_EQ(std::memcmp(back->Pixels, b->Pixels, 24), 0);

    // Written through a file: the image library reads the same colours.
    const std::string path = test::MakeTempFolder("ink") + "sheet.INK";
    WriteInkBitmapFile(*b, path);
    EXPECT_EQ(std::memcmp(ReadInkBitmapFile(path)->Pixels, b->Pixels, 24), 0);
    // The format is named because the suffix .INK doesn't tell the library what to read.
    const QImage seen(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(seen.isNull());
    // Pixel (1, 1) has blue 10, green 1 and red 200, which is 0xC8010A; the mask drops the alpha
    // that the library adds.
    EXPECT_EQ(seen.pixel(1, 1) & 0xFFFFFF, 0xC8010Au);
}

TEST(InkBitmapFile, OtherDepthsAndRowOrdersBecomeMode0) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::vector<uint8_t>> topRow;  // pixels of row 0
    };
    const std::vector<uint32_t> palette = {0x000000, 0x112233, 0x445566};
    // Both 24-bit cases store the same bytes, 6 a row plus 2 of padding, and only the sign of the
    // height decides which row is on top. In the packed cases 0x12 holds the indices 1 and 2, and
    // 0x40 the bits 0 and 1.
    const Case cases[] = {
        {"24 bits, bottom-up", FileOf(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
         {{7, 8, 9, 0}, {10, 11, 12, 0}}},
        {"24 bits, top-down", FileOf(2, -2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
         {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        {"8 bits", FileOf(2, 1, 8, palette, {2, 1, 0, 0}, 3), {{0x66, 0x55, 0x44, 0}, {0x33, 0x22, 0x11, 0}}},
        {"4 bits", FileOf(2, 1, 4, palette, {0x12, 0, 0, 0}, 3), {{0x33, 0x22, 0x11, 0}, {0x66, 0x55, 0x44, 0}}},
        {"1 bit", FileOf(2, 1, 1, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0}), {{0, 0, 0, 0}, {255, 255, 255, 0}}},
        {"a palette index past the palette is black", FileOf(1, 1, 8, palette, {9, 0, 0, 0}, 3), {{0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        BitmapPtr b = DecodeInkBitmap(c.file);
        ASSERT_EQ(b->BitsPerPixel, 32) << c.what;
        for (size_t x = 0; x < c.topRow.size(); ++x) EXPECT_EQ(Pixel(*b, int(x), 0), c.topRow[x]) << c.what;
    }
}

TEST(InkBitmapFile, DamagedAndForeignFilesAreRefused) {
    const Bytes good = FileOf(2, 2, 32, {}, Bytes(16, 7));
    // The undamaged file has to decode, or the refusals below would prove nothing about the
    // damage.
    ASSERT_NO_THROW(DecodeInkBitmap(good));
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // The offsets hit one header field each: 10 is where the pixels start, 14 the info header's
    // size, 18 the width, 22 the height, 28 the depth and 30 the compression. The lowest int is a
    // case of its own because it has no positive counterpart to negate to.
    const Case cases[] = {
        {"truncated pixels", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"truncated headers", [](Bytes& b) { b.resize(40); }},
        {"not BM", [](Bytes& b) { b[0] = 'P'; }},
        {"wider than any bitmap", [](Bytes& b) { Set32(b, 18, kMaxBitmapSide + 1); }},
        {"a height of the lowest int", [](Bytes& b) { Set32(b, 22, 0x80000000u); }},
        {"width 0", [](Bytes& b) { Set32(b, 18, 0); }},
        {"RLE", [](Bytes& b) { Set32(b, 30, 1); }},
        {"bit fields", [](Bytes& b) { Set32(b, 30, 3); }},
        {"16 bits", [](Bytes& b) { Set16(b, 28, 16); }},
        {"an info header larger than the file", [](Bytes& b) { Set32(b, 14, 4000); }},
        {"pixels placed past the end", [](Bytes& b) { Set32(b, 10, 4000); }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_THROW(DecodeInkBitmap(b), std::runtime_error) << c.what;
    }
    // A palette that claims more colours than the depth has, or than the file holds.
    EXPECT_THROW(DecodeInkBitmap(FileOf(1, 1, 1, {0, 0}, {0, 0, 0, 0}, 3)), std::runtime_error);
    // 200 colours are allowed at 8 bits, but only two entries and 4 pixel bytes follow the
    // headers, so the count must be checked against the file's size as well.
    Bytes lying = FileOf(1, 1, 8, {0, 0}, {0, 0, 0, 0}, 200);
    EXPECT_THROW(DecodeInkBitmap(lying), std::runtime_error);
    EXPECT_THROW(ReadInkBitmapFile(test::TestRoot() + "missing.INK"), std::runtime_error);
}

TEST(InkBitmapFile, AFailedWriteLeavesTheOldFile) {
    const std::string folder = test::MakeTempFolder("readonly");
    BitmapPtr b = MakeBitmap(1, 1, 32);
    EXPECT_THROW(WriteInkBitmapFile(*b, folder + "no/such/folder.INK"), std::runtime_error);
    // Comes after the missing-folder check, which holds for root as well; only the permission part
    // below is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    WriteInkBitmapFile(*b, folder + "old.INK");
    const std::string before = test::ReadFileText(folder + "old.INK");
    ::chmod(folder.c_str(), 0500);
    // Changes the picture, so that a write which did go through would alter the file.
    RowOf(*b, 0)[0] = 9;
    // An EXPECT rather than an ASSERT, so that the folder gets its permissions back even when this
    // fails.
    EXPECT_THROW(WriteInkBitmapFile(*b, folder + "old.INK"), std::runtime_error);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(test::ReadFileText(folder + "old.INK"), before);
}

TEST(ServiceSettings, MissingValuesReadEmptyAndWrittenOnesStay) {
    // The empty reads must come before the setters, and need settings in which neither value has
    // been stored yet.
    EXPECT_EQ(MakerPostalAddress(), "");
    EXPECT_EQ(InkComboLegendFile(), "");
    SetMakerPostalAddress("12 Mill Lane, Dunmore");
    SetInkComboLegendFile("/tmp/legend.txt");
    EXPECT_EQ(MakerPostalAddress(), "12 Mill Lane, Dunmore");
    EXPECT_EQ(InkComboLegendFile(), "/tmp/legend.txt");
}

}  // namespace
}  // namespace zk350
