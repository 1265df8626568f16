// A host loads and frees the sample profile through the exports; what the
// profile's black-generation tables do to an ink-coded job shows whether one
// is loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

class HostProfile : public HostJob {
protected:
    void SetUp() override {
        // Bare profile names are looked for in Profiles/ of the host folder,
        // where the build puts the sample profile.
        ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);
        HostJob::SetUp();
        job.SourceWidth = 40;
        job.SourceHeight = 4;
        job.OutputWidth = 40;
        job.OutputHeight = 4;
        job.Image = [](int, int) { return InkPixel{200, 0, 0, 0x03}; };  // black 200, no cyan
    }
    void TearDown() override {
        HostJob::TearDown();
        ::unsetenv("ZK350_HOST_FOLDER");
    }
    // Black generation "Total BG": every black that a profile's tables can
    // fold goes into cyan, magenta and yellow.
    void UseProfile(const std::string& name) {
        ASSERT_TRUE(module.Set_Plugin_Datatype(10, Text(name).data()));
        TPluginSettings block{};
        module.Get_Plugin_Data(&block);
        block.Gcr = TGcrSettings{0.0, 0.5, 0.0, 1.0, 1020, 1};
        module.Set_Plugin_Data(&block, sizeof block);
    }
    // Dots of the black and the cyan plane of one job.
    std::pair<int, int> BlackAndCyanDots(const std::string& file) {
        Configure(job, file);
        UseProfile(profile);
        Run(job);
        const DecodedStream d = DecodeStream(ReadFileBytes(file), 4, job.OutputWidth, 1, job.OutputHeight);
        int black = 0, cyan = 0;
        for (const auto& row : d.Rows) {
            for (uint8_t v : row[0]) black += v != 0;
            for (uint8_t v : row[1]) cyan += v != 0;
        }
        return {black, cyan};
    }
    std::string Get(int32_t id) {
        uint8_t out[256] = {};
        module.Get_Plugin_Datatype(id, out);
        return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
    }
    ModelJob job;
    std::string profile = "ZK350_Sample.icc";
};

TEST_F(HostProfile, LoadAndFreeThroughTheExports) {
    const std::string folder = MakeTempFolder("host-profile");
    // Before any profile is loaded there are no black-generation tables.
    const auto before = BlackAndCyanDots(folder + "before.prn");
    EXPECT_GT(before.first, 0);
    EXPECT_EQ(before.second, 0);
    EXPECT_EQ(Get(10), profile);

    module.Plugin_Load_Profile();
    const auto loaded = BlackAndCyanDots(folder + "loaded.prn");
    EXPECT_EQ(loaded.first, 0);
    EXPECT_GT(loaded.second, 0);

    // Loading again changes nothing; freeing takes the tables away.
    module.Plugin_Load_Profile();
    EXPECT_EQ(BlackAndCyanDots(folder + "again.prn"), loaded);
    module.Plugin_Free_Profile();
    EXPECT_EQ(BlackAndCyanDots(folder + "freed.prn"), before);
}

// Identifier 21 takes the loaded profile's GMA set of an intent into the block;
// an intent that no set has takes GMA_0.
TEST_F(HostProfile, GmaSetsByIntentThroughTheExports) {
    UseProfile(profile);
    module.Plugin_Load_Profile();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "Sample Accurate"}, {"3", "Sample Photo"}, {"-1", "Sample Default"}, {"7", "Sample Default"}};
    for (const auto& [intent, desc] : cases) {
        ASSERT_TRUE(module.Set_Plugin_Datatype(21, Text(intent).data())) << intent;
        TPluginSettings block{};
        module.Get_Plugin_Data(&block);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Gma.Desc + 1), block.Gma.Desc[0]), desc)
            << intent;
    }
    EXPECT_FALSE(module.Set_Plugin_Datatype(21, Text("two").data()));
}

TEST_F(HostProfile, ProfilesThatCannotBeReadNeverStopTheHost) {
    const std::string folder = MakeTempFolder("host-bad-profiles");
    static const char garbage[] = "\x7f" "ELF\x02\x01\x01\0\0[GMA_0]\nGMA=x,y\n\xff\xfe";
    WriteFileText(folder + "garbage.icc", std::string(garbage, sizeof garbage - 1));
    WriteFileText(folder + "badgma.icc", "[GMA_0]\r\nGMA=1,abc,3,4,5,6,0\r\n");
    for (const std::string& name : {folder, folder + "garbage.icc", folder + "badgma.icc",
                                    folder + "missing.icc", std::string()}) {
        profile = name;
        UseProfile(name);
        module.Plugin_Load_Profile();
        module.Plugin_Free_Profile();
    }
    // The host goes on: the sample profile still loads.
    profile = "ZK350_Sample.icc";
    UseProfile(profile);
    module.Plugin_Load_Profile();
    EXPECT_EQ(BlackAndCyanDots(folder + "after.prn").first, 0);
}

}  // namespace
}  // namespace zk350::test
