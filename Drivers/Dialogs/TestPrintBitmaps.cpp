/*
 * Builds 32-bit test sheets whose pixels hold ink amounts, three bytes and a mode byte, instead of
 * colours. TSheet holds the bitmap and the cursor y; the Make functions put any text at the top,
 * add rows of patches below it while moving y down, and hand the bitmap out. Measures follow from
 * the scale p, with q = 6 * p as the width of a patch. InkBitmapView goes the other way and turns
 * ink pixels into RGB for display.
 */
#include "Drivers/Dialogs/TestPrintBitmaps.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/StatusFigures.h"

namespace zk350 {
namespace {

constexpr TInkEntry kNoInk = {0, 0, 0, 1};
constexpr TInkEntry kBlack255 = {255, 0, 0, 1};
constexpr TInkEntry kEmptyEntry = {0, 0, 0, 0};
constexpr uint8_t kOrangeGreenMask = 50;  // cyan, orange, green

struct TSheet {
    BitmapPtr bitmap;
    int32_t p, q;
    int32_t y = 0;  // the cursor

    TSheet(int32_t scale, int64_t width, int64_t height) {
        p = scale == 0 ? 6 : scale;
        q = 6 * p;
        // Width and height arrive as 64-bit values and are checked before they are narrowed, so a
        // huge scale throws instead of wrapping round.
        if (p < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
            throw std::invalid_argument("A test sheet of scale " + std::to_string(scale) +
                                        " is larger than a bitmap can be.");
        bitmap = MakeBitmap(int32_t(width), int32_t(height), 32);
        for (int32_t r = 0; r < H(); ++r) Fill(r, 0, W(), kNoInk);
    }
    int32_t W() const { return bitmap->Width; }
    int32_t H() const { return bitmap->Height; }

    // Pixels x0 .. x0 + n - 1 of row r, as far as the bitmap reaches.
    void Fill(int32_t r, int32_t x0, int32_t n, const TInkEntry& px) {
        if (r < 0 || r >= H()) return;
        // Clipping to both edges lets callers draw past the bitmap without checking first.
        const int32_t x1 = std::min(W(), x0 + n);
        uint8_t* row = RowOf(*bitmap, r);
        for (int32_t x = std::max(0, x0); x < x1; ++x) std::copy(px.begin(), px.end(), row + 4 * x);
    }
    int32_t Column(int32_t c) const { return q + (q + p) * c; }
    // One scan row of patch column c with its marker strip.
    void Patch(int32_t r, int32_t c, const TInkEntry& patch, const TInkEntry* marker) {
        Fill(r, Column(c), q, patch);
        // The strip is p + 1 wide and runs one pixel into the next column, whose patch is drawn
        // later and covers it. After the last column that pixel stays, which is the + 1 in the
        // sheets' widths.
        if (marker) Fill(r, Column(c) + q, p + 1, *marker);
    }

    // Sets the cursor instead of advancing it, so it has to come before the patches. The text is
    // drawn black on white and inverted into black ink.
    void TextBlock(const TLineList& lines) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("Text on a test sheet needs the application's fonts.");
        const int32_t L = TextLineHeight(q);
        const int64_t height = int64_t{L} * int64_t(lines.size());
        // The full text height is kept even past the bitmap, so the callers' room checks then fail
        // and no patch covers the text. The cap leaves space for further additions without
        // overflow.
        y = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX / 2));
        // Never past the bitmap, however many lines come.
        const int32_t rows = static_cast<int32_t>(std::min<int64_t>(height, H()));
        if (rows <= 0) return;
        QImage work(W(), rows, QImage::Format_RGB888);
        work.fill(Qt::white);
        {
            QPainter painter(&work);
            painter.setFont(SheetFont(q));
            painter.setPen(Qt::black);
            const int ascent = QFontMetrics(painter.font()).ascent();
            for (size_t i = 0; i < lines.size() && int64_t(i) * L < rows; ++i)
                painter.drawText(q, int(i) * L + ascent, QString::fromStdString(lines[i]));
        }
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* in = work.constScanLine(r);
            uint8_t* out = RowOf(*bitmap, r);
            for (int32_t x = 0; x < W(); ++x, out += 4)
                out[0] = uint8_t(255 - in[3 * x + 2]), out[1] = 0, out[2] = 0, out[3] = 1;
        }
    }

    static QFont SheetFont(int32_t q) {
        static const bool substituted = [] {
            QFont::insertSubstitution("Courier New", "Liberation Mono");
            return true;
        }();
        (void)substituted;
        QFont font("Courier New");
        font.setStyleHint(QFont::Monospace);
        // The em height, q x 15 / 36 rounded half away from zero.
        font.setPixelSize(std::max(1, int((int64_t{q} * 15 * 2 + 36) / 72)));
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        return font;
    }
};

// Kinds 0 to 5 are black, cyan, magenta, yellow, orange and green. Mode 1 takes black from the
// first byte and mode 0 reads cyan, magenta, yellow; under the mask the second and third bytes are
// orange and green.
TInkEntry RampPixel(int32_t kind, uint8_t a) {
    switch (kind) {
        case 0: return {a, 0, 0, 1};
        case 1: return {a, 0, 0, 0};
        case 2: return {0, a, 0, 0};
        case 3: return {0, 0, a, 0};
        case 4: return {0, a, 0, kOrangeGreenMask};
        case 5: return {0, 0, a, kOrangeGreenMask};
        default: return kNoInk;
    }
}

// Draws 32 steps in two rows of 16, from full ink at step 0 down to 255 - 247 = 8 at step 31. It
// moves the cursor by 2 * (q + 1) + p, which is 80 rows for p = 6.
void DrawRamp(TSheet& s, int32_t kind) {
    for (int half = 0; half < 2; ++half) {
        for (int32_t r = 0; r <= s.q; ++r)
            for (int32_t c = 0; c < 16; ++c) {
                const int32_t step = 16 * half + c;
                const int32_t w = RampLightness(step);
                // Light patches get a black strip beside them: step 25 has lightness 199 and none,
                // step 26 has 207 and is the first with one.
                s.Patch(s.y + r, c, RampPixel(kind, uint8_t(255 - w)), w > 200 ? &kBlack255 : &kNoInk);
            }
        s.y += s.q + 1;
        if (half == 0) s.y += s.p;
    }
}

uint8_t Nearest(double v) { return static_cast<uint8_t>(std::nearbyint(v)); }

}  // namespace

// Step 16 is 127.5 and becomes 128, as nearbyint rounds halves to even in the default rounding
// mode. Steps 0 to 32 stay within a byte.
int32_t RampLightness(int32_t s) { return Nearest(255.0 * s / 32); }

int32_t TextLineHeight(int32_t q) { return QFontMetrics(TSheet::SheetFont(q)).height(); }

BitmapPtr MakeRampTestBitmap(const TLineList* Lines, int32_t p, int32_t RampCount) {
    const int64_t pp = p == 0 ? 6 : p;
    TSheet s(p, 118 * pp + 1, 160 * pp);
    if (Lines) s.TextBlock(*Lines);
    for (int32_t i = 0; i < RampCount; ++i) {
        // More than four ramps are set closer together, at half the gap.
        s.y += (i == 0 || RampCount > 4) ? s.q / 2 : s.q;
        // A ramp takes 13 * p + 2 rows, so 18 * p are enough for it; one that might not fit is
        // left out whole.
        if (s.H() < int64_t{s.y} + 3 * s.q) break;
        DrawRamp(s, i);
    }
    return std::move(s.bitmap);
}

BitmapPtr MakeGrayRampBitmap(int32_t p) {
    const int64_t pp = p == 0 ? 6 : p;
    TSheet s(p, 118 * pp + 1, 19 * pp);
    DrawRamp(s, 0);
    return std::move(s.bitmap);
}

BitmapPtr MakePatchSheetBitmap(const TLineList& Lines, int32_t p, uint8_t Mode, int32_t SheetType) {
    // Type 10 has 135 places for 5 * 5 * 5 = 125 mixtures and leaves the last ten without ink;
    // type 20 has exactly the 216 that 6 * 6 * 6 needs.
    const int32_t columns = SheetType == 10 ? 15 : SheetType == 20 ? 18 : 16;
    const int32_t rows = SheetType == 10 ? 9 : SheetType == 20 ? 12 : 8;
    const int64_t pp = p == 0 ? 6 : p;
    TSheet s(p, pp * (7 * columns + 6) + 1, 180 * pp);
    s.TextBlock(Lines);
    for (int32_t j = 0; j < rows; ++j) {
        s.y += s.q;
        if (s.H() < int64_t{s.y} + s.q + 1) break;
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t n = columns * j + c;
            TInkEntry patch = {0, 0, 0, Mode};
            const TInkEntry* marker = &kNoInk;
            if (SheetType == 10 || SheetType == 20) {
                const int32_t levels = SheetType == 10 ? 5 : 6;
                if (n < levels * levels * levels) {
                    // Multiplied before dividing, so five levels give 0, 63, 127, 191 and 255.
                    // Patch 7 of type 10 is 2 + 1 * 5, so its bytes are 127, 63 and 0.
                    patch[0] = uint8_t(n % levels * 255 / (levels - 1));
                    patch[1] = uint8_t(n / levels % levels * 255 / (levels - 1));
                    patch[2] = uint8_t(n / (levels * levels) * 255 / (levels - 1));
                }
            } else {
                // The upper four rows step each ink through 0, 85, 170 and 255; the lower four
                // repeat the pattern at the heavy end with 191, 212, 234 and 255.
                const int32_t k[3] = {c % 4, c / 4, j % 4};
                for (int i = 0; i < 3; ++i)
                    patch[i] = j < 4 ? Nearest(255.0 * k[i] / 3) : Nearest(255.0 * (k[i] + 9) / 12);
                if (c == 0) marker = &kBlack255;
            }
            for (int32_t r = 0; r <= s.q; ++r) s.Patch(s.y + r, c, patch, marker);
        }
        s.y += s.q + 1;
    }
    return std::move(s.bitmap);
}

BitmapPtr MakeInkComboTestBitmap(const TLineList* Lines, int32_t p,
                                 const std::vector<TInkEntry>& Entries, int32_t TestColor) {
    const int64_t pp = p == 0 ? 6 : p;
    TSheet s(p, 118 * pp + 1, 160 * pp);
    if (Lines) s.TextBlock(*Lines);
    const int64_t last = int64_t(Entries.size()) - 1;
    // An empty list still gives one row, all of kEmptyEntry. With 20 entries there are two rows,
    // the second ending in 12 empty patches.
    const int64_t rows = last < 0 ? 1 : last / 16 + 1;
    for (int64_t j = 0; j < rows; ++j) {
        s.y += (j >= 1 && rows <= 5) ? s.q : s.q / 2;
        if (s.H() < int64_t{s.y} + 3 * s.q) break;
        for (int32_t c = 0; c < 16; ++c) {
            // A TestColor of 1 or more repeats that one entry in all patches; 0 or less lays the
            // entries out in order.
            const int64_t index = TestColor >= 1 ? TestColor : 16 * j + c;
            const TInkEntry& patch = index > last ? kEmptyEntry : Entries[size_t(index)];
            for (int32_t r = 0; r <= s.q; ++r) s.Patch(s.y + r, c, patch, nullptr);
        }
        s.y += s.q + 1 + s.p;
    }
    return std::move(s.bitmap);
}

QImage InkBitmapView(const ZkBitmap& b) {
    QImage view(b.Width, b.Height, QImage::Format_RGB888);
    for (int32_t y = 0; y < b.Height; ++y) {
        const uint8_t* in = RowOf(b, y);
        uint8_t* out = view.scanLine(y);
        for (int32_t x = 0; x < b.Width; ++x, in += 4, out += 3) {
            int32_t k = 0, c = 0, m = 0, ye = 0, o, g, r, bl;
            // The top bit is left out when choosing the mode, though DecodeInkCombination gets the
            // byte whole. If it throws, the pixel is shown with the amounts set so far, and the
            // view still gets finished.
            const int32_t mode = in[3] & 127;
            if (mode == 0) c = in[0], m = in[1], ye = in[2];
            else if (mode == 1) k = in[0];
            else {
                try {
                    DecodeInkCombination(in[0], in[1], in[2], in[3], k, c, m, ye, o, g, r, bl);
                } catch (const std::exception&) {
                }
            }
            // PreviewPixel is given lightness, so ink amounts are inverted: no ink is 255.
            const TRgb rgb = PreviewPixel(255 - k, 255 - c, 255 - m, 255 - ye);
            out[0] = rgb.R, out[1] = rgb.G, out[2] = rgb.B;
        }
    }
    return view;
}

}  // namespace zk350
