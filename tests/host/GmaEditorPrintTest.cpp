// What the gamut mapping editor writes into a profile reaches the print: a
// job through the built module after the edit prints from other tables, and
// the old values written back print the first stream from the first tables.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/ScrollBar.h"
#include "host/HostJob.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace zk350::test {
namespace {

namespace fs = std::filesystem;

RgbPixel Colours(int x, int y) {
    return {static_cast<uint8_t>(x * 255 / 299), static_cast<uint8_t>(255 - y * 8), static_cast<uint8_t>((x * 7) & 0xFF)};
}

class GmaEditorPrint : public HostJob {
protected:
    void SetUp() override {
        HostJob::SetUp();
        EmptyTableCache();
        folder = MakeTempFolder("editor-print");
        profile = folder + "ZK350_Sample.icc";
        fs::copy_file(ZK350_SAMPLE_PROFILE, profile);
        fs::copy_file(fs::path(ZK350_SAMPLE_PROFILE).replace_extension(".LUT"), folder + "ZK350_Sample.LUT");
        job.InkSet = 0;
        job.DitherType = 1;
        job.SourceWidth = 300;
        job.SourceHeight = 30;
        job.OutputWidth = 300;
        job.OutputHeight = 30;
    }
    // An RGB job through the profile's GMA_0, as a host sets it.
    Bytes Print(const std::string& name) {
        const std::string file = folder + name;
        Configure(job, file);
        UseProfile(profile);
        module.Plugin_Load_Profile();
        EXPECT_TRUE(module.Set_Plugin_Datatype(21, Text("0").data()));
        RunColour(job, 1, Colours);
        return ReadFileBytes(file);
    }
    // The editor on the profile, as the soft-proof window opens it.
    std::unique_ptr<Tfmakegma> Editor() {
        LoadProfileByName(profile, false, 0);
        auto w = std::make_unique<Tfmakegma>();
        w->SetProfilePath(profile);
        w->show();
        return w;
    }

    ModelJob job;
    std::string folder, profile;
    ScopedMessageResponder answers;
    ScopedBeepRecorder beeps;
};

TEST_F(GmaEditorPrint, AnotherContrastWrittenToTheProfilePrintsOtherwiseAndBack) {
    const std::string original = ReadFileText(profile);
    const Bytes first = Print("first.prn");
    if (HasFatalFailure()) return;
    ASSERT_EQ(TableCacheFiles().size(), 1u);

    auto w = Editor();
    const int contrast = w->Sliders[1]->value();
    w->Sliders[1]->setValue(contrast > 50 ? 10 : 90);
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    const Bytes edited = Print("edited.prn");
    EXPECT_EQ(TableCacheFiles().size(), 2u);
    EXPECT_FALSE(edited == first) << "the edit did not reach the print";

    w->Sliders[1]->setValue(contrast);
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    EXPECT_EQ(ReadFileText(profile), original) << "the old values give the old file, byte for byte";
    const Bytes back = Print("back.prn");
    EXPECT_TRUE(back == first);
    // The table key is made from what the profile holds, so the old values
    // find the first tables again, whatever the file's time.
    EXPECT_EQ(TableCacheFiles().size(), 2u) << "the first tables are read again";
}

TEST_F(GmaEditorPrint, ASmoothedBoundarySavedToTheProfilePrintsFromOtherTables) {
    const Bytes first = Print("first.prn");
    if (HasFatalFailure()) return;
    auto w = Editor();
    // A dent the smoothing passes push out again.
    TGamutCell& c = PrinterGamut.Cell(5, 12);
    c.A *= 0.3f;
    c.B *= 0.3f;
    w->Button2->click();
    ASSERT_GE(beeps.Count(), 1) << "the smoothing moved no cell";
    w->savegbd->click();
    const Bytes smoothed = Print("smoothed.prn");
    EXPECT_EQ(TableCacheFiles().size(), 2u) << "the profile changed, so the key did";
    EXPECT_TRUE(answers.Messages().empty()) << answers.Messages().back().text;
    (void)smoothed;
}

}  // namespace
}  // namespace zk350::test
