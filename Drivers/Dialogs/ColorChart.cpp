/*
 * Builds a chart of one hue as a bitmap together with the spot list of its patches, and holds the
 * small helpers for picking a hue and saving the list. BuildColorChart first asks the printer
 * gamut for its largest chroma, paints background and texts with a QPainter, then writes the
 * patches straight into the bitmap rows. Each patch starts as a lightness and chroma pair and is
 * converted both to Lab, for the list, and to screen RGB. Every build overwrites the global
 * ColorChartMaxChroma.
 */
#include "Drivers/Dialogs/ColorChart.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <charconv>
#include <cmath>
#include <exception>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/Rounding.h"
#include "Platform/WholeFile.h"

namespace zk350 {

double ColorChartMaxChroma = 0;

namespace {

// Two decimals with '.', whatever the locale: the list feeds other programs.
std::string Fixed2(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the length must come from r.ptr.
    return std::string(buffer, r.ptr);
}

// Every failure ends in 100, so a chart can be drawn with no usable gamut.
double LargestChromaAt(double hue) {
    // Without a printer gamut there is nothing to ask.
    if (!PrinterGamut.Allocated()) return 100;
    try {
        const double c = MaxPrinterChromaAtHue(hue);
        // No printer gamut (0) or a broken one counts as a failure.
        if (std::isfinite(c) && c > 0) return c;
    } catch (const std::exception&) {
    }
    return 100;
}

}  // namespace

TChartGeometry ChartGeometry(int width) {
    // 16 columns plus a left margin of one pitch make 17. A width of 1700 gives a pitch of 100 and
    // patches of 87, which leaves gaps of 13 pixels.
    const int u = width / 17;
    return {u, u * 7 / 8};
}

BitmapPtr BuildColorChart(int width, int height, const std::string& name, double hue,
                          std::vector<std::string>* list, bool labEncoded) {
    if (list) {
        list->push_back("[ColorChart Info]");
        list->push_back("ChartName=" + name);
        list->push_back("[Colors]");
    }
    const double cmax = LargestChromaAt(hue);
    ColorChartMaxChroma = cmax;

    BitmapPtr chart = MakeBitmap(width, height, 24);
    const auto [u, s] = ChartGeometry(width);
    QImage canvas = BitmapImage(*chart);  // BGR bytes: blue is byte 0
    // In byte order this is 255, 128, 128: the Lab code of white, with L* 100 x 2.55 = 255 and a*
    // and b* of 0 moved to 128.
    const QColor background = labEncoded ? QColor(128, 128, 255) : QColor(Qt::white);
    canvas.fill(background);

    QPainter painter(&canvas);
    QFont font(QStringLiteral("Arial"));
    // A pixel size must be above zero, and a narrow chart would round it down to 0.
    font.setPixelSize(std::max(1, s * 2 / 3));
    // Grey edges only: colour fringes would be colour codes in a Lab chart.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackground(background);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics metrics(font);
    const auto text = [&](int x, int y, const QString& t) {
        painter.drawText(QRect(x, y, width * 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop, t);
    };
    text(u, u / 2, "Vestrel ColorChart: " + QString::fromStdString(name));
    for (int c = 0; c < kChartColumns; ++c)
        text(u * (c + 1), 2 * u - metrics.height() * 8 / 6, QString::number(c + 1));
    for (int r = 0; r < kChartRows; ++r)
        text(u - metrics.horizontalAdvance("AB"), 2 * u + r * u, QString(QChar(65 + r)));
    // The painter has to let go of the canvas before the loop below writes to the same pixels
    // directly.
    painter.end();

    const double cosH = std::cos(hue), sinH = std::sin(hue);
    for (int r = 0; r < kChartRows; ++r)
        for (int c = 0; c < kChartColumns; ++c) {
            const int left = u + c * u, top = 2 * u + r * u;
            // Rows are sampled at their middle: 2.5 for row A, then steps of 5 up to 97.5 for row
            // T.
            const double J = (r + 0.5) * 100 / 20;
            // Divided by 15: the last column lies beyond the gamut.
            const double C = (c + 0.5) * cmax / 15;
            // With a cmax of 90, column 1 has chroma 3, column 15 has 87 and column 16 has 93.
            const double a = C * cosH, b = C * sinH;
            int32_t R = 0, G = 0, B = 0;
            JabToRGB(J, a, b, R, G, B);
            double L = 0, la = 0, lb = 0;
            JabToLab(J, a, b, L, la, lb);
            if (list)
                list->push_back(std::string(1, char('A' + r)) + std::to_string(c + 1) + "=" +
                                Fixed2(L) + "," + Fixed2(la) + "," + Fixed2(lb));
            uint8_t px[3];
            if (labEncoded) {
                EncodeLabPixel(L, la, lb, px);
            } else {
                // Colours outside the screen's range give values beyond 0 to 255. Without the
                // clamp the cast would wrap, turning 260 into 4.
                px[0] = uint8_t(std::clamp(B, 0, 255));
                px[1] = uint8_t(std::clamp(G, 0, 255));
                px[2] = uint8_t(std::clamp(R, 0, 255));
            }
            // Patches are clipped to the bitmap, so a low chart loses its bottom rows while the
            // list still names all 320 patches.
            for (int y = std::max(0, top); y < std::min(height, top + s); ++y) {
                uint8_t* row = RowOf(*chart, y);
                for (int x = std::max(0, left); x < std::min(width, left + s); ++x) {
                    row[3 * x] = px[0];
                    row[3 * x + 1] = px[1];
                    row[3 * x + 2] = px[2];
                }
            }
        }
    return chart;
}

int NearestNamedHue(double degrees) {
    int best = 0;
    double bestD = 1010;
    for (int i = 0; i < int(ColorChartHues.size()); ++i) {
        double d = std::fabs(ColorChartHues[i].Hue - degrees);
        // Goes the short way round: for 355 degrees, Maroon at 6.97 is 348.03 away directly but
        // 11.97 across zero, and so beats Magenta at 18.19.
        if (d > 180) d = 360 - d;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// 360 degrees gives `width`, one past the last column.
int HueToStripX(double degrees, int width) { return RoundHalfEven(degrees * width / 360); }

int StripXToHue(int x, int width) {
    // Without this the clamp would get an upper bound below its lower one, and the division could
    // be by zero.
    if (width <= 0) return 0;
    x = std::clamp(x, 0, width - 1);
    return RoundHalfEven(double(x) * 360 / width);
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    // As unsigned char, bytes from 128 up pass, so UTF-8 names are accepted. As signed values they
    // would fall below 32.
    for (unsigned char ch : name)
        if (ch < 32 || ch == 127 || ch == '/' || ch == '\\') return false;
    return true;
}

bool SaveSpotList(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    try {
        WriteWholeFile(path, text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace zk350
