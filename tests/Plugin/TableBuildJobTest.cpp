// The table build as Prepare_PrintJob runs it: host calls made while it runs,
// and a profile whose lookup table cannot be used.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

class TableBuildJob : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", test::MakeTempFolder("cache").c_str(), 1);
        ResetSettingsToDefaults();
        PluginSettings.Gcr = GcrPresets[1];
        DisableLutCacheOption = 1;
    }
    void TearDown() override {
        Finalize_PrintJob();
        DisableLutCacheOption = 0;
    }
    static uint8_t Prepare(int32_t mode) {
        static const uint8_t name[] = {3, 'j', 'o', 'b'};
        return Prepare_PrintJob(8, 4, 16, 8, mode, name);
    }
    static std::vector<uint8_t> AllTables() {
        std::vector<uint8_t> all;
        for (int t = 0; t < JobSettings.ChannelCount; ++t)
            if (InkTables[t]) all.insert(all.end(), InkTables[t].get(), InkTables[t].get() + kLutCells);
        return all;
    }
};

// A host timer fires while the progress window processes events and calls
// the exports that would change what the build reads: each is refused, and
// the tables are the bytes of a build nobody disturbed.
TEST_F(TableBuildJob, HostCallsDuringTheBuildAreRefused) {
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    const BitmapPtr preview = MakeBitmap(16, 16, 24);
    for (int32_t mode : {1, 2}) {
        ASSERT_EQ(Prepare(mode), 0);
        const std::vector<uint8_t> undisturbed = AllTables();
        ASSERT_EQ(undisturbed.size(), static_cast<size_t>(JobSettings.ChannelCount) * kLutCells);
        Finalize_PrintJob();

        TPluginSettings other = PluginSettings;
        other.Gcr = GcrPresets[4];
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            Plugin_Free_Profile();
            Plugin_Load_Profile();
            Set_Plugin_Preview(preview.get());
            Set_Plugin_Data(&other, sizeof other);
            Insert_SpotColor(0, 0, 0, 300, 50, 0, 0);
        });
        ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
        timer.start();
        ASSERT_EQ(Prepare(mode), 0);
        timer.stop();
        ASSERT_GT(ticks, 0) << "the timer never fired during the build";
        EXPECT_TRUE(AllTables() == undisturbed) << "mode " << mode;
        EXPECT_EQ(std::memcmp(&PluginSettings.Gcr, &GcrPresets[1], sizeof PluginSettings.Gcr), 0);
        for (const char* name : {"Plugin_Free_Profile", "Plugin_Load_Profile", "Set_Plugin_Preview",
                                 "Set_Plugin_Data", "Insert_SpotColor"}) {
            bool refused = false;
            for (const auto& m : boxes.Messages())
                refused |= m.text.rfind(std::string(name) + " was called while", 0) == 0;
            EXPECT_TRUE(refused) << name << ", mode " << mode;
        }
        Finalize_PrintJob();
    }
    // Between job calls the same exports work.
    Plugin_Free_Profile();
    Set_Plugin_Preview(preview.get());
}

// A profile that names a lookup table it cannot use: RGB and Lab jobs are not
// prepared, and the message names the file and the reason.
TEST_F(TableBuildJob, AJobWhoseLookupTableCannotBeUsedIsNotPrepared) {
    const std::string folder = test::MakeTempFolder("luts");
    const std::string profile = folder + "p.icc";
    struct Case {
        const char* what;
        int64_t size;
        std::string reason;
    } cases[] = {
        {"one byte short", int64_t{kLutFileSize} - 1, "has 2197103 bytes"},
        {"one byte long", int64_t{kLutFileSize} + 1, "has 2197105 bytes"},
        {"4 GiB longer", int64_t{kLutFileSize} + (int64_t{1} << 32), "has 4297164400 bytes"},
    };
    for (const Case& c : cases) {
        const std::string lut = folder + "table.LUT";
        const int fd = ::open(lut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, c.size), 0);  // sparse
        ::close(fd);
        test::WriteFileText(profile, "[Lookup Tables]\nCIECAM97LUT=table.LUT\n");
        WriteShortString(PluginSettings.ProfilePath, profile);
        for (int32_t mode : {1, 2}) {
            ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
            EXPECT_EQ(Prepare(mode), 1) << c.what << ", mode " << mode;
            ASSERT_EQ(boxes.Messages().size(), 1u) << c.what;
            const std::string text = boxes.Messages()[0].text;
            EXPECT_NE(text.find(lut), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            Finalize_PrintJob();
        }
        // Ink-coded pixels need no table.
        ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
        EXPECT_EQ(Prepare(5), 0) << c.what;
        EXPECT_TRUE(boxes.Messages().empty());
        Finalize_PrintJob();
    }
}

}  // namespace
}  // namespace zk350
