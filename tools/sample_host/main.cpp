// A small host: loads the driver module through the loader, starts it, shows what the
// module reports about its printer and its settings, prints an RGB image (built in, or
// any image file) through a colour profile, or the ink ramps as ink-coded pixels, to a
// print file or a queue, and says goodbye.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Print/printer_declarations.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

using namespace zk350;

namespace {

std::string Value(const TPluginObject& plugin, int32_t id) {
    uint8_t text[256] = {};
    plugin.Get_Plugin_Datatype(id, text);
    return ReadShortString(text);
}

void PrintDescription(const TPrinterDescription& d) {
    std::printf("Printer\n");
    std::printf("  device:          %s\n", ReadShortString(d.DeviceTitle).c_str());
    std::printf("  driver:          %s\n", ReadShortString(d.DriverDescription).c_str());
    std::printf("  module:          %s (model %s)\n", ReadShortString(d.ModuleName).c_str(),
                ReadShortString(d.ModelName).c_str());
    std::printf("  media:           %.1f mm wide, %.1f mm long (0 = roll)\n", d.MediaWidthMm,
                d.MediaLengthMm);
    std::printf("  max resolution:  %d x %d dpi\n", d.MaxXDpi, d.MaxYDpi);
    std::printf("  settings block:  %d bytes\n", d.SettingsSize);
}

void PrintSettings(const TPluginObject& plugin, const TPluginSettings& s) {
    static const char* const dither[] = {"Error Diffusion (Floyd Steinburg)", "Bayer Ordered Dither ",
                                         "Fine Dispersed Dot FM Screen", "Clustered Halftone Dot",
                                         "Custom Screen (user defined)",
                                         "Multi-Custom Screen (user defined)"};
    const std::string profile = Value(plugin, 10);
    const std::string output = Value(plugin, 14);
    std::printf("Settings\n");
    std::printf("  resolution:      %s x %s dpi, %d pass(es), dot style %d\n",
                Value(plugin, 17).c_str(), Value(plugin, 18).c_str(), s.Passes, s.DotStyle);
    std::printf("  ink set:         %d (%s)\n", s.InkSet, std::string(InkSetName(s.InkSet)).c_str());
    std::printf("  screening:       %s, noise %d\n",
                s.DitherType >= 0 && s.DitherType < 6 ? dither[s.DitherType] : "?",
                s.NoiseAmount);
    std::printf("  media:           %s, roll width index %d, sheet %s x %s mm\n",
                s.RollMedia ? "roll" : "sheet", s.RollWidthIndex, Value(plugin, 19).c_str(),
                Value(plugin, 20).c_str());
    std::printf("  printer queue:   %s\n",
                s.QueueIndex < 0 ? "default printer" : Value(plugin, 15).c_str());
    std::printf("  output file:     %s\n", output.empty() ? "(none)" : output.c_str());
    std::printf("  colour profile:  %s\n", profile.empty() ? "(none)" : profile.c_str());
    std::printf("  GMA set:         %s\n", ReadShortString(s.Gma.Desc).c_str());
}

// The test image: one band per ink (black, cyan, magenta, yellow, orange, green),
// each a ramp from no ink to full ink, then a band of equal cyan, magenta and yellow.
constexpr int kImageWidth = 256;
constexpr int kBandRows = 32;
constexpr int kBands = 7;
constexpr int kImageHeight = kBands * kBandRows;

struct InkPixel {
    uint8_t V1, V2, V3, Mode;
};

InkPixel TestImagePixel(int x, int y) {
    const auto amount = static_cast<uint8_t>(x);
    const int band = y / kBandRows;
    if (y % kBandRows >= kBandRows - 4) return {0, 0, 0, 0};  // a white gap between bands
    if (band == 0) return {amount, 0, 0, 1};                    // black alone
    if (band < 6) return {amount, 0, 0, static_cast<uint8_t>(1 << band)};  // one ink by its bit
    return {amount, amount, amount, 0};                         // cyan, magenta and yellow
}

// The RGB test image: a hue circle (full colour at the rim, white in the
// middle), ramps from black to each primary and secondary colour and from
// white to black, and a row of grey steps.
QImage RgbTestImage() {
    constexpr int W = 512, H = 384;
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double dx = x - 127.5, dy = 127.5 - y;
            const double r = std::sqrt(dx * dx + dy * dy) / 120.0;
            if (r > 1.0) continue;
            double hue = std::atan2(dy, dx) / (2 * 3.14159265358979323846);
            if (hue < 0) hue += 1;
            image.setPixelColor(x, y, QColor::fromHsvF(static_cast<float>(hue),
                                                       static_cast<float>(r), 1.0f));
        }
    const QColor ends[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    auto scaled = [](int v, double t) { return static_cast<int>(std::lround(v * t)); };
    for (int band = 0; band < 7; ++band)
        for (int y = 8 + band * 36; y < 8 + band * 36 + 32; ++y)
            for (int x = 272; x < W - 8; ++x) {
                const double t = (x - 272) / double(W - 8 - 272 - 1);
                if (band == 6) {
                    const int v = scaled(255, 1 - t);
                    image.setPixelColor(x, y, QColor(v, v, v));
                } else {
                    const QColor e = ends[band];
                    image.setPixelColor(
                        x, y, QColor(scaled(e.red(), t), scaled(e.green(), t), scaled(e.blue(), t)));
                }
            }
    for (int step = 0; step < 16; ++step) {
        const int v = step * 17;
        for (int y = 272; y < H - 8; ++y)
            for (int x = 8 + step * 31; x < 8 + step * 31 + 29; ++x)
                image.setPixelColor(x, y, QColor(v, v, v));
    }
    return image;
}

std::vector<uint8_t> Text(const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 255);
    std::vector<uint8_t> t(n + 1);
    t[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(t.data() + 1, s.data(), n);
    return t;
}

struct PrintOptions {
    std::string OutputFile;  // empty: the queue
    std::string Queue;       // empty: the default printer
    int InkSet = -1;         // -1: as the settings say
    int Dither = -1;
    int OutputWidth = 3600;  // 5 inches at 720 dpi
    int OutputHeight = 0;    // 0: as the image's aspect gives (the ramps: 2 inches)
    bool Ramps = false;      // the ink ramps instead of an RGB image
    std::string ImageFile;   // empty: the built-in RGB test image
};

// The block a job needs: screening, ink set, output and profile as asked.
bool ConfigureJob(TPluginObject& plugin, const PrintOptions& o) {
    TPluginSettings block{};
    plugin.Get_Plugin_Data(&block);
    if (o.InkSet >= 0) block.InkSet = o.InkSet;
    if (o.Dither >= 0) block.DitherType = o.Dither;
    WriteShortString(block.OutputFile, o.OutputFile);
    block.QueueIndex = -1;
    if (!o.Queue.empty()) {
        const std::vector<TPrinterEntry> printers = GetPrinterList();
        block.QueueIndex = -2;
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i].Name == o.Queue) block.QueueIndex = static_cast<int32_t>(i);
        if (block.QueueIndex < -1) {
            std::fprintf(stderr, "No printer queue named %s\n", o.Queue.c_str());
            return false;
        }
    }
    plugin.Set_Plugin_Data(&block, sizeof block);
    return true;
}

// Fills the three buffers (and the mode bytes) of source row s.
using RowFiller = std::function<void(int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* modes)>;

// Runs one job through the exports in the order a host uses: each source row
// is sent whenever the output row needs another one.
bool RunJob(TPluginObject& plugin, const char* title, int w, int h, int outW, int outH,
            int32_t mode, const RowFiller& fill) {
    const auto name = Text(title);
    if (plugin.Prepare_PrintJob(w, h, outW, outH, mode, name.data()) != 0) {
        std::fprintf(stderr, "The module did not prepare the job\n");
        plugin.Finalize_PrintJob();
        return false;
    }
    bool ok = plugin.Plugin_OpenPrinter() == 0;
    if (ok) {
        ok = plugin.Plugin_StartDoc(name.data()) == 0;
        plugin.Plugin_StartPage(1);
        std::vector<uint8_t> b1(w), b2(w), b3(w), modes(w);
        int sent = -1;
        for (int r = 0; ok && r < outH && plugin.Plugin_Status() == 0; ++r) {
            const int s = outH > 1 ? static_cast<int>(int64_t{h - 1} * r / (outH - 1)) : 0;
            if (s != sent) {
                fill(s, b1.data(), b2.data(), b3.data(), modes.data());
                ok = plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), w, outW,
                                            -1) == 0;
                sent = s;
            }
            ok = ok && plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), w,
                                              outW, r) == 0;
        }
        plugin.Plugin_EndPage();
        plugin.Plugin_EndDoc();
        plugin.Plugin_ClosePrinter();
    }
    plugin.Finalize_PrintJob();
    if (!ok) std::fprintf(stderr, "The job failed\n");
    return ok;
}

// An RGB image: blue, green and red bytes of every pixel (input mode 1).
bool PrintRgbImage(TPluginObject& plugin, const QImage& source, PrintOptions& o) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    if (o.OutputHeight <= 0)
        o.OutputHeight = static_cast<int>(std::max<int64_t>(1, int64_t{o.OutputWidth} * h / w));
    return RunJob(plugin, "ZK350 RGB image", w, h, o.OutputWidth, o.OutputHeight, 1,
                  [&](int s, uint8_t* blue, uint8_t* green, uint8_t* red, uint8_t*) {
                      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(s));
                      for (int x = 0; x < w; ++x) {
                          blue[x] = static_cast<uint8_t>(qBlue(line[x]));
                          green[x] = static_cast<uint8_t>(qGreen(line[x]));
                          red[x] = static_cast<uint8_t>(qRed(line[x]));
                      }
                  });
}

// The ink ramps as ink-coded pixels (input mode 5).
bool PrintTestImage(TPluginObject& plugin, PrintOptions& o) {
    if (o.OutputHeight <= 0) o.OutputHeight = 1440;  // 2 inches
    return RunJob(plugin, "ZK350 ink ramps", kImageWidth, kImageHeight, o.OutputWidth,
                  o.OutputHeight, 5,
                  [](int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* modes) {
                      for (int x = 0; x < kImageWidth; ++x) {
                          const InkPixel p = TestImagePixel(x, s);
                          b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
                      }
                  });
}

void Usage() {
    std::fprintf(stderr,
                 "usage: sample_host [MODULE] [--file PRN | --queue NAME] [--ink-set N]\n"
                 "                   [--dither N] [--size WIDTH HEIGHT] [--image FILE | --ramps]\n"
                 "                   [--profile NAME] [--no-print]\n"
                 "Prints the built-in RGB test image, the image FILE or the ink ramps through\n"
                 "the colour profile NAME (default ZK350_Sample.icc, \"\" for none) to PRN\n"
                 "(default zk350-rgb.prn, zk350-ramps.prn for the ramps) or to the queue NAME.\n"
                 "The size is in printer dots (default 3600 wide, as high as the image's shape).\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = ZK350_MODULE_PATH;
    PrintOptions print;
    print.OutputFile = "zk350-rgb.prn";
    bool fileChosen = false;
    bool doPrint = true;
    // Bare names are looked for in Profiles/ beside this program, where the build puts it.
    std::string profileName = "ZK350_Sample.icc";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--file") print.OutputFile = next(), print.Queue.clear(), fileChosen = true;
        else if (a == "--queue") print.Queue = next(), print.OutputFile.clear();
        else if (a == "--ink-set") print.InkSet = std::atoi(next());
        else if (a == "--dither") print.Dither = std::atoi(next());
        else if (a == "--size") print.OutputWidth = std::atoi(next()), print.OutputHeight = std::atoi(next());
        else if (a == "--image") print.ImageFile = next(), print.Ramps = false;
        else if (a == "--ramps") print.Ramps = true, print.ImageFile.clear();
        else if (a == "--no-print") doPrint = false;
        else if (a == "--profile") profileName = next();
        else if (a == "--help" || a == "-h") return Usage(), 0;
        else if (!a.empty() && a[0] != '-') modulePath = a;
        else return Usage(), 2;
    }
    TPluginObject plugin(modulePath);
    if (!plugin.Valid || !plugin.Initialize_Plugin || !plugin.Get_Plugin_Data ||
        !plugin.Get_Plugin_Datatype || !plugin.Finalize_Plugin) {
        std::fprintf(stderr, "Cannot load the driver module %s\n", modulePath.c_str());
        return 1;
    }
    std::printf("Loaded %s\n", plugin.FileName.c_str());
    plugin.Initialize_Plugin();
    if (!profileName.empty() && plugin.Set_Plugin_Datatype && plugin.Plugin_Load_Profile) {
        uint8_t name[256] = {};
        WriteShortString(name, 255, profileName);
        plugin.Set_Plugin_Datatype(10, name);
        plugin.Plugin_Load_Profile();
    }

    TPrinterDescription description{};
    plugin.Query_Printer(&description);
    PrintDescription(description);

    TPluginSettings settings{};
    plugin.Get_Plugin_Data(&settings);
    PrintSettings(plugin, settings);

    if (print.Ramps && !fileChosen && print.Queue.empty()) print.OutputFile = "zk350-ramps.prn";
    int result = 0;
    QImage image;
    if (doPrint && !print.Ramps) {
        image = print.ImageFile.empty() ? RgbTestImage()
                                        : QImage(QString::fromStdString(print.ImageFile));
        if (image.isNull()) {
            std::fprintf(stderr, "Cannot read the image %s\n", print.ImageFile.c_str());
            doPrint = false;
            result = 1;
        }
    }
    if (doPrint && !ConfigureJob(plugin, print)) {
        doPrint = false;
        result = 1;
    }
    if (doPrint) {
        const bool printed =
            print.Ramps ? PrintTestImage(plugin, print) : PrintRgbImage(plugin, image, print);
        if (printed) {
            std::printf("Printed %s (%d x %d dots) to %s\n",
                        print.Ramps ? "the ink ramps"
                        : print.ImageFile.empty() ? "the RGB test image"
                                                  : print.ImageFile.c_str(),
                        print.OutputWidth, print.OutputHeight,
                        !print.OutputFile.empty()
                            ? print.OutputFile.c_str()
                            : (print.Queue.empty() ? "the default printer" : print.Queue.c_str()));
        } else {
            result = 1;
        }
    }

    plugin.Finalize_Plugin();
    return result;
}
