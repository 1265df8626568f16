/*
 * Paints a finished layout as one 24-bit Lab bitmap. BuildSamplesSheet fills the sheet with white,
 * adds the title, then puts header, mapped preview and caption at each place SampleTilePlaces
 * gives. Text and header picture are made by Qt in RGB and pass through Lab24Of, so that
 * DrawBitmapAt only ever copies Lab pixels, clipped to the sheet.
 */
#include "Drivers/Dialogs/SamplesSheet.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Platform/AnsiText.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

BitmapPtr Lab24Of(const QImage& picture) {
    // Gives three bytes a pixel in the order blue, green, red. The rows are copied one by one
    // because the two images need not pad them alike.
    const QImage rgb = picture.convertToFormat(QImage::Format_BGR888);
    BitmapPtr b = MakeBitmap(rgb.width(), rgb.height(), 24);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(RowOf(*b, y), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return RGBBitmapToLabBitmap(b.get());
}

}  // namespace

BitmapPtr MakeSampleCaptionBitmap(const QString& text) {
    QImage caption(kSampleHeaderWidth, kSampleCaptionHeight, QImage::Format_RGB32);
    caption.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is read.
        QPainter painter(&caption);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        // Smoothed edges stay grey: no colour fringes in the print.
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(5, 15, caption.width() * 4, caption.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         text);
    }
    return Lab24Of(caption);
}

void DrawBitmapAt(ZkBitmap& target, const ZkBitmap& source, int64_t x, int64_t y) {
    if (target.BitsPerPixel != 24 || source.BitsPerPixel != 24) return;
    const int64_t x0 = std::max<int64_t>(0, x), x1 = std::min<int64_t>(target.Width, x + source.Width);
    // A title 40 high drawn at y = -10 loses its first 10 rows and fills sheet rows 0 to 29.
    const int64_t y0 = std::max<int64_t>(0, y), y1 = std::min<int64_t>(target.Height, y + source.Height);
    // An empty row range just ends the loop, but a negative width would turn into a huge copy
    // size.
    if (x0 >= x1) return;
    for (int64_t ty = y0; ty < y1; ++ty)
        std::memcpy(RowOf(target, int32_t(ty)) + x0 * 3,
                    RowOf(source, int32_t(ty - y)) + (x0 - x) * 3, size_t(x1 - x0) * 3);
}

QString SampleSheetTitle(const std::string& listFileName, const QString& when) {
    std::string name = listFileName;
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // The folder is cut off first, so a dot in a folder's name is not taken for the extension:
    // lists/v1.2/proof.set gives [proof].
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    return "[" + QString::fromStdString(name) + "]  " + when;
}

BitmapPtr BuildSamplesSheet(const TSampleSheetRequest& request) {
    const TSamplesLayout& l = *request.Layout;
    if (l.TotalWidth <= 0 || l.TotalHeight <= 0 || l.TotalWidth > kMaxBitmapSide ||
        l.TotalHeight > kMaxBitmapSide)
        return nullptr;
    BitmapPtr sheet(NewBitmap(int32_t(l.TotalWidth), int32_t(l.TotalHeight), 24));
    if (!sheet) return nullptr;

    // Scaled and converted once, then copied to every tile drawn. It stays null without a picture,
    // and the previews then start at the top of their places.
    BitmapPtr header;
    if (l.In.IncludeHeader && !request.Header.isNull())
        header = Lab24Of(request.Header.scaled(kSampleHeaderWidth, kSampleHeaderHeight,
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Lab white: L* 100, a* 0, b* 0.
    for (int32_t y = 0; y < sheet->Height; ++y) {
        uint8_t* row = RowOf(*sheet, y);
        for (int32_t x = 0; x < sheet->Width; ++x) {
            row[3 * x] = 255;
            row[3 * x + 1] = 128;
            row[3 * x + 2] = 128;
        }
    }
    if (const BitmapPtr title = MakeSampleCaptionBitmap(request.Title))
        DrawBitmapAt(*sheet, *title, 0, -10);

    const int32_t count = l.In.Count;
    for (const TSampleTilePlace& place : SampleTilePlaces(l)) {
        // A missing set leaves its place white; the others do not move up.
        if (place.Index >= int32_t(request.Sets.size()) || !request.Sets[place.Index]) continue;
        if (request.Progress) request.Progress(place.Index + 1, count);
        const TGMASettings& set = *request.Sets[place.Index];
        int64_t y = place.Y;
        if (header) {
            DrawBitmapAt(*sheet, *header, place.X, y);
            y += kSampleHeaderHeight;
        }
        // Centres a narrower preview: one 200 wide in a tile of 240 starts 20 pixels in.
        if (const BitmapPtr tile = RenderMappedLabBitmap(set))
            DrawBitmapAt(*sheet, *tile, place.X + (l.TileWidth - tile->Width) / 2, y);
        // Uses the layout's preview height, not the tile's own, so the captions of a row stay
        // level.
        if (const BitmapPtr caption = MakeSampleCaptionBitmap(DecodeFileText(ReadShortString(set.Desc))))
            DrawBitmapAt(*sheet, *caption, place.X, y + l.In.PreviewHeight);
    }
    return sheet;
}

}  // namespace zk350
