// Dialog requests and the print callback: which requests open what, the
// black-generation record into the working record and back, the user GMA
// set into the block, and prints from the gamut-mapping tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Drivers/GamutTools/Tfblackgen.h"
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
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

class DialogRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToDefaults();
        WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
        PluginSettings.Gcr = TGcrSettings{0.2, 0.5, 0.6, 0.8, 900, 1};
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window stayed open";
            if (auto* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(20000);
    }
    void TearDown() override {
        FreeProfile();
        PluginSettings = TPluginSettings{};
    }
    // Drives the black-generation dialog once it is shown.
    void WhenShown(std::function<void(Tfblackgen&)> drive) {
        QTimer::singleShot(0, [drive = std::move(drive), this] {
            auto* d = qobject_cast<Tfblackgen*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            drive(*d);
        });
    }
    QTimer watchdog;
    bool shown = false;
};

TEST_F(DialogRequests, RequestsWithoutAWindowHereOpenNothing) {
    const TPluginSettings before = PluginSettings;
    for (int32_t request : {0, 2, 11, 24, 26, -1, 1000})
        EXPECT_EQ(Choose_Plugin_Data(request), 0) << request;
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
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 638);
    EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &CurrentGcr, sizeof CurrentGcr));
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
    EXPECT_EQ(0, std::memcmp(&CurrentGcr, &before, sizeof before));
    EXPECT_FALSE(ProfileLoaded);
}

TEST_F(DialogRequests, ABlockRecordOutOfRangeReachesTheDialogHeldToItsRanges) {
    PluginSettings.Gcr = TGcrSettings{-3, 0.5, 7, 1, 5, 1};
    WhenShown([](Tfblackgen& d) {
        EXPECT_DOUBLE_EQ(d.rxx1->value(), 0.0);
        EXPECT_DOUBLE_EQ(d.rxx2->value(), 1.0);
        EXPECT_DOUBLE_EQ(d.RXMAXINK->value(), 100.0);
        d.Button3->click();
    });
    EXPECT_EQ(Choose_Plugin_Data(12), 1);
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 255);
}

TEST_F(DialogRequests, UserGmaSetIntoTheBlock) {
    const std::string folder = test::MakeTempFolder("req25");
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

TEST_F(DialogRequests, ADamagedUserGmaSetLeavesTheBlocksSet) {
    ScopedMessageResponder boxes;
    const std::string folder = test::MakeTempFolder("req25-damaged");
    test::WriteFileText(folder + "p.icc", "[GAM_0]\nDESC=Half\nM#=1\nGMA=0.1,0.2,nan,0.4,0.5,0.6,0\n");
    WriteShortString(PluginSettings.ProfilePath, folder + "p.icc");
    WriteShortString(PluginSettings.Gma.Desc, "the block's own");
    PluginSettings.Gma.Global[2] = 0.77;
    const TGMASettings before = PluginSettings.Gma;
    EXPECT_EQ(Choose_Plugin_Data(25), 0);
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings.Gma, sizeof before));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("nan"), std::string::npos) << boxes.Messages()[0].text;
}

class PrintCallback : public DialogRequests {
protected:
    void SetUp() override {
        DialogRequests::SetUp();
        record = std::make_shared<TMemorySpoolRecord>();
        sinks = std::make_unique<ScopedSpoolSinkFactory>(
            [r = record] { return std::make_unique<TMemorySpoolSink>(r); });
        printers = std::make_unique<ScopedPrinterList>(std::vector<TPrinterEntry>{{"Office", true}});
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
    int disabledDuringPrint = -1;
};

TEST_F(PrintCallback, SamplesPrintWithoutGamutMappingAndTheSetUnderEditStays) {
    PluginSettings.Gma.Disabled = 0;
    std::unique_ptr<ZkBitmap, void (*)(ZkBitmap*)> sheet(NewBitmap(8, 8, 24), &DeleteBitmap);
    std::memset(sheet->Pixels, 200, size_t(sheet->Stride) * 8);
    GmaWindowCallback(2, sheet.get(), 72, 72);
    EXPECT_EQ(record->Opened, 1);
    EXPECT_EQ(record->DocumentName, "GMA Samples");
    EXPECT_EQ(ReadShortString(JobSettings.JobName), "GMA Samples");
    EXPECT_EQ(JobSettings.InputMode, 2);
    EXPECT_EQ(JobSettings.OutputWidth, 8 * PluginSettings.XDpi / 72);
    EXPECT_EQ(disabledDuringPrint, 1);
    EXPECT_EQ(PluginSettings.Gma.Disabled, 0);
    EXPECT_TRUE(ProfileLoaded) << "the profile is loaded again afterwards";
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
}

TEST_F(PrintCallback, SettingsEventAndOtherEvents) {
    bool settingsShown = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        settingsShown = w && w->windowTitle() == "Printer Settings";
        if (w) w->reject();
    });
    GmaWindowCallback(3, nullptr, 0, 0);
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(ProfileLoaded);
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
    FreeProfile();
    for (int32_t event : {0, 1, 4, -2}) GmaWindowCallback(event, nullptr, 72, 72);
    EXPECT_FALSE(ProfileLoaded);
    EXPECT_EQ(record->Opened, 0);
    // A print without a bitmap is refused by the print loop; the callback goes on.
    GmaWindowCallback(2, nullptr, 72, 72);
    EXPECT_EQ(record->Opened, 0);
    EXPECT_TRUE(ProfileLoaded);
}

}  // namespace
}  // namespace zk350
