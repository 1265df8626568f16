// Dialog requests and the print callback: which requests open what, the
// black-generation record into the working record and back, the user GMA
// set into the block, and prints from the gamut-mapping tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Drivers/GamutTools/Tfblackgen.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Platform/ScrollBar.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Requests/DialogRequests.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "Platform/WindowGrab.h"
#include "host/JobStreamReader.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// Base for tests that open modal windows from a request. Choose_Plugin_Data does not return until
// its window closes, so each test queues a driver first; the driver then runs inside the window's
// own event loop. The block, the loaded profile and the working records are globals, which is why
// they are set up and cleared around each test.
class DialogRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // Defaults go in first, because the next lines put the sample profile and a known
        // black-generation record over them.
        ResetSettingsToDefaults();
        WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
        PluginSettings.Gcr = TGcrSettings{0.2, 0.5, 0.6, 0.8, 900, 1};
        watchdog.setSingleShot(true);
        // A window that no driver closes would block the test for good. After 20 seconds this
        // reports a failure and closes the modal window, so that the request can return.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window stayed open";
            if (auto* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(20000);
    }
    void TearDown() override {
        // Both are globals and would otherwise carry over into the next test.
        FreeProfile();
        PluginSettings = TPluginSettings{};
    }
    // Drives the black-generation dialog once it is shown.
    void WhenShown(std::function<void(Tfblackgen&)> drive) {
        // Must be called before the request: the zero timer only queues the driver, and the event
        // loop of the modal window runs it. A failed ASSERT leaves just this lambda, so the test
        // body continues and finds shown still false.
        QTimer::singleShot(0, [drive = std::move(drive), this] {
            auto* d = qobject_cast<Tfblackgen*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            drive(*d);
        });
    }
    QTimer watchdog;
    // Set by the driver. Without checking it, a test whose window never opened would pass over the
    // expectations inside the driver unnoticed.
    bool shown = false;
};

TEST_F(DialogRequests, RequestsWithoutAWindowHereOpenNothing) {
    const TPluginSettings before = PluginSettings;
    for (int32_t request : {0, 2, 26, -1, 1000})
        EXPECT_EQ(Choose_Plugin_Data(request), 0) << request;
    // Widgets may exist as long as they are hidden, so visibility is tested and not the mere
    // presence of a window.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
}

TEST_F(DialogRequests, BlackGenerationAcceptedGoesIntoTheBlock) {
    WhenShown([](Tfblackgen& d) {
        EXPECT_DOUBLE_EQ(d.rxx1->value(), 0.2) << "the block's record is shown";
        d.rxx2->setValue(0.65);
        d.RXMAXINK->setValue(250);
        // With the profile's black tables loaded, the ink curves show.
        GrabWindowOnRequest(&d, "blackgen-dialog-request-12");
        d.Button3->click();
    });
    EXPECT_EQ(Choose_Plugin_Data(12), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(PluginSettings.Gcr.FullAt, 0.65);
    // The box counts in hundredths of 255: 250 * 255 / 100 = 637.5, which is stored as 638.
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 638);
    // Accepting must leave the block and the working record identical, byte for byte.
    EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &CurrentGcr, sizeof CurrentGcr));
    // This request leaves no profile loaded, unlike the soft proof, after which the profile stays.
    EXPECT_FALSE(ProfileLoaded);
}

TEST_F(DialogRequests, BlackGenerationCancelledLeavesTheBlock) {
    const TGcrSettings before = PluginSettings.Gcr;
    WhenShown([](Tfblackgen& d) {
        d.rxx1->setValue(0.9);
        d.Button4->click();
    });
    EXPECT_EQ(Choose_Plugin_Data(12), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &before, sizeof before));
    // The working record also has to equal the block's record: the 0.9 typed into the dialog may
    // reach neither of them.
    EXPECT_EQ(0, std::memcmp(&CurrentGcr, &before, sizeof before));
    EXPECT_FALSE(ProfileLoaded);
}

TEST_F(DialogRequests, ABlockRecordOutOfRangeReachesTheDialogHeldToItsRanges) {
    // Values below and above what the boxes accept: -3 has to appear as 0 and 7 may not appear as
    // more than 1.
    PluginSettings.Gcr = TGcrSettings{-3, 0.5, 7, 1, 5, 1};
    WhenShown([](Tfblackgen& d) {
        EXPECT_DOUBLE_EQ(d.rxx1->value(), 0.0);
        EXPECT_DOUBLE_EQ(d.rxx2->value(), 1.0);
        EXPECT_DOUBLE_EQ(d.RXMAXINK->value(), 100.0);
        d.Button3->click();
    });
    EXPECT_EQ(Choose_Plugin_Data(12), 1);
    // Accepting without an edit writes back what the box shows, not what the block held: 100 * 255
    // / 100 = 255.
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 255);
}

// Drives the soft-proof window once it is shown.
void WhenSoftProofShown(bool& shown, std::function<void(TFPREVIEWGMA&)> drive) {
    // The same queueing as in WhenShown, for the other window type. shown is held by reference, so
    // the caller's variable has to live until the timer has fired.
    QTimer::singleShot(0, [&shown, drive = std::move(drive)] {
        auto* w = qobject_cast<TFPREVIEWGMA*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        shown = true;
        drive(*w);
    });
}

TEST_F(DialogRequests, SoftProofAcceptedGivesTheTunedSetAndTheEditedBlackGeneration) {
    // Drops a preview left from earlier, otherwise the window would show that one and the chart
    // size checked below would not hold.
    FreePreview();
    PluginSettings.PageWidthMm = 210.5f;
    PluginSettings.PageHeightMm = 297.0f;
    // Sheet media, so that the page width counts; with a roll the width would come from the roll
    // index.
    PluginSettings.RollMedia = 0;
    WhenSoftProofShown(shown, [](TFPREVIEWGMA& w) {
        // Without a host preview: the test chart.
        EXPECT_EQ(PreviewIndexImage.Width, 80);
        EXPECT_EQ(PreviewIndexImage.Height, 320);
        EXPECT_EQ(w.StatusPanel[1]->text(), "Profile: ZK350_Sample.icc");
        w.dquick[3]->Click();
        EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Sample Photo");
        w.dimageClick();
        // The button takes the 4 from ScrollBar4 off the slider: 44 - 4 = 40. The accepted set
        // then holds 40 / 100 = 0.40 in Global[2].
        w.Slider[2]->setValue(44);
        w.ScrollBar4->setValue(4);
        w.Less[2]->Click();
        EXPECT_EQ(w.Slider[2]->value(), 40);
        // The black generation edited inside the window is kept.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<Tfblackgen*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->rxx2->setValue(0.65);
            d->Button3->click();
        });
        // This click returns only once the inner dialog is closed, so the driver for that dialog
        // had to be queued before it. Button1 then accepts the outer window with both edits.
        w.SpeedButton12->Click();
        w.Button1->click();
    });
    EXPECT_EQ(Choose_Plugin_Data(11), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "Sample Photo");
    EXPECT_DOUBLE_EQ(PluginSettings.Gma.Global[2], 0.40);
    EXPECT_EQ(PluginSettings.Gcr.FullAt, 0.65);
    EXPECT_EQ(PrintCallback, &GmaWindowCallback) << "the callback stays registered";
    // The pair is in thousandths of a millimetre: 210.5 mm gives 210500.
    EXPECT_EQ(MediaSizePair.Width, 210500);
    EXPECT_EQ(MediaSizePair.Height, 297000);
    EXPECT_TRUE(ProfileLoaded);
    EXPECT_EQ(FPREVIEWGMA, nullptr);
}

TEST_F(DialogRequests, SoftProofCancelledOrClosedLeavesTheBlock) {
    // Closing the window by its frame has to count as cancelling, with the same result as Button2.
    for (bool closeBox : {false, true}) {
        const TPluginSettings before = PluginSettings;
        shown = false;
        WhenSoftProofShown(shown, [closeBox](TFPREVIEWGMA& w) {
            w.dquick[3]->Click();
            w.Slider[1]->setValue(10);
            QTest::keyClick(&w, Qt::Key_Escape);  // does nothing
            EXPECT_TRUE(w.isVisible());
            if (closeBox)
                w.close();
            else
                w.Button2->click();
        });
        EXPECT_EQ(Choose_Plugin_Data(11), 0) << closeBox;
        EXPECT_TRUE(shown);
        EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before)) << closeBox;
        EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Sample Photo") << "the set stays as edited";
    }
}

// The roll's printable width; a page size that is no size keeps the pair.
TEST_F(DialogRequests, SoftProofMediaSizes) {
    // The roll in the first row has index 2, so its 1045 mm replace the page width of 1500 while
    // the height still comes from the page. In the last three rows the width is not a number,
    // negative or far too large for the integer pair. Their height of 2000 is valid but is not
    // stored either: the pair changes as a whole or not at all.
    struct Case {
        uint8_t roll;
        int32_t rollIndex;
        float width, height;
        TMediaSizePair expected;
    } cases[] = {{1, 2, 1500, 2000, {1045000, 2000000}},
                 {0, 2, 1500, 2000, {1500000, 2000000}},
                 {0, 0, std::nanf(""), 2000, {1, 2}},
                 {0, 0, -1, 2000, {1, 2}},
                 {0, 0, 1e30f, 2000, {1, 2}}};
    for (const Case& c : cases) {
        // A pair that no valid row produces, so {1, 2} afterwards means nothing was written. It is
        // set again for each row, since the pair is global.
        MediaSizePair = {1, 2};
        PluginSettings.RollMedia = c.roll;
        PluginSettings.RollWidthIndex = c.rollIndex;
        PluginSettings.PageWidthMm = c.width;
        PluginSettings.PageHeightMm = c.height;
        WhenSoftProofShown(shown, [](TFPREVIEWGMA& w) { w.Button2->click(); });
        EXPECT_EQ(Choose_Plugin_Data(11), 0);
        EXPECT_EQ(MediaSizePair.Width, c.expected.Width) << c.width;
        EXPECT_EQ(MediaSizePair.Height, c.expected.Height) << c.width;
    }
}

TEST_F(DialogRequests, UserGmaSetIntoTheBlock) {
    const std::string folder = test::MakeTempFolder("req25");
    // Request 25 opens no window, so no driver is queued. It reads the section as text straight
    // from the file named by ProfilePath, which is why a file with nothing but that section will
    // do.
    test::WriteFileText(folder + "p.icc", "[GAM_0]\nDESC=Users own\nM#=1\n");
    WriteShortString(PluginSettings.ProfilePath, folder + "p.icc");
    EXPECT_EQ(Choose_Plugin_Data(25), 1);
    EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "Users own");
    EXPECT_EQ(PluginSettings.Gma.Method, 1);
    // No section, or no profile at all: still true.
    test::WriteFileText(folder + "p.icc", "[Other]\n");
    EXPECT_EQ(Choose_Plugin_Data(25), 1);
    WriteShortString(PluginSettings.ProfilePath, "");
    EXPECT_EQ(Choose_Plugin_Data(25), 1);
}

// The profile manager on a folder holding the sample profile: a profile
// chosen takes its printed settings into the block; none leaves it whole.
TEST_F(DialogRequests, ProfileManagerChoosesTheProfile) {
    std::string folder = test::MakeTempFolder("req24");
    WriteShortString(PluginSettings.ProfilePath, "");
    PluginSettings.XDpi = PluginSettings.YDpi = 360;
    // Queues the driver, then makes the request, and gives back the request's result. The
    // references it captures stay valid because the driver fires while Choose_Plugin_Data is still
    // running.
    auto choose = [&](bool select) {
        QTimer::singleShot(0, [&, select] {
            auto* d = qobject_cast<Tfgetprofile*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            d->TreeView1->setCurrentItem(d->TreeView1->topLevelItem(0));
            // Goes down through the first child at each level until an item has no children; with
            // one profile in the folder that item is the profile.
            for (QTreeWidgetItem* n = d->TreeView1->currentItem(); n && n->childCount(); n = n->child(0))
                d->TreeView1->setCurrentItem(n->child(0));
            (select ? d->dselect : d->CancelButton)->click();
        });
        return Choose_Plugin_Data(24);
    };
    // Captures folder by reference, so the second call below writes into the lengthened path and
    // points ProfileDir there too.
    auto copySample = [&] {
        WritePathSetting("ProfileDir", folder);
        const std::string sample = ZK350_SAMPLE_PROFILE;
        // Replaces the four characters of ".icc": the table lies beside the profile under the same
        // base name.
        const std::string lut = sample.substr(0, sample.size() - 4) + ".LUT";
        test::WriteFileText(folder + "ZK350_Sample.icc", test::ReadFileText(sample));
        test::WriteFileText(folder + "ZK350_Sample.LUT", test::ReadFileText(lut));
    };
    copySample();
    TPluginSettings before = PluginSettings;
    EXPECT_EQ(choose(false), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before)) << "cancelled: unchanged";

    EXPECT_EQ(choose(true), 1);
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), folder + "ZK350_Sample.icc");
    // Both resolutions started at 360 and the ink limit at 900, so 720 and 765 can only have come
    // with the chosen profile.
    EXPECT_EQ(PluginSettings.XDpi, 720);
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 765);

    // A path the block cannot hold is refused, and said so.
    while (folder.size() < 250) folder += std::string(40, 'd') + "/";
    // The loop adds 41 characters a time until there are at least 250. With the 16 of the file
    // name the path passes 255, the most a one-byte length can count. Pieces of 40 keep each
    // single directory name short enough for the file system.
    std::filesystem::create_directories(folder);
    copySample();
    ScopedMessageResponder answers;
    // Taken again, since the accepted choice above has changed the block.
    before = PluginSettings;
    EXPECT_EQ(choose(true), 0);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_NE(answers.Messages()[0].text.find("too long"), std::string::npos);
}

// A new user's first profile: imported from a download, compiled by the
// compiler beside the host, chosen when the manager opens again, and an RGB
// job printed through its table.
TEST_F(DialogRequests, ANewProfileImportedCompiledChosenAndPrinted) {
    const std::string host = test::MakeTempFolder("newhost");
    ::setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    // Removes the variable in a destructor, so that it is also gone when a failed ASSERT leaves
    // the test early and later tests do not see this host folder.
    struct Unset {
        ~Unset() { ::unsetenv("ZK350_HOST_FOLDER"); }
    } unset;
    const std::string profiles = host + "Profiles/";
    std::filesystem::create_directories(profiles);
    std::filesystem::create_symlink(std::string(ZK350_BINARY_DIR) + "/CompileProfile",
                                    host + "CompileProfile");
    const std::string downloads = test::MakeTempFolder("downloads");
    test::WriteFileText(downloads + "Glossy.icc", test::ReadFileText(ZK350_SAMPLE_PROFILE));
    WriteShortString(PluginSettings.ProfilePath, "");
    const std::string table = profiles + "ZK350_Sample.LUT";  // the name the profile gives

    // Import: copied into the profile folder, the compiler started, the choice ended.
    ScopedMessageResponder answers;
    // Queues the answer to the file choice that OpenButton asks for, so no real file window
    // appears.
    answers.ThenChoose(downloads + "Glossy.icc");
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfgetprofile*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->StatusPanel0->text(), "Matching Profiles: 0 profiles found");
        d->OpenButton->click();
    });
    const TPluginSettings before = PluginSettings;
    EXPECT_EQ(Choose_Plugin_Data(24), 0);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
    EXPECT_EQ(test::ReadFileText(profiles + "Glossy.icc"), test::ReadFileText(ZK350_SAMPLE_PROFILE));
    // The compiler runs as a process of its own, and the request returns without waiting for it.
    // The table is polled for at most 400 * 50 ms = 20 seconds.
    for (int i = 0; i < 400 && !std::filesystem::exists(table); ++i) ::usleep(50000);
    ASSERT_TRUE(std::filesystem::exists(table)) << "the compiler wrote no table";

    // Opened again: compiled, and chosen.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfgetprofile*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTreeWidgetItem* leaf = nullptr;
        // Only items with data behind them are profiles; folder items are passed over. The last
        // match wins, which is enough with a single profile.
        for (QTreeWidgetItemIterator it(d->TreeView1); *it; ++it)
            if (d->DataOf(*it)) leaf = *it;
        ASSERT_NE(leaf, nullptr);
        d->TreeView1->setCurrentItem(leaf);
        EXPECT_TRUE(d->Compiled->isChecked());
        d->dselect->click();
    });
    ASSERT_EQ(Choose_Plugin_Data(24), 1);
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profiles + "Glossy.icc");
    EXPECT_TRUE(answers.Messages().size() == 1) << "no box but the file choice";

    // An RGB job, paper white on the left and black on the right.
    const std::string file = test::MakeTempFolder("newjob") + "job.prn";
    WriteShortString(PluginSettings.OutputFile, file);
    // With no queue selected the job goes into OutputFile, which is read back and decoded below.
    PluginSettings.QueueIndex = -1;
    PluginSettings.DotStyle = 0;
    PluginSettings.DitherType = 1;
    const int width = 64, height = 8;
    uint8_t name[256] = {};
    WriteShortString(name, "first job");
    // The calls follow the order of a print job: prepare, open, document, page, rows, then the
    // same levels closed in reverse. The status is asked for before Finalize_PrintJob ends the
    // job.
    ASSERT_EQ(Prepare_PrintJob(width, height, width, height, 1, name), 0);
    ASSERT_EQ(Plugin_OpenPrinter(), 0);
    ASSERT_EQ(Plugin_StartDoc(name), 0);
    ASSERT_EQ(Plugin_StartPage(1), 0);
    std::vector<uint8_t> b(width), g(width), r(width), modes(width);
    // Equal values in all three channels: 255 is white paper for columns 0 to 31, and 0 is black
    // for columns 32 to 63.
    for (int x = 0; x < width; ++x) b[x] = g[x] = r[x] = x < width / 2 ? 255 : 0;
    // Starts at row -1, so nine calls are made for a page that is decoded as 8 rows high.
    for (int row = -1; row < height; ++row)
        ASSERT_EQ(Plugin_PrintRow(b.data(), g.data(), r.data(), modes.data(), width, width, row), 0);
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    EXPECT_EQ(Plugin_Status(), 1);
    Finalize_PrintJob();
    const test::DecodedStream d = test::DecodeStream(test::ReadFileBytes(file),
                                                     test::InkSetOf(PluginSettings.InkSet).Planes,
                                                     width, 1, height);
    int paper = 0, dark = 0;
    // Columns 30 and 31 are white but are counted as dark, which leaves two columns of slack at
    // the edge. Columns 0 to 29 must hold no dot in any plane.
    for (const auto& row : d.Rows)
        for (const auto& plane : row)
            for (int x = 0; x < width; ++x) (x < width / 2 - 2 ? paper : dark) += plane[x] != 0;
    EXPECT_EQ(paper, 0);
    // At least half cover in terms of a single plane: the dark half has 32 * 8 = 256 places, and
    // more than 128 dots are required over all planes together.
    EXPECT_GT(dark, width / 2 * height / 2);
}

TEST_F(DialogRequests, ADamagedUserGmaSetLeavesTheBlocksSet) {
    ScopedMessageResponder boxes;
    const std::string folder = test::MakeTempFolder("req25-damaged");
    test::WriteFileText(folder + "p.icc", "[GAM_0]\nDESC=Half\nM#=1\nGMA=0.1,0.2,nan,0.4,0.5,0.6,0\n");
    WriteShortString(PluginSettings.ProfilePath, folder + "p.icc");
    // A description and a value of its own let the comparison below notice a set that was taken
    // over in part, such as the new DESC without its numbers.
    WriteShortString(PluginSettings.Gma.Desc, "the block's own");
    PluginSettings.Gma.Global[2] = 0.77;
    const TGMASettings before = PluginSettings.Gma;
    // Unlike a missing section, which still gives 1, a section with an unusable number makes the
    // request fail.
    EXPECT_EQ(Choose_Plugin_Data(25), 0);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings.Gma, sizeof before));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("nan"), std::string::npos) << boxes.Messages()[0].text;
}

// Adds what a print from the gamut-mapping tools needs: a spooler that records in memory, a list
// with one printer, automatic answers to message boxes and a set under edit that differs from the
// block's. The scoped replacements are members, so they stay in force for the whole test and end
// with the fixture.
class PrintCallback : public DialogRequests {
protected:
    void SetUp() override {
        // The base comes first: it resets the block and loads the paths that the rest builds on.
        DialogRequests::SetUp();
        record = std::make_shared<TMemorySpoolRecord>();
        // The lambda holds its own shared pointer, so the record lives as long as a sink may still
        // write to it.
        sinks = std::make_unique<ScopedSpoolSinkFactory>(
            [r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        printers = std::make_unique<ScopedPrinterList>(std::vector<TPrinterEntry>{{"Office", true}});
        // Samples the flag at each write, the one moment when its value during the print can be
        // seen; after the callback it has already been put back.
        record->OnWrite = [this](size_t) { disabledDuringPrint = PluginSettings.Gma.Disabled; };
        InitGMARecord(underEdit);
        WriteShortString(underEdit.Desc, "under edit");
        underEdit.Global[1] = 0.33;
        SetCurrentGMA(underEdit);
    }
    std::shared_ptr<TMemorySpoolRecord> record;
    std::unique_ptr<ScopedSpoolSinkFactory> sinks;
    std::unique_ptr<ScopedPrinterList> printers;
    // Retry: a step that fails (a job without its tables) does not stop the print.
    ScopedMessageResponder boxes{[](const MessageRequest& m) {
        return m.buttons == MsgButtons::AbortRetry ? MsgResult::Retry : DefaultButton(m.buttons);
    }};
    TGMASettings underEdit{};
    // Stays at -1 if the spooler never receives a write, so the test can tell that apart from a
    // print with the flag at 0.
    int disabledDuringPrint = -1;
};

TEST_F(PrintCallback, SamplesPrintWithoutGamutMappingAndTheSetUnderEditStays) {
    PluginSettings.Gma.Disabled = 0;
    std::unique_ptr<ZkBitmap, void (*)(ZkBitmap*)> sheet(NewBitmap(8, 8, 24), &DeleteBitmap);
    // Stride and not width times three, because rows may be padded at the end.
    std::memset(sheet->Pixels, 200, size_t(sheet->Stride) * 8);
    // Event 2 prints the bitmap; the two 72s are its resolution.
    GmaWindowCallback(2, sheet.get(), 72, 72);
    EXPECT_EQ(record->Opened, 1);
    EXPECT_EQ(record->DocumentName, "GMA Samples");
    EXPECT_EQ(ReadShortString(JobSettings.JobName), "GMA Samples");
    EXPECT_EQ(JobSettings.InputMode, 2);
    // The size in inches is kept: at 720 dpi, 8 * 720 / 72 = 80 dots.
    EXPECT_EQ(JobSettings.OutputWidth, 8 * PluginSettings.XDpi / 72);
    EXPECT_EQ(disabledDuringPrint, 1);
    // The flag was 1 during the print and has to return to the 0 set at the start, or later jobs
    // would go without gamut mapping.
    EXPECT_EQ(PluginSettings.Gma.Disabled, 0);
    EXPECT_TRUE(ProfileLoaded) << "the profile is loaded again afterwards";
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
}

TEST_F(PrintCallback, SettingsEventAndOtherEvents) {
    bool settingsShown = false;
    QTimer::singleShot(0, [&] {
        // Copes with no window being there: settingsShown then stays false and the check after the
        // callback fails. Rejecting the window lets the callback return.
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        settingsShown = w && w->windowTitle() == "Printer Settings";
        if (w) w->reject();
    });
    GmaWindowCallback(3, nullptr, 0, 0);
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(ProfileLoaded);
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
    // Unloaded first, so that a loaded profile after the loop would reveal an event that did more
    // than nothing.
    FreeProfile();
    for (int32_t event : {0, 1, 4, -2}) GmaWindowCallback(event, nullptr, 72, 72);
    EXPECT_FALSE(ProfileLoaded);
    EXPECT_EQ(record->Opened, 0);
    // A print without a bitmap is refused by the print loop; the callback goes on.
    GmaWindowCallback(2, nullptr, 72, 72);
    EXPECT_EQ(record->Opened, 0);
    // The profile was still unloaded before this call, so finding it loaded shows that the reload
    // also runs after a refused print.
    EXPECT_TRUE(ProfileLoaded);
}

}  // namespace
}  // namespace zk350
