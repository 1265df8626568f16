// The custom-profile commands of the settings window driven headless: the
// wizard filled as a user would, scripted answers, the sheets printed into
// the block's print file and read back as the printer would, the request
// files and the e-mail file.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Drivers/Dialogs/Tfprofilewiz.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/ServiceSettings.h"
#include "Platform/Shell.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "SettingsTestSetup.h"
#include "host/JobStreamReader.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using test::ReadFileText;
using test::WriteFileText;

// Runs the custom-profile commands of the settings window without a screen or a printer.
// FillAndAccept stands in for the user at the wizard, a queue of scripted answers handles the
// message and file dialogs, and memory sinks catch the print jobs, which are then measured or
// decoded into ink dots. The commands work on the global PluginSettings, so tests copy it
// beforehand and compare it byte for byte, while a hook on the sinks notes what it held during
// printing. Part 2 relies on files that Part 1 leaves, and MakePart1Files prepares those directly.
// Answers must be queued, and write failures set, before the command runs.
void FillAndAccept(Tfprofilewiz& w) {
    w.PageControl1->setCurrentIndex(1);
    w.editBusinessname->setText("Harbour Signs");
    w.editemail->setText("print@harbour.example");
    w.editinkbrand->setText("Deep Black");
    w.PageControl1->setCurrentIndex(5);
    w.dOK->click();
}

// Keeps the cache, ripped pages, documents and print file in one temporary folder. The window is
// created last, once the settings block and the path settings it works with are in place.
class CustomProfileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseSampleSettingsBlock();
        folder = test::MakeTempFolder("request");
        cache = folder + "cache/";
        WritePathSetting("CacheDir", cache);
        WritePathSetting("RipDir", folder + "ripped");
        WritePathSetting("DocumentDir", folder + "documents");
        test::UseSheetPrintSettings(folder + "sheet.prn");
        // The sample profile's path, remembered because tests change the one in the block.
        profile = ReadShortString(PluginSettings.ProfilePath);
        SetMakerPostalAddress("PO Box 12, Harbour Town");
        // Called for each print job, so records holds the jobs in the order they were started.
        sinks = std::make_unique<ScopedSpoolSinkFactory>([this] {
            auto record = std::make_shared<TMemorySpoolRecord>();
            // Copied when the job starts; changing failWrites later does not affect a running job.
            record->FailWrites = failWrites;
            records.push_back(record);
            // The commands put back the profile path after printing, so the value used can be seen
            // only while data is being written. The last write's values remain.
            record->OnWrite = [this](size_t) {
                profileDuring = ReadShortString(PluginSettings.ProfilePath);
                xDpiDuring = PluginSettings.XDpi;
            };
            // The sink shares the record with the fixture, so the printed bytes outlive the sink.
            return std::make_unique<TMemorySpoolSink>(record);
        });
        window = std::make_unique<Tfsettings>();
        window->SettingsToControls();
    }
    void TearDown() override {
        // The window goes before the sink factory, so it does not outlive the replacement for the
        // spooler.
        window.reset();
        sinks.reset();
        ::unsetenv("ZK350_HOST_FOLDER");
    }

    // Sends a click handler through RunTestPrint, as a command of the window. The get() is needed
    // because unique_ptr has no ->* operator.
    void Run(const char* name, void (Tfsettings::*handler)()) {
        window->RunTestPrint(name, [this, handler] { (window.get()->*handler)(); });
    }
    // Width and height in printer dots. at() throws if the job does not exist, which fails the
    // test rather than reading past the end.
    std::pair<int, int> Size(size_t i) const {
        return test::PrintedSheetSize(records.at(i)->Bytes);
    }
    // The message texts so far, mostly for failure output: an unexpected error box explains a
    // missing print job.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const MessageRequest& m : answers.Messages()) t.push_back(m.text);
        return t;
    }

    // What Part 1 leaves: a data file kept with a block at 360 dpi, and the
    // service's info file that names it (the sample profile with "TRC").
    void MakePart1Files() {
        kept = PluginSettings;
        // Differs from the 720 dpi of the live block, so the printed width shows which block was
        // used.
        kept.XDpi = kept.YDpi = 360;
        request = PrefilledRequest(kept);
        SetRequestField(request.BusinessName, "Harbour Signs");
        SetRequestField(request.Email, "print@harbour.example");
        SetRequestField(request.MediaDesc, "Vinyl - Gloss");
        // The folder has to exist before the data file is written into it.
        EnsurePrivateFolder(cache);
        dataFile = WriteRequestDataFile(request, kept, cache);
        std::string text = ReadFileText(profile);
        // Swaps the 20 characters of the category line. Should the sample profile lack that line,
        // replace throws and the test fails here.
        text.replace(text.find("Profile_Catagory=CLR"), 20, "Profile_Catagory=TRC");
        // Points just past the 15 characters of the section heading. The inserted text brings its
        // own line break in front, and the heading's old one then ends the new line.
        const size_t tables = text.find("[Lookup Tables]") + 15;
        // Cutting off the cache folder leaves the bare file name, the form in which Part 2 looks
        // it up.
        text.insert(tables, "\r\nTempData=" + dataFile.substr(cache.size()));
        infoFile = folder + "returned.ini";
        WriteFileText(infoFile, text);
        infoText = text;
        // Just a path; the file must not exist until Part 2 has written it.
        saveFile = folder + "ProfileInfo.BIN";
    }

    ScopedPrinterList printers{{{"Office", true}}};
    // Holds the answers still to give and collects the messages shown. Messages add up over a
    // whole test, so later checks count from an earlier size.
    ScopedMessageResponder answers;
    ScopedClipboard clipboard;
    // Records addresses instead of opening them, and reports success.
    ScopedUrlOpener opener{[](const QUrl&) { return true; }};
    ScopedProfileWizardDriver wizard{FillAndAccept};
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::vector<std::shared_ptr<TMemorySpoolRecord>> records;
    // Which writes of a job are to fail; empty for a job that prints whole.
    std::vector<size_t> failWrites;
    std::string profileDuring;
    int32_t xDpiDuring = 0;
    std::unique_ptr<Tfsettings> window;
    std::string folder, cache, profile;
    TPluginSettings kept{};
    TProfileRequest request{};
    std::string dataFile, infoFile, infoText, saveFile;
};

TEST_F(CustomProfileCommands, EnabledOnThePageAndInTheMenu) {
    EXPECT_TRUE(window->PrintProfile1->isEnabled());
    EXPECT_TRUE(window->CustomProfilePart11->isEnabled());
    EXPECT_TRUE(window->CustomProfilePart21->isEnabled());
    // Each runs its command: the wizard, then the question answered No.
    answers.Then(MsgResult::No).Then(MsgResult::No).Then(MsgResult::Cancel);
    window->PrintProfile1->click();
    window->CustomProfilePart11->trigger();
    window->CustomProfilePart21->trigger();
    // Print Profile and Part 1 open the wizard, while Part 2 begins with a file choice, so three
    // commands make two runs.
    EXPECT_EQ(wizard.Runs(), 2);
    ASSERT_EQ(answers.Messages().size(), 3u);
    EXPECT_EQ(answers.Messages()[2].kind, MsgKind::FileChoice);
    EXPECT_TRUE(records.empty());
}

TEST_F(CustomProfileCommands, PrintProfileSwatchSheetWithTheRequestUnderIt) {
    // The dialog's profile and the block's are made different, to show that the sheet uses the
    // first and that the second is back afterwards.
    window->opd.fileName = profile;
    WriteShortString(PluginSettings.ProfilePath, folder + "other.icc");
    answers.Then(MsgResult::Yes);
    Run("Button15Click", &Tfsettings::Button15Click);
    ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(profileDuring, profile);  // the profile of the dialog, for the print only
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), folder + "other.icc");
    // The sheet is laid out at 100 dpi and printed at 720, which gives 5760 by 7920 dots.
    EXPECT_EQ(Size(0), std::pair(800 * 720 / 100, 1100 * 720 / 100));
    // Black ink in the request's lines from y = 900, none between them and the swatches.
    const test::DecodedStream d = test::DecodeStream(records[0]->Bytes, 4, 5760, 1, 1100 * 72 / 10);
    // Counts inked dots in a rectangle given in sheet units. The factor 72 / 10 turns them into
    // printer dots, so y = 900 becomes row 6480. End values are excluded, and a dot inked in two
    // colours counts twice.
    auto dots = [&](int y0, int y1, int x0, int x1) {
        int n = 0;
        for (int y = y0 * 72 / 10; y < y1 * 72 / 10; ++y)
            for (int p = 0; p < 4; ++p)
                for (int x = x0 * 72 / 10; x < x1 * 72 / 10; ++x)
                    n += d.Rows[size_t(y)][size_t(p)][size_t(x)] != 0;
        return n;
    };
    // The request lines are spaced by the font's height, so their positions are worked out from it
    // rather than fixed.
    const int h = SheetTextHeight();
    EXPECT_EQ(dots(880, 899, 0, 800), 0);
    // Lower bounds for ink where a label must stand. They show that text is there, not what it
    // says.
    EXPECT_GT(dots(900, 900 + h, 4, 200), 200) << "BP:";
    EXPECT_GT(dots(900, 900 + h, 400, 600), 100) << "RS:";
    EXPECT_GT(dots(900 + 3 * h, 900 + 4 * h, 4, 300), 100) << "BN:";
    EXPECT_EQ(dots(900 + 6 * h, 900 + 7 * h, 400, 800), 0) << "A2: has no right column";
    // Eleven lines at most, with two units of slack for strokes that reach below the last one.
    EXPECT_EQ(dots(900 + 11 * h + 2, 1100, 0, 800), 0) << "nothing below";

    // No file chosen in the dialog yet: printed with an empty profile path.
    window->opd.fileName.clear();
    answers.Then(MsgResult::Yes);
    Run("Button15Click", &Tfsettings::Button15Click);
    ASSERT_EQ(records.size(), 2u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(profileDuring, "");
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), folder + "other.icc");

    // Cancelled wizard: no question, no print.
    const size_t seen = answers.Messages().size();
    // Takes over from the fixture's driver and presses the wizard's cancel button.
    ScopedProfileWizardDriver cancel([](Tfprofilewiz& w) { w.Button2->click(); });
    Run("Button15Click", &Tfsettings::Button15Click);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(answers.Messages().size(), seen);
}

TEST_F(CustomProfileCommands, Part1KeepsRequestAndBlockAndPrintsTheRamps) {
    PluginSettings.InkSet = 1;
    // Copied after the ink set is changed, so the comparison covers just what the command does.
    const TPluginSettings before = PluginSettings;
    answers.Then(MsgResult::Yes);
    Run("CustomProfile1Click", &Tfsettings::CustomProfile1Click);
    ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(std::memcmp(&PluginSettings, &before, sizeof before), 0);  // nothing changed
    const std::vector<std::string> files = test::FolderListing(cache);
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = ReadFileText(cache + files[0]);
    // A request of 861 bytes followed by a settings block of 2248 makes 3109.
    ASSERT_EQ(bytes.size(), 3109u);
    // The name is worked out from the contents, which is why repeating the command with equal
    // input overwrites the file instead of adding one.
    EXPECT_EQ(files[0], RequestDataFileName(bytes));
    // This kept is the request read back from the file; it hides the fixture's member of that
    // name, which is a settings block.
    TProfileRequest kept;
    std::memcpy(&kept, bytes.data(), sizeof kept);
    EXPECT_EQ(RequestField(kept.BusinessName), "Harbour Signs");
    EXPECT_EQ(RequestField(kept.InkBrand), "Deep Black");
    // The request field holds 40 characters, so a longer ink set name is compared by its first 40.
    EXPECT_EQ(RequestField(kept.InkSetName), std::string(InkSetNames[1]).substr(0, 40));
    EXPECT_EQ(RequestField(kept.Resolution), "CUSTOM");
    EXPECT_EQ(std::memcmp(bytes.data() + 861, &before, 2248), 0);
    // The ramp page with six ramps for this ink set, at 100 dpi.
    EXPECT_EQ(Size(0).first, 709 * 720 / 100);
    EXPECT_EQ(profileDuring, profile);
    // Besides going to the printer, the page is put on the clipboard and saved in the ripped
    // folder.
    EXPECT_FALSE(clipboard.image.isNull());
    EXPECT_EQ(test::FolderListing(folder + "ripped"), std::vector<std::string>{"CustomProfile1.INK"});

    // The same request and settings again: the same file, overwritten.
    answers.Then(MsgResult::Yes);
    Run("CustomProfile1Click", &Tfsettings::CustomProfile1Click);
    EXPECT_EQ(test::FolderListing(cache), files);
}

TEST_F(CustomProfileCommands, Part1StopsOnNoAndNamesAnUnwritableCache) {
    answers.Then(MsgResult::No);
    Run("CustomProfile1Click", &Tfsettings::CustomProfile1Click);
    EXPECT_TRUE(records.empty());
    answers.Then(MsgResult::Yes);
    {
        // The data file needs 3109 bytes, so a limit of 1000 makes its writing fail. The block
        // ends the limit before the results are checked.
        test::FileSizeLimit full(1000);  // as a full disk refuses the file
        Run("CustomProfile1Click", &Tfsettings::CustomProfile1Click);
    }
    // The request is saved before the page is printed, so a failed save means no print at all.
    EXPECT_TRUE(records.empty());
    // (The wizard's own file is refused too, and says so.)
    ASSERT_GE(answers.Messages().size(), 3u);
    EXPECT_NE(answers.Messages().back().text.find("Unable to write the request data file"),
              std::string::npos)
        << answers.Messages().back().text;
    // The system's own reason for the failure has to reach the user.
    EXPECT_NE(answers.Messages().back().text.find("too large"), std::string::npos);
}

TEST_F(CustomProfileCommands, Part2RestoresTheKeptBlockPrintsAndSendsTheFile) {
    MakePart1Files();
    SetUploadRecipientAddress("profiles@service.example");
    // In order: the returned info file, the name to save under, Yes to printing, Yes to the
    // e-mail.
    answers.ThenChoose(infoFile).ThenChoose(saveFile).Then(MsgResult::Yes).Then(MsgResult::Yes);
    Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
    ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(answers.PendingAnswers(), 0u);
    EXPECT_EQ(answers.Messages()[0].file.folder, cache);
    // The proposal takes the first 13 characters of the data file's name, which leaves out its
    // .tmp ending.
    EXPECT_EQ(answers.Messages()[1].file.fileName,
              "ProfileInfo_" + dataFile.substr(cache.size(), 13) + ".BIN");
    // The kept block is live, printed with and its profile path back after the print.
    EXPECT_EQ(std::memcmp(&PluginSettings, &kept, sizeof kept), 0);
    EXPECT_EQ(xDpiDuring, 360);
    // The returned info file serves as the profile during the print only.
    EXPECT_EQ(profileDuring, infoFile);
    // 709 * 360 / 100 gives 2552 dots, half of Part 1's width, so the kept resolution was really
    // used.
    EXPECT_EQ(Size(0).first, 709 * 360 / 100);
    EXPECT_EQ(window->opd.fileName, infoFile);
    EXPECT_EQ(window->SaveToFC.fileName, saveFile);

    const std::string info = ReadFileText(saveFile);
    // The saved file is made of the request, the kept block and the full text of the returned
    // file.
    EXPECT_EQ(info, ProfileInformationBytes(request, kept, infoText));
    const std::string mail = ReadFileText(GetTempDir() + "mimedata.eml");
    ASSERT_FALSE(mail.empty());
    EXPECT_NE(mail.find("To: <profiles@service.example>\r\n"), std::string::npos);
    EXPECT_NE(mail.find("MD:Vinyl - Gloss"), std::string::npos);  // the sheet's lines
    // The attachment starts after the first blank line behind its filename header; the 4 skips
    // that CR LF CR LF.
    const size_t start = mail.find("\r\n\r\n", mail.find("filename=")) + 4;
    const size_t end = mail.find("\r\n------=_NextPart", start);
    // Decoding passes over the line breaks inside the Base64 text, so the result can be compared
    // directly with the saved file.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(mail.substr(start, end - start)))
                  .toStdString(),
              info);
    ASSERT_EQ(opener.Urls().size(), 1u);
}

TEST_F(CustomProfileCommands, Part2WithoutEmailNamesTheFileAndTheService) {
    MakePart1Files();
    SetProfileServiceAddress("profiles.example, Harbour Town");
    // With a recipient the command offers to e-mail and is told No; without one it does not ask.
    // Both ways end in the same closing message.
    for (const bool withRecipient : {true, false}) {
        SetUploadRecipientAddress(withRecipient ? "profiles@service.example" : "");
        answers.ThenChoose(infoFile).ThenChoose(saveFile).Then(MsgResult::Yes);
        if (withRecipient) answers.Then(MsgResult::No);
        const size_t seen = answers.Messages().size();
        Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
        // Two file choices, the print question and the closing message make four; the e-mail
        // question is the fifth.
        ASSERT_EQ(answers.Messages().size(), seen + (withRecipient ? 5 : 4));
        EXPECT_EQ(answers.Messages().back().text,
                  "You will need to send the file:\r\r" + saveFile +
                      "\r\rto Corvane Corporation (profiles.example, Harbour Town).");
        ::unlink(saveFile.c_str());
    }
    EXPECT_TRUE(opener.Urls().empty());
}

TEST_F(CustomProfileCommands, Part2NoAndEveryRefusalChangeNothing) {
    MakePart1Files();
    const TPluginSettings before = PluginSettings;
    // No to the question: the block and the dialogs' files as they were.
    answers.ThenChoose(infoFile).ThenChoose(saveFile).Then(MsgResult::No);
    Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
    EXPECT_EQ(std::memcmp(&PluginSettings, &before, sizeof before), 0);
    // The chosen names must not stay in the dialogs either when the user declines.
    EXPECT_TRUE(window->opd.fileName.empty());
    EXPECT_TRUE(records.empty());

    const std::string bytes = ReadFileText(dataFile);
    // Writes an info file into the test folder and returns its path, so each case below can be a
    // single line.
    auto info = [&](const std::string& name, const std::string& text) {
        WriteFileText(folder + name, text);
        return folder + name;
    };
    // The least an info file needs to get past the category check, leaving the data file's name as
    // the one thing under test.
    auto named = [&](const std::string& tempData) {
        return "[Search Info]\nProfile_Catagory=TRC\n[Lookup Tables]\nTempData=" + tempData + "\n";
    };
    // A request with no settings block behind it. Its name is worked out from the shortened
    // contents, so the length is what gives it away.
    const std::string shortName = RequestDataFileName(bytes.substr(0, 861));
    WriteFileText(cache + shortName, bytes.substr(0, 861));
    ::symlink(dataFile.c_str(), (cache + "ZK350CCCCCCCC.tmp").c_str());
    // Pairs a file with part of the message it must cause. The cases cover a category in lower
    // case, contents that are no text, names that lead out of the cache, a missing file, one of
    // the wrong length and a symbolic link.
    struct Case {
        std::string file, problem;
    } cases[] = {
        {info("lower.ini", "[Search Info]\nProfile_Catagory=trc\n"), "This is not a valid Part1 file!"},
        {info("binary.ini", std::string("\0\1\2\3", 4)), "This is not a valid Part1 file!"},
        {info("up.ini", named("../../x")), "names no request data file"},
        {info("absolute.ini", named("/etc/passwd")), "names no request data file"},
        {info("missing.ini", named("ZK350DDDDDDDD.tmp")), "Unable to Locate Required File:\r" + cache},
        {info("short.ini", named(shortName)), "holds 861 bytes"},
        {info("link.ini", named("ZK350CCCCCCCC.tmp")), "is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One answer is enough: the refusal has to come before the save name is asked for, or the
        // script would run out.
        answers.ThenChoose(c.file);
        Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
        ASSERT_FALSE(answers.Messages().empty());
        EXPECT_NE(answers.Messages().back().text.find(c.problem), std::string::npos)
            << answers.Messages().back().text;
        EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
        EXPECT_EQ(answers.PendingAnswers(), 0u);
    }
    // A save name with a line break is refused before anything changes.
    answers.ThenChoose(infoFile).ThenChoose(folder + "two\nlines.BIN");
    Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
    EXPECT_NE(answers.Messages().back().text.find("line break"), std::string::npos);
    // Compared once after all the refusals, so a change made by one of them would show here.
    EXPECT_EQ(std::memcmp(&PluginSettings, &before, sizeof before), 0);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(::access(saveFile.c_str(), F_OK), -1);
}

TEST_F(CustomProfileCommands, Part2WritesNothingWhenTheSheetDidNotPrintWhole) {
    MakePart1Files();
    SetUploadRecipientAddress("profiles@service.example");
    // Set before Run, since a job copies the list when it starts.
    failWrites = {3};
    // Yes to the question; Retry after the failed row, so the job goes on.
    answers.ThenChoose(infoFile).ThenChoose(saveFile).Then(MsgResult::Yes);
    // Retry lets the job run to its end, so the command must remember the failed write rather than
    // judge by how the job finished.
    answers.Then(MsgResult::Retry);
    Run("CustomProfile11Click", &Tfsettings::CustomProfile11Click);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(::access(saveFile.c_str(), F_OK), -1) << ::testing::PrintToString(Texts());
    // The e-mail question must not appear, as there is no file to send.
    for (const std::string& t : Texts()) EXPECT_EQ(t.find("Email"), std::string::npos);
    EXPECT_FALSE(clipboard.image.isNull());  // the sheet is still kept
}

}  // namespace
}  // namespace zk350
