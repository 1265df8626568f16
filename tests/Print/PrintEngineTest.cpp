// Engine classes: defaults, ink sets and channel roles, plane buffers, screen
// angles, the generic row, and the spooler document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Platform/Spooler.h"
#include "Print/RecordingHalftoning.h"

namespace zk350 {
namespace {

// Builds print engines and checks their state after each set-up step. An engine takes its
// halftoning and dot style, then an ink set, a dither mode, plane buffers and channel flags, after
// which it can screen rows. The order matters, because the ink set reads the dot style and the
// channel flags are stored in the plane buffers. Rows run against a RecordingHalftoning, which
// notes the calls instead of screening, so the tests compare call order and arguments. The
// document tests at the end send the engine's spool output to a memory record that outlives the
// engine.
TEST(PrintEngineCreate, DefaultsOfEachClass) {
    auto generic = NewPrintEngine<TPrintEngine_Generic>();
    auto multi = NewPrintEngine<TPrintEngine_Multi>();
    for (TPrintEngine* e : {static_cast<TPrintEngine*>(generic.get()),
                            static_cast<TPrintEngine*>(multi.get())}) {
        EXPECT_EQ(e->ErrorFlag, 0);
        EXPECT_EQ(e->BytesWritten, 0);
        EXPECT_EQ(e->DitherRoutine, TDitherRoutine::ScreenRow);
        EXPECT_EQ(e->DitherType, 1);
        EXPECT_EQ(e->DocumentOpen, 0);
        EXPECT_EQ(e->Planes, nullptr);
        EXPECT_EQ(e->InkSet, 0);
        EXPECT_EQ(e->Channels, 4);
        EXPECT_EQ(e->DotStyle, 0);
        EXPECT_EQ(e->Passes, 4);
        EXPECT_EQ(e->BitsPerPixel, 1);
        EXPECT_EQ(e->XDpi, 720);
        EXPECT_EQ(e->YDpi, 720);
        EXPECT_EQ(e->RasterWidth, 0);
        EXPECT_EQ(e->RasterHeight, 0);
    }
}

TEST(PrintEngineClassRef, MakesAMultiEngineReadyForUse) {
    auto engine = PrintEngineClass();
    ASSERT_NE(dynamic_cast<TPrintEngine_Multi*>(engine.get()), nullptr);
    // SetInkSet ran in the Multi class: it set the bits from the dot style.
    engine->DotStyle = 4;
    // Bits per pixel start at 1, so the 2 checked below can only come from dot style 4 being read
    // during this call.
    engine->SetInkSet(1);
    EXPECT_EQ(engine->Channels, 6);
    EXPECT_EQ(engine->BitsPerPixel, 2);
}

TEST(PrintEngineInkSets, PlaneCountsFlagsAndLevelTables) {
    // Each row gives an ink set, its bits and the role of its planes. levelsB is the second
    // table's top level: the top level of one ink times the number of inks that share a table B
    // plane. Ink set 4 at 2 bits spreads planes 1 and 2 over three inks each, so 3 * 3 = 9; at 1
    // bit it is 1 * 3 = 3.
    struct Case {
        int32_t inkSet, bits, planes;
        std::array<int32_t, 8> flags;  // without the bits
        int32_t levelsB;
    };
    constexpr int32_t A = kFlagLevelsA, B = kFlagLevelsB, S = kFlagSplit;
    const Case cases[] = {
        {0, 1, 4, {A, A, A, A, 0, 0, 0, 0}, 1},
        {1, 1, 6, {A, A, A, A, A, A, 0, 0}, 1},
        {2, 1, 6, {A, B, B, A, S, S, 0, 0}, 2},
        {3, 2, 8, {A, B, B, A, A, A, S, S}, 6},
        {4, 2, 8, {A, B, B, A, S, S, S, S}, 9},
        {4, 1, 8, {A, B, B, A, S, S, S, S}, 3},
        {5, 1, 8, {A, A, A, A, A, A, A, A}, 1},
    };
    for (const auto& c : cases) {
        auto engine = NewPrintEngine<TPrintEngine_Multi>();
        test::RecordingHalftoning halftone;
        engine->SetHalftoning(halftone);
        // Dot style 3 selects 2 bits per pixel and style 0 selects 1. It has to be in place before
        // SetInkSet.
        engine->DotStyle = c.bits == 2 ? 3 : 0;
        engine->SetInkSet(c.inkSet);
        ASSERT_EQ(engine->Channels, c.planes) << c.inkSet;
        engine->SetDitherMode(0);
        // SetupChannels writes its flags into Planes, so the buffers must exist first.
        engine->CreatePlaneBuffers(engine->Channels, engine->BitsPerPixel, 100, true);
        engine->SetupChannels();
        // One call comes from SetDitherMode and one from SetupChannels, which replaces the
        // provisional 2a with the level the ink set needs.
        ASSERT_EQ(halftone.levels.size(), 2u);
        // The top level that the bits can hold: 3 for 2 bits, 1 for 1 bit.
        const int32_t a = c.bits == 2 ? 3 : 1;
        EXPECT_EQ(halftone.levels[0].a, a);  // SetDitherMode: (method, a, 2a)
        EXPECT_EQ(halftone.levels[0].b, 2 * a);
        EXPECT_EQ(halftone.levels[1].method, 0);
        EXPECT_EQ(halftone.levels[1].a, a);
        EXPECT_EQ(halftone.levels[1].b, c.levelsB) << "ink set " << c.inkSet;
        // Used planes carry the bit count ORed into their role, so plane 1 of ink set 2 holds B |
        // 1. Unused planes must stay at plain 0, without the bits.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(engine->Planes->ChannelFlags[i], c.flags[i] ? (c.flags[i] | c.bits) : 0)
                << "ink set " << c.inkSet << " plane " << i;
    }
}

TEST(PrintEngineInkSets, UnknownInkSetKeepsPlaneCountAndSetsNoFlags) {
    auto engine = NewPrintEngine<TPrintEngine_Generic>();
    test::RecordingHalftoning halftone;
    engine->SetHalftoning(halftone);
    // Ink set 1 moves the count from the default 4 to 6 first. The 6 found after the unknown set
    // 10 therefore shows that the count was kept, not reset.
    engine->SetInkSet(1);
    engine->SetInkSet(10);
    EXPECT_EQ(engine->InkSet, 10);
    EXPECT_EQ(engine->Channels, 6);
    engine->CreatePlaneBuffers(engine->Channels, 1, 50, false);
    engine->SetupChannels();
    for (int32_t flag : engine->Planes->ChannelFlags) EXPECT_EQ(flag, 0);
}

TEST(PlaneBuffers, SizesAndStartValues) {
    auto engine = NewPrintEngine<TPrintEngine_Generic>();
    engine->CreatePlaneBuffers(6, 1, 1000, false);
    auto& p = *engine->Planes;
    // 1000 pixels at 1 bit pack into 125 bytes, and one more makes 126. At 2 bits the size doubles
    // to 252.
    EXPECT_EQ(p.CompressionBuffer.size(), 126u);
    EXPECT_EQ(p.Width, 1000);
    EXPECT_EQ(p.Direction, 1);
    EXPECT_EQ(p.ChannelCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.PlaneOrder[i], i);
        // Steps are fixed point with 65536 as 1.0, so a new channel starts as a screen at 0
        // degrees.
        EXPECT_EQ(p.ChannelScreenState[i].CosStep, 65536);
        // The width of 1000 plus eight spare entries. Error rows stay empty unless the last
        // argument asks for them.
        EXPECT_EQ(p.PlaneRows[i].size(), 1008u);
        EXPECT_TRUE(p.ErrorRows[i].empty());
    }
    EXPECT_TRUE(p.PlaneRows[6].empty());

    // Buffers can be created again without freeing them first. From here the checks go through
    // engine->Planes, because p may refer to the buffers that were replaced.
    engine->CreatePlaneBuffers(4, 2, 1000, true);
    EXPECT_EQ(engine->Planes->CompressionBuffer.size(), 252u);
    EXPECT_EQ(engine->Planes->ErrorRows[3].size(), 1008u);

    // Index 1000 is the first entry past the row. The marker shows that clearing writes 255 to
    // indexes 0 to 999 and stops there.
    engine->Planes->PlaneRows[0][1000] = 7;
    engine->ClearPlaneBuffers();
    EXPECT_EQ(engine->Planes->PlaneRows[0][999], 255);
    EXPECT_EQ(engine->Planes->PlaneRows[0][1000], 7);  // the spare tail is left alone

    engine->FreePlaneBuffers();
    EXPECT_EQ(engine->Planes, nullptr);
}

TEST(PlaneBuffers, NarrowRowsStillHoldTheShortestPackedPlane) {
    auto engine = NewPrintEngine<TPrintEngine_Generic>();
    // One pixel divided by eight pixels per byte gives zero whole bytes, so a size taken from the
    // width alone would be too small for the encoded plane.
    engine->CreatePlaneBuffers(4, 1, 1, false);
    EXPECT_GE(engine->Planes->CompressionBuffer.size(), 3u);  // 00 b0 b1 at most
    engine->CreatePlaneBuffers(4, 2, 1, false);
    EXPECT_GE(engine->Planes->CompressionBuffer.size(), 4u);
    // A width of zero and a ninth plane are refused with an exception. Eight planes, as ink sets 3
    // to 5 use, is the most the per-channel arrays here cover.
    EXPECT_THROW(engine->CreatePlaneBuffers(4, 1, 0, false), std::invalid_argument);
    EXPECT_THROW(engine->CreatePlaneBuffers(9, 1, 10, false), std::invalid_argument);
}

TEST(ScreenAngles, ClampedAndRounded) {
    auto engine = NewPrintEngine<TPrintEngine_Generic>();
    engine->CreatePlaneBuffers(4, 1, 10, false);
    // Angles are limited to 0 to 90 degrees, so 120 acts as 90 and -5 as 0. NaN fails every
    // comparison and needs its own outcome, which is 0.
    const double angles[8] = {120, -5, 45, 0, 90, std::numeric_limits<double>::quiet_NaN(), 30, 60};
    // A leftover position from an earlier page; setting the angles must start the screen again
    // from zero.
    engine->Planes->ChannelScreenState[0].AccU = 99;
    engine->SetScreenAngles(angles);
    const auto& st = engine->Planes->ChannelScreenState;
    // 65536 * 0.70710678 is about 46340.95, which rounds to 46341 where truncation would give
    // 46340.
    const int32_t diag = static_cast<int32_t>(std::nearbyint(65536 * std::cos(M_PI / 4)));
    EXPECT_EQ(st[0].AccU, 0);
    EXPECT_EQ(st[0].CosStep, 0);
    EXPECT_EQ(st[0].SinStep, 65536);
    EXPECT_EQ(st[1].CosStep, 65536);
    EXPECT_EQ(st[1].SinStep, 0);
    EXPECT_EQ(st[2].CosStep, diag);
    EXPECT_EQ(st[2].SinStep, diag);
    EXPECT_EQ(diag, 46341);
    // Only four planes were created, yet slots 5 and 6 are filled as well: the angles are applied
    // to channels beyond the plane count.
    EXPECT_EQ(st[5].CosStep, 65536);  // not >= 0: taken as 0
    EXPECT_EQ(st[6].SinStep, 32768);
    // The limit is applied to the value used and not written back into the caller's array.
    EXPECT_EQ(angles[0], 120);
}

class GenericRow : public ::testing::Test {
protected:
    // Runs the set-up steps in the order they depend on each other. Only method 0, error
    // diffusion, gets error rows. The recordings are not cleared, so a test that calls this twice
    // sees the calls of both runs.
    void Prepare(int32_t inkSet, int32_t method, int32_t dotStyle = 0) {
        engine = NewPrintEngine<TPrintEngine_Multi>();
        engine->SetHalftoning(halftone);
        engine->DotStyle = dotStyle;
        engine->SetInkSet(inkSet);
        engine->SetDitherMode(method);
        engine->CreatePlaneBuffers(engine->Channels, engine->BitsPerPixel, 64, method == 0);
        engine->SetupChannels();
        // Creating buffers replaces the planes, so the recorder needs the new pointer each time to
        // turn row addresses back into plane numbers.
        halftone.planes = engine->Planes.get();
    }
    // Declared before the engine so that it is destroyed after it; the engine keeps using this
    // object once SetHalftoning has been called.
    test::RecordingHalftoning halftone;
    std::unique_ptr<TPrintEngine_Multi> engine;
};

TEST_F(GenericRow, TableAChannelsFirstThenTableBThenSplits) {
    Prepare(4, 1, 3);
    // The qualified name runs the Generic row code even though the object is a Multi engine.
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    std::vector<int> order;
    // A negative number marks a plane dithered with table B. Plane 0 could not carry the sign, but
    // it uses table A in these ink sets.
    for (const auto& d : halftone.dithers) order.push_back(d.plane * (d.tableB ? -1 : 1));
    EXPECT_EQ(order, (std::vector<int>{0, 3, -1, -2}));
    // With two split planes per ink, main plane 1 goes to 4 and 6, and main plane 2 to 5 and 7.
    // The leading 2 is the bit count.
    EXPECT_EQ(halftone.splits, (std::vector<std::string>{"2:1>4,6", "2:2>5,7"}));

    Prepare(2, 1);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    EXPECT_EQ(halftone.splits.back(), "1:2>5");
    Prepare(3, 1);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    // Ink set 3 screens planes 4 and 5 as full channels, so its split planes are 6 and 7 and plane
    // 2 ends in 7.
    EXPECT_EQ(halftone.splits.back(), "1:2>7");
    halftone.splits.clear();
    Prepare(1, 1);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    EXPECT_TRUE(halftone.splits.empty());
    // Ink sets 4 and 2 screen four planes each, ink sets 3 and 1 six each; the recordings of all
    // four rows add up here.
    EXPECT_EQ(halftone.dithers.size(), 4u + 4u + 6u + 6u);  // splits are not screened
}

TEST_F(GenericRow, ScreenStateAdvancesOneStepPerRowAndWraps) {
    Prepare(0, 1);
    double angles[8] = {90, 0, 45, 30, 0, 0, 0, 0};
    engine->SetScreenAngles(angles);
    auto& st = engine->Planes->ChannelScreenState;
    // This has to follow SetScreenAngles, which resets the position. Channel 0 at 90 degrees has a
    // SinStep of 65536, so the sum passes the signed maximum and must wrap as unsigned arithmetic
    // does.
    st[0].AccU = std::numeric_limits<int32_t>::max();  // next step wraps around
    engine->Planes->Direction = -1;
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    const auto& d = halftone.dithers;
    // Four planes per row, so entries 0 to 3 belong to the first row and 4 to 7 to the second.
    ASSERT_EQ(d.size(), 8u);
    // 0x7FFFFFFF + 0x10000 = 0x8000FFFF. The step is added before the row is screened, so even the
    // first row sees a moved position.
    EXPECT_EQ(d[0].u, 0x80000000u + 65535u);  // AccU + SinStep, wrapped
    EXPECT_EQ(d[4].u, 0x80000000u + 65535u + 65536u);
    EXPECT_EQ(d[1].v, 65536u);  // 0 degrees: AccV + CosStep
    EXPECT_EQ(d[5].v, 131072u);
    EXPECT_EQ(d[2].u, 46341u);
    EXPECT_EQ(d[2].cosStep, 46341);
    EXPECT_EQ(d[3].sinStep, 32768);
    EXPECT_EQ(d[0].direction, -1);
    EXPECT_EQ(d[0].width, 64);
    EXPECT_EQ(d[0].routine, TDitherRoutine::ScreenRow);
    EXPECT_FALSE(d[0].hasErrorRow);
}

TEST_F(GenericRow, DiffusionTakesEveryPlaneWithItsTableAndErrorRow) {
    // Method 0 makes Prepare ask for error rows. The plane order is the same as for the screens;
    // the routine and the error row differ.
    Prepare(2, 0);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    std::vector<int> order;
    for (const auto& d : halftone.dithers) {
        order.push_back(d.plane * (d.tableB ? -1 : 1));
        EXPECT_EQ(d.routine, TDitherRoutine::DiffuseRow);
        EXPECT_TRUE(d.hasErrorRow);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 3, -1, -2}));
    EXPECT_EQ(halftone.splits, (std::vector<std::string>{"1:1>4", "1:2>5"}));
}

TEST_F(GenericRow, MethodFiveSwitchesScreensForTableAChannelsOnly) {
    Prepare(2, 5);
    engine->TPrintEngine_Generic::PrintRow(*engine->Planes);
    std::vector<std::pair<int, int>> seen;
    // The slot is the one last passed to UseChannelScreen, so it shows which screen was still
    // active at each dither call.
    for (const auto& d : halftone.dithers) seen.emplace_back(d.plane, d.screenSlot);
    // Cyan and magenta (table B) keep the screen chosen for yellow.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {1, 3}, {2, 3}}));
}

// ---------------------------------------------------------------------------
// Spooler document

class EngineDocument : public ::testing::Test {
protected:
    void SetUp() override {
        engine = NewPrintEngine<TPrintEngine_Multi>();
        // The sink writes into the shared record, so a test can steer it through the failure flags
        // and read the outcome afterwards.
        engine->SetSpoolSink(std::make_unique<TMemorySpoolSink>(record));
    }
    std::shared_ptr<TMemorySpoolRecord> record = std::make_shared<TMemorySpoolRecord>();
    std::unique_ptr<TPrintEngine_Multi> engine;
    ScopedPrinterList printers{{{"alpha", false}, {"beta", true}}};
};

TEST_F(EngineDocument, QueueIndexSelectsThePrinterAndMinusOneTheDefault) {
    // This must come before the first OpenPrinter, which changes the selection.
    EXPECT_EQ(SelectedPrinterName(), "beta");  // nothing chosen yet: the default
    ASSERT_TRUE(engine->OpenPrinter(0, "Doc", ""));
    EXPECT_EQ(record->Printer, "alpha");
    EXPECT_EQ(SelectedPrinterName(), "alpha");
    EXPECT_EQ(engine->DocInfo.Datatype, "RAW");
    EXPECT_EQ(engine->DocumentOpen, 1);
    EXPECT_EQ(engine->ErrorFlag, 0);
    EXPECT_TRUE(engine->ClosePrinter());
    EXPECT_EQ(engine->DocumentOpen, 0);

    // Alpha is still the selected printer here, so beta shows that -1 means the system default and
    // not the last choice.
    ASSERT_TRUE(engine->OpenPrinter(-1, "Doc", ""));
    EXPECT_EQ(record->Printer, "beta");
    EXPECT_EQ(record->DocumentName, "Doc");
    EXPECT_EQ(record->OutputFile, "");
}

TEST_F(EngineDocument, IndexOutOfRangeLeavesOpenPrinterAsAnError) {
    // With two printers, 2 is the first index past the end, and -2 lies just below the -1 that
    // stands for the default.
    for (int32_t index : {2, -2}) {
        try {
            engine->OpenPrinter(index, "Doc", "");
            FAIL() << "no error for index " << index;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Printer index out of range");
        }
        EXPECT_EQ(engine->ErrorFlag, 1);
        EXPECT_EQ(engine->DocumentOpen, 0);
    }
    // Without a default printer, -1 has nothing to resolve to and is an error too.
    ScopedPrinterList none{{{"alpha", false}}};
    EXPECT_THROW(engine->OpenPrinter(-1, "Doc", ""), std::runtime_error);
}

TEST_F(EngineDocument, AnOutputFileNeedsNoPrinter) {
    ScopedPrinterList none{{}};
    // Index 5 would be out of range for the empty list, but it is not looked up when an output
    // file is given.
    ASSERT_TRUE(engine->OpenPrinter(5, "Doc", "/tmp/x.prn"));
    EXPECT_EQ(record->OutputFile, "/tmp/x.prn");
}

TEST_F(EngineDocument, RefusedOpenAndCloseAreFailures) {
    record->FailOpen = true;
    EXPECT_FALSE(engine->OpenPrinter(0, "Doc", ""));
    EXPECT_EQ(engine->ErrorFlag, 1);
    EXPECT_EQ(engine->DocumentOpen, 0);
    EXPECT_EQ(engine->LastErrorText(), "Open refused");
    // With no document open, a write reports failure.
    EXPECT_FALSE(engine->Write("x", 1));

    record->FailOpen = false;
    record->FailClose = true;
    ASSERT_TRUE(engine->OpenPrinter(0, "Doc", ""));
    EXPECT_FALSE(engine->ClosePrinter());
    EXPECT_EQ(engine->ErrorFlag, 1);
    // A refused close still ends the document. The second call fails without reaching the sink, so
    // the close count stays at 1.
    EXPECT_FALSE(engine->ClosePrinter());  // nothing left to close
    EXPECT_EQ(record->Closed, 1);
}

TEST_F(EngineDocument, AnEngineDestroyedWithAnOpenDocumentCancelsIt) {
    ASSERT_TRUE(engine->OpenPrinter(0, "Doc", ""));
    // Destroying the engine must abort and not close, since closing would release a half-written
    // job for printing. The fixture's own pointer keeps the record readable.
    engine.reset();
    EXPECT_EQ(record->Aborted, 1);
    EXPECT_EQ(record->Closed, 0);
}

}  // namespace
}  // namespace zk350
