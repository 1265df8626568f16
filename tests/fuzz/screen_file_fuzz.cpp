// Screen files in the data folder, for screening methods 4 (one screen) and
// 5 (a screen per channel). The input gives the method, which of the names
// the file takes, a length change, the header and the thresholds.
// Holds: a file is screened with exactly when it has a screen's length and
// width and height in 1..256, and then the thresholds and extents are the
// file's; any other file gives the built-in fallback screen, as a missing
// file does.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "FuzzSupport.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void ExpectScreen(const uint8_t* thresholds, int32_t width, int32_t height,
                  const std::vector<uint8_t>& image, const std::string& what) {
    FUZZ_CHECK(std::memcmp(thresholds, image.data() + kScreenThresholdOffset, kScreenBytes) == 0,
               what + ": thresholds differ");
    FUZZ_CHECK(width == Int32At(image, 52) && height == Int32At(image, 56),
               what + ": extents differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string dataDir = [] {
        std::filesystem::create_directories(std::getenv("ZK350_HOST_FOLDER") + std::string("Data"));
        return GetDataDir();
    }();
    static const std::vector<uint8_t> fallback = BuiltinScreenResource("FINEDITHER1");
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        std::filesystem::remove(entry.path());

    Input in(data, size);
    const int method = in.Bool() ? 5 : 4;
    const int channel = in.Range(0, kMaxChannels - 1);
    PluginSettings.XDpi = in.Bool() ? 720 : 360;
    PluginSettings.YDpi = in.Bool() ? 720 : 360;
    const std::string dpi =
        std::to_string(PluginSettings.XDpi) + "x" + std::to_string(PluginSettings.YDpi);
    const std::string n = std::to_string(channel);
    const std::string names4[] = {"ZK350" + dpi + ".dmx", "zk350.DMX", "CustomScreen.dmx",
                                  "ZK350360x361.dmx"};
    const std::string names5[] = {"ZK350" + dpi + "_" + n + ".dmx", "ZK350_" + n + ".dmx",
                                  "multiscreen_" + n + ".dmx", "ZK350_" + n + ".dmx.bak"};
    const int nameIndex = in.Range(0, 3);
    const std::string name = method == 4 ? names4[nameIndex] : names5[nameIndex];
    const bool nameCounts = nameIndex < 3;
    const int lengthChange = in.Bool() ? in.Range(-2, 2) : 0;

    std::vector<uint8_t> image = in.Bytes(kScreenThresholdOffset);
    image.resize(kScreenThresholdOffset, 0);
    if (in.Bool()) {  // mostly extents a screen can have
        const int32_t w = in.Range(1, 256), h = in.Range(1, 256);
        std::memcpy(image.data() + 52, &w, 4);
        std::memcpy(image.data() + 56, &h, 4);
    }
    std::vector<uint8_t> thresholds = in.Rest();
    if (thresholds.empty()) thresholds.push_back(128);
    for (size_t k = 0; image.size() < kScreenFileSize + lengthChange;
         k = (k + 1) % thresholds.size())
        image.push_back(thresholds[k]);
    image.resize(kScreenFileSize + lengthChange);
    fuzz::WriteFile(dataDir + name, image.data(), image.size());

    const int32_t w = Int32At(image, 52), h = Int32At(image, 56);
    const bool usable = nameCounts && lengthChange == 0 && w >= 1 && w <= 256 && h >= 1 && h <= 256;
    LoadHalftoneScreen(method);
    const THalftoneState& s = Halftone();
    if (method == 4) {
        ExpectScreen(s.BuiltinScreen, s.ScreenWidth, s.ScreenHeight, usable ? image : fallback,
                     usable ? "screen file" : "fallback screen");
    } else {
        for (int c = 0; c < kMaxChannels; ++c) {
            const TChannelScreen& slot = s.ChannelScreens[c];
            FUZZ_CHECK(slot.Thresholds != nullptr,
                       "channel " + std::to_string(c) + " has no screen");
            const bool own = usable && c == channel;
            ExpectScreen(
                slot.Thresholds.get(), slot.Width, slot.Height, own ? image : fallback,
                "channel " + std::to_string(c) + (own ? " screen file" : " fallback screen"));
        }
    }
    return 0;
}
