#pragma once
// Threshold screens for screening methods 2 to 5: the three built-in screens
// and the user's .dmx files in the data folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zk350 {

// A screen file: 52-byte name (length byte and characters), int32 width and
// height (little-endian), then t(a, b) at byte 60 + a x 256 + b.
inline constexpr size_t kScreenFileSize = 65596;
inline constexpr size_t kScreenNameSize = 52;
inline constexpr size_t kScreenThresholdOffset = 60;

struct TScreenHeader {
    std::string Name;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The file image of built-in screen "FINEDITHER", "FINEDITHER1" or
// "FINEDITHER2" (kScreenFileSize bytes); throws for any other name.
std::vector<uint8_t> BuiltinScreenResource(const std::string& name);

// Reads the header of a screen image; false unless the image is exactly
// kScreenFileSize bytes with width and height in 1..256.
bool ReadScreenHeader(const std::vector<uint8_t>& image, TScreenHeader& header);

// The job's screen file (method 4) and channel n's (method 5), in `dataDir`
// for XDpi x YDpi; names are matched without regard to letter case.
std::string CustomScreenFileName(const std::string& dataDir, int32_t xDpi, int32_t yDpi);
std::string MultiScreenFileName(const std::string& dataDir, int32_t xDpi, int32_t yDpi,
                                int channel);
// The same for the data folder and the resolution of the live settings block.
std::string CustomScreenFileName();
std::string MultiScreenFileName(int channel);

// Puts the screen (or the channel screens) of screening method 0..5 into the
// halftoning state.
void LoadHalftoneScreen(int32_t method);

}  // namespace zk350
