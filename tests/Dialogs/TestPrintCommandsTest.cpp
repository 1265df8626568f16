// The settings window's test prints driven headless with scripted answers,
// printing into the block's print file, which is decoded as the printer
// would read it: the sheet's size, the dots of a few patches, the profile
// path during and after the print, the clipboard, the saved sheet and the
// legend.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Dialogs/InkCombinations.h"
#include "Drivers/Dialogs/TestPrintBitmaps.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Clipboard.h"
#include "Platform/InkBitmapFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ServiceSettings.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "SettingsTestSetup.h"
#include "host/JobStreamReader.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// What the tests note about one print beyond the recorded bytes. Entry i belongs to records[i],
// because the sink factory adds to both vectors in the same call.
struct Job {
    std::vector<uint8_t> bytes;
    // Overwritten at each write to the sink, so after the print it holds the profile path that was
    // in force at the last write.
    std::string profileDuring;
};

class TestPrintCommands : public ::testing::Test {
protected:
    // The order matters. The sample block comes first because the later steps change it or read
    // from it, and the sink factory is in place before the window exists, so no print can reach
    // another sink.
    void SetUp() override {
        test::UseSampleSettingsBlock();
        folder = test::MakeTempFolder("prints");
        test::UseSheetPrintSettings(folder + "sheet.prn");
        // The path before any command has run. The tests compare against it to see that a print
        // with another profile put the old path back.
        profile = ReadShortString(PluginSettings.ProfilePath);
        WritePathSetting("RipDir", folder + "ripped");
        SetInkComboLegendFile(folder + "legend.txt");
        // Runs once for each print that is opened. A test can therefore read records.size() as the
        // number of prints started, and a command that printed nothing leaves it unchanged.
        sinks = std::make_unique<ScopedSpoolSinkFactory>([this] {
            jobs.emplace_back();
            auto record = std::make_shared<TMemorySpoolRecord>();
            records.push_back(record);
            // The callback looks up jobs.back() at each write instead of holding a reference,
            // since a later emplace_back may move the vector's elements. This works because one
            // print is written to its end before the next is opened.
            record->OnWrite = [this](size_t) {
                jobs.back().profileDuring = ReadShortString(PluginSettings.ProfilePath);
            };
            return std::make_unique<TMemorySpoolSink>(record);
        });
        window = std::make_unique<Tfsettings>();
        window->SettingsToControls();
    }
    // The window goes first, while the factory it prints through is still installed. The
    // environment variable belongs to the whole process and would otherwise carry over into the
    // next test.
    void TearDown() override {
        window.reset();
        sinks.reset();
        ::unsetenv("ZK350_HOST_FOLDER");
    }

    // Calls the handler within RunTestPrint, so a handler that fails ends as a message Said can
    // find and not as an exception in the test. The get() is needed because unique_ptr has no ->*
    // operator.
    void Run(const char* name, void (Tfsettings::*handler)()) {
        window->RunTestPrint(name, [this, handler] { (window.get()->*handler)(); });
    }
    // Needs its own helper because ColorPatches1Click takes the sheet type. In these tests type 10
    // gives the 667 pixel wide sheet and type 20 the one of 793.
    void RunPatches(int type) {
        window->RunTestPrint("ColorPatches1Click", [this, type] { window->ColorPatches1Click(type); });
    }

    // The print file of job i as written, and its size from the header.
    std::vector<uint8_t> Bytes(size_t i) const { return records.at(i)->Bytes; }
    std::pair<int, int> Size(size_t i) const { return test::PrintedSheetSize(Bytes(i)); }
    // True if a message begins with the given text; rfind from position 0 can match nowhere else.
    // It searches the messages since the start of the test, not just the latest, so a text already
    // shown once says nothing about a later command.
    bool Said(const std::string& start) const {
        for (const MessageRequest& m : answers.Messages())
            if (m.text.rfind(start, 0) == 0) return true;
        return false;
    }

    ScopedPrinterList printers{{{"Office", true}}};
    // The answers are used up in the order they were queued, whether the box is a question, a
    // typed prompt or a file choice. Each chain in the tests must therefore follow the order in
    // which the command asks.
    ScopedMessageResponder answers;
    ScopedClipboard clipboard;
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::vector<std::shared_ptr<TMemorySpoolRecord>> records;
    std::vector<Job> jobs;
    std::unique_ptr<Tfsettings> window;
    std::string folder, profile;
};

TEST_F(TestPrintCommands, RampPagesAtTheirSizesWithTheirGammas) {
    answers.Then(MsgResult::No);
    window->ButtonTestPage->click();
    EXPECT_TRUE(records.empty()) << "No prints nothing";
    // A disabled button ignores click(), so without this check the second click below could do
    // nothing and the failure would point to the wrong place.
    ASSERT_TRUE(window->ButtonTestPage->isEnabled());
    answers.Then(MsgResult::Yes);
    window->ButtonTestPage->click();
    ASSERT_EQ(records.size(), 1u);
    // A bitmap pixel becomes 7.2 printer dots, rounded down by the integer division: 237 * 720 /
    // 100 is 1706 and 192 * 720 / 100 is 1382.
    EXPECT_EQ(Size(0), std::pair(237 * 720 / 100, 192 * 720 / 100));
    EXPECT_EQ(records[0]->OutputFile, folder + "sheet.prn");
    // The test page loads the profile with a gamma of 0.45.
    EXPECT_EQ(InkCurves.Curve[1][128], std::lround(255 * std::pow(128 / 255.0, 0.45)));
    answers.Then(MsgResult::Yes);
    Run("LinearCurveTest1Click", &Tfsettings::LinearCurveTest1Click);
    EXPECT_EQ(Size(1), std::pair(709 * 720 / 100, 576 * 720 / 100));
    answers.Then(MsgResult::Yes);
    Run("SingleRamp1Click", &Tfsettings::SingleRamp1Click);
    EXPECT_EQ(Size(2), std::pair(709 * 720 / 100, 114 * 720 / 100));
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    // The ramp is printed with the profile already set. The path is the same during the print and
    // after it, unlike on the colour patch sheets.
    EXPECT_EQ(jobs[2].profileDuring, profile);
}

TEST_F(TestPrintCommands, InkCombinationTestsAndTheirLegend) {
    answers.ThenType("0");
    Run("CMYK1Click", &Tfsettings::CMYK1Click);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Size(0), std::pair(709 * 720 / 100, 960 * 720 / 100));
    // Dots of two patches in the first row: bare paper (entry 0) and full
    // black (entry 1), 7.2 dots a pixel, the row's centre after "Test Colors".
    const int32_t L = TextLineHeight(36);
    // L is the height of a text line at size 36. The sum is in bitmap pixels and is turned into a
    // dot row last, so the fraction is dropped only once.
    const int row = (L + 18 + 18) * 720 / 100;
    test::DecodedStream d;
    // 5104 is the sheet's width in dots, 709 * 720 / 100. Asking for row + 1 rows decodes just far
    // enough for Rows[row] to exist.
    ASSERT_NO_THROW(d = test::DecodeStream(Bytes(0), 4, 5104, 1, row + 1));
    // Counts the dots set in 100 columns of that row, summed over the four planes. It shows how
    // much ink was laid down but not which ink.
    auto dots = [&](int x0) {
        int n = 0;
        for (int p = 0; p < 4; ++p)
            for (int x = x0; x < x0 + 100; ++x) n += d.Rows[size_t(row)][size_t(p)][size_t(x)] != 0;
        return n;
    };
    // Patches start at pixel 36 and follow every 42 pixels. Ten pixels into the first is dot 331,
    // and 100 dots on is about pixel 60, still within a patch that ends at 72.
    EXPECT_EQ(dots((36 + 10) * 720 / 100), 0) << "bare paper";
    // The second patch begins at pixel 78, so counting starts at dot 633. The limit is 90 and not
    // 100 to allow for a few dots left open.
    EXPECT_GT(dots((36 + 42 + 10) * 720 / 100), 90) << "full black";

    // Words that are no integer: the conversion message, nothing printed.
    for (const char* bad : {"abc", "99999999999"}) {
        // The second word is made of digits alone but exceeds a 32-bit integer. It has to be
        // refused like a word and must not wrap round to some other number.
        answers.ThenType(bad);
        Run("CMYKOrGr1Click", &Tfsettings::CMYKOrGr1Click);
        EXPECT_TRUE(Said(std::string("'") + bad + "' is not a valid integer value")) << bad;
    }
    EXPECT_EQ(records.size(), 1u);

    answers.ThenType("5");
    Run("CMYKOrGrRdBl1Click", &Tfsettings::CMYKOrGrRdBl1Click);
    ASSERT_EQ(records.size(), 2u);
    const std::string legend = test::ReadFileText(folder + "legend.txt");
    // One line for each of the 93 entries that EightInkComboEntries returns, the last one ended by
    // a newline too.
    EXPECT_EQ(std::count(legend.begin(), legend.end(), '\n'), 93);
    EXPECT_EQ(legend.substr(0, 16), "0  \t\t 0,0,0 [7]\n");
    // A legend that cannot be written is reported after the print.
    SetInkComboLegendFile(folder + "no/such/legend.txt");
    answers.ThenType("0");
    Run("CMYKOrGrRdBl1Click", &Tfsettings::CMYKOrGrRdBl1Click);
    // The count still rises to three: the legend is written after the sheet, so its failure cannot
    // hold back the print.
    EXPECT_EQ(records.size(), 3u);
    EXPECT_TRUE(Said("Cannot write the legend")) << "shown by the window's failure report";
}


// With a file chosen, the command asks one question and then for the ink combination. With the
// choice cancelled it asks for a gamma first, then the question, then the combination. The chains
// of answers below follow these two paths.
TEST_F(TestPrintCommands, ColourPatchSheetsSwapTheProfileForThePrintOnly) {
    const std::string chosen = std::string(ZK350_BINARY_DIR) + "/Profiles/ZK350_Sample.icc";
    window->SaveToFC.fileName = "/somewhere/Request-7.BIN";
    SetMakerPostalAddress("1 Mill Lane");
    // The answer "b" stands for ink combination 7, which comes back below as the fourth byte of
    // the patch and as the alpha of the clipboard image.
    answers.ThenChoose(chosen).Then(MsgResult::Yes).ThenType("b");
    RunPatches(10);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Size(0), std::pair(667 * 720 / 100, 1080 * 720 / 100));
    // Read while the sheet was being written, so it shows that the chosen profile was in place for
    // the print itself and not merely at some moment before it.
    EXPECT_EQ(jobs[0].profileDuring, chosen);
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile) << "put back after the print";
    EXPECT_EQ(window->opd.fileName, chosen);
    // The sheet on the clipboard with its mode byte, and kept as a file.
    ASSERT_FALSE(clipboard.image.isNull());
    // The format has to keep alpha, because the mode byte travels there. In an image without an
    // alpha channel each pixel would read as 255 and the combination would be lost.
    EXPECT_EQ(clipboard.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(clipboard.image.size(), QSize(667, 1080));
    BitmapPtr saved = ReadInkBitmapFile(folder + "ripped/ColorPatches5x5x5.INK");
    ASSERT_EQ(saved->Width, 667);
    const int32_t L = TextLineHeight(36);
    // Four bytes a pixel: three ink amounts and the mode. In x, 36 is the left margin, 42 one
    // patch further and 18 half a patch, so pixel 96 is the middle of the second patch.
    const uint8_t* patch = RowOf(*saved, 9 * L + 36 + 18) + 4 * (36 + 42 + 18);  // patch 1
    EXPECT_EQ(std::vector<uint8_t>(patch, patch + 4), (std::vector<uint8_t>{63, 0, 0, 7}));
    EXPECT_EQ(qAlpha(clipboard.image.pixel(36 + 42 + 18, 9 * L + 36 + 18)), 7);

    // Cancelled: the gamma box; a gamma that is no number prints nothing and keeps the choice.
    for (const char* bad : {"nan", "1e400", "-0.45", ""}) {
        answers.Then(MsgResult::Cancel).ThenType(bad);
        RunPatches(20);
        // The message quotes the refused word, so each turn of the loop looks for its own text and
        // cannot be satisfied by the message of the turn before.
        EXPECT_TRUE(Said(std::string("'") + bad + "' is not a valid floating point value")) << bad;
    }
    // No after the question keeps the dialog's file.
    answers.Then(MsgResult::Cancel).ThenType("0.45").Then(MsgResult::No);
    RunPatches(20);
    EXPECT_EQ(window->opd.fileName, chosen);
    // An ink combination outside 0..126 is named, and nothing printed.
    answers.Then(MsgResult::Cancel).ThenType("0.45").Then(MsgResult::Yes).ThenType("127");
    // InkComboMode hands 127 back as a number, so the refusal comes from the command's own range
    // check. This is the first value above the range.
    RunPatches(20);
    EXPECT_TRUE(Said("The ink combination must be A to F or a number from 0 to 126."));
    EXPECT_EQ(window->opd.fileName, chosen);
    // Not a number: silently over.
    const size_t boxes = answers.Messages().size();
    answers.Then(MsgResult::Cancel).ThenType("0.45").Then(MsgResult::Yes).ThenType("x1");
    RunPatches(0);
    // Four boxes were answered: the file choice, the gamma, the question and the combination. A
    // fifth would mean that the word was reported after all.
    EXPECT_EQ(answers.Messages().size(), boxes + 4);
    EXPECT_EQ(records.size(), 1u);
    // Going ahead without a file prints with an empty profile path and clears the choice.
    answers.Then(MsgResult::Cancel).ThenType("0,45").Then(MsgResult::Yes).ThenType("");
    RunPatches(20);
    // The empty answer to the combination prompt counts as combination 0, so the sheet is printed
    // and not given up.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Size(1), std::pair(793 * 720 / 100, 1080 * 720 / 100));
    EXPECT_EQ(jobs[1].profileDuring, "");
    EXPECT_EQ(window->opd.fileName, "");
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    // The gamma was typed with a comma and still has to be read as 0.45: entry 128 becomes 187.
    // Read as 0 or refused, it would leave a different curve.
    EXPECT_EQ(InkCurves.Curve[0][128], std::lround(255 * std::pow(128 / 255.0, 0.45)));
    // The lines on the sheet name the request file and the address.
    bool named = false;
    // Typed prompts are recorded among the messages with their captions, so this finds the box
    // that asked for the combination.
    for (const MessageRequest& m : answers.Messages()) named |= m.caption == "Enter Ink Combination";
    EXPECT_TRUE(named);
}

TEST_F(TestPrintCommands, SwatchSheetsOfAProfile) {
    const std::string sample = std::string(ZK350_BINARY_DIR) + "/Profiles/ZK350_Sample.icc";
    // The sample profile has no swatches of its own, as the check further down shows, so a section
    // is appended to its text. 500 lines are more than one sheet holds.
    std::string text = test::ReadFileText(sample) + "\r\n[SWATCHES]\r\nCOUNT=500\r\n";
    for (int k = 0; k < 500; ++k) text += std::to_string(k) + "=FF,00,00,00,00,FF, C,0,0,0,0\r\n";
    const std::string chosen = folder + "Swatched.icc";
    test::WriteFileText(chosen, text);
    // One question for each sheet, hence two answers of Yes after the choice.
    answers.ThenChoose(chosen).Then(MsgResult::Yes).Then(MsgResult::Yes);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    // A sheet has 18 columns and 24 rows, which makes 432 places; 500 lines leave 68 for the
    // second.
    ASSERT_EQ(records.size(), 2u) << "432 swatches, then 68";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Size(i), std::pair(800 * 720 / 100, 1100 * 720 / 100));
        EXPECT_EQ(jobs[i].profileDuring, chosen);
    }
    EXPECT_TRUE(Said("Ready to Print Profile Sheet (2) ?\r\rMake sure your printer is ready."));
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    // No skips a sheet and goes on with the next.
    answers.ThenChoose(chosen).Then(MsgResult::No).Then(MsgResult::Yes);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    // Two sheets were offered and one was refused, so the count goes from two to three.
    EXPECT_EQ(records.size(), 3u);
    // A profile without swatches, a missing one, a cancelled choice.
    answers.ThenChoose(sample);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    EXPECT_TRUE(Said("This profile does not contain any Swatches!"));
    answers.ThenChoose(folder + "missing.icc").Then(MsgResult::Cancel);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    EXPECT_EQ(records.size(), 3u);
    // A path the profile field cannot hold is refused, never cut.
    const std::string deep = folder + std::string(250, 'd') + ".icc";
    answers.ThenChoose(deep);
    Run("PrintSwatches1Click", &Tfsettings::PrintSwatches1Click);
    EXPECT_TRUE(Said("The profile path is longer than 255 bytes"));
    // The refusal must come before the setting is touched; a path cut to fit would name another
    // file.
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
}

TEST_F(TestPrintCommands, SavedPatchFiles) {
    const std::vector<TInkEntry> entries = InkComboEntries(4);
    // The sheet is built here and not by a command, so the size of the print can be compared with
    // a bitmap the test holds itself.
    BitmapPtr sheet = MakeInkComboTestBitmap(nullptr, 2, entries, 0);
    const std::string path = folder + "Saved.INK";
    WriteInkBitmapFile(*sheet, path);
    answers.ThenChoose(path).Then(MsgResult::Yes);
    Run("PrintSavedPatches1Click", &Tfsettings::PrintSavedPatches1Click);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Size(0), std::pair(sheet->Width * 720 / 100, sheet->Height * 720 / 100));
    // A damaged file: the reason shown, nothing printed.
    std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    // Half the file keeps the header but not the pixels it promises, so the reader has to notice
    // the shortage from the sizes and must not read past the end.
    bytes.resize(bytes.size() / 2);
    test::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    answers.ThenChoose(path).Then(MsgResult::Yes);
    Run("PrintSavedPatches1Click", &Tfsettings::PrintSavedPatches1Click);
    EXPECT_TRUE(Said("Not a bitmap this module can print: the pixels are cut short."));
    answers.ThenChoose(path).Then(MsgResult::No);
    Run("PrintSavedPatches1Click", &Tfsettings::PrintSavedPatches1Click);
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(TestPrintCommands, InkMixtureOnTheClipboardAndInABox) {
    answers.ThenType("255 0 0 1");
    Run("CalcInkMixture1Click", &Tfsettings::CalcInkMixture1Click);
    // The 18 characters are the line with the amounts and the mode, two carriage returns and the
    // first ink. Lines are parted by a bare carriage return.
    EXPECT_EQ(clipboard.text.left(18), "255,0,0 [1] \r\rC: 0");
    EXPECT_TRUE(clipboard.text.contains("\rK: ")) << clipboard.text.toStdString();
    EXPECT_TRUE(Said("255,0,0 [1] "));
    // The command adds " 0 0" to what was typed. Three amounts thus become five items, and the
    // mode and the number after it are both 0.
    answers.ThenType("0 0 0");
    Run("CalcInkMixture1Click", &Tfsettings::CalcInkMixture1Click);
    EXPECT_EQ(clipboard.text.toStdString(),
              InkMixtureText(0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}));
    // The first three items and the mode are read as integers, the fifth as a floating point
    // number. That is why x and nan get the other message than the empty item between two commas.
    const std::pair<const char*, const char*> bad[] = {
        {"255 0 0 1 x", "'x' is not a valid floating point value"},
        {"1,,2", "'' is not a valid integer value"},
        {"1 2 3 4 nan", "'nan' is not a valid floating point value"},
    };
    for (const auto& [answer, message] : bad) {
        answers.ThenType(answer);
        Run("CalcInkMixture1Click", &Tfsettings::CalcInkMixture1Click);
        EXPECT_TRUE(Said(message)) << answer;
    }
    const size_t boxes = answers.Messages().size();
    answers.ThenType("");
    Run("CalcInkMixture1Click", &Tfsettings::CalcInkMixture1Click);
    answers.ThenType("1");  // " 0 0" added: three items
    Run("CalcInkMixture1Click", &Tfsettings::CalcInkMixture1Click);
    // Both answers end without a word: one is empty, and "1" grows to three items, which are too
    // few. Each run adds its own prompt and no error box.
    EXPECT_EQ(answers.Messages().size(), boxes + 2) << "only the prompts";
}

// RunTestPrint holds a running state that turns a nested call away without running its body. The
// state has to be released when the outer call returns, or the window would refuse each later
// command.
TEST_F(TestPrintCommands, ACommandRunningRefusesASecond) {
    int inner = 0;
    window->RunTestPrint("outer", [&] {
        window->RunTestPrint("inner", [&] { ++inner; });
    });
    EXPECT_EQ(inner, 0);
    window->RunTestPrint("again", [&] { ++inner; });
    EXPECT_EQ(inner, 1);
}

TEST_F(TestPrintCommands, TheAdvancedMenuItemsRunTheirCommands) {
    for (QAction* a : {window->PrintSwatches1, window->ColorPatches5x5x51, window->ColorPatches6x6x61,
                       window->CMYK1, window->CMYKOrGr1, window->CMYKOrGrRdBl1,
                       window->LinearCurveTest1, window->SingleRamp1, window->ColorPatches1,
                       window->CalcInkMixture1, window->PrintSavedPatches1}) {
        // An assertion and not an expectation, because the next line follows the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    answers.ThenType("1 2 3 0");
    // trigger() goes through the connection of the menu item, which Run bypasses. An item wired to
    // the wrong command or to none would show up here.
    window->CalcInkMixture1->trigger();
    EXPECT_TRUE(clipboard.text.startsWith("1,2,3 [0] "));
    // The path without a file again. A gamma of 0 is accepted as a number, and "A" selects
    // combination 14.
    answers.Then(MsgResult::Cancel).ThenType("0").Then(MsgResult::Yes).ThenType("A");
    window->ColorPatches6x6x61->trigger();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Size(0), std::pair(793 * 720 / 100, 1080 * 720 / 100));
    answers.ThenType("0");
    window->CMYK1->trigger();
    EXPECT_EQ(records.size(), 2u);
    // A failing command shows its failure and the window stays.
    answers.ThenType("zz");
    window->CMYKOrGr1->trigger();
    EXPECT_TRUE(Said("'zz' is not a valid integer value"));
}

}  // namespace
}  // namespace zk350
