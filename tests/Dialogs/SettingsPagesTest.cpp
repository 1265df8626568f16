// What the settings window computes without widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <functional>

#include "Drivers/Dialogs/SettingsPages.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uprintUtils.h"
#include "Platform/Registry.h"
#include "host/JobStreamReader.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Calls the parts of the settings window that need no widgets and compares their results with
// fixed values: the profile check, page sizes, printer names, presets, the dither preview and the
// black generation hint. The profile tests pair GoodProfile with Block, because CheckProfileStatus
// holds a profile's search record against a settings block. The preset tests write to the shared
// Registry store and count what it holds, so they need it free of presets when they begin. The
// preview tests compare pictures byte by byte, with each other or with the dots of the host tests'
// stream model.
TProfileSearchInfo GoodProfile() {
    TProfileSearchInfo info;
    info.ProfileCategory = "CLR";
    info.GenericProfile = false;
    info.OutputCategory = "NORMAL";
    info.XResolution = 720;
    info.YResolution = 720;
    info.InkSetNumber = 1;
    return info;
}

// Value initialisation zeroes the rest of the block, so a case depends on nothing but the two
// resolutions and the ink set.
TPluginSettings Block(int32_t x, int32_t y, int32_t inkSet) {
    TPluginSettings s{};
    s.XDpi = x;
    s.YDpi = y;
    s.InkSet = inkSet;
    return s;
}

// The cases fix which problem wins: category, then ink set, then resolution. A block of 360 x 360
// with ink set 0 differs in two ways and gets the ink set's text; with category "clr" it gets the
// category's text, which also shows that the category is compared with case. A gap of 8 dpi passes
// and one of 25 does not; the cases leave the exact limit between them open.
TEST(PrinterStatus, ProblemsAndTheirTexts) {
    struct Case {
        const char* what;
        int32_t x, y, inkSet;
        const char* category;
        bool problem;
        const char* text;
    } cases[] = {
        {"a match", 720, 720, 1, "CLR", false, "Custom Profile"},
        {"8 dpi apart is within the tolerance", 712, 728, 1, "CLR", false, "Custom Profile"},
        {"25 dpi apart", 720, 695, 1, "CLR", true,
         "Profile Resolution (720x720) does not match current: 720x695."},
        {"resolution and ink set: the ink set's text", 360, 360, 0, "CLR", true,
         "Profile is designed for a different Ink Set (CMYK_OrGr), not CMYK"},
        {"an ink set past the name table", 720, 720, 13, "CLR", true,
         "Profile is designed for a different Ink Set (CMYK_OrGr), not ?"},
        {"a negative ink set", 720, 720, -4, "CLR", true,
         "Profile is designed for a different Ink Set (CMYK_OrGr), not ?"},
        {"another category wins over everything", 360, 360, 0, "clr", true,
         "Incorrect/Missing Profile"},
    };
    for (const Case& c : cases) {
        TProfileSearchInfo info = GoodProfile();
        info.ProfileCategory = c.category;
        const TPrinterStatus s = CheckProfileStatus(info, Block(c.x, c.y, c.inkSet));
        EXPECT_EQ(s.Problem, c.problem) << c.what;
        EXPECT_EQ(s.Text, c.text) << c.what;
    }
}

TEST(PrinterStatus, LinesAndModeRadio) {
    TProfileSearchInfo info = GoodProfile();
    // This block matches neither the resolution nor the ink set, yet the three lines must still be
    // filled in, because they describe both sides whatever the verdict is.
    TPrinterStatus s = CheckProfileStatus(info, Block(360, 720, 2));
    EXPECT_EQ(s.ProfileLine, "Profile NORMAL (720 x 720 dpi.)");
    EXPECT_EQ(s.CurrentLine, "Current 360 x 720 dpi.");
    EXPECT_EQ(s.InkSetLine, "Inkset P: 1  C: 2");
    EXPECT_EQ(s.ModeRadio, 1);
    // -1 stands for no radio button. The mode is compared with case, so "HIRES" gives 2 while
    // "hires" gives -1.
    for (const auto& [mode, radio] :
         std::vector<std::pair<const char*, int>>{{"DRAFT", 0}, {"HIRES", 2}, {"CUSTOM", -1},
                                                  {"hires", -1}}) {
        info.OutputCategory = mode;
        EXPECT_EQ(CheckProfileStatus(info, Block(720, 720, 1)).ModeRadio, radio) << mode;
    }
    // An unreadable profile: the search record's defaults.
    const TPrinterStatus missing = CheckProfileStatus(TProfileSearchInfo{}, Block(720, 720, 0));
    EXPECT_TRUE(missing.Problem);
    EXPECT_EQ(missing.Text, "Incorrect/Missing Profile");
}

// The first field is an index into StandardPageSizes, so a change in the order of that table
// breaks these cases. Item 0 is 8.5 x 11 inches, which is 215.9 x 279.4 mm.
TEST(StandardPageSizes, MillimetresOfTheItems) {
    struct Case {
        int item;
        double w, h;
    } cases[] = {{0, 215.9, 279.4}, {5, 210, 297}, {9, 841, 1189}, {40, 762, 762}, {39, 1189, 1682}};
    for (const Case& c : cases) {
        double w = 0, h = 0;
        ASSERT_TRUE(StandardPageSizeMm(StandardPageSizes[c.item], w, h)) << c.item;
        EXPECT_NEAR(w, c.w, 1e-9) << StandardPageSizes[c.item];
        EXPECT_NEAR(h, c.h, 1e-9) << StandardPageSizes[c.item];
    }
    // -1 is no possible size, so it shows whether a call that fails has touched its outputs.
    double w = -1, h = -1;
    EXPECT_FALSE(StandardPageSizeMm(StandardPageSizes[41], w, h));  // "Custom"
    EXPECT_EQ(w, -1);
    // Malformed numbers throw, while the item without a size above merely returns false. Callers
    // have to tell the two apart.
    EXPECT_THROW(StandardPageSizeMm("Bad\t8,5x\t11\ti", w, h), std::invalid_argument);
    EXPECT_THROW(StandardPageSizeMm("Bad\tA4\t11\ti", w, h), std::invalid_argument);
    EXPECT_EQ(w, -1);  // a failed conversion sets nothing
    // Blanks and commas separate words too.
    ASSERT_TRUE(StandardPageSizeMm("Odd\t10, 20 m", w, h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(StandardPageSizeCaption(StandardPageSizes[27]), "GA 1");
    // A text without a tab has no caption part, so the result is empty rather than the text
    // itself.
    EXPECT_EQ(StandardPageSizeCaption("Custom"), "");
}

TEST(QueueEntries, PrinterNamesAndNewEntries) {
    EXPECT_EQ(PrinterNameOfEntry("Plotter on LPT1:"), "Plotter");
    EXPECT_EQ(PrinterNameOfEntry("ZK350_raw"), "ZK350_raw");
    // The name ends at the first " on ", so a printer whose own name contains " on " would be
    // shortened as well.
    EXPECT_EQ(PrinterNameOfEntry("A on B on C"), "A");
    // The result holds positions in the second list, not names: "b" and "d" stand at 1 and 3. An
    // entry that is gone from the second list, as "a" is below, counts for nothing.
    EXPECT_EQ(NewEntries({"a", "c"}, {"a", "b", "c", "d"}), (std::vector<int>{1, 3}));
    EXPECT_TRUE(NewEntries({"a", "b"}, {"b"}).empty());
}

TEST(Presets, StoreLoadRemoveAndForeignValues) {
    TPluginSettings stored{};
    stored.BlockSize = 2248;
    stored.DitherType = 3;
    // The name carries a slash, a backslash, blanks and a percent sign, to show that the store
    // keeps such characters in a value name.
    StorePreset("Fine / glossy \\ 100%", stored);
    Registry::WriteBinary(kPresetKey, "short", "0123456789", 10);
    // One byte too many is as foreign as ten bytes in all: a value loads only when its size is
    // exactly that of the block.
    std::vector<uint8_t> longer(sizeof(TPluginSettings) + 1, 7);
    Registry::WriteBinary(kPresetKey, "long", longer.data(), longer.size());
    Registry::WriteString(kPresetKey, "text", "not a block");

    const std::vector<std::string> names = PresetNames();
    // PresetNames lists what lies under the key without looking at the contents, so the three
    // values that cannot be loaded are counted too.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Fine / glossy \\ 100%"), names.end());

    TPluginSettings block{};
    // A marker that differs from the stored 3 and from zero, so that a failed load which cleared
    // or partly filled the block would show.
    block.DitherType = 1;
    for (const char* foreign : {"short", "long", "text", "missing"}) {
        EXPECT_FALSE(LoadPreset(foreign, block)) << foreign;
        EXPECT_EQ(block.DitherType, 1) << foreign;
    }
    ASSERT_TRUE(LoadPreset("fine / GLOSSY \\ 100%", block));  // names without case
    EXPECT_EQ(std::memcmp(&block, &stored, sizeof block), 0);

    RemovePreset("Fine / glossy \\ 100%");
    EXPECT_EQ(PresetNames().size(), 3u);
}

// The block, the presets and the folders share one store: a change the disk
// refuses part-way is reported, and the store keeps every value it had.
TEST(Presets, StoreWritesThatFailKeepTheStoreWhole) {
    TPluginSettings block{};
    block.BlockSize = 2248;
    block.DitherType = 4;
    StorePreset("Draft", block);
    StorePreset("Fine", block);
    WritePathSetting("ProfileDir", test::MakeTempFolder("profiles"));
    const std::string before = test::ReadFileText(Registry::StorePath());
    // The store has to be far larger than the 1024 bytes allowed below; otherwise a rewrite could
    // finish within the limit and nothing would fail.
    ASSERT_GT(before.size(), 4096u);
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"the block", [] { SaveSettingsToRegistry(); }},
        {"a new preset", [&] { StorePreset("Glossy", block); }},
        {"a removed preset", [] { RemovePreset("Draft"); }},
        {"a folder", [] { WritePathSetting("ProfileDir", ""); }},
    };
    for (const auto& w : writes) {
        {
            // The limit lives in its own scope, so it is gone before the store is read back and
            // before the next write begins.
            test::FileSizeLimit limit(1024);
            EXPECT_THROW(w.write(), std::runtime_error) << w.what;
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing two copies of the whole
        // store.
        EXPECT_TRUE(test::ReadFileText(Registry::StorePath()) == before) << w.what;
    }
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Draft", "Fine"}));
}

TEST(DitherPreview, SameDotsAsThePrintAtNoiseZero) {
    TPluginSettings block{};
    SetPrinterDefaults(block);
    block.NoiseAmount = 0;
    const TRgbPicture sample = DefaultDitherSample(64);
    for (int method : {0, 1, 2, 3}) {
        block.DitherType = method;
        const TRgbPicture a = RenderDitherPreview(sample, block, false);
        const TRgbPicture b = RenderDitherPreview(sample, block, false);
        // Two renders of one picture must agree byte for byte, which noise would upset; hence the
        // amount of 0 above.
        EXPECT_EQ(a.Bytes, b.Bytes) << method;
        for (const uint8_t v : a.Bytes) ASSERT_TRUE(v == 0 || v == 255) << method;
    }
    // White asks for no ink, full colour for every dot.
    block.DitherType = 1;
    // White goes through the colour preview and black through the single channel one, so both ends
    // of the range and both kinds of preview are covered.
    const TRgbPicture white(32, 32, 255);
    EXPECT_EQ(RenderDitherPreview(white, block, false).Bytes, white.Bytes);
    const TRgbPicture black(32, 32, 0);
    EXPECT_EQ(RenderDitherPreview(black, block, true).Bytes, black.Bytes);
}

// The preview's dots are those a print of the same picture carries: the
// picture as ink-coded cyan, magenta and yellow, screened at one bit a pixel
// as the stream model of the host tests says the printer gets them.
TEST(DitherPreview, DotsOfThePrintOfTheSamePicture) {
    TPluginSettings block{};
    SetPrinterDefaults(block);
    block.NoiseAmount = 0;
    // The model job below is given no screen angles, so the block's are set to 0 for both sides to
    // screen alike.
    std::fill(std::begin(block.ScreenAngles), std::end(block.ScreenAngles), 0.0);
    const TRgbPicture sample = DefaultDitherSample(48);
    for (const int method : {0, 1}) {
        block.DitherType = method;
        const TRgbPicture preview = RenderDitherPreview(sample, block, false);
        test::ModelJob job;
        job.InkSet = 0;
        job.DotStyle = 0;
        job.DitherType = method;
        job.SourceWidth = job.OutputWidth = sample.Width;
        job.SourceHeight = job.OutputHeight = sample.Height;
        // Pixels lie as blue, green, red, and ink is the complement of light. Pure red, bytes 0,
        // 0, 255, becomes cyan 0, magenta 255 and yellow 255. Black stays 0, so its plane is not
        // compared.
        job.Image = [&](int x, int y) {
            const uint8_t* px = sample.Row(y) + 3 * x;
            return test::InkPixel{static_cast<uint8_t>(255 - px[2]),
                                  static_cast<uint8_t>(255 - px[1]),
                                  static_cast<uint8_t>(255 - px[0]), 0};
        };
        const test::DotImage print = test::ExpectedDots(job);
        int dots = 0;
        for (int y = 0; y < sample.Height; ++y)
            for (int x = 0; x < sample.Width; ++x) {
                const uint8_t* shown = preview.Row(y) + 3 * x;
                // Red shows the cyan plane (1), green magenta (2), blue yellow (3).
                for (const auto [plane, byte] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 0}}) {
                    const bool dot = print[static_cast<size_t>(y)][static_cast<size_t>(plane)]
                                          [static_cast<size_t>(x)] != 0;
                    dots += dot;
                    // A dot darkens its byte to 0 and a missing dot leaves it at another value, so
                    // the test works in both directions.
                    ASSERT_EQ(shown[byte] == 0, dot)
                        << "method " << method << " plane " << plane << " at " << x << "," << y;
                }
            }
        // Guards against two empty pictures agreeing. The three planes offer 48 x 48 x 3 = 6912
        // places for a dot.
        EXPECT_GT(dots, 1000) << method;
    }
}

TEST(DitherPreview, ChannelsAnglesAndMethods) {
    TPluginSettings block{};
    SetPrinterDefaults(block);
    block.NoiseAmount = 0;
    block.DitherType = 3;
    std::copy(DefaultScreenAngles.begin(), DefaultScreenAngles.end(), block.ScreenAngles);
    const TRgbPicture grey(48, 48, 128);
    // The colour preview shows cyan, magenta and yellow dots, never black: no
    // pixel is dark in all three bytes unless all three channels put a dot.
    const TRgbPicture colour = RenderDitherPreview(grey, block, false);
    // Single channel: black dots only (all three bytes alike).
    const TRgbPicture single = RenderDitherPreview(grey, block, true);
    for (size_t i = 0; i < single.Bytes.size(); i += 3) {
        ASSERT_EQ(single.Bytes[i], single.Bytes[i + 1]);
        ASSERT_EQ(single.Bytes[i], single.Bytes[i + 2]);
    }
    EXPECT_NE(colour.Bytes, single.Bytes);
    // An angle past 90 screens as 90.
    block.ScreenAngles[0] = 120;
    const TRgbPicture past = RenderDitherPreview(grey, block, true);
    block.ScreenAngles[0] = 90;
    EXPECT_EQ(past.Bytes, RenderDitherPreview(grey, block, true).Bytes);
    block.ScreenAngles[0] = 45;
    // Shows that the angle matters at all; without this the equality of 120 and 90 would prove
    // nothing.
    EXPECT_NE(past.Bytes, RenderDitherPreview(grey, block, true).Bytes);
    // The black angle does not reach the colour preview.
    EXPECT_EQ(colour.Bytes, RenderDitherPreview(grey, block, false).Bytes);
    // Methods differ; a method outside 0..5 screens like a threshold screen.
    block.DitherType = 1;
    const TRgbPicture bayer = RenderDitherPreview(grey, block, true);
    // The picture in "past" was screened by method 3 at 90 degrees, this one by method 1 at 45.
    EXPECT_NE(bayer.Bytes, past.Bytes);
    block.DitherType = 77;
    EXPECT_NO_THROW(RenderDitherPreview(grey, block, true));
}

TEST(DitherSamples, GradientRamp) {
    // The sample is 4 wide and 10 high, and row y holds y * 255 / 10 in whole numbers: row 5 gives
    // 127 and row 9 gives 229, so the last row stays short of 255. Byte 11 is the last of four
    // pixels of three bytes.
    const TRgbPicture g = GradientDitherSample(4, 10);
    EXPECT_EQ(g.Row(0)[0], 0);
    EXPECT_EQ(g.Row(5)[2], 127);
    EXPECT_EQ(g.Row(9)[11], 229);
}

TEST(GcrHintText, DecimalSeparatorOfTheSystem) {
    const TGcrSettings g{0.4, 0.5, 0.7, 1, 1020, 1};
    EXPECT_EQ(GcrHint(g), "Data: 0.40 , 0.50 , 0.70 ,1.00 Limit: 1020 Mode: 1");
    // Only the points inside the numbers change; the commas that part the values are fixed text.
    EXPECT_EQ(GcrHint(g, ","), "Data: 0,40 , 0,50 , 0,70 ,1,00 Limit: 1020 Mode: 1");
}

}  // namespace
}  // namespace zk350
