// The printer's command stream, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Spooler.h"
#include "Print/RecordingHalftoning.h"

namespace zk350 {
namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(JobHeader, DefaultsFor7200By100At720Dpi) {
    // The literals break between \x1b and E because E is a hex digit and would be read as part of
    // the escape.
    const std::string expected =
        "\x07" "Quarnel_PM*ID21;*TM1;*SC2,,,,720,;*CM7;*PR1;*ST0,30,1;*HM0;*LY,,0;*CB1;*IP1;"
        "*DN1;*SL1000;*DC1;*FF0;"
        "\x1b" "E\x1b%0A\x1b&a1N\x1b*r7200S\x1b*r100T\x1b*r-6U\x1b*r1A\x1b*b2M";
    const std::string header = FormatJobHeader(720, 7200, 100, TJobHeaderOptions{});
    EXPECT_EQ(header, expected);
    EXPECT_EQ(header.size(), 142u);
}

struct HeaderCase {
    int32_t xDpi;
    TJobHeaderOptions options;
    const char* resolution;  // R and Q as "R|Q"
    const char* cut;
    const char* passes;
    const char* direction;
};

// Passes of 0, 1 and 2 go through to IP, while 3 and -1 come out as 1. An xDpi of 1440 is written
// as 720 with PR1, and 360 gives PR0. True in the last option gives DN1, false DN2.
TEST(JobHeader, FieldsFollowResolutionAndBlockOptions) {
    const HeaderCase cases[] = {
        {360, {false, 1, true}, "360|0", "0", "1", "1"},
        {720, {false, 1, true}, "720|1", "0", "1", "1"},
        {1440, {false, 1, true}, "720|1", "0", "1", "1"},
        {720, {true, 0, false}, "720|1", "1", "0", "2"},
        {720, {false, 2, true}, "720|1", "0", "2", "1"},
        {720, {false, 3, true}, "720|1", "0", "1", "1"},
        {720, {false, -1, true}, "720|1", "0", "1", "1"},
    };
    for (const auto& c : cases) {
        // Splits "360|0" into r = 360 and q = 0; offset 4 steps over the bar, so the resolution
        // must have exactly three digits.
        const std::string r(c.resolution, 3), q(c.resolution + 4, 1);
        const std::string expected =
            "\x07" "Quarnel_PM*ID21;*TM1;*SC2,,,," + r + ",;*CM7;*PR" + q +
            ";*ST0,30,1;*HM0;*LY,," + c.cut + ";*CB1;*IP" + c.passes + ";*DN" + c.direction +
            ";*SL1000;*DC1;*FF0;\x1b" "E\x1b%0A\x1b&a1N\x1b*r64S\x1b*r3T\x1b*r-6U\x1b*r1A\x1b*b2M";
        EXPECT_EQ(FormatJobHeader(c.xDpi, 64, 3, c.options), expected)
            << "xDpi " << c.xDpi << " passes " << c.options.Passes;
    }
}

TEST(CommandStream, TrailerAndCutterCommands) {
    // sizeof would count a terminating zero too, so these comparisons hold only while the
    // constants are character arrays without one.
    EXPECT_EQ(std::string(kJobTrailer, sizeof kJobTrailer),
              "\x1b*rC\x1b%0BPG;");
    EXPECT_EQ(std::string(kCutStart, sizeof kCutStart), "\x1b%0B!ST1;SP1;");
    EXPECT_EQ(std::string(kCutEnd, sizeof kCutEnd), "\x1bPG;");
}

// The output puts y before x, each times 100: x 0.125 and y 2.5 become 250,12. In these cases PU
// needs bits 2 and 4 together (6, 7, 14); either one alone gives PD. 0.125 and 0.375 are exact in
// binary, so the ties are real, and -0.4 must print as 0 without a sign.
TEST(CommandStream, VectorCommands) {
    struct Case {
        int32_t flags;
        float x, y;
        const char* expected;
    } cases[] = {
        {6, 0.125f, 2.5f, "PU;PA250,12;"},  // 12.5 rounds to even
        {7, 0.125f, 2.5f, "PU;PA250,12;"},
        {14, 0.375f, 1.0f, "PU;PA100,38;"},  // 37.5 rounds to even
        {2, 1.0f, 2.0f, "PD200,100;"},
        {4, 1.0f, 2.0f, "PD200,100;"},
        {0, -1.5f, -0.004f, "PD0,-150;"},
        {0, -0.125f, 0.0f, "PD0,-12;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVector(c.flags, c.x, c.y), c.expected) << c.flags << " " << c.x;
}

TEST(CommandStream, PlaneHeader) {
    EXPECT_EQ(FormatPlaneHeader(17, false), "\x1b*b17V");
    EXPECT_EQ(FormatPlaneHeader(5, true), "\x1b*b5W");
}

// An engine writing into memory, with the recording halftoning.
class MultiEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and some tests change them, so they are reset before the engine
        // is built.
        SetPrinterDefaults(PluginSettings);
        engine = NewPrintEngine<TPrintEngine_Multi>();
        engine->SetHalftoning(halftone);
        engine->SetSpoolSink(std::make_unique<TMemorySpoolSink>(record));
    }
    void Open() { ASSERT_TRUE(engine->OpenPrinter(0, "job", "out.prn")); }
    void Prepare(int32_t inkSet, int32_t width) {
        // SetInkSet comes first because it settles BitsPerPixel and Channels, which size the
        // buffers. The halftoning gets its pointer last, once Planes exists.
        engine->SetInkSet(inkSet);
        engine->CreatePlaneBuffers(engine->Channels, engine->BitsPerPixel, width, false);
        engine->SetupChannels();
        halftone.planes = engine->Planes.get();
    }

    // Declared before engine so that it is destroyed after it: the engine works with this very
    // object, and the tests read packLast back from it.
    test::RecordingHalftoning halftone;
    std::shared_ptr<TMemorySpoolRecord> record = std::make_shared<TMemorySpoolRecord>();
    std::unique_ptr<TPrintEngine_Multi> engine;
};

TEST_F(MultiEngine, EveryPieceIsOneWriteInOrder) {
    Open();
    engine->RasterWidth = 7200;
    engine->RasterHeight = 100;
    engine->StartDoc();
    engine->StartPage();
    engine->StartCut();
    engine->PrintVector(6, 0.125f, 2.5f);
    engine->PrintVector(0, 1.0f, 1.0f);
    engine->EndCut();
    engine->EndPage();
    engine->EndDoc();
    EXPECT_TRUE(engine->ClosePrinter());

    const std::string header = FormatJobHeader(720, 7200, 100, TJobHeaderOptions{});
    EXPECT_EQ(Bytes(record->Bytes),
              header + "\x1b%0B!ST1;SP1;" + "PU;PA250,12;" + "PD100,100;" + "\x1bPG;" +
                  "\x1b*rC\x1b%0BPG;");
    // Six writes: StartDoc sends the header, StartPage adds nothing, and the trailer goes out once
    // for EndPage and EndDoc together. The vectors are the writes of 12 and 10 bytes.
    EXPECT_EQ(record->WriteSizes,
              (std::vector<size_t>{header.size(), 13, 12, 10, 4, 11}));
    EXPECT_EQ(engine->BytesWritten, static_cast<int64_t>(record->Bytes.size()));
    EXPECT_EQ(record->Closed, 1);
}

TEST_F(MultiEngine, HeaderReadsTheLiveBlockWhenWritten) {
    // SetUp has already built the engine, so these values reach the header only if StartDoc reads
    // PluginSettings itself. Resolution and raster size come from the engine's fields.
    PluginSettings.CutSheet = 1;
    PluginSettings.Passes = 2;
    PluginSettings.Unidirectional = 0;
    engine->Passes = 0;  // the engine's own copies do not enter the header
    engine->XDpi = 360;
    engine->YDpi = 720;
    engine->RasterWidth = 640;
    engine->RasterHeight = 12;
    Open();
    engine->StartDoc();
    EXPECT_EQ(Bytes(record->Bytes), FormatJobHeader(360, 640, 12, {true, 2, false}));
    EXPECT_NE(Bytes(record->Bytes).find("*SC2,,,,360,;*CM7;*PR0;"), std::string::npos);
    EXPECT_NE(Bytes(record->Bytes).find("*LY,,1;*CB1;*IP2;*DN2;"), std::string::npos);
}

TEST_F(MultiEngine, OnlyTheLastPlaneOfARowCarriesW) {
    for (int32_t inkSet : {0, 1, 3}) {
        record->Bytes.clear();
        record->WriteSizes.clear();
        Open();
        Prepare(inkSet, 40);
        const int32_t n = engine->Channels;
        // Plane p is filled with p + 1, so the data shows which plane it came from. Header and
        // data are separate writes, hence two per plane below.
        for (int32_t p = 0; p < n; ++p) engine->Planes->PlaneRows[p].assign(48, uint8_t(p + 1));
        engine->PrintRow(*engine->Planes);
        std::string expected;
        for (int32_t p = 0; p < n; ++p)
            expected += FormatPlaneHeader(3, p == n - 1) + std::string(3, char(p + 1));
        EXPECT_EQ(Bytes(record->Bytes), expected) << "ink set " << inkSet;
        EXPECT_EQ(record->WriteSizes.size(), size_t(2 * n));
        EXPECT_EQ(halftone.packLast.back(), 39);
        engine->ClosePrinter();
    }
}

TEST_F(MultiEngine, PlanesGoOutInPlaneOrder) {
    Open();
    Prepare(0, 16);
    for (int32_t p = 0; p < 4; ++p) engine->Planes->PlaneRows[p].assign(24, uint8_t('a' + p));
    // The list holds plane indices, so the data comes out as d, b, c, a. W follows the position in
    // this list: plane 0 carries it here although its index is the lowest.
    engine->Planes->PlaneOrder = {3, 1, 2, 0};
    engine->PrintRow(*engine->Planes);
    EXPECT_EQ(Bytes(record->Bytes),
              "\x1b*b3Vddd\x1b*b3Vbbb\x1b*b3Vccc\x1b*b3Waaa");
}

TEST_F(MultiEngine, ARefusedWriteSetsErrorFlagAndTheRowGoesOn) {
    Open();
    Prepare(0, 16);
    // Calls count from 0: the first plane's header and data are 0 and 1. All 8 calls still happen,
    // two for each of the four planes.
    record->FailWrites = {2};  // the second plane's header
    engine->PrintRow(*engine->Planes);
    EXPECT_EQ(engine->ErrorFlag, 1);
    EXPECT_EQ(record->WriteCalls, 8u);
    EXPECT_EQ(engine->BytesWritten, static_cast<int64_t>(record->Bytes.size()));
    EXPECT_EQ(engine->LastErrorText(), "Write refused");
}

TEST_F(MultiEngine, DotStyleDecidesBitsPerPixel) {
    for (int32_t style = 0; style <= 6; ++style) {
        // The style has to be in place before SetInkSet, which derives BitsPerPixel from it: two
        // bits for styles 3 to 5, one for 0 to 2 and 6.
        engine->DotStyle = style;
        engine->SetInkSet(0);
        EXPECT_EQ(engine->BitsPerPixel, style >= 3 && style <= 5 ? 2 : 1) << style;
    }
}

}  // namespace
}  // namespace zk350
