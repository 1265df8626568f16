// The settings window's side of the custom-profile service: "Print Profile"
// (the built-in swatch sheet with the request under it), Part 1 (a request
// data file kept in the cache folder and the ramp sheet) and Part 2 (the
// service's info file, the kept settings, the patch sheet, the profile
// information file and the e-mail that takes it to the service).
#include <QAction>
#include <QPushButton>

#include <cstdio>
#include <optional>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Dialogs/ProfileUploadMail.h"
#include "Drivers/Dialogs/SheetPrintSupport.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Drivers/Dialogs/TestPrintBitmaps.h"
#include "Drivers/Dialogs/TestPrintTexts.h"
#include "Drivers/Dialogs/Tfprofilewiz.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SheetPairPrintLoop.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/AnsiText.h"
#include "Platform/Clipboard.h"
#include "Platform/InkBitmapFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ServiceSettings.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Pads a second address line so it starts under the name above it: "Send to: " is nine characters
// long, and so are the seven spaces, colon and space here.
constexpr const char* kPostalPrefix = "       : ";

void ShowProblem(const std::string& text) {
    ShowMessage(text, "Error", MsgButtons::Ok, MsgIcon::Error);
}

// The request's ten sheet lines as text.
QStringList SheetLines(const TProfileRequest& request) {
    // The request holds Windows-1252 bytes. They become Unicode here, so the same lines can later
    // be drawn as UTF-8 or written back as Windows-1252.
    QStringList lines;
    for (const std::string& l : RequestSheetLines(request)) lines << FromCp1252(l);
    return lines;
}

// toStdString yields UTF-8, so the sheet drawing gets a different encoding from the request's own
// bytes.
TLineList DrawnLines(const QStringList& lines) {
    TLineList out;
    for (const QString& l : lines) out.push_back(l.toStdString());
    return out;
}

// The sheet on the clipboard and, since no clipboard carries the mode byte
// reliably, in a saved ink image too.
void KeepSheet(const ZkBitmap& sheet, const std::string& name) {
    // The clipboard comes first, so a file that cannot be written still leaves the sheet there.
    SetClipboardImage(ClipboardPicture(sheet));
    const std::string saved = GetRipDir() + name + ".INK";
    try {
        WriteInkBitmapFile(sheet, saved);
    } catch (const std::exception& e) {
        // A failed save is reported and goes no further, so Part 2 still carries on to its
        // information file.
        ShowMessage(e.what(), "Save Profile Sheet", MsgButtons::Ok, MsgIcon::Error);
    }
}

}  // namespace

// The button and both menu actions must already exist, since their pointers start out null. Going
// through RunTestPrint keeps a second click from starting another print while one is running.
void Tfsettings::ConnectCustomProfileItems() {
    connect(PrintProfile1, &QPushButton::clicked, this,
            [this] { RunTestPrint("Button15Click", [this] { Button15Click(); }); });
    connect(CustomProfilePart11, &QAction::triggered, this,
            [this] { RunTestPrint("CustomProfile1Click", [this] { CustomProfile1Click(); }); });
    connect(CustomProfilePart21, &QAction::triggered, this,
            [this] { RunTestPrint("CustomProfile11Click", [this] { CustomProfile11Click(); }); });
}

// ------------------------------------------------------------------ Print Profile

void Tfsettings::Button15Click() {
    TProfileRequest request = PrefilledRequest(PluginSettings);
    if (!ShowProfileWizard(request)) return;
    std::vector<TFormatArg> args = UcrArgs();
    // UcrArgs fills the placeholders of kUcrFormat; this extra value fills the " PP.%D" appended
    // to it, so the title ends in "PP.1". Format and arguments must be changed together.
    args.push_back(int64_t{1});
    const std::string title1 = "Profile (" + FileNameOnly(opd.fileName) + ")  " +
                               FormatText(std::string(kUcrFormat) + " PP.%D", args);
    const std::string title2 = "Send to: Corvane Corporation Ltd.  " + MakerPostalAddress();
    BitmapPtr a, b;
    MakeSwatchSheetBitmaps(strSwatches, title1, title2, a, b);
    std::vector<TSheetText> texts;
    const int height = SheetTextHeight();
    // The request rows start at y 900 and move down by one text height: with a height of 20 they
    // would sit at 900, 920, 940. The left column starts at x 4, the right one at x 400.
    int y = 900;
    bool first = true;
    for (const TRequestColumns& line : RequestSwatchColumns(request, PluginSettings)) {
        // The profile's path is the system's text; the fields are the request's.
        texts.push_back({4, y, first ? DecodeFileText(line.Left) : FromCp1252(line.Left)});
        texts.push_back({400, y, FromCp1252(line.Right)});
        first = false;
        y += height;
    }
    // Only the first bitmap of the pair gets the request text, and it must be drawn before the
    // pair is grabbed and printed.
    DrawSheetTexts(*a, texts);
    GrabPair(*a, *b, "PrintProfile");
    // Lives until the handler returns, so it spans both the question and the print.
    TProfileSwap swap(opd.fileName);
    if (Confirm(kSheetQuestion, "Confirm"))
        PrintRgbPairBitmaps(*a, *b, kSheetDpi, kSheetJob, kSheetDocument);
}

// ------------------------------------------------------------------ Part 1

void Tfsettings::CustomProfile1Click() {
    TProfileRequest request = PrefilledRequest(PluginSettings);
    if (!ShowProfileWizard(request)) return;
    // Asked before the data file is written, so a No leaves nothing behind.
    if (!Confirm(kSheetQuestion, "Confirm")) return;
    std::string dataFile;
    try {
        // Written before the sheet is composed because the sheet prints the file's name. Part 2
        // looks in the same cache folder for the name given by the info file, so the two folders
        // must stay the same.
        dataFile = WriteRequestDataFile(request, PluginSettings, GetCacheDir());
    } catch (const TRequestFileProblem& e) {
        ShowProblem(e.what());
        return;
    }
    const TGcrSettings& g = PluginSettings.Gcr;
    // Integers are widened to int64_t for the formatter. An ink limit of 300, 720 x 1440 dpi and
    // ink set 2 end the line with "Max: 300 Res: 720 x 1440 Ink#2".
    QStringList lines = {
        " ",
        "Vestrel Custom Profile Sheet: [Part 1.]  ",
        "Send to: Corvane Corporation Ltd.",
        QString::fromStdString(kPostalPrefix + MakerPostalAddress()),
        " ",
        QString::fromStdString("Data File: " + FileNameOnly(dataFile)),
        QString::fromStdString(FormatText(
            "ZK350 UCR: %.2f,%.2f,%.2f,%.2F Max: %d Res: %d x %d Ink#%d",
            {g.BeginAt, g.Smoothing, g.FullAt, g.Effect, int64_t(g.InkLimit),
             int64_t(PluginSettings.XDpi), int64_t(PluginSettings.YDpi),
             int64_t(PluginSettings.InkSet)})),
        " ",
    };
    lines << SheetLines(request) << " ";
    // Must run before the ramp sheet is made, which takes its channel count from JobSettings.
    BuildJobSettings();
    const TLineList drawn = DrawnLines(lines);
    BitmapPtr sheet = MakeRampTestBitmap(&drawn, 6, JobSettings.ChannelCount);
    GrabSheet(*sheet, "CustomProfile1");
    // Keeps the sheet when the handler is left, whether the print returns or throws. The
    // destructor swallows everything, because an exception escaping it would end the program. It
    // is declared after the sheet, so it runs while the bitmap still exists.
    struct Keep {
        const ZkBitmap& sheet;
        ~Keep() {
            try {
                KeepSheet(sheet, "CustomProfile1");
            } catch (...) {
            }
        }
    } keep{*sheet};
    PrintInkBitmap(*sheet, kSheetDpi, 5, 0.45f, kSheetJob, "Custom Profile 1.");
}

// ------------------------------------------------------------------ Part 2

void Tfsettings::CustomProfile11Click() {
    opd.save = false;
    opd.folder = GetCacheDir();
    // Filled only when empty, so filters already set on this shared choice stay.
    if (opd.filters.empty()) opd.filters = "Profiles (*.icc *.ICC *.ini *.INI)|*.icc;*.ICC;*.ini;*.INI";
    const std::string infoFile = ChooseFile(opd);
    if (infoFile.empty()) return;
    // Everything is read and checked first; the live block changes only after Yes.
    TPart1Info info;
    TRequestData data;
    try {
        info = ReadPart1InfoFile(infoFile);
        // Needs the info file read first: that names the data file holding the request and
        // settings kept by Part 1.
        data = ReadRequestDataFile(GetCacheDir(), info.DataFileName);
        // Checks the path now that the profile swap uses later, while a refusal still changes
        // nothing.
        CheckSwapPath(infoFile);
    } catch (const TRequestFileProblem& e) {
        ShowProblem(e.what());
        return;
    }
    // A local copy, so backing out of the save dialog or the question leaves SaveToFC as it was.
    FileChoice save = SaveToFCChoice(GetDocumentDir(), ProfileInformationFileName(info.DataFileName));
    const std::string saveFile = ChooseFile(save);
    if (saveFile.empty()) return;
    try {
        CheckProfileInformationPath(saveFile);
    } catch (const TRequestFileProblem& e) {
        ShowProblem(e.what());
        return;
    }
    if (!Confirm(kSheetQuestion, "Confirm")) return;

    opd.fileName = infoFile;
    SaveToFC = save;
    SaveToFC.fileName = saveFile;
    // Replaces the whole live block with the settings stored in the data file. Nothing in this
    // handler puts the former block back, even if the print fails.
    PluginSettings = data.Settings;
    Reload(*this);

    // Used twice: drawn on the sheet and, further down, sent as the body of the mail.
    QStringList lines = {
        " ",
        QString::fromStdString("Vestrel Custom Profile Sheet2: " + FileNameOnly(saveFile)),
        QString::fromStdString(FormatText(kUcrFormat, UcrArgs())),
        " ",
        "Send to: Corvane Corporation Ltd.",
        QString::fromStdString(kPostalPrefix + MakerPostalAddress()),
        " ",
    };
    lines << SheetLines(data.Request) << " ";
    BitmapPtr sheet = MakePatchSheetBitmap(DrawnLines(lines), 6, 0, 0);
    GrabSheet(*sheet, "CustomProfile2");
    // Starts as Failed, so only a print that reports Printed lets the rest go ahead.
    TSheetPrintOutcome outcome = TSheetPrintOutcome::Failed;
    {
        // The inner block ends the swap before the sheet is kept and the files are written.
        TProfileSwap swap(infoFile);
        try {
            PrintInkBitmap(*sheet, kSheetDpi, 5, 0, kSheetJob, kSheetDocument, &outcome);
        } catch (const std::exception& e) {
            // Set again because the print may have stored another outcome before it threw.
            outcome = TSheetPrintOutcome::Failed;
            ShowProblem(std::string("The profile sheet did not print:\r") + e.what());
        }
    }
    // Comes before the outcome test, so a sheet that did not print is kept as well.
    KeepSheet(*sheet, "CustomProfile2");
    // The service needs the sheet the file describes: only a whole one goes on.
    if (outcome != TSheetPrintOutcome::Printed) return;

    try {
        // Joins the request and settings from the data file with the text of the info file. A
        // failure ends here, before a mail could refer to the file.
        WriteProfileInformationFile(saveFile,
                                    ProfileInformationBytes(data.Request, data.Settings, info.Text));
    } catch (const TRequestFileProblem& e) {
        ShowProblem(e.what());
        return;
    }
    // An empty address skips the question and leads straight to the message about sending the file
    // by hand.
    const std::string recipient = UploadRecipientAddress();
    if (!recipient.empty() &&
        Confirm("Do you Want to Email this file to Corvane Corporation Now?", "Confirm")) {
        std::string body;
        // Converts back to Windows-1252 with CR LF line ends, so "é" is the single byte E9 in the
        // body.
        for (const QString& l : lines) body += ToCp1252(l) + "\r\n";
        try {
            WriteProfileUploadMail("\"Corvane Corporation\"", recipient, body, saveFile);
        } catch (const TRequestFileProblem& e) {
            ShowProblem(e.what());
        }
        // Reached whether or not the mail was written; the message below appears only without a
        // recipient or after a No.
        return;
    }
    ShowMessage("You will need to send the file:\r\r" + saveFile + "\r\rto Corvane Corporation (" +
                    ProfileServiceAddress() + ").",
                "Information", MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace zk350
