#pragma once
// What the settings window's sheet prints share: the profile swap, the
// window refilled after the block changed, the texts of the sheets, and the
// sheets as the clipboard and a reviewer see them.

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "Drivers/Dialogs/TestPrintTexts.h"
#include "Platform/Bitmap.h"
#include "Drivers/Print/uprintcontroller.h"

namespace zk350 {

class Tfsettings;

inline constexpr const char* kSheetJob = "Vestrel ProfileSheet";
inline constexpr const char* kSheetDocument = "Custom Profile";
inline constexpr const char* kSheetQuestion =
    "Ready to Print Profile Sheet?\r\rMake sure your printer is ready.";
inline constexpr const char* kUcrFormat = "ZK350 UCR: %.2f,%.2f,%.2f,%.2F  Res: %d x %d";
inline constexpr int32_t kSheetDpi[2] = {100, 100};

// ProfilePath replaced for one print and put back however the print ends. A
// path the field cannot hold whole is refused rather than cut.
class TProfileSwap {
public:
    explicit TProfileSwap(const std::string& path);
    ~TProfileSwap();
    TProfileSwap(const TProfileSwap&) = delete;
    TProfileSwap& operator=(const TProfileSwap&) = delete;

private:
    uint8_t saved_[sizeof(PluginSettings.ProfilePath)];
};

// Throws as TProfileSwap would for the path.
void CheckSwapPath(const std::string& path);

// The window's controls from the block and the job record rebuilt; failures
// of either are ignored.
void Reload(Tfsettings& w);

// The black-generation values and the resolution, for kUcrFormat.
std::vector<TFormatArg> UcrArgs();

std::string FileNameOnly(const std::string& path);

// For a reviewer: the sheet as a saved ink image and as a picture; a pair as
// a picture and its two bitmaps.
void GrabSheet(const ZkBitmap& sheet, const QString& name);
void GrabPair(const ZkBitmap& a, const ZkBitmap& b, const QString& name);

// The sheet as the clipboard can carry it: the four bytes as they are, the
// mode byte as alpha, not premultiplied.
QImage ClipboardPicture(const ZkBitmap& b);

}  // namespace zk350
