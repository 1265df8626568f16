// The settings window's test prints: ramp pages, colour patch sheets, the
// ink-combination tests, saved patch files, the profile's swatch sheets and
// the ink-mixture calculator. Every print runs a whole job on the live block
// at 100 dpi through the module's own job exports.
#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QLocale>

#include <cstring>
#include <stdexcept>

#include "Platform/WholeFile.h"
#include "Drivers/Dialogs/InkCombinations.h"
#include "Drivers/Dialogs/SheetPrintSupport.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Drivers/Dialogs/TestPrintBitmaps.h"
#include "Drivers/Dialogs/TestPrintTexts.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SheetPairPrintLoop.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Plugin/StatusFigures.h"
#include "Platform/Clipboard.h"
#include "Platform/InkBitmapFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ServiceSettings.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"

namespace zk350 {
namespace {

// Makes test sheets as bitmaps and sends them to the printer, with RunTestPrint as the common
// entrance for the menu items and the test page button. A ramp page handler asks first, then
// brings window, block and job settings into step through Refill, and only then draws, grabs and
// prints its sheet. The patch and swatch sheets can print with another profile, which a
// TProfileSwap puts in place for the length of a scope. Patch sheets are also saved to a file that
// PrintSavedPatches1Click can read and print again.
constexpr const char* kTestJob = "Vestrel Test Page";
constexpr const char* kTestDocument = "Test Page";
// False when the window's controls could not be written (the message is shown).
bool Refill(Tfsettings& w) {
    // The order matters: the controls go into the block first, are then filled again from what the
    // block really holds, and the job settings are built last, from the finished block. A failure
    // stops before the other two steps, so the user's entries stay in the window.
    if (!w.ControlsToSettings()) return false;
    w.SettingsToControls();
    BuildJobSettings();
    return true;
}

// The way out for the ink bitmaps of this page; callers choose only the gamma and the job names.
// The swatch sheets do not pass here, as they are pairs of bitmaps with a print call of their own.
void PrintSheet(const ZkBitmap& sheet, float gamma, const char* job, const char* document) {
    PrintInkBitmap(sheet, kSheetDpi, 5, gamma, job, document);
}

TLineList RampPageLines() {
    return {"VESTREL Test File", " ",
            "Created: " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
                              .toStdString()};
}

// Multiplies before dividing because this is whole-number arithmetic: a height of 1001 gives 60060
// / 100 = 600, whereas 60 / 100 taken first would be 0. Only the height field changes, not the
// pixel store.
void CutToSixtyPercent(ZkBitmap& b) { b.Height = b.Height * 60 / 100; }

std::string LegendFile() {
    const std::string stored = InkComboLegendFile();
    // A stored file name wins. The fallback is joined without a separator, so GetDataDir has to
    // end with one.
    return stored.empty() ? GetDataDir() + "InkCombinations.txt" : stored;
}

void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    // Each line gets its newline, the last one too; an empty list gives an empty file.
    for (const std::string& l : lines) text += l + "\n";
    WriteWholeFile(path, text, "the legend ");
}

}  // namespace

void Tfsettings::RunTestPrint(const char* name, const std::function<void()>& handler) {
    // One guard object serves all the prints. A handler connected directly, past this method,
    // would not be covered by it.
    testPrintsBusy.RunExclusive(name, handler);
}

void Tfsettings::ConnectTestPrintItems() {
    // The inner lambda outlives this call, so it copies the handler. Of the name it keeps only the
    // pointer, so a caller must pass a string literal or other text that lasts as long as the
    // window.
    auto item = [this](QAction* action, const char* name, std::function<void()> handler) {
        connect(action, &QAction::triggered, this,
                [this, name, handler] { RunTestPrint(name, handler); });
    };
    item(PrintSwatches1, "PrintSwatches1Click", [this] { PrintSwatches1Click(); });
    // Three menu items share one handler and differ in the sheet type: 10, 20 or 0. The number
    // selects the patches drawn and the name under which the sheet is saved.
    item(ColorPatches5x5x51, "ColorPatches1Click", [this] { ColorPatches1Click(10); });
    item(ColorPatches6x6x61, "ColorPatches1Click", [this] { ColorPatches1Click(20); });
    item(ColorPatches1, "ColorPatches1Click", [this] { ColorPatches1Click(0); });
    item(CMYK1, "CMYK1Click", [this] { CMYK1Click(); });
    item(CMYKOrGr1, "CMYKOrGr1Click", [this] { CMYKOrGr1Click(); });
    item(CMYKOrGrRdBl1, "CMYKOrGrRdBl1Click", [this] { CMYKOrGrRdBl1Click(); });
    item(LinearCurveTest1, "LinearCurveTest1Click", [this] { LinearCurveTest1Click(); });
    item(SingleRamp1, "SingleRamp1Click", [this] { SingleRamp1Click(); });
    item(CalcInkMixture1, "CalcInkMixture1Click", [this] { CalcInkMixture1Click(); });
    item(PrintSavedPatches1, "PrintSavedPatches1Click", [this] { PrintSavedPatches1Click(); });
}

// ------------------------------------------------------------------ ramp pages

void Tfsettings::Button1Click() {
    // Asked before anything else, so a refusal leaves the block and the job settings untouched.
    if (!Confirm("Print test page?", "Confirm")) return;
    if (!Refill(*this)) return;
    const TLineList lines = RampPageLines();
    BitmapPtr sheet = MakeRampTestBitmap(&lines, 2, 4);
    // Cut before the grab and the print, so both get the same shortened sheet.
    CutToSixtyPercent(*sheet);
    GrabSheet(*sheet, "TestPage");
    PrintSheet(*sheet, 0.45f, kTestJob, kTestDocument);
}

// The same steps as Button1Click; the page differs in the second argument of the ramp builder, 6
// instead of 2, and in a gamma of 0 instead of 0.45.
void Tfsettings::LinearCurveTest1Click() {
    if (!Confirm("Print Linear Curve test page?", "Confirm")) return;
    if (!Refill(*this)) return;
    const TLineList lines = RampPageLines();
    BitmapPtr sheet = MakeRampTestBitmap(&lines, 6, 4);
    CutToSixtyPercent(*sheet);
    GrabSheet(*sheet, "LinearCurveTest");
    PrintSheet(*sheet, 0, kTestJob, kTestDocument);
}

void Tfsettings::SingleRamp1Click() {
    if (!Confirm("Print Single Gray Ramp?", "Confirm")) return;
    if (!Refill(*this)) return;
    BitmapPtr sheet = MakeGrayRampBitmap(6);
    GrabSheet(*sheet, "SingleRamp");
    PrintSheet(*sheet, 0, kTestJob, kTestDocument);
}

// ------------------------------------------------------------------ ink combinations

namespace {

// Shared by the three ink combination items, which pass only their entries and the name for the
// grabbed picture. The number typed goes to the sheet builder unchanged.
void PrintInkCombinations(const std::vector<TInkEntry>& entries, const QString& name) {
    const int32_t t = StrToInt(InputBox("testcolor", "enter test color", "0"));
    const TLineList lines = {"Test Colors"};
    BitmapPtr sheet = MakeInkComboTestBitmap(&lines, 6, entries, t);
    GrabSheet(*sheet, name);
    PrintSheet(*sheet, 1.0f, kTestJob, kTestDocument);
}

}  // namespace

void Tfsettings::CMYK1Click() { PrintInkCombinations(InkComboEntries(4), "CMYK"); }

void Tfsettings::CMYKOrGr1Click() { PrintInkCombinations(InkComboEntries(6), "CMYKOrGr"); }

void Tfsettings::CMYKOrGrRdBl1Click() {
    PrintInkCombinations(EightInkComboEntries(), "CMYKOrGrRdBl");
    // Written after the print, so an exception from the print leaves an earlier legend file as it
    // was.
    WriteTextFile(LegendFile(), EightInkComboLegend());
}

// ------------------------------------------------------------------ colour patches

void Tfsettings::ColorPatches1Click(int SheetType) {
    // opd is shared with PrintSwatches1Click and keeps its values between calls, so the save flag
    // and the folder are set anew each time.
    opd.save = false;
    opd.folder = GetCacheDir();
    if (opd.filters.empty()) opd.filters = "Profiles (*.icc *.ICC *.ini *.INI)|*.icc;*.ICC;*.ini;*.INI";
    // Cancelling does not end the handler: without a file the sheet is printed with no profile to
    // swap in, and the user is asked for a gamma instead.
    const std::string chosen = ChooseFile(opd);
    // Stays 0 when a profile was chosen; the sheet then carries the line "Gamma: 0.000" and the
    // print gets 0 as well.
    float gamma = 0;
    if (chosen.empty())
        gamma = float(StrToGamma(InputBox("Enter Gamma", "Enter the Gamma Value", GammaProposal())));
    CheckSwapPath(chosen);
    Reload(*this);
    if (!Confirm(kSheetQuestion, "Confirm")) return;
    TLineList lines = {
        " ",
        "Vestrel Custom Profile Sheet2: " + FileNameOnly(SaveToFC.fileName),
        FormatText("Gamma: %.3f", {double(gamma)}),
        FormatText(kUcrFormat, UcrArgs()),
        " ",
        "Send to: Corvane Corporation Ltd.",
        "       : " + MakerPostalAddress(),
        " ",
    };
    const std::string answer = InputBox("Enter Ink Combination", "Enter the Ink Combo (A->F)", "A");
    const std::optional<int> mode = InkComboMode(answer);
    // An answer that yields no mode at all ends the handler without a message; a number out of
    // range gets one below.
    if (!mode) return;
    // The range has to be checked while the mode is still an int. The cast to uint8_t further down
    // would turn 256 into 0 and print a different combination.
    if (*mode < 0 || *mode > kHighestInkComboMode) {
        ShowMessage("The ink combination must be A to F or a number from 0 to " +
                        std::to_string(kHighestInkComboMode) + ".",
                    "Enter Ink Combination", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // Puts the choice on the sheet itself, so a printout can be matched to its ink mode later: the
    // answer "a" appears as "InkMask: A #" and the mode number.
    lines.push_back("InkMask: " + QString::fromStdString(answer).toUpper().toStdString() + " #" +
                    std::to_string(*mode));
    BitmapPtr sheet = MakePatchSheetBitmap(lines, 6, uint8_t(*mode), SheetType);
    const QString name = SheetType == 10 ? "ColorPatches5x5x5"
                         : SheetType == 20 ? "ColorPatches6x6x6"
                                           : "ColorPatches";
    GrabSheet(*sheet, name);
    // The print goes ahead: the choice, or its clearing, now stands.
    opd.fileName = chosen;
    {
        // The swap lasts to the end of this block, so it is over before the clipboard and the file
        // are dealt with. The catch lies inside the block, so a failed print ends the swap in the
        // same way.
        TProfileSwap swap(chosen);
        try {
            PrintSheet(*sheet, gamma, kSheetJob, kSheetDocument);
        } catch (const std::exception& e) {
            // A failed print is only logged; the sheet still goes to the clipboard and into the
            // file.
            std::fprintf(stderr, "ColorPatches1Click: the print failed: %s\n", e.what());
        }
    }
    SetClipboardImage(ClipboardPicture(*sheet));
    // No clipboard carries the mode byte reliably: the sheet is kept as a file too.
    const std::string saved = GetRipDir() + name.toStdString() + ".INK";
    // The file name depends only on the sheet type, so a new sheet replaces the last one of its
    // kind. A failed write is shown, but the print has already been dealt with by then.
    try {
        WriteInkBitmapFile(*sheet, saved);
    } catch (const std::exception& e) {
        ShowMessage(e.what(), "Save Profile Sheet", MsgButtons::Ok, MsgIcon::Error);
    }
}

// ------------------------------------------------------------------ swatch sheets

void Tfsettings::PrintSwatches1Click() {
    opd.save = false;
    opd.folder = GetProfileDir();
    if (opd.filters.empty()) opd.filters = "Profiles (*.icc *.ICC *.ini *.INI)|*.icc;*.ICC;*.ini;*.INI";
    const std::string chosen = ChooseFile(opd);
    // Unlike the colour patches, this needs a profile, because the swatches are read from it;
    // cancelling ends the handler.
    if (chosen.empty()) return;
    opd.fileName = chosen;
    CheckSwapPath(chosen);
    Reload(*this);
    std::vector<std::string> lines = ReadProfileSwatches(chosen);
    if (lines.empty()) {
        ShowMessage("This profile does not contain any Swatches!", "Error", MsgButtons::Ok,
                    MsgIcon::Error);
        return;
    }
    int64_t sheetNumber = 0;
    // One turn for each pair of sheets. If a sheet held 4 swatches, 10 lines would give the ranges
    // 0 to 3, 4 to 7 and 8 to 9. The list is not empty here, so there is at least one turn.
    for (size_t first = 0; first < lines.size(); first += kSwatchesPerSheet) {
        // The smaller of the two ends keeps the last, partly filled sheet from reaching past the
        // list.
        const std::vector<std::string> sheetLines(
            lines.begin() + int64_t(first),
            lines.begin() + int64_t(std::min(lines.size(), first + kSwatchesPerSheet)));
        ++sheetNumber;
        // Fetched anew in each turn, because the sheet number is appended for the page mark at the
        // end of the title; reusing the list would pile up the numbers.
        std::vector<TFormatArg> args = UcrArgs();
        args.push_back(sheetNumber);
        const std::string title1 = "Profile (" + FileNameOnly(chosen) + ")  " +
                                   FormatText(std::string(kUcrFormat) + " PP.%D", args);
        const std::string title2 = "Send to: Corvane Corporation Ltd.  " + MakerPostalAddress();
        BitmapPtr a, b;
        MakeSwatchSheetBitmaps(sheetLines, title1, title2, a, b);
        GrabPair(*a, *b, "Swatches" + QString::number(sheetNumber));
        // Set up and ended once per sheet, and in force while the question is open. Answering no
        // skips only this sheet, and the loop goes on to the next.
        TProfileSwap swap(chosen);
        if (Confirm("Ready to Print Profile Sheet (" + std::to_string(sheetNumber) + ") ?\r\r" +
                        "Make sure your printer is ready.",
                    "Confirm"))
            PrintRgbPairBitmaps(*a, *b, kSheetDpi, kSheetJob, kSheetDocument);
    }
}

// ------------------------------------------------------------------ saved patches

void Tfsettings::PrintSavedPatches1Click() {
    // A local choice, so the profile remembered in opd is not disturbed. The folder is the one in
    // which ColorPatches1Click saves its sheets.
    FileChoice choice;
    choice.title = "Load Ink Image to Print";
    choice.filters = "Saved Patch File (*.INK)|*.INK;*.ink";
    choice.folder = GetRipDir();
    const std::string file = ChooseFile(choice);
    if (file.empty()) return;
    Reload(*this);
    if (!Confirm(kSheetQuestion, "Confirm")) return;
    // The file is read only after the question, so a refusal costs nothing, and a file that cannot
    // be read stops the handler before any print starts.
    BitmapPtr sheet = ReadInkBitmapFile(file);
    GrabSheet(*sheet, "SavedPatches");
    PrintSheet(*sheet, 0, kSheetJob, kSheetDocument);
}

// ------------------------------------------------------------------ ink mixture

void Tfsettings::CalcInkMixture1Click() {
    const std::string answer =
        InputBox("Calculate Ink Separation", "Enter the Ink Code [ix iy iz [im]  Gamma]", "");
    if (answer.empty()) return;
    // The two zeros stand in for items left out: "10 20 30" becomes five items with im and gamma
    // 0. With all five typed, the zeros land behind them and are ignored. Two items make only four
    // in all and are dropped by the next line.
    const std::vector<std::string> items = SplitItems(answer + " 0 0");
    if (items.size() < 5) return;
    const int32_t ix = StrToInt(items[0]), iy = StrToInt(items[1]), iz = StrToInt(items[2]),
                  im = StrToInt(items[3]);
    const double gamma = StrToGamma(items[4]);
    // Must come before SeparatePixel, so that the pixel is worked out with the block's profile and
    // the gamma just typed.
    LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, gamma);
    // SeparatePixel changes its arguments in place: the typed values go in through the first four
    // variables, the other four start at 0, and the results are read from all eight. The originals
    // stay in ix to im for the text.
    int32_t C = ix, M = iy, Y = iz, K = im, O = 0, G = 0, R = 0, B = 0;
    SeparatePixel(C, M, Y, K, O, G, R, B);
    // The results are turned round before they are shown, so 255 becomes 0 and 200 becomes 55. K
    // comes first in this list, although it is the fourth argument above.
    const std::string text = InkMixtureText(
        ix, iy, iz, im, {255 - K, 255 - C, 255 - M, 255 - Y, 255 - O, 255 - G, 255 - R, 255 - B});
    SetClipboardText(QString::fromStdString(text));
    ShowMessage(text, "Calc Ink Mixture", MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace zk350
