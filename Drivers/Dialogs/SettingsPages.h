// What the printer settings window computes, without widgets: the printer
// status of the selected profile, the standard page sizes, printer names of
// queue entries, the named presets in the per-user store, the texts of the
// screening methods, the curve box's hint and the dither preview.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Drivers/Gamut/uprofile_info.h"
#include "zk350/plugin.h"

namespace zk350 {

// True while the window's controls are being filled; the change handlers
// that test it then do nothing.
extern bool SettingsLoading;

// Saves SettingsLoading, sets it, and puts the saved value back.
class TLoadingGuard {
public:
    TLoadingGuard() : saved_(SettingsLoading) { SettingsLoading = true; }
    ~TLoadingGuard() { SettingsLoading = saved_; }
    TLoadingGuard(const TLoadingGuard&) = delete;
    TLoadingGuard& operator=(const TLoadingGuard&) = delete;

private:
    bool saved_;
};


// ------------------------------------------------------------------ printer status

struct TPrinterStatus {
    std::string Text;  // the problem text, or "Custom Profile" / "Generic Profile"
    bool Problem = false;
    std::string ProfileLine;  // "Profile %s (%d x %d dpi.)"
    std::string CurrentLine;  // "Current %d x %d dpi."
    std::string InkSetLine;   // "Inkset P: %d  C: %d"
    // 0 "Draft Mode", 1 "Normal Mode", 2 "Hi-Res Mode", -1 none of them.
    int ModeRadio = -1;
};

// The printer-status check of a profile's search record against the block.
TPrinterStatus CheckProfileStatus(const TProfileSearchInfo& info, const TPluginSettings& block);

// The ink-set name the status shows: "?" for a number the name table lacks.
std::string InkSetNameOrUnknown(int32_t inkSet);

// ------------------------------------------------------------------ page sizes

inline constexpr int kStandardPageSizeCount = 42;
// Name, tab, width, tab, height, tab, unit ("i" inches, "m" millimetres);
// the last, "Custom", has no dimensions.
extern const std::array<const char*, kStandardPageSizeCount> StandardPageSizes;

// The size an item stands for, in millimetres. False for an item of fewer
// than three words ("Custom"); throws std::invalid_argument when its numbers
// are not numbers. The table's numbers are read with '.' whatever the locale.
bool StandardPageSizeMm(const std::string& item, double& widthMm, double& heightMm);

// The caption of an item: the text before its first tab ("" without a tab).
std::string StandardPageSizeCaption(const std::string& item);

// ------------------------------------------------------------------ queues

// The printer name of a queue-list entry: the text before the first " on ".
std::string PrinterNameOfEntry(const std::string& entry);

// The positions in `after` of entries that `before` lacks, in list order.
std::vector<int> NewEntries(const std::vector<std::string>& before,
                            const std::vector<std::string>& after);

// ------------------------------------------------------------------ presets

inline constexpr const char* kPresetKey = "\\software\\Vestrel\\Quarnel_ZK350";

// The names of the stored presets (the value names of the preset key).
std::vector<std::string> PresetNames();
// Stores the whole block under the name (creating the key, replacing a value).
void StorePreset(const std::string& name, const TPluginSettings& block);
void RemovePreset(const std::string& name);
// Reads the preset into the block; a value that is missing, of another type
// or not exactly one block long leaves the block as it was (false).
bool LoadPreset(const std::string& name, TPluginSettings& block);

// ------------------------------------------------------------------ screening

struct TDitherMethodText {
    const char* Caption;  // the radio
    const char* Name;     // `label_dithername`
    const char* Description;
};
inline constexpr int kDitherMethodCount = 6;
extern const std::array<TDitherMethodText, kDitherMethodCount> DitherMethodTexts;

// The channel list and the angles of "Default (45,15,75,90)".
extern const std::array<const char*, 8> ScreenChannelNames;
inline constexpr std::array<double, 8> DefaultScreenAngles = {45, 15, 75, 90, 15, 45, 55, 75};

// A 24-bit picture in DIB byte order (B, G, R), rows top-down without padding.
struct TRgbPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Bytes;  // Width x Height x 3

    TRgbPicture() = default;
    TRgbPicture(int32_t w, int32_t h, uint8_t fill = 255)
        : Width(w), Height(h), Bytes(static_cast<size_t>(w) * h * 3, fill) {}
    uint8_t* Row(int32_t y) { return Bytes.data() + static_cast<size_t>(y) * Width * 3; }
    const uint8_t* Row(int32_t y) const {
        return Bytes.data() + static_cast<size_t>(y) * Width * 3;
    }
};

// The default sample of the preview: hue across, lightness down.
TRgbPicture DefaultDitherSample(int32_t side = 155);
// "Gradient": a vertical grey ramp, black at the top (row r of h: r x 255 div h).
TRgbPicture GradientDitherSample(int32_t width, int32_t height);

// The sample screened by the print engine's own halftoning at one bit per
// pixel with the block's method, noise and screen angles: cyan, magenta and
// yellow dots from the red, green and blue bytes, or with `singleChannel`
// black dots from the blue byte. Builds the module-wide halftoning tables, as
// a job does.
TRgbPicture RenderDitherPreview(const TRgbPicture& sample, const TPluginSettings& block,
                                bool singleChannel);

// ------------------------------------------------------------------ black generation

// The curve box's hint, with `decimalPoint` as the decimal separator.
std::string GcrHint(const TGcrSettings& g, const std::string& decimalPoint = ".");

}  // namespace zk350
