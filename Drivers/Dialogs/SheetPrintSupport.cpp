/*
 * Supports the sheet prints around the global PluginSettings block: it swaps the profile path for
 * a print, refreshes what depends on the block, and converts finished sheets into files or images.
 * The Grab functions do nothing unless GrabFolder names a folder.
 */
#include "Drivers/Dialogs/SheetPrintSupport.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Drivers/Dialogs/TestPrintBitmaps.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/StatusFigures.h"
#include "Platform/InkBitmapFile.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"

namespace zk350 {

TProfileSwap::TProfileSwap(const std::string& path) {
    // The length is tested before anything is saved or written, so a refused path leaves the field
    // unchanged.
    if (path.size() > 255)
        throw std::runtime_error("The profile path is longer than 255 bytes and cannot be "
                                 "used for the print:\r" + path);
    // The whole field is saved, including bytes behind the current text, so it comes back exactly.
    std::memcpy(saved_, PluginSettings.ProfilePath, sizeof saved_);
    WriteShortString(PluginSettings.ProfilePath, path);
}

TProfileSwap::~TProfileSwap() { std::memcpy(PluginSettings.ProfilePath, saved_, sizeof saved_); }

// The path is really swapped in and put back at once, so the test cannot drift from the
// constructor's.
void CheckSwapPath(const std::string& path) { TProfileSwap check(path); }

void Reload(Tfsettings& w) {
    try {
        w.SettingsToControls();
    } catch (...) {
    }
    // A separate try lets the job record be rebuilt even when filling the controls failed.
    try {
        BuildJobSettings();
    } catch (...) {
    }
}

std::vector<TFormatArg> UcrArgs() {
    const TGcrSettings& g = PluginSettings.Gcr;
    // Order and types follow kUcrFormat: four reals, then two integers.
    return {g.BeginAt, g.Smoothing, g.FullAt, g.Effect, int64_t(PluginSettings.XDpi),
            int64_t(PluginSettings.YDpi)};
}

std::string FileNameOnly(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

void GrabSheet(const ZkBitmap& sheet, const QString& name) {
    const QString folder = GrabFolder();
    if (folder.isEmpty()) return;
    try {
        WriteInkBitmapFile(sheet, (folder + name + ".INK").toStdString());
        InkBitmapView(sheet).save(folder + name + ".png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sheet picture %s: %s\n", qPrintable(name), e.what());
    }
}

// Both bitmaps are read over a's width and height at three bytes a pixel, so b must be at least as
// large.
void GrabPair(const ZkBitmap& a, const ZkBitmap& b, const QString& name) {
    const QString folder = GrabFolder();
    if (folder.isEmpty()) return;
    QImage view(a.Width, a.Height, QImage::Format_RGB888);
    for (int32_t y = 0; y < a.Height; ++y) {
        const uint8_t *pa = RowOf(a, y), *pb = RowOf(b, y);
        uint8_t* out = view.scanLine(y);
        for (int32_t x = 0; x < a.Width; ++x) {
            // Bytes are inverted, 255 becoming 0; b contributes its first byte as the fourth
            // value.
            const TRgb c = PreviewPixel(255 - pa[3 * x], 255 - pa[3 * x + 1], 255 - pa[3 * x + 2],
                                        255 - pb[3 * x]);
            out[3 * x] = c.R, out[3 * x + 1] = c.G, out[3 * x + 2] = c.B;
        }
    }
    view.save(folder + name + ".png");
    try {
        WriteInkBitmapFile(a, (folder + name + "-A.bmp").toStdString());
        WriteInkBitmapFile(b, (folder + name + "-B.bmp").toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sheet pair %s: %s\n", qPrintable(name), e.what());
    }
}

// Needs a bitmap of four bytes a pixel, since each row copies Width x 4 bytes.
QImage ClipboardPicture(const ZkBitmap& b) {
    QImage image(b.Width, b.Height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < b.Height; ++y)
        std::memcpy(image.scanLine(y), RowOf(b, y), size_t(b.Width) * 4);
    return image;
}

}  // namespace zk350
