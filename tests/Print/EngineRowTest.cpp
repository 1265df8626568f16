// Whole rows through the real halftoning: screening, splits, packing and
// PackBits as the printer receives them. Noise 0 keeps the output fixed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintUtils.h"
#include "Platform/Spooler.h"

namespace zk350 {
namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class EngineRow : public ::testing::Test {
protected:
    void Prepare(int32_t inkSet, int32_t method, int32_t dotStyle, int32_t width) {
        engine = NewPrintEngine<TPrintEngine_Multi>();
        engine->SetSpoolSink(std::make_unique<TMemorySpoolSink>(record));
        engine->DotStyle = dotStyle;
        engine->SetInkSet(inkSet);
        engine->SetDitherMode(method);
        BuildNoiseTable(0);
        engine->RasterWidth = width;
        engine->CreatePlaneBuffers(engine->Channels, engine->BitsPerPixel, width, method == 0);
        engine->SetupChannels();
        const double angles[8] = {};
        engine->SetScreenAngles(angles);
        ASSERT_TRUE(engine->OpenPrinter(0, "row", "row.prn"));
        engine->ClearPlaneBuffers();
    }
    void Row() {
        engine->Planes->Direction = -engine->Planes->Direction;
        engine->PrintRow(*engine->Planes);
    }
    std::vector<uint8_t>& Plane(int p) { return engine->Planes->PlaneRows[p]; }

    std::shared_ptr<TMemorySpoolRecord> record = std::make_shared<TMemorySpoolRecord>();
    std::unique_ptr<TPrintEngine_Multi> engine;
};

TEST_F(EngineRow, BlankPlanesSendTheirTrimmedMinimum) {
    for (int32_t method : {0, 1}) {
        Prepare(0, method, 0, 100);
        Row();
        std::string expected;
        for (int p = 0; p < 4; ++p) expected += FormatPlaneHeader(3, p == 3) + std::string("\x01\0\0", 3);
        EXPECT_EQ(Bytes(record->Bytes), expected) << "method " << method;
        record->Bytes.clear();

        Prepare(0, method, 3, 100);  // two bits per pixel: three packed bytes
        Row();
        expected.clear();
        for (int p = 0; p < 4; ++p)
            expected += FormatPlaneHeader(4, p == 3) + std::string("\x02\0\0\0", 4);
        EXPECT_EQ(Bytes(record->Bytes), expected) << "method " << method;
        record->Bytes.clear();
    }
}

TEST_F(EngineRow, LightInkTakesTheLowerLevelOfASplitChannel) {
    // Ink set 2 at 1 bit: table B has 2 levels; 127 is level 1 (light ink,
    // plane 4), 0 is level 2 (the dark ink stays in plane 1).
    Prepare(2, 0, 0, 16);
    std::fill_n(Plane(1).begin(), 8, 127);
    std::fill_n(Plane(1).begin() + 8, 8, 0);
    Row();
    const std::string blank("\x01\0\0", 3);
    const std::string expected = FormatPlaneHeader(3, false) + blank +      // black
                                 FormatPlaneHeader(3, false) + std::string("\x01\x00\xFF", 3) +  // cyan: dark half
                                 FormatPlaneHeader(3, false) + blank +      // magenta
                                 FormatPlaneHeader(3, false) + blank +      // yellow
                                 FormatPlaneHeader(3, false) + std::string("\x01\xFF\x00", 3) +  // light cyan
                                 FormatPlaneHeader(3, true) + blank;        // light magenta
    EXPECT_EQ(Bytes(record->Bytes), expected);
}

TEST_F(EngineRow, ThreeInkSplitAtTwoBits) {
    // Ink set 4 at 2 bits: table B has 9 levels (0, 28, 56, 85, 113, ...);
    // level 5 (113) puts 2 into the second plane, level 8 (28) 2 into the main plane.
    Prepare(4, 0, 3, 16);
    Plane(2)[0] = 113;
    Plane(2)[1] = 28;
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    EXPECT_EQ(Plane(2)[0], 0);
    EXPECT_EQ(Plane(5)[0], 2);
    EXPECT_EQ(Plane(7)[0], 0);
    EXPECT_EQ(Plane(2)[1], 2);
    EXPECT_EQ(Plane(5)[1], 0);
    EXPECT_EQ(Plane(7)[1], 0);
}

TEST_F(EngineRow, AWholeJobIsHeaderRowsAndTrailer) {
    Prepare(1, 1, 0, 64);
    engine->RasterHeight = 2;
    engine->StartDoc();
    engine->StartPage();
    for (int r = 0; r < 2; ++r) {
        engine->ClearPlaneBuffers();
        std::fill_n(Plane(0).begin(), 64, 0);  // full black
        Row();
    }
    engine->EndPage();
    engine->EndDoc();
    ASSERT_TRUE(engine->ClosePrinter());
    EXPECT_EQ(engine->ErrorFlag, 0);

    std::string row = FormatPlaneHeader(2, false) + "\xF9\xFF";  // eight 0xFF bytes: one run
    for (int p = 1; p < 6; ++p) row += FormatPlaneHeader(3, p == 5) + std::string("\x01\0\0", 3);
    const std::string header = FormatJobHeader(720, 64, 2, {false, 0, false});
    const std::string stream = Bytes(record->Bytes);
    EXPECT_EQ(stream.substr(header.size()), row + row + "\x1b*rC\x1b%0BPG;");
    EXPECT_EQ(engine->BytesWritten, static_cast<int64_t>(stream.size()));
}

}  // namespace
}  // namespace zk350
