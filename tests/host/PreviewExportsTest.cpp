// A host hands the built module a preview image and fetches rendered previews and the
// gamut plot through the exports, including handles and sizes no host should send.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <memory>
#include <vector>

#include "Drivers/Plugin/PluginObject.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// A host's own bitmap: pixels and palette in buffers the test can check.
struct HostBitmap {
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    ZkBitmap handle{};
    // The handle points into this object's own vectors, so the object must outlive each use of the
    // handle, and a copy's handle would still point at the original's buffers. Release stays null,
    // because the host keeps ownership.
    HostBitmap(int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t paletteCount = 0) {
        pixels.resize(static_cast<size_t>(stride) * h + 1);  // one guard byte past the rows
        // 37 is odd, so 256 consecutive bytes all differ (11, 48, 85, ...) and a byte that is
        // overwritten or moved shows up in a comparison.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 + 11);
        for (int32_t i = 0; i < paletteCount; ++i) palette.push_back(uint32_t(i) * 0x00050709u);
        handle = ZkBitmap{sizeof(ZkBitmap), w, h, bpp, stride, pixels.data(),
                          palette.empty() ? nullptr : palette.data(), paletteCount, nullptr, nullptr};
    }
};

// Bitmaps from the module are given back through the function pointer they carry, never with
// delete, because the module allocated them.
struct Released {
    void operator()(ZkBitmap* b) const {
        if (b) b->Release(b);
    }
};
using Owned = std::unique_ptr<ZkBitmap, Released>;

// Puts each test between Initialize_Plugin and Finalize_Plugin on a module loaded for that test
// alone. Get wraps what Get_GMA_Data returns in an Owned; being locals of the test body, these
// bitmaps are released before TearDown finalizes the module. Kind 1 asks for the gamut plot and
// kind 2 for the preview.
class PreviewExports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.Valid);
        plugin.Initialize_Plugin();
    }
    void TearDown() override { plugin.Finalize_Plugin(); }
    Owned Get(int32_t kind, int32_t w, int32_t h) { return Owned(plugin.Get_GMA_Data(kind, 77, w, h)); }
    TPluginObject plugin{ZK350_MODULE_PATH};
};

TEST_F(PreviewExports, AHostBitmapOfAnyReadableFormBecomesThePreviewAndStaysUnchanged) {
    struct Case {
        const char* what;
        int32_t w, h, bpp, stride, paletteCount;
        bool accepted;
    };
    // The strides matter as much as the depths: 33 pixels of 4 bits need 17 of the 20 bytes, 9
    // pixels of 1 bit need 2 of 4, while 30 pixels of 24 bits need 90 and the last case offers
    // only 80.
    const Case cases[] = {
        {"24 bits", 640, 480, 24, 1920, 0, true},
        {"24 bits, stride larger than the row", 30, 20, 24, 100, 0, true},
        {"32 bits", 100, 50, 32, 400, 0, true},
        {"8 bits with palette", 50, 50, 8, 52, 256, true},
        {"4 bits with palette", 33, 7, 4, 20, 16, true},
        {"1 bit with palette", 9, 9, 1, 4, 2, true},
        {"1 x 100000", 1, 100000, 24, 4, 0, true},
        {"8 bits without palette", 50, 50, 8, 52, 0, false},
        {"4 bits without palette", 33, 7, 4, 20, 0, false},
        {"1 bit without palette", 9, 9, 1, 4, 0, false},
        {"16 bits", 50, 50, 16, 100, 0, false},
        {"0 x 0", 0, 0, 24, 0, 0, false},
        {"stride shorter than the row", 30, 20, 24, 80, 0, false},
    };
    for (const Case& c : cases) {
        HostBitmap host(c.w, c.h, c.bpp, c.stride, c.paletteCount);
        // Copies taken before the call, guard byte included, so a write to the host's buffers or
        // just past the rows is noticed.
        const std::vector<uint8_t> before = host.pixels;
        const std::vector<uint32_t> palette = host.palette;
        plugin.Set_Plugin_Preview(&host.handle);
        EXPECT_EQ(host.pixels, before) << c.what;
        EXPECT_EQ(host.palette, palette) << c.what;
        EXPECT_EQ(host.handle.Pixels, host.pixels.data()) << c.what;
        EXPECT_EQ(host.handle.BitsPerPixel, c.bpp) << c.what;
        const Owned preview = Get(2, 64, 48);
        // The cases share one module, so a refused bitmap must also drop the preview of the case
        // before it; if the old one stayed, Get would return it and the refused cases would fail.
        ASSERT_EQ(preview != nullptr, c.accepted) << c.what;
        if (!preview) continue;
        EXPECT_EQ(preview->StructSize, sizeof(ZkBitmap));
        EXPECT_EQ(preview->Width, 64);
        EXPECT_EQ(preview->Height, 48);
        EXPECT_EQ(preview->BitsPerPixel, 24);
        // The module may pad its rows, so only the lower bound of 64 * 3 = 192 bytes is fixed.
        EXPECT_GE(preview->Stride, 64 * 3);
        EXPECT_NE(preview->Release, nullptr);
    }
    plugin.Set_Plugin_Preview(nullptr);
    EXPECT_EQ(Get(2, 10, 10), nullptr);
    // A good preview is set first, so that the null further down can only come from the bitmap
    // with the other StructSize.
    HostBitmap good(8, 8, 24, 24);
    plugin.Set_Plugin_Preview(&good.handle);
    // A shallow copy: it shares the pixels of `good` and differs only in StructSize, which is what
    // has to get it refused.
    ZkBitmap otherVersion = good.handle;
    otherVersion.StructSize = sizeof(ZkBitmap) - 8;
    plugin.Set_Plugin_Preview(&otherVersion);
    EXPECT_EQ(Get(2, 10, 10), nullptr);
}

TEST_F(PreviewExports, SizesOutsideOneTo4096AndUnknownKindsGiveNoBitmap) {
    HostBitmap host(40, 30, 24, 120);
    plugin.Set_Plugin_Preview(&host.handle);
    // The smallest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648
    // doesn't fit an int before the minus is applied.
    for (const auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {4097, 10},
                              {10, 4097}, {-2147483647 - 1, 1}}) {
        EXPECT_EQ(Get(2, w, h), nullptr) << w << " x " << h;
        EXPECT_EQ(Get(1, w, h), nullptr) << w << " x " << h;
    }
    EXPECT_EQ(Get(3, 10, 10), nullptr);
    EXPECT_EQ(Get(0, 10, 10), nullptr);
    // 4096 is still allowed; together with the 4097 above this pins the upper limit on both sides.
    const Owned big = Get(2, 4096, 2);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Width, 4096);
    // The preview survives a host that fetches it several times.
    EXPECT_TRUE(Get(2, 1, 1));
    EXPECT_TRUE(Get(2, 320, 320));
}

TEST_F(PreviewExports, TheGamutPlotNeedsALoadedProfile) {
    EXPECT_EQ(Get(1, 100, 100), nullptr);
    plugin.Plugin_Load_Profile();  // no profile file: an empty profile, still loaded
    const Owned plot = Get(1, 120, 90);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->Width, 120);
    EXPECT_EQ(plot->Height, 90);
    // White background in the corner, a black axis through the centre.
    const uint8_t* corner = plot->Pixels + size_t(plot->Stride) * 5 + 3 * 5;
    // Pixel (5, 5); the three bytes add up to 765 only if each of them is 255.
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 3 * 255);
    // Row 45 is the middle of the 90 rows, and column 2 lies near the left edge, so the axis has
    // to reach almost to the border. A sum of 0 means all three bytes are 0.
    const uint8_t* axis = plot->Pixels + size_t(plot->Stride) * 45 + 3 * 2;
    EXPECT_EQ(axis[0] + axis[1] + axis[2], 0);
    plugin.Plugin_Free_Profile();
    EXPECT_EQ(Get(1, 100, 100), nullptr);
}

TEST_F(PreviewExports, FinalizeReleasesThePreview) {
    HostBitmap host(40, 30, 24, 120);
    plugin.Set_Plugin_Preview(&host.handle);
    // Proves that the preview existed, so the null after the restart is the work of
    // Finalize_Plugin.
    ASSERT_TRUE(Get(2, 10, 10));
    plugin.Finalize_Plugin();
    // Initialized again so that the last query meets a running module, and so that TearDown's
    // Finalize_Plugin has its counterpart.
    plugin.Initialize_Plugin();
    EXPECT_EQ(Get(2, 10, 10), nullptr);
}

// The sample host hands its test image over and writes what it gets back as pictures.
TEST(SampleHost, WritesThePreviewAndTheGamutPlot) {
    const std::string folder = test::MakeTempFolder("sample-preview");
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LSAN_OPTIONS", "suppressions=" ZK350_SOURCE_DIR "/tests/lsan.supp");
    host.setProcessEnvironment(environment);
    host.start(QString(ZK350_BINARY_DIR) + "/sample_host",
               QStringList{ZK350_MODULE_PATH, "--no-print", "--preview",
                           QString::fromStdString(folder + "soft.png")});
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QImage preview(QString::fromStdString(folder + "soft.png"));
    // The host derives this second name from the --preview path by putting \"-gamut\" before the
    // extension.
    const QImage plot(QString::fromStdString(folder + "soft-gamut.png"));
    EXPECT_EQ(preview.size(), QSize(320, 240));  // the 512 x 384 RGB test image
    EXPECT_EQ(plot.size(), QSize(400, 400));
    EXPECT_EQ(plot.pixel(5, 5), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace zk350
