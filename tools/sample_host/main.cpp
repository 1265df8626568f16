// A small host: loads the driver module through the loader, starts it, shows what the
// module reports about its printer and its settings, prints the built-in test image
// (ramps of every ink, as ink-coded pixels) to a print file or a queue, and says goodbye.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(1, static_cast<uint8_t>(std::min<size_t>(s.size(), 255)));
    t.insert(t.end(), s.begin(), s.begin() + t[0]);
    return t;
}

struct PrintOptions {
    std::string OutputFile;  // empty: the queue
    std::string Queue;       // empty: the default printer
    int InkSet = -1;         // -1: as the settings say
    int Dither = -1;
    int OutputWidth = 3600;  // 5 x 2 inches at 720 dpi
    int OutputHeight = 1440;
};

// Runs the test image through the job exports in the order a host uses.
bool PrintTestImage(TPluginObject& plugin, const PrintOptions& o) {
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

    const auto name = Text("ZK350 ink ramps");
    if (plugin.Prepare_PrintJob(kImageWidth, kImageHeight, o.OutputWidth, o.OutputHeight, 5,
                                name.data()) != 0) {
        std::fprintf(stderr, "The module did not prepare the job\n");
        plugin.Finalize_PrintJob();
        return false;
    }
    bool ok = plugin.Plugin_OpenPrinter() == 0;
    if (ok) {
        ok = plugin.Plugin_StartDoc(name.data()) == 0;
        plugin.Plugin_StartPage(1);
        std::vector<uint8_t> b1(kImageWidth), b2(kImageWidth), b3(kImageWidth), modes(kImageWidth);
        int sent = -1;
        for (int r = 0; ok && r < o.OutputHeight && plugin.Plugin_Status() == 0; ++r) {
            const int s = o.OutputHeight > 1 ? (kImageHeight - 1) * r / (o.OutputHeight - 1) : 0;
            if (s != sent) {
                for (int x = 0; x < kImageWidth; ++x) {
                    const InkPixel p = TestImagePixel(x, s);
                    b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
                }
                ok = plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                            kImageWidth, o.OutputWidth, -1) == 0;
                sent = s;
            }
            ok = ok && plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                              kImageWidth, o.OutputWidth, r) == 0;
        }
        plugin.Plugin_EndPage();
        plugin.Plugin_EndDoc();
        plugin.Plugin_ClosePrinter();
    }
    plugin.Finalize_PrintJob();
    if (!ok) std::fprintf(stderr, "The job failed\n");
    return ok;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: sample_host [MODULE] [--file PRN | --queue NAME] [--ink-set N]\n"
                 "                   [--dither N] [--size WIDTH HEIGHT] [--profile NAME]\n"
                 "                   [--no-print]\n"
                 "Prints the built-in test image (ramps of every ink) to PRN\n"
                 "(default zk350-ramps.prn) or to the printer queue NAME, with the colour\n"
                 "profile NAME loaded (default ZK350_Sample.icc, made by the build).\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = ZK350_MODULE_PATH;
    PrintOptions print;
    print.OutputFile = "zk350-ramps.prn";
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
        if (a == "--file") print.OutputFile = next(), print.Queue.clear();
        else if (a == "--queue") print.Queue = next(), print.OutputFile.clear();
        else if (a == "--ink-set") print.InkSet = std::atoi(next());
        else if (a == "--dither") print.Dither = std::atoi(next());
        else if (a == "--size") print.OutputWidth = std::atoi(next()), print.OutputHeight = std::atoi(next());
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

    int result = 0;
    if (doPrint) {
        if (PrintTestImage(plugin, print)) {
            std::printf("Printed the test image (%d x %d dots) to %s\n", print.OutputWidth,
                        print.OutputHeight,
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
