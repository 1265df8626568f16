/*
 * Finds, reads and checks threshold screens and puts them into the shared halftoning state.
 * Built-in tables are wrapped in the same byte image a .dmx file has, so one header reader and one
 * copy step serve both. LoadHalftoneScreen drives it: the method picks a built-in name or a file
 * name, the image is read or replaced by a built-in one, and its thresholds and extents are copied
 * to the state. ScreenChanged comes after those writes.
 */
#include "Drivers/Print/HalftoneScreens.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Paths.h"

namespace zk350 {
namespace {

#include "Drivers/Print/BuiltinScreenData.inc"

// FINEDITHER2, rows a = 0..7.
constexpr uint8_t kFineDither2[8 * 8] = {
    252, 236, 204, 172, 156, 188, 220, 240,  //
    216, 136, 112, 80,  84,  116, 140, 224,  //
    200, 108, 52,  24,  28,  56,  120, 192,  //
    168, 76,  20,  0,   4,   32,  88,  144,  //
    152, 72,  16,  12,  8,   36,  92,  160,  //
    184, 104, 48,  44,  40,  60,  124, 176,  //
    232, 132, 100, 68,  64,  96,  128, 208,  //
    248, 212, 180, 164, 148, 196, 228, 244,
};

// Writes byte by byte, so the file order does not depend on the host: 300 (0x12C) becomes 2C 01 00
// 00. The unsigned copy keeps the shifts defined for negative values.
void PutInt32(uint8_t* at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

// The bytes are joined unsigned, so a top byte of 0x80 or more does not shift into a sign bit. It
// comes out negative, which ReadScreenHeader then rejects as an extent.
int32_t GetInt32(const uint8_t* at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// The name may have at most 51 characters, since the width starts at byte 52. Cells outside side x
// side stay 0.
std::vector<uint8_t> MakeImage(const char* name, int side, const uint8_t* thresholds) {
    std::vector<uint8_t> image(kScreenFileSize, 0);
    const size_t length = std::strlen(name);
    image[0] = static_cast<uint8_t>(length);
    std::memcpy(image.data() + 1, name, length);
    PutInt32(image.data() + 52, side);
    PutInt32(image.data() + 56, side);
    // The source rows are packed side by side but the image rows lie kScreenSide apart, so each
    // row is copied on its own. With side 8, row 2 goes from thresholds + 16 to byte 60 + 2 x 256
    // = 572.
    for (int a = 0; a < side; ++a)
        std::memcpy(image.data() + kScreenThresholdOffset + a * kScreenSide,
                    thresholds + a * side, side);
    return image;
}

// The file in the folder whose name matches without regard to case, or "".
std::string ExistingFile(const std::string& folder, const std::string& name) {
    const std::string real = FindFileNoCase(folder, name);
    return real.empty() ? std::string() : WithTrailingSlash(folder) + real;
}

// The order of names is their priority, and the first one present wins. When none is, the path
// made from `otherwise` is returned without a check here that it exists, so the caller must cope
// with a missing file.
std::string FirstExisting(const std::string& folder, std::initializer_list<std::string> names,
                          const std::string& otherwise) {
    for (const std::string& name : names)
        if (std::string path = ExistingFile(folder, name); !path.empty()) return path;
    return ResolveNoCase(folder, otherwise);
}

// The screen image of a file; empty when the file is missing, cannot be
// opened, or is not a screen that can be screened with (wrong size, or an
// extent outside 1..256): such a file falls back like a missing one.
std::vector<uint8_t> ReadScreenFile(const std::string& path) {
    // With an error code the check reports failure as false instead of throwing, so an unreadable
    // path counts as missing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // One byte more than a screen holds, so that a file that is too long shows up: it reads as
    // 65597 bytes and fails the size check, where an exact buffer would hide the excess.
    std::vector<uint8_t> image(kScreenFileSize + 1);
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Cut to the bytes really read, so a short file fails the size check too.
    image.resize(static_cast<size_t>(in.gcount()));
    TScreenHeader header;
    if (!ReadScreenHeader(image, header)) return {};
    return image;
}

std::vector<uint8_t> ScreenFileOrFallback(const std::string& path) {
    std::vector<uint8_t> image = ReadScreenFile(path);
    return image.empty() ? BuiltinScreenResource("FINEDITHER1") : image;
}

// Copies an image's thresholds into the built-in matrix and makes it the screen.
void UseImage(const std::vector<uint8_t>& image) {
    // The header is checked before the state is touched, so a throw leaves the previous screen in
    // place.
    TScreenHeader header;
    if (!ReadScreenHeader(image, header)) throw std::runtime_error("Invalid halftone screen");
    THalftoneState& s = Halftone();
    std::memcpy(s.BuiltinScreen, image.data() + kScreenThresholdOffset, kScreenBytes);
    s.ScreenWidth = header.Width;
    s.ScreenHeight = header.Height;
    // Comes last, when matrix and extents already belong together. The fast row code rebuilds its
    // derived tables when the state's screen generation differs from the one they were made from.
    s.ScreenChanged();
}

}  // namespace

std::vector<uint8_t> BuiltinScreenResource(const std::string& name) {
    if (name == "FINEDITHER") return MakeImage("Custom Screen", kFineDitherSide, kFineDither);
    if (name == "FINEDITHER1")
        return MakeImage("Clustered Stoch. Dot", kFineDither1Side, kFineDither1);
    if (name == "FINEDITHER2") return MakeImage("Clustered Dot", 8, kFineDither2);
    throw std::invalid_argument("No built-in screen " + name);
}

bool ReadScreenHeader(const std::vector<uint8_t>& image, TScreenHeader& header) {
    if (image.size() != kScreenFileSize) return false;
    // The length byte comes from the file and may claim up to 255. The cap of 51 keeps the name
    // from running into the width at byte 52.
    const size_t length = std::min<size_t>(image[0], kScreenNameSize - 1);
    header.Name.assign(reinterpret_cast<const char*>(image.data() + 1), length);
    header.Width = GetInt32(image.data() + 52);
    header.Height = GetInt32(image.data() + 56);
    // The header is already filled in when this gives false for a bad extent; only a wrong image
    // size leaves it as it was.
    return header.Width >= 1 && header.Width <= kScreenSide && header.Height >= 1 &&
           header.Height <= kScreenSide;
}

// From the most specific name to the most general: at 600 x 600 it tries ZK350600x600.dmx, then
// ZK350.dmx, then CustomScreen.dmx.
std::string CustomScreenFileName(const std::string& dataDir, int32_t xDpi, int32_t yDpi) {
    const std::string model = "ZK350";
    return FirstExisting(
        dataDir,
        {model + std::to_string(xDpi) + "x" + std::to_string(yDpi) + ".dmx", model + ".dmx"},
        "CustomScreen.dmx");
}

// The same order with the channel number added: for channel 2 at 600 x 600, ZK350600x600_2.dmx,
// ZK350_2.dmx, then MultiScreen_2.dmx.
std::string MultiScreenFileName(const std::string& dataDir, int32_t xDpi, int32_t yDpi,
                                int channel) {
    const std::string model = "ZK350";
    const std::string n = std::to_string(channel);
    return FirstExisting(dataDir,
                         {model + std::to_string(xDpi) + "x" + std::to_string(yDpi) + "_" + n +
                              ".dmx",
                          model + "_" + n + ".dmx"},
                         "MultiScreen_" + n + ".dmx");
}

std::string CustomScreenFileName() {
    return CustomScreenFileName(GetDataDir(), PluginSettings.XDpi, PluginSettings.YDpi);
}

std::string MultiScreenFileName(int channel) {
    return MultiScreenFileName(GetDataDir(), PluginSettings.XDpi, PluginSettings.YDpi, channel);
}

void LoadHalftoneScreen(int32_t method) {
    // Runs for every method, also for those that load a screen of their own below.
    BuildBayerMatrix();
    switch (method) {
    case 2:
        UseImage(BuiltinScreenResource("FINEDITHER"));
        break;
    case 3:
        UseImage(BuiltinScreenResource("FINEDITHER2"));
        break;
    case 4:
        UseImage(ScreenFileOrFallback(CustomScreenFileName()));
        break;
    case 5: {
        THalftoneState& s = Halftone();
        const std::string dataDir = GetDataDir();
        // Every slot is filled, whatever the job's channel count: a channel without a usable file
        // gets FINEDITHER1.
        for (int n = 0; n < kMaxChannels; ++n) {
            const std::vector<uint8_t> image = ScreenFileOrFallback(
                MultiScreenFileName(dataDir, PluginSettings.XDpi, PluginSettings.YDpi, n));
            TScreenHeader header;
            // Only the extents are wanted here; an image from a file has already passed this check
            // in ReadScreenFile.
            ReadScreenHeader(image, header);
            TChannelScreen& slot = s.ChannelScreens[n];
            // The assignment frees the buffer of an earlier load, so no pointer into the old
            // thresholds may be used after it.
            slot.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
            std::memcpy(slot.Thresholds.get(), image.data() + kScreenThresholdOffset,
                        kScreenBytes);
            slot.Width = header.Width;
            slot.Height = header.Height;
        }
        // Channel 0 becomes the screen in use. Its thresholds are copied, so the matrix does not
        // depend on the slot's buffer.
        const TChannelScreen& first = s.ChannelScreens[0];
        std::memcpy(s.BuiltinScreen, first.Thresholds.get(), kScreenBytes);
        s.ScreenWidth = first.Width;
        s.ScreenHeight = first.Height;
        s.ScreenChanged();
        break;
    }
    default:  // 0 uses no screen, 1 the Bayer matrix
        break;
    }
}

}  // namespace zk350
