// Built-in screens, screen files in the data folder and their fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "support/TestEnvironment.h"

using namespace zk350;

namespace {

using Bytes = std::vector<uint8_t>;

// Rows lie kScreenSide apart whatever the screen's own size, so cell (3, 3) of an 8 by 8 screen is
// at 3 * kScreenSide + 3 past the offset.
int Threshold(const Bytes& image, int a, int b) {
    return image[kScreenThresholdOffset + a * kScreenSide + b];
}

// A screen image with the given header; every threshold is `fill`.
Bytes ScreenImage(int32_t width, int32_t height, uint8_t fill, size_t size = kScreenFileSize) {
    // Builds a full-size image first, then cuts it or pads it with zeros to the wanted size, so
    // the files of wrong length used here keep a good header and differ in length alone. The name
    // follows its length byte; width and height are 32-bit values at 52 and 56.
    Bytes image(kScreenFileSize, 0);
    image[0] = 4;
    std::memcpy(image.data() + 1, "Test", 4);
    std::memcpy(image.data() + 52, &width, 4);
    std::memcpy(image.data() + 56, &height, 4);
    std::memset(image.data() + kScreenThresholdOffset, fill, kScreenBytes);
    Bytes sized(size, 0);
    std::memcpy(sized.data(), image.data(), std::min(size, image.size()));
    return sized;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The stream is closed on return, so the loader sees the complete file; an existing file is
    // replaced.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Fraction of the first `count` dots (highest thresholds first) that touch
// another of them side by side (the screen wraps).
double TouchingShare(const Bytes& image, int side, double coverage) {
    // Ranks the cells by threshold; equal ones keep their index order, which makes the result
    // repeatable. For side 128 and coverage 0.10 the count is 1638 of 16384 cells.
    std::vector<int> order(side * side);
    for (int i = 0; i < side * side; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) {
        return Threshold(image, p / side, p % side) > Threshold(image, q / side, q % side);
    });
    std::vector<uint8_t> on(side * side, 0);
    const int count = static_cast<int>(coverage * side * side);
    for (int i = 0; i < count; ++i) on[order[i]] = 1;
    int touching = 0;
    for (int i = 0; i < count; ++i) {
        const int a = order[i] / side, b = order[i] % side;
        const int n[4][2] = {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}};
        // Adding side before the remainder keeps a - 1 from going negative at the edge: for a = 0
        // and side 128 it gives 127.
        for (const auto& q : n)
            if (on[((q[0] + side) % side) * side + (q[1] + side) % side]) {
                ++touching;
                break;
            }
    }
    return double(touching) / count;
}

class ScreenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        data = test::MakeTempFolder("data");
        // The loader finds its folder through this setting, and the resolution is part of the
        // preferred file name. Both resolutions are set again for each test because one of the
        // tests changes XDpi.
        WritePathSetting("DataDir", data);
        PluginSettings.XDpi = 720;
        PluginSettings.YDpi = 720;
    }
    std::string data;
};

}  // namespace

TEST(BuiltinScreens, HeadersAndThresholds) {
    struct Case {
        const char* resource;
        const char* name;
        int side, low, high, distinct;
    };
    // The 8 by 8 screen has 64 distinct values, so no two of its cells share a threshold; the fine
    // screen uses each value from 1 to 255 and leaves out 0.
    for (const Case c : {Case{"FINEDITHER", "Custom Screen", 128, 1, 255, 255},
                         Case{"FINEDITHER1", "Clustered Stoch. Dot", 120, 0, 252, 100},
                         Case{"FINEDITHER2", "Clustered Dot", 8, 0, 252, 64}}) {
        const Bytes image = BuiltinScreenResource(c.resource);
        TScreenHeader header;
        ASSERT_TRUE(ReadScreenHeader(image, header)) << c.resource;
        EXPECT_EQ(header.Name, c.name);
        EXPECT_EQ(header.Width, c.side);
        EXPECT_EQ(header.Height, c.side);
        std::set<int> values;
        for (int a = 0; a < c.side; ++a)
            for (int b = 0; b < c.side; ++b) values.insert(Threshold(image, a, b));
        EXPECT_EQ(*values.begin(), c.low) << c.resource;
        EXPECT_EQ(*values.rbegin(), c.high) << c.resource;
        EXPECT_EQ(values.size(), size_t(c.distinct)) << c.resource;
    }
    const Bytes clustered = BuiltinScreenResource("FINEDITHER2");
    EXPECT_EQ(Threshold(clustered, 0, 0), 252);
    EXPECT_EQ(Threshold(clustered, 3, 3), 0);
    EXPECT_EQ(Threshold(clustered, 4, 7), 160);
    EXPECT_EQ(Threshold(clustered, 7, 0), 248);
    EXPECT_THROW(BuiltinScreenResource("FINEDITHER3"), std::invalid_argument);
}

// The fine screen scatters its first dots; the stochastic one clusters them.
TEST(BuiltinScreens, DispersedAndClusteredCharacter) {
    EXPECT_LT(TouchingShare(BuiltinScreenResource("FINEDITHER"), 128, 0.10), 0.05);
    EXPECT_GT(TouchingShare(BuiltinScreenResource("FINEDITHER1"), 120, 0.10), 0.6);
    // Each of the 255 levels of the fine screen covers about 1/255 of it.
    const Bytes fine = BuiltinScreenResource("FINEDITHER");
    std::vector<int> count(256, 0);
    for (int a = 0; a < 128; ++a)
        for (int b = 0; b < 128; ++b) ++count[Threshold(fine, a, b)];
    // 16384 cells over 255 values make 64 each with 64 left over, so 64 of the values occur 65
    // times and the other 191 occur 64 times.
    for (int v = 1; v <= 255; ++v) EXPECT_TRUE(count[v] == 64 || count[v] == 65) << v;
}

TEST(BuiltinScreens, HeaderChecks) {
    TScreenHeader h;
    // Sides of 1 and 256 are the limits that pass; 0, 257 and a negative side do not. The length
    // must match exactly: one byte less or more is refused.
    EXPECT_TRUE(ReadScreenHeader(ScreenImage(1, 256, 0), h));
    EXPECT_TRUE(ReadScreenHeader(ScreenImage(256, 1, 0), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(0, 16, 0), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(16, 0, 0), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(257, 16, 0), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(16, -3, 0), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(16, 16, 0, kScreenFileSize - 1), h));
    EXPECT_FALSE(ReadScreenHeader(ScreenImage(16, 16, 0, kScreenFileSize + 1), h));
}

TEST_F(ScreenFiles, FileNamesInOrderOfPreference) {
    // With the folder empty, the last choice is returned although no such file exists. The files
    // written below outrank the names so far, ending with those that carry the resolution.
    EXPECT_EQ(CustomScreenFileName(), data + "CustomScreen.dmx");
    EXPECT_EQ(MultiScreenFileName(3), data + "MultiScreen_3.dmx");
    WriteFile(data + "ZK350.dmx", ScreenImage(4, 4, 1));
    WriteFile(data + "ZK350_3.dmx", ScreenImage(4, 4, 1));
    EXPECT_EQ(CustomScreenFileName(), data + "ZK350.dmx");
    EXPECT_EQ(MultiScreenFileName(3), data + "ZK350_3.dmx");
    // Another letter case is found as Windows would.
    WriteFile(data + "zk350720X720.DMX", ScreenImage(4, 4, 1));
    WriteFile(data + "Zk350720x720_3.Dmx", ScreenImage(4, 4, 1));
    // The name comes back as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(CustomScreenFileName(), data + "zk350720X720.DMX");
    EXPECT_EQ(MultiScreenFileName(3), data + "Zk350720x720_3.Dmx");
    // The resolution files are for 720x720, so 360x720 falls to the general name; channel 4 has no
    // file of its own and gets the last choice.
    EXPECT_EQ(CustomScreenFileName(data, 360, 720), data + "ZK350.dmx");
    EXPECT_EQ(MultiScreenFileName(data, 720, 720, 4), data + "MultiScreen_4.dmx");
}

TEST_F(ScreenFiles, FolderIsNeverAFormat) {
    // The folder name holds printf conversions; it must come out unchanged, with the numbers going
    // only into the file name.
    const std::string odd = test::MakeTempFolder("scr%s%dx%n");
    WriteFile(odd + "ZK350360x720.dmx", ScreenImage(4, 4, 1));
    EXPECT_EQ(CustomScreenFileName(odd, 360, 720), odd + "ZK350360x720.dmx");
    EXPECT_EQ(MultiScreenFileName(odd, 360, 720, 7), odd + "MultiScreen_7.dmx");
}

TEST_F(ScreenFiles, MethodFourPrefersTheResolutionFile) {
    WriteFile(data + "ZK350720x720.dmx", ScreenImage(5, 6, 9));
    WriteFile(data + "ZK350.dmx", ScreenImage(7, 7, 3));
    LoadHalftoneScreen(4);
    const THalftoneState& s = Halftone();
    EXPECT_EQ(s.ScreenWidth, 5);
    EXPECT_EQ(s.ScreenHeight, 6);
    EXPECT_EQ(s.ScreenMatrix, s.BuiltinScreen);
    EXPECT_EQ(s.BuiltinScreen[0], 9);
    EXPECT_EQ(s.BuiltinScreen[kScreenBytes - 1], 9);
    // No 360x720 file exists, so the next load takes ZK350.dmx, which is 7 wide.
    PluginSettings.XDpi = 360;
    LoadHalftoneScreen(4);
    EXPECT_EQ(s.ScreenWidth, 7);
}

TEST_F(ScreenFiles, MethodFourFallsBackForMissingOrUnusableFiles) {
    const Bytes fallback = BuiltinScreenResource("FINEDITHER1");
    auto expectFallback = [&](const char* what) {
        LoadHalftoneScreen(4);
        const THalftoneState& s = Halftone();
        EXPECT_EQ(s.ScreenWidth, 120) << what;
        EXPECT_EQ(s.ScreenHeight, 120) << what;
        EXPECT_EQ(std::memcmp(s.BuiltinScreen, fallback.data() + kScreenThresholdOffset,
                              kScreenBytes),
                  0)
            << what;
    };
    expectFallback("no file");
    const std::string path = data + "CustomScreen.dmx";
    WriteFile(path, ScreenImage(0, 16, 1));
    expectFallback("width 0");
    WriteFile(path, ScreenImage(16, 300, 1));
    expectFallback("height 300");
    WriteFile(path, ScreenImage(16, 16, 1, 100));
    expectFallback("short file");
    WriteFile(path, ScreenImage(16, 16, 1, kScreenFileSize + 10));
    expectFallback("long file");
    // The folder cannot take the name while the file is there, nor the file while the folder is
    // there, hence the two removals.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    expectFallback("a folder of that name");
    std::filesystem::remove(path);
    // A good file at the same path loads, which shows that this path is the one looked up and that
    // earlier failures do not stick.
    WriteFile(path, ScreenImage(256, 256, 1));
    LoadHalftoneScreen(4);
    EXPECT_EQ(Halftone().ScreenWidth, 256);
}

TEST_F(ScreenFiles, MethodFiveFillsEveryChannel) {
    // Channel 0 alone gets a file; the others have to fall back one by one.
    WriteFile(data + "MultiScreen_0.dmx", ScreenImage(3, 2, 77));
    LoadHalftoneScreen(5);
    const THalftoneState& s = Halftone();
    ASSERT_NE(s.ChannelScreens[0].Thresholds, nullptr);
    EXPECT_EQ(s.ChannelScreens[0].Width, 3);
    EXPECT_EQ(s.ChannelScreens[0].Height, 2);
    EXPECT_EQ(s.ChannelScreens[0].Thresholds[0], 77);
    const Bytes fallback = BuiltinScreenResource("FINEDITHER1");
    for (int n = 1; n < kMaxChannels; ++n) {
        ASSERT_NE(s.ChannelScreens[n].Thresholds, nullptr) << n;
        EXPECT_EQ(s.ChannelScreens[n].Width, 120) << n;
        EXPECT_EQ(std::memcmp(s.ChannelScreens[n].Thresholds.get(),
                              fallback.data() + kScreenThresholdOffset, kScreenBytes),
                  0)
            << n;
    }
    // After loading, the working screen is that of channel 0; SelectChannelScreen then switches to
    // another, here a fallback 120 wide.
    EXPECT_EQ(s.ScreenWidth, 3);
    EXPECT_EQ(s.ScreenHeight, 2);
    EXPECT_EQ(s.BuiltinScreen[0], 77);
    EXPECT_TRUE(SelectChannelScreen(6));
    EXPECT_EQ(s.ScreenWidth, 120);

    // Switching to method 3 releases the channel screens.
    LoadHalftoneScreen(3);
    for (const TChannelScreen& slot : s.ChannelScreens) EXPECT_EQ(slot.Thresholds, nullptr);
    EXPECT_EQ(s.ScreenWidth, 8);
    EXPECT_EQ(s.ScreenMatrix, s.BuiltinScreen);
    // Cell (3, 3) of the 8 by 8 clustered screen, which is 0 in the built-in data.
    EXPECT_EQ(s.BuiltinScreen[3 * kScreenSide + 3], 0);
}

TEST_F(ScreenFiles, MethodsWithoutFiles) {
    const THalftoneState& s = Halftone();
    // The data folder is empty here: method 2 gives a side of 128, as FINEDITHER has, and methods
    // 0 and 1 a width of 16.
    LoadHalftoneScreen(2);
    EXPECT_EQ(s.ScreenWidth, 128);
    EXPECT_EQ(s.ScreenHeight, 128);
    for (int method : {0, 1}) {
        LoadHalftoneScreen(method);
        EXPECT_EQ(s.ScreenWidth, 16);
        EXPECT_EQ(s.BuiltinScreen[0], 255);  // Bayer t(0, 0)
    }
}

// The committed screen data is what the generator makes.
TEST(BuiltinScreens, GeneratorReproducesTheCommittedData) {
    const std::string tool = std::string(ZK350_BINARY_DIR) + "/make_screens";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "make_screens not built";
    const std::string out = test::MakeTempFolder("screens") + "data.inc";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // execl returns only on failure. The child then leaves through _exit, so it neither runs the
    // test program's exit handlers nor flushes its copied buffers, and status 127 fails the check
    // below.
    if (pid == 0) {
        ::execl(tool.c_str(), tool.c_str(), out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(out), read(std::string(ZK350_SOURCE_DIR) + "/Drivers/Print/BuiltinScreenData.inc"));
}
