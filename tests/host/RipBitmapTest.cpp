// A host hands a whole bitmap to Plugin_Rip_BMP and gets the same print file
// as when it runs the job through the job exports itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Drivers/Plugin/PluginObject.h"
#include "Platform/ShortString.h"
#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

// Prints the same bitmap twice, once through Plugin_Rip_BMP and once row by row through the job
// exports, and requires byte-identical print files. ExpectSameStreams drives both runs: it calls
// Configure before each to name that run's output file, and RunThroughExports does the scaling and
// plane splitting a host would do itself. The tests vary the pixel format and mode. The fixture
// keeps one initialized module per test, so settings made in a test hold for its later runs.
class RipBitmap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Valid) << ZK350_MODULE_PATH;
        module.Initialize_Plugin();
        folder = MakeTempFolder("rip");
    }
    void TearDown() override { module.Finalize_Plugin(); }

    void Configure(const std::string& outputFile) {
        // The block starts from the module's current settings and only the fields below are
        // replaced, so what isn't named here is the same for both runs.
        TPluginSettings block{};
        ASSERT_EQ(module.Get_Plugin_Data(&block), 2248);
        block.InkSet = 1;
        block.DitherType = 1;
        block.NoiseAmount = 0;
        block.XDpi = 720;
        block.YDpi = 360;
        block.Passes = 1;
        block.Gcr = TGcrSettings{1.0, 0.5, 1.0, 0.0, 1020, 1};
        block.QueueIndex = -1;
        WriteShortString(block.OutputFile, outputFile);
        module.Set_Plugin_Data(&block, sizeof block);
    }

    // The job a host runs itself: the bitmap's rows, split into their bytes,
    // scaled to the printer's resolution by repeating rows.
    void RunThroughExports(const ZkBitmap& b, int32_t dpiX, int32_t dpiY, int32_t mode) {
        // The output size is counted at 720 dpi on both axes, although Configure sets YDpi to 360.
        // At 72 x 144 dpi, 37 x 23 pixels become 370 x 115. The product is formed in 64 bits so
        // that it can't overflow.
        const int32_t outW = int32_t(int64_t{b.Width} * 720 / dpiX);
        const int32_t outH = int32_t(int64_t{b.Height} * 720 / dpiY);
        const auto name = Text("bitmap");
        ASSERT_EQ(module.Prepare_PrintJob(b.Width, b.Height, outW, outH, mode, name.data()), 0);
        ASSERT_EQ(module.Plugin_OpenPrinter(), 0);
        ASSERT_EQ(module.Plugin_StartDoc(name.data()), 0);
        ASSERT_EQ(module.Plugin_StartPage(1), 0);
        std::vector<uint8_t> planes[4];
        for (auto& p : planes) p.resize(size_t(b.Width));
        int32_t last = -1;
        for (int32_t r = 0; r < outH; ++r) {
            // Maps the first output row to the first source row and the last to the last: with 23
            // source and 115 output rows, r = 5 gives 110 / 114 = 0, r = 6 gives 1 and r = 114
            // gives 22. A single output row would divide by zero, hence the test.
            const int32_t s = outH > 1 ? int32_t(int64_t{b.Height - 1} * r / (outH - 1)) : 0;
            if (s != last) {
                for (int32_t x = 0; x < b.Width; ++x) {
                    const uint8_t* px = b.Pixels + int64_t{s} * b.Stride + x * (b.BitsPerPixel / 8);
                    // The bytes go to the planes in memory order; a 24-bit pixel has no fourth
                    // byte, so that plane gets 0.
                    for (int i = 0; i < 4; ++i) planes[i][x] = i < b.BitsPerPixel / 8 ? px[i] : 0;
                }
                // Each new source row is first passed once with row number -1, ahead of the
                // numbered output rows made from it; repeats of the same source row skip this
                // call.
                module.Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(),
                                       planes[3].data(), b.Width, outW, -1);
                last = s;
            }
            ASSERT_EQ(module.Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(),
                                             planes[3].data(), b.Width, outW, r),
                      0);
        }
        module.Plugin_EndPage();
        module.Plugin_EndDoc();
        module.Plugin_ClosePrinter();
        module.Finalize_PrintJob();
    }

    // Plugin_Rip_BMP of `b` against the job exports fed with `reference`, the
    // same pixels as 32-bit ones.
    void ExpectSameStreams(ZkBitmap& b, int32_t mode) { ExpectSameStreams(b, b, mode); }
    void ExpectSameStreams(ZkBitmap& b, const ZkBitmap& reference, int32_t mode) {
        // Different values for the two axes, so that swapping them would change the output size:
        // the width grows tenfold and the height fivefold.
        const int32_t dpi[2] = {72, 144};
        const std::vector<uint8_t> before(b.Pixels, b.Pixels + int64_t{b.Stride} * b.Height);
        Configure(folder + "rip.prn");
        const auto name = Text("bitmap");
        EXPECT_EQ(module.Plugin_Rip_BMP(&b, mode, dpi, 1, name.data(), name.data()), 0);
        EXPECT_EQ(std::vector<uint8_t>(b.Pixels, b.Pixels + before.size()), before)
            << "the host's bitmap is never changed";
        Configure(folder + "exports.prn");
        RunThroughExports(reference, dpi[0], dpi[1], mode);
        const std::vector<uint8_t> rip = ReadFileBytes(folder + "rip.prn");
        const std::vector<uint8_t> exports = ReadFileBytes(folder + "exports.prn");
        // Two missing or nearly empty files would also compare equal; this makes sure that a real
        // job was written.
        ASSERT_GT(exports.size(), 100u);
        EXPECT_EQ(rip.size(), exports.size());
        // Compared as a bool so that a failure prints one line and not both files in full.
        EXPECT_TRUE(rip == exports) << "the streams differ";
    }

    TPluginObject module{ZK350_MODULE_PATH};
    std::string folder;
};

TEST_F(RipBitmap, InkCodedBitmapGivesTheStreamOfTheJobExports) {
    constexpr int32_t w = 37, h = 23;
    std::vector<uint8_t> pixels(size_t(w) * 4 * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t((x * y) & 0xFF);
            // The fourth byte changes with every row in a cycle of three, so neighbouring rows
            // never share it and a value carried over from the row before would show in the
            // stream.
            p[3] = uint8_t(y % 3 == 0 ? 0x01 : y % 3 == 1 ? 0x06 : 0x38);
        }
    ZkBitmap b{sizeof(ZkBitmap), w, h, 32, w * 4, pixels.data(), nullptr, 0, nullptr, nullptr};
    ExpectSameStreams(b, 5);
}

TEST_F(RipBitmap, RgbAndLabBitmapsGiveTheStreamsOfTheJobExports) {
    constexpr int32_t w = 29, h = 17;
    std::vector<uint8_t> pixels(size_t(w) * 3 * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            // With x up to 28 the value runs from 255 down to 59, so it never wraps.
            p[2] = uint8_t(255 - x * 7);
        }
    ZkBitmap b{sizeof(ZkBitmap), w, h, 24, w * 3, pixels.data(), nullptr, 0, nullptr, nullptr};
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ExpectSameStreams(b, mode);
    }
    // Through the sample profile's tables, with its gamut mapping.
    const auto profile = Text("ZK350_Sample.icc");
    ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);
    // The environment variable is set only around this part. The profile chosen here stays in
    // force for both runs of the comparison below, since Configure changes only the settings
    // block.
    module.Set_Plugin_Datatype(10, profile.data());
    ExpectSameStreams(b, 1);
    ::unsetenv("ZK350_HOST_FOLDER");
}

TEST_F(RipBitmap, OtherFormatsArePrintedAsTheir32BitPixelsWithModeByteZero) {
    constexpr int32_t w = 16, h = 9;
    // Colours are taken from the low byte up: entry 1, 0x00FF0000, becomes the bytes 0, 0, 255 in
    // the 24-bit and 32-bit copies.
    const uint32_t palette[4] = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    // The vectors start out zeroed and the loop writes only three bytes per 32-bit pixel, so the
    // fourth stays 0, as the reference needs.
    std::vector<uint8_t> indexes(size_t(w) * h), bgr(size_t(w) * h * 3), bgra(size_t(w) * h * 4);
    for (size_t i = 0; i < indexes.size(); ++i) {
        indexes[i] = uint8_t(i % 4);
        for (int c = 0; c < 3; ++c)
            bgra[i * 4 + c] = bgr[i * 3 + c] = uint8_t(palette[i % 4] >> (8 * c));
    }
    ZkBitmap reference{sizeof(ZkBitmap), w, h, 32, w * 4, bgra.data(), nullptr, 0, nullptr, nullptr};
    ZkBitmap indexed{sizeof(ZkBitmap), w, h, 8, w, indexes.data(), palette, 4, nullptr, nullptr};
    ZkBitmap packed{sizeof(ZkBitmap), w, h, 24, w * 3, bgr.data(), nullptr, 0, nullptr, nullptr};
    // Here the exports run gets the 32-bit reference while Plugin_Rip_BMP gets the indexed or
    // packed form of the same picture.
    ExpectSameStreams(indexed, reference, 5);
    ExpectSameStreams(packed, reference, 5);
}

}  // namespace
}  // namespace zk350::test
