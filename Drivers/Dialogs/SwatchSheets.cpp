/*
 * Makes, reads and draws lists of ink swatches. The lines come from BuiltInSwatchLines or
 * ReadProfileSwatches, and MakeSwatchSheetBitmaps turns each line's position in the list into a
 * place on the sheet, so a spacer or a bad line still takes up its place. The first three ink
 * fields go to bitmap A and the other three to B. Titles and other texts are drawn with the
 * application's fonts, so a QGuiApplication must exist first.
 */
#include "Drivers/Dialogs/SwatchSheets.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "Drivers/Dialogs/TestPrintTexts.h"
#include "Platform/IniFile.h"

namespace zk350 {
namespace {

std::string Hex2(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

const char* kSpacer = "0,0,0,0,0,0, S,100.00,100.00,100.00,FFFFFF";
// The measured fields of lines whose measurements the list does not carry.
const char* kUnmeasured = " C,0.00,0.00,0.00,000000";

// Colour inks scaled to v x (765 - K) / sum, truncated, where all would pass 765.
std::array<int, 6> Scaled(std::array<int, 6> v) {
    // With all six inks at 255 the colours sum to 1275 and black leaves 510, so each colour
    // becomes 255 * 510 / 1275 = 102, or 66 in hexadecimal. Black itself is not reduced, and as it
    // is 255 at most here, colours cannot be 0 in the division.
    int colours = 0;
    for (int i = 1; i < 6; ++i) colours += v[size_t(i)];
    if (v[0] + colours > 765)
        for (int i = 1; i < 6; ++i) v[size_t(i)] = v[size_t(i)] * (765 - v[0]) / colours;
    return v;
}

std::string Line(const std::array<int, 6>& v, const char* measured = kUnmeasured) {
    std::string s;
    for (int i = 0; i < 6; ++i) s += Hex2(v[size_t(i)]) + ",";
    return s + measured;
}

// Gives no value for a field that is absent, empty or not a number, which tells the caller where
// to stop; larger numbers are cut to their low byte.
std::optional<int> HexField(const std::vector<std::string>& items, size_t i) {
    if (i >= items.size() || items[i].empty()) return std::nullopt;
    const auto v = ParseIniInteger("$" + items[i]);
    if (!v) return std::nullopt;
    return *v & 0xFF;
}

void FillSwatch(ZkBitmap& b, int n, int v0, int v1, int v2) {
    // Swatch 19 has i = 1 and j = 1 and covers x 48 to 83 and y 92 to 127. The last one, 431, ends
    // at x 787 and y 1095, still inside the sheet, so n must stay below kSwatchesPerSheet.
    const int i = n % 18, j = n / 18;
    for (int y = 44 * j + 48; y <= 44 * j + 83; ++y) {
        uint8_t* row = RowOf(b, y);
        for (int x = 44 * i + 4; x <= 44 * i + 39; ++x)
            row[3 * x] = uint8_t(v0), row[3 * x + 1] = uint8_t(v1), row[3 * x + 2] = uint8_t(v2);
    }
}

QFont SheetFont() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Text on a swatch sheet needs the application's fonts.");
    static const bool substituted = [] {
        QFont::insertSubstitution("Arial", "Liberation Sans");
        return true;
    }();
    (void)substituted;
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    // A cell height of 16: the largest em whose ascent and descent fit.
    int em = 16;
    // The size is set before em drops, so the test measures the size just tried: 16, 15, 14 and so
    // on, ending at 2 at the latest.
    do font.setPixelSize(em--);
    while (em > 1 && QFontMetrics(font).height() > 16);
    return font;
}

void DrawTitles(ZkBitmap& a, const std::string& t1, const std::string& t2) {
    DrawSheetTexts(a, {{4, 4, QString::fromStdString(t1)}, {4, 20, QString::fromStdString(t2)}});
}

}  // namespace

int SheetTextHeight() { return QFontMetrics(SheetFont()).height(); }

// Drawn grey on a picture of their own and taken into the blue byte only, so
// no smoothing reaches cyan or magenta.
void DrawSheetTexts(ZkBitmap& a, const std::vector<TSheetText>& texts) {
    if (texts.empty()) return;
    const QFont font = SheetFont();
    const QFontMetrics metrics(font);
    // Only the rows that the texts touch are drawn, clipped to the bitmap; texts wholly above or
    // below it leave bottom <= top.
    int top = a.Height, bottom = 0;
    for (const TSheetText& t : texts) {
        top = std::min(top, std::max(0, t.y));
        bottom = std::max(bottom, std::min(a.Height, t.y + metrics.height()));
    }
    if (bottom <= top) return;
    QImage work(a.Width, bottom - top, QImage::Format_Grayscale8);
    work.fill(0);
    {
        QPainter p(&work);
        p.setFont(font);
        p.setPen(Qt::white);
        for (const TSheetText& t : texts) p.drawText(t.x, t.y - top + metrics.ascent(), t.text);
    }
    for (int y = top; y < bottom; ++y) {
        const uint8_t* in = work.constScanLine(y - top);
        uint8_t* out = RowOf(a, y);
        // The larger value wins, so text adds ink but does not lighten what is already there.
        for (int x = 0; x < a.Width; ++x) out[3 * x] = std::max(out[3 * x], in[x]);
    }
}

namespace {
}  // namespace

std::vector<std::string> BuiltInSwatchLines() {
    std::vector<std::string> lines;
    // Nine ramps: the named inks, K C M Y O G order.
    const std::vector<std::vector<int>> ramps = {{0}, {1}, {2}, {3}, {4}, {5}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto& inks : ramps) {
        for (int step = 0; step < 17; ++step) {
            // Gives 0, 15, 31, 47 and so on to 239 and 255. With the spacer a ramp has 18 lines,
            // exactly one row of the sheet.
            const int v = step == 0 ? 0 : step == 16 ? 255 : 16 * (step - 1) + 15;
            std::array<int, 6> a{};
            for (int ink : inks) a[size_t(ink)] = v;
            lines.push_back(Line(a));
        }
        lines.push_back(kSpacer);
    }
    for (int i = 0; i < 18; ++i) lines.push_back(kSpacer);
    const int levels[3] = {0x00, 0x60, 0xFF};
    // n counts in base 3 with black as the fastest digit: n = 5 is 2 + 1 * 3, so black FF and cyan
    // 60. These 81 lines and 9 spacers fill five rows.
    for (int n = 0; n < 81; ++n)
        lines.push_back(Line(Scaled({levels[n % 3], levels[n / 3 % 3], levels[n / 9 % 3],
                                     levels[n / 27], 0, 0})));
    for (int i = 0; i < 9; ++i) lines.push_back(kSpacer);
    for (int n = 0; n < 64; ++n) {
        std::array<int, 6> a{};
        // Bit number ink of n switches that ink on, so n = 2 is cyan alone and n = 63 all six.
        for (int ink = 0; ink < 6; ++ink) a[size_t(ink)] = n >> ink & 1 ? 255 : 0;
        lines.push_back(Line(Scaled(a)));
    }
    // The lines whose measurements are known.
    lines[0] = "00,00,00,00,00,00, C,79.48,82.35,70.61,CEE7FA";
    lines[16] = "FF,00,00,00,00,00, C,0.86,0.87,0.85,1C1D20";
    lines[272] = "00,FF,00,00,00,00, C,11.46,16.77,47.31,B58100";
    lines[333] = "FF,66,66,66,66,66, C,0.94,1.00,0.99,1E1F20";
    return lines;
}

std::vector<std::string> ReadProfileSwatches(const std::string& profileFile) {
    std::vector<std::string> lines;
    std::optional<TBigIniFile> ini;
    try {
        ini.emplace(profileFile);
    } catch (const std::exception&) {
        return lines;
    }
    const int32_t count = ini->ReadInteger("SWATCHES", "COUNT", 0);
    constexpr int32_t kMostSwatches = 10000;
    if (count >= 0 && count <= kMostSwatches) {
        for (int32_t k = 0; k < count; ++k) {
            std::string v = ini->ReadString("SWATCHES", std::to_string(k), "");
            // Empty entries are skipped, so a line's index can be lower than its key.
            if (!v.empty()) lines.push_back(std::move(v));
        }
        return lines;
    }
    // A count no profile has: only the numbered keys that are there.
    std::map<int32_t, std::string> numbered;
    for (auto& [key, value] : ini->ReadSectionValues("SWATCHES")) {
        // The text must equal the number written back, so "7" counts but "07" does not. The map
        // puts 2 before 10, where sorting by text would not.
        const auto k = ParseIniInteger(key);
        if (k && *k >= 0 && std::to_string(*k) == key && !value.empty())
            numbered.emplace(*k, value);
    }
    for (auto& [k, v] : numbered) lines.push_back(v);
    return lines;
}

void MakeSwatchSheetBitmaps(const std::vector<std::string>& lines, const std::string& title1,
                            const std::string& title2, BitmapPtr& A, BitmapPtr& B) {
    A.reset();
    B.reset();
    if (lines.empty()) return;
    // Built in locals and handed over at the end, so an exception on the way, such as missing
    // fonts, leaves A and B empty.
    BitmapPtr a = MakeBitmap(kSwatchSheetWidth, kSwatchSheetHeight, 24);
    BitmapPtr b = MakeBitmap(kSwatchSheetWidth, kSwatchSheetHeight, 24);
    DrawTitles(*a, title1, title2);
    const int n = std::min<int>(kSwatchesPerSheet, int(lines.size()));
    for (int s = 0; s < n; ++s) {
        const std::vector<std::string> items = SplitItems(lines[size_t(s)]);
        std::optional<int> f[6];
        for (size_t i = 0; i < 6; ++i) {
            f[i] = HexField(items, i);
            if (!f[i]) break;
        }
        // Reading stops at the first bad field, so a value in f[2] means f[0] and f[1] are there
        // too; f[5] vouches for all six in the same way.
        if (!f[2]) continue;
        FillSwatch(*a, s, *f[0], *f[1], *f[2]);
        if (f[5]) FillSwatch(*b, s, *f[3], *f[4], *f[5]);
    }
    A = std::move(a);
    B = std::move(b);
}

}  // namespace zk350
