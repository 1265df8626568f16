// A small host: loads the driver module through the loader, starts it, shows what the
// module reports about its printer and the settings the job will use (after the
// settings window or the profile manager, when asked for), prints an RGB
// image (built in, or any image file) through a colour profile, or the ink ramps as
// ink-coded pixels, to a print file or a queue, or sends a finished print file to a
// queue, and says goodbye.
//
// Exit codes: 0 done, 1 the job failed, the module did not load or a window was asked
// for without a screen, 2 a bad command
// line, 3 the job was aborted in its window, 130 interrupted (SIGINT or SIGTERM).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include "Drivers/Dialogs/SettingsPages.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/printer_declarations.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

using namespace zk350;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAborted = 3;
constexpr int kExitInterrupted = 130;

volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnStopSignal(int signo) { g_signal = signo; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// ------------------------------------------------------------------ names of values

// The screening methods as the module names them.
const char* const kDitherNames[] = {"Error Diffusion (Floyd Steinburg)", "Bayer Ordered Dither ",
                                    "Fine Dispersed Dot FM Screen", "Clustered Halftone Dot",
                                    "Custom Screen (user defined)",
                                    "Multi-Custom Screen (user defined)"};
// The inks of each ink set, in plain words.
const char* const kInkSetWords[] = {
    "cyan, magenta, yellow, black",
    "cyan, magenta, yellow, black, orange, green",
    "cyan, magenta, yellow, black, light cyan, light magenta",
    "cyan, magenta, yellow, black, orange, green, light cyan, light magenta",
    "cyan, magenta, yellow, black, light and medium cyan and magenta",
    "cyan, magenta, yellow, black, orange, green, red, blue"};
const char* const kDotStyleNames[] = {"N", "K4", "K5", "V1", "V2", "V3"};
// The rendering intents of the GMA sets.
const char* const kIntentNames[] = {"Default", "Accurate", "Saturation", "Photo", "Pleasant", "Logo"};
constexpr int kResolutions[] = {360, 720};

std::string InkSetText(int n) {
    return std::to_string(n) + " " + std::string(InkSetName(n)) + " (" + kInkSetWords[n] + ")";
}

// ------------------------------------------------------------------ options

struct HostOptions {
    std::string ModulePath = ZK350_MODULE_PATH;
    std::string OutputFile;  // empty: the queue
    bool FileGiven = false;
    std::string Queue;  // empty: the default printer
    std::string SpoolFile;
    std::string ScreenFile;
    int InkSet = -1;  // -1: as the settings say
    int Dither = -1;
    int DotStyle = -1;
    int XDpi = 0, YDpi = 0;  // 0: as the settings say
    int OutputWidth = 3600;  // 5 inches at 720 dpi
    int OutputHeight = 0;    // 0: as the image's shape gives (the ramps: 2 inches)
    bool SizeGiven = false;
    int Intent = 0;  // the profile's GMA set for this rendering intent
    std::string ImageFile;   // empty: the built-in RGB test image
    bool Ramps = false;      // the ink ramps instead of an RGB image
    // Bare names are looked for in Profiles/ beside this program, where the build puts it.
    std::string Profile = "ZK350_Sample.icc";
    bool Rip = false;  // the image through Plugin_Rip_BMP
    bool Print = true;
    bool Help = false;
    bool Settings = false;  // the settings window (request 1) before the job
    bool Profiles = false;  // the profile manager (request 24) before the job
    bool SoftProof = false;  // the soft-proof window (request 11) before the job
    std::string PreviewFile;  // empty: no preview
};

// A whole decimal number within lo..hi, or false.
bool ParseNumber(const char* text, long long lo, long long hi, int& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// One line per value: "N  name".
std::string ValueLines(const char* const* names, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\n  " + std::to_string(i) + " " + names[i];
    return text;
}

std::string InkSetLines() {
    std::string text;
    for (int i = 0; i < 6; ++i) text += "\n  " + InkSetText(i);
    return text;
}

// One row per option: its name, what follows it, its help, and how it is taken.
// A row's Take returns an empty text when the values are good, else what is wrong.
struct OptionRow {
    const char* Name;
    const char* Values;
    std::string Help;
    int Count;  // values that follow the option
    std::function<std::string(HostOptions&, char** values)> Take;
};

std::string NumberError(const char* option, const char* text, const std::string& valid) {
    return std::string(option) + " takes " + valid + "; \"" + text + "\" is not one of them";
}

const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> rows = {
        {"--image", "FILE", "print the image FILE (any image Qt reads) instead of the RGB test image", 1,
         [](HostOptions& o, char** v) {
             o.ImageFile = v[0];
             o.Ramps = false;
             return std::string();
         }},
        {"--rip", "", "hand the RGB image whole to Plugin_Rip_BMP, printed at its own resolution (72 dpi when it names none; no --size), instead of sending its rows", 0,
         [](HostOptions& o, char**) {
             o.Rip = true;
             return std::string();
         }},
        {"--ramps", "", "print the ink ramps (ink-coded pixels) instead of an RGB image", 0,
         [](HostOptions& o, char**) {
             o.Ramps = true;
             o.ImageFile.clear();
             return std::string();
         }},
        {"--profile", "NAME", "the colour profile (default ZK350_Sample.icc; \"\" for none); the job prints\nwith the ink set and resolution the profile is made for\nunless --ink-set or --resolution say otherwise", 1,
         [](HostOptions& o, char** v) {
             o.Profile = v[0];
             return std::string();
         }},
        {"--intent", "N", "rendering intent, 0 to 5: the profile's GMA set for it (default 0):" + ValueLines(kIntentNames, 6), 1,
         [](HostOptions& o, char** v) {
             return ParseNumber(v[0], 0, 5, o.Intent) ? std::string()
                                                       : NumberError("--intent", v[0], "0 to 5");
         }},
        {"--file", "PRN", "print to the print file PRN (default zk350-rgb.prn, zk350-ramps.prn for the ramps)", 1,
         [](HostOptions& o, char** v) {
             o.OutputFile = v[0];
             o.FileGiven = true;
             return std::string();
         }},
        {"--queue", "NAME", "print to the CUPS queue NAME instead of a file (with --spool: send to NAME)", 1,
         [](HostOptions& o, char** v) {
             o.Queue = v[0];
             return std::string();
         }},
        {"--spool", "FILE", "send the finished print file FILE unchanged to a queue (the default printer, or --queue);\na file without the printer's job header is refused", 1,
         [](HostOptions& o, char** v) {
             o.SpoolFile = v[0];
             return std::string();
         }},
        {"--ink-set", "N", "ink set, 0 to 5:" + InkSetLines(), 1,
         [](HostOptions& o, char** v) {
             return ParseNumber(v[0], 0, 5, o.InkSet)
                        ? std::string()
                        : NumberError("--ink-set", v[0], "0 to 5");
         }},
        {"--dither", "N", "screening method, 0 to 5:" + ValueLines(kDitherNames, 6), 1,
         [](HostOptions& o, char** v) {
             return ParseNumber(v[0], 0, 5, o.Dither) ? std::string()
                                                       : NumberError("--dither", v[0], "0 to 5");
         }},
        {"--dot-style", "N", "dot style, 0 to 5 (3 to 5 print two bits a dot):" + ValueLines(kDotStyleNames, 6), 1,
         [](HostOptions& o, char** v) {
             return ParseNumber(v[0], 0, 5, o.DotStyle)
                        ? std::string()
                        : NumberError("--dot-style", v[0], "0 to 5");
         }},
        {"--resolution", "XDPI YDPI", "resolution across and along the paper: 360 or 720 each", 2,
         [](HostOptions& o, char** v) {
             for (int i = 0; i < 2; ++i) {
                 int dpi = 0;
                 if (!ParseNumber(v[i], 1, INT_MAX, dpi) ||
                     std::find(std::begin(kResolutions), std::end(kResolutions), dpi) ==
                         std::end(kResolutions))
                     return NumberError("--resolution", v[i], "360 or 720 dpi");
                 (i == 0 ? o.XDpi : o.YDpi) = dpi;
             }
             return std::string();
         }},
        {"--screen-file", "DMX", "a halftone screen file (65596 bytes) for screening method 4", 1,
         [](HostOptions& o, char** v) {
             o.ScreenFile = v[0];
             return std::string();
         }},
        {"--size", "WIDTH HEIGHT", "size of the printed image in dots, 1 to 2147483647 each (default 3600 wide, as high as the image's shape)", 2,
         [](HostOptions& o, char** v) {
             if (!ParseNumber(v[0], 1, INT32_MAX, o.OutputWidth))
                 return NumberError("--size", v[0], "a width of 1 to 2147483647 dots");
             if (!ParseNumber(v[1], 1, INT32_MAX, o.OutputHeight))
                 return NumberError("--size", v[1], "a height of 1 to 2147483647 dots");
             o.SizeGiven = true;
             return std::string();
         }},
        {"--preview", "OUT.png", "hand the RGB test image (or --image FILE) to the module as its\npreview; write the soft-proof preview to OUT.png and the\ngamut plot to OUT-gamut.png; the job prints too unless\n--no-print", 1,
         [](HostOptions& o, char** v) {
             o.PreviewFile = v[0];
             return std::string();
         }},
        {"--profiles", "", "open the profile manager before the job (needs a screen); the profile\nchosen there, with the settings it was printed with, is the job's", 0,
         [](HostOptions& o, char**) {
             o.Profiles = true;
             return std::string();
         }},
        {"--settings", "", "open the printer settings window before the job (needs a screen); the job\nprints with the settings it leaves, the options here over them", 0,
         [](HostOptions& o, char**) {
             o.Settings = true;
             return std::string();
         }},
        {"--soft-proof", "", "hand the RGB test image (or --image FILE) to the module as its preview and\nopen the soft-proof window on the job's GMA set (needs a screen); prints\nwhether it was accepted and the set the job then has; the job prints\nwith it only with --file", 0,
         [](HostOptions& o, char**) {
             o.SoftProof = true;
             return std::string();
         }},
        {"--no-print", "", "show the printer and the settings, print nothing", 0,
         [](HostOptions& o, char**) {
             o.Print = false;
             return std::string();
         }},
        {"--help", "", "show this text", 0,
         [](HostOptions& o, char**) {
             o.Help = true;
             return std::string();
         }},
    };
    return rows;
}

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: sample_host [MODULE] [OPTION...]\n"
                 "Loads MODULE (default %s), shows the printer and the settings the job\n"
                 "will use, and prints the built-in RGB test image through the sample profile,\n"
                 "with the ink set and resolution the profile is made for.\n"
                 "Options:\n",
                 ZK350_MODULE_PATH);
    for (const OptionRow& row : OptionTable()) {
        const std::string left = std::string(row.Name) + (*row.Values ? " " : "") + row.Values;
        // Lines after the first (the values) stand under the help's column.
        std::string help = row.Help;
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, 29, ' ');
        std::fprintf(to, "  %-26s %s\n", left.c_str(), help.c_str());
    }
    std::fprintf(to,
                 "Exit codes: 0 done, 1 failed (also a window asked for without a screen),\n"
                 "2 bad command line, 3 aborted in the window, 130 interrupted.\n");
}

// The command line into options; an empty text when it is good, else what is wrong.
std::string ParseCommandLine(int argc, char** argv, HostOptions& o) {
    bool moduleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h") {
            o.Help = true;
            continue;
        }
        if (!a.empty() && a[0] != '-') {
            if (moduleGiven) return "more than one module named: " + a;
            o.ModulePath = a;
            moduleGiven = true;
            continue;
        }
        const auto& rows = OptionTable();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&a](const OptionRow& r) { return a == r.Name; });
        if (row == rows.end()) return "unknown option " + a;
        if (i + row->Count >= argc)
            return a + " needs " + (row->Count == 1 ? "a value" : "two values") + ": " + row->Values;
        const std::string error = row->Take(o, argv + i + 1);
        if (!error.empty()) return error;
        i += row->Count;
    }
    if (o.FileGiven && !o.Queue.empty() && o.SpoolFile.empty())
        return "--file and --queue name two destinations: give one of them";
    if (o.Rip && o.Ramps) return "--rip prints an RGB image, not the ink ramps";
    if (o.Rip && o.SizeGiven)
        return "--rip prints the image at its own resolution: it takes no --size";
    if (!o.SpoolFile.empty() && o.FileGiven)
        return "--spool sends a print file to a queue: it takes --queue, not --file";
    if (!o.Queue.empty() || !o.SpoolFile.empty()) {
        if (!o.FileGiven) o.OutputFile.clear();
    } else if (!o.FileGiven) {
        o.OutputFile = o.Ramps ? "zk350-ramps.prn" : "zk350-rgb.prn";
    }
    return {};
}

// ------------------------------------------------------------------ what the module says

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

std::string Destination(const TPluginSettings& s) {
    const std::string file = ReadShortString(s.OutputFile);
    if (!file.empty()) return "the print file " + file;
    if (s.QueueIndex < 0) return "the default printer";
    try {
        return "the printer queue " + PrinterNameAt(s.QueueIndex);
    } catch (const std::exception&) {
        return "printer queue number " + std::to_string(s.QueueIndex) + ", which is not installed";
    }
}

// The ink set and resolution a profile is made for, from its printed
// settings; nullopt where it names none this host can print with.
struct TMadeFor {
    int InkSet = -1;
    int Dpi = 0;
};

TMadeFor ProfileMadeFor(const TProfileSearchInfo& info) {
    TMadeFor m;
    if (info.InkSetNumber >= 0 && info.InkSetNumber < 6) m.InkSet = info.InkSetNumber;
    if (info.HasResolution && std::find(std::begin(kResolutions), std::end(kResolutions),
                                        info.XResolution) != std::end(kResolutions))
        m.Dpi = info.XResolution;
    return m;
}

// The settings as the module holds them after the host's changes: what the job uses.
void PrintSettings(const TPluginObject& plugin, const TPluginSettings& s, bool job,
                   const TProfileSearchInfo* profileInfo) {
    const std::string profile = Value(plugin, 10);
    std::printf("Settings%s\n", job ? " of the job" : "");
    std::printf("  resolution:      %s x %s dpi, %d pass(es)\n", Value(plugin, 17).c_str(),
                Value(plugin, 18).c_str(), s.Passes);
    if (s.DotStyle >= 0 && s.DotStyle < 6)
        std::printf("  dot style:       %d %s (%s)\n", s.DotStyle, kDotStyleNames[s.DotStyle],
                    s.DotStyle >= 3 ? "two bits a dot" : "one bit a dot");
    else
        std::printf("  dot style:       %d\n", s.DotStyle);
    if (s.InkSet >= 0 && s.InkSet < 6)
        std::printf("  ink set:         %s\n", InkSetText(s.InkSet).c_str());
    else
        std::printf("  ink set:         %d\n", s.InkSet);
    std::printf("  screening:       %s, noise %d\n",
                s.DitherType >= 0 && s.DitherType < 6 ? kDitherNames[s.DitherType] : "?",
                s.NoiseAmount);
    std::printf("  media:           %s, roll width index %d, sheet %s x %s mm\n",
                s.RollMedia ? "roll" : "sheet", s.RollWidthIndex, Value(plugin, 19).c_str(),
                Value(plugin, 20).c_str());
    std::printf("  destination:     %s\n", Destination(s).c_str());
    std::printf("  colour profile:  %s\n", profile.empty() ? "(none)" : profile.c_str());
    if (profileInfo) {
        const TMadeFor m = ProfileMadeFor(*profileInfo);
        const std::string inks = m.InkSet >= 0 ? "ink set " + std::to_string(m.InkSet) + " " +
                                                     std::string(InkSetName(m.InkSet))
                                               : "no ink set named";
        const std::string dpi = m.Dpi > 0 ? std::to_string(m.Dpi) + " x " + std::to_string(m.Dpi) + " dpi"
                                          : "no resolution named";
        std::printf("  made for:        %s, %s\n", inks.c_str(), dpi.c_str());
    }
    std::printf("  GMA set:         %s\n", ReadShortString(s.Gma.Desc).c_str());
}

// ------------------------------------------------------------------ the job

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

// A length-prefixed text of at most 255 characters.
std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(256, 0);
    WriteShortString(t.data(), 255, s);
    return t;
}

bool Headless() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0))
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

// The job's settings block: the module's, with the ink set and resolution the
// profile is made for, and the host's options over them.
bool JobBlock(TPluginObject& plugin, const HostOptions& o, const TProfileSearchInfo* profileInfo,
              TPluginSettings& block) {
    plugin.Get_Plugin_Data(&block);
    if (profileInfo) {
        const TMadeFor m = ProfileMadeFor(*profileInfo);
        if (m.InkSet >= 0) block.InkSet = m.InkSet;
        if (m.Dpi > 0) block.XDpi = m.Dpi, block.YDpi = m.Dpi;
    }
    if (o.InkSet >= 0) block.InkSet = o.InkSet;
    if (o.Dither >= 0) block.DitherType = o.Dither;
    if (o.DotStyle >= 0) block.DotStyle = o.DotStyle;
    if (o.XDpi > 0) block.XDpi = o.XDpi, block.YDpi = o.YDpi;
    if (!o.ScreenFile.empty() && o.Dither < 0) block.DitherType = 4;
    WriteShortString(block.OutputFile, o.OutputFile);
    block.QueueIndex = -1;
    if (!o.Queue.empty()) {
        const std::vector<TPrinterEntry> printers = GetPrinterList();
        block.QueueIndex = -2;
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i].Name == o.Queue) block.QueueIndex = static_cast<int32_t>(i);
        if (block.QueueIndex < -1) {
            if (!PrintServerError().empty())
                std::fprintf(stderr, "%s\n", PrintServerError().c_str());
            else
                std::fprintf(stderr, "No printer queue named %s\n", o.Queue.c_str());
            return false;
        }
    }
    plugin.Set_Plugin_Data(&block, sizeof block);
    plugin.Get_Plugin_Data(&block);  // as the module took it
    return true;
}

// Puts the screen file where the module reads the custom screen for the
// job's resolution, for this job only; a different file already there is
// never replaced.
class TScreenPlacement {
public:
    ~TScreenPlacement() {
        if (!placed_.empty()) ::unlink(placed_.c_str());
    }
    bool Place(const std::string& file, int32_t xDpi, int32_t yDpi) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        TScreenHeader header;
        if (!in.good() && !in.eof()) return Fail(file + ": " + std::strerror(errno));
        if (!ReadScreenHeader(image, header))
            return Fail(file + ": not a halftone screen file (65596 bytes, sides 1 to 256)");
        const std::string folder = GetDataDir();
        const std::string target =
            folder + "ZK350" + std::to_string(xDpi) + "x" + std::to_string(yDpi) + ".dmx";
        const std::string existing = CustomScreenFileName(folder, xDpi, yDpi);
        std::ifstream old(existing, std::ios::binary);
        if (old) {
            const std::vector<uint8_t> there((std::istreambuf_iterator<char>(old)),
                                             std::istreambuf_iterator<char>());
            if (there == image) return true;  // the module reads this screen already
            if (existing.size() == target.size() &&
                std::equal(existing.begin(), existing.end(), target.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                return Fail("The data folder already holds another " + existing +
                            "; give that file, or move it away first");
        }
        const std::string temp = target + ".part";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out || std::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            return Fail("Cannot place the screen in " + folder + ": " + std::strerror(errno));
        }
        placed_ = target;
        std::printf("Screen %s (%d x %d) placed as %s for this job\n", header.Name.c_str(),
                    header.Width, header.Height, target.c_str());
        return true;
    }

private:
    static bool Fail(const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
    std::string placed_;
};

enum class JobResult { Printed, Failed, Aborted, Interrupted };

// A progress line on standard error at every tenth of the job, when nobody sees a window.
class TProgress {
public:
    TProgress(int rows, bool on) : rows_(rows), on_(on) {}
    void Row(int r) {
        if (!on_) return;
        const int tenth = static_cast<int>(int64_t{r} * 10 / rows_);
        if (tenth == shown_) return;
        shown_ = tenth;
        std::fprintf(stderr, "Printing: row %d of %d (%d %%)\n", r, rows_,
                     static_cast<int>(int64_t{r} * 100 / rows_));
    }

private:
    int rows_;
    bool on_;
    int shown_ = -1;
};

// Fills the three buffers (and the mode bytes) of source row s.
using RowFiller = std::function<void(int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* modes)>;

// Runs one image through the job exports in the order a host uses: each source
// row is sent whenever the output row needs another one.
JobResult RunJob(TPluginObject& plugin, const char* title, int w, int h, int32_t mode,
                 const HostOptions& o, const RowFiller& fill) {
    const auto name = Text(title);
    if (plugin.Prepare_PrintJob(w, h, o.OutputWidth, o.OutputHeight, mode, name.data()) != 0) {
        std::fprintf(stderr, "The module did not prepare the job\n");
        plugin.Finalize_PrintJob();
        return JobResult::Failed;
    }
    if (plugin.Plugin_OpenPrinter() != 0) {
        std::fprintf(stderr, "The module did not open the printer\n");
        plugin.Finalize_PrintJob();
        return JobResult::Failed;
    }
    bool ok = plugin.Plugin_StartDoc(name.data()) == 0;
    ok = ok && plugin.Plugin_StartPage(1) == 0;
    std::vector<uint8_t> b1(w), b2(w), b3(w), modes(w);
    TProgress progress(o.OutputHeight, Headless());
    int sent = -1;
    int r = 0;
    for (; ok && r < o.OutputHeight && plugin.Plugin_Status() == 0 && !g_signal; ++r) {
        progress.Row(r);
        const int s = o.OutputHeight > 1
                          ? static_cast<int>(int64_t{h - 1} * r / (o.OutputHeight - 1))
                          : 0;
        if (s != sent) {
            fill(s, b1.data(), b2.data(), b3.data(), modes.data());
            ok = plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), w,
                                        o.OutputWidth, -1) == 0;
            sent = s;
        }
        ok = ok && plugin.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), w,
                                          o.OutputWidth, r) == 0;
    }
    if (g_signal || (r < o.OutputHeight && plugin.Plugin_Status() != 0)) {
        // Ending the job without closing its document cancels it: no cut-off
        // print reaches the printer or the print file.
        plugin.Finalize_PrintJob();
        return g_signal ? JobResult::Interrupted : JobResult::Aborted;
    }
    plugin.Plugin_EndPage();
    plugin.Plugin_EndDoc();
    plugin.Plugin_ClosePrinter();
    ok = ok && plugin.Plugin_Status() != 2;  // 2: the document could not be ended whole
    plugin.Finalize_PrintJob();
    progress.Row(o.OutputHeight);
    return ok ? JobResult::Printed : JobResult::Failed;
}

// The ink ramps as ink-coded pixels (input mode 5).
JobResult PrintTestImage(TPluginObject& plugin, const HostOptions& o) {
    return RunJob(plugin, "ZK350 ink ramps", kImageWidth, kImageHeight, 5, o,
                  [](int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* modes) {
                      for (int x = 0; x < kImageWidth; ++x) {
                          const InkPixel p = TestImagePixel(x, s);
                          b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
                      }
                  });
}

// An RGB image: the blue, green and red bytes of every pixel (input mode 1).
JobResult PrintRgbImage(TPluginObject& plugin, const QImage& source, const HostOptions& o) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    return RunJob(plugin, "ZK350 RGB image", w, image.height(), 1, o,
                  [&](int s, uint8_t* blue, uint8_t* green, uint8_t* red, uint8_t*) {
                      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(s));
                      for (int x = 0; x < w; ++x) {
                          blue[x] = static_cast<uint8_t>(qBlue(line[x]));
                          green[x] = static_cast<uint8_t>(qGreen(line[x]));
                          red[x] = static_cast<uint8_t>(qRed(line[x]));
                      }
                  });
}

// Loads the colour profile the job prints through ("" for none) and, for an
// intent of 0 or more, takes the profile's GMA set for that rendering intent.
void LoadJobProfile(TPluginObject& plugin, const std::string& profile, int intent) {
    if (!plugin.Set_Plugin_Datatype || !plugin.Plugin_Load_Profile) return;
    uint8_t name[256] = {};
    WriteShortString(name, 255, profile);
    plugin.Set_Plugin_Datatype(10, name);
    plugin.Plugin_Load_Profile();
    if (intent < 0) return;
    uint8_t value[256] = {};
    WriteShortString(value, 255, std::to_string(intent));
    plugin.Set_Plugin_Datatype(21, value);
}

// The image as the module's bitmap handle (24-bit rows in B, G, R order),
// printed whole by the module at the image's resolution.
int RipImage(TPluginObject& plugin, const QImage& source, const std::string& what,
             const std::string& where, const HostOptions& o) {
    QImage image = source.convertToFormat(QImage::Format_BGR888);
    ZkBitmap bitmap{sizeof(ZkBitmap), image.width(), image.height(), 24,
                    static_cast<int32_t>(image.bytesPerLine()), image.bits(), nullptr, 0, nullptr,
                    nullptr};
    // Qt gives an image whose file names no resolution (and the built-in one)
    // its own default resolution; such an image prints at 72 dpi.
    const QImage unnamed(1, 1, QImage::Format_RGB32);
    const bool named = source.dotsPerMeterX() != unnamed.dotsPerMeterX() ||
                       source.dotsPerMeterY() != unnamed.dotsPerMeterY();
    auto dpi = [named](int dotsPerMeter) {
        const int d = named ? static_cast<int>(std::lround(dotsPerMeter * 0.0254)) : 72;
        return d > 0 ? d : 72;
    };
    const int32_t resolution[2] = {dpi(image.dotsPerMeterX()), dpi(image.dotsPerMeterY())};
    uint8_t name[256] = {};
    WriteShortString(name, 255, what.substr(what.find_last_of('/') + 1));
    std::printf("Printing %s (%d x %d pixels at %d x %d dpi) through Plugin_Rip_BMP\n",
                what.c_str(), bitmap.Width, bitmap.Height, resolution[0], resolution[1]);
    // True only after a failed step; false also when the job could not start,
    // so the print file is looked at too.
    const bool stopped = plugin.Plugin_Rip_BMP(&bitmap, 1, resolution, 1, name, name) != 0;
    struct stat st {};
    const bool fileMissing = !o.OutputFile.empty() &&
                             (::stat(o.OutputFile.c_str(), &st) != 0 || st.st_size == 0);
    if (stopped || fileMissing) {
        std::fprintf(stderr, "The job failed: %s was not printed to %s\n", what.c_str(),
                     where.c_str());
        return kExitFailed;
    }
    std::printf("Printed %s to %s\n", what.c_str(), where.c_str());
    return 0;
}

bool SaveBitmap(const ZkBitmap* b, const std::string& file, const char* what) {
    QImage image(b->Width, b->Height, QImage::Format_RGB888);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            const uint8_t* p = b->Pixels + static_cast<size_t>(y) * b->Stride + 3 * x;
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.save(&out, "PNG") ||
        !out.flush()) {
        std::fprintf(stderr, "Cannot write the %s to %s: %s\n", what, file.c_str(),
                     out.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

// The set as the lines of a GMA section.
void PrintGmaSection(const TGMASettings& g) {
    std::printf("[GMA]\nDESC=%s\nRI#=%d\nM#=%d\nGMA=", ReadShortString(g.Desc).c_str(),
                g.RenderingIntent, g.Method);
    for (double v : g.Global) std::printf("%s,", FormatGMANumber(v).c_str());
    std::printf("0\n");
    for (int s = 0; s < kHueSectorCount; ++s) {
        std::printf("H#%d=", s);
        for (double v : g.Sectors[s].Params) std::printf("%s,", FormatGMANumber(v).c_str());
        std::printf("0\n");
    }
}

// The soft-proof window on the job's set, the image as its preview.
bool RunSoftProof(TPluginObject& plugin, const std::string& imageFile) {
    if (!plugin.Choose_Plugin_Data || !plugin.Set_Plugin_Preview) {
        std::fprintf(stderr, "The module opens no soft-proof window\n");
        return false;
    }
    QImage image = imageFile.empty() ? RgbTestImage() : QImage(QString::fromStdString(imageFile));
    if (image.isNull()) {
        std::fprintf(stderr, "Cannot read the image %s\n", imageFile.c_str());
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    ZkBitmap bitmap{sizeof(ZkBitmap), image.width(), image.height(), 32,
                    static_cast<int32_t>(image.bytesPerLine()), image.bits(), nullptr, 0, nullptr,
                    nullptr};
    plugin.Set_Plugin_Preview(&bitmap);
    const bool accepted = plugin.Choose_Plugin_Data(11) != 0;
    std::printf("Soft proof: %s\n", accepted ? "accepted" : "cancelled");
    TPluginSettings block{};
    plugin.Get_Plugin_Data(&block);
    PrintGmaSection(block.Gma);
    return true;
}

// Hands the RGB test image (or IMAGE) to the module as its preview and writes
// the soft-proof preview to OUT and the gamut plot of the loaded profile
// beside it (OUT-gamut.png).
bool WritePreviews(TPluginObject& plugin, const std::string& out, const std::string& imageFile) {
    QImage image = imageFile.empty() ? RgbTestImage() : QImage(QString::fromStdString(imageFile));
    if (image.isNull()) {
        std::fprintf(stderr, "Cannot read the image %s\n", imageFile.c_str());
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    // Rows of B, G, R and a fourth byte, as the module's bitmaps of 32 bits.
    ZkBitmap bitmap{sizeof(ZkBitmap), image.width(), image.height(), 32,
                    static_cast<int32_t>(image.bytesPerLine()), image.bits(), nullptr, 0, nullptr,
                    nullptr};
    plugin.Set_Plugin_Preview(&bitmap);

    ZkBitmap* preview = plugin.Get_GMA_Data(2, 0, 320, 320 * image.height() / image.width());
    ZkBitmap* plot = plugin.Get_GMA_Data(1, 0, 400, 400);
    std::string plotFile = out;
    const size_t dot = plotFile.rfind('.');
    plotFile.insert(dot == std::string::npos || dot < plotFile.rfind('/') + 1 ? plotFile.size() : dot,
                    "-gamut");
    bool ok = preview && plot;
    if (!preview) std::fprintf(stderr, "The module made no preview\n");
    if (!plot) std::fprintf(stderr, "The module made no gamut plot\n");
    if (preview) ok = SaveBitmap(preview, out, "soft-proof preview") && ok;
    if (plot) ok = SaveBitmap(plot, plotFile, "gamut plot") && ok;
    if (preview) preview->Release(preview);
    if (plot) plot->Release(plot);
    if (ok) std::printf("Wrote the soft-proof preview to %s and the gamut plot to %s\n", out.c_str(),
                        plotFile.c_str());
    return ok;
}

// The fixed start of the printer's job header, which every print file of
// this module begins with.
constexpr char kJobHeaderStart[] = "\x07Quarnel_PM*ID21;";

// False for a file that opens but is no print file of this printer: sent,
// the printer would print its bytes as they come. (A file that does not open
// is left to the module, which says why.)
bool SpoolFileIsAPrintFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    std::string start(sizeof kJobHeaderStart - 1, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (in.gcount() == static_cast<std::streamsize>(start.size()) && start == kJobHeaderStart)
        return true;
    std::fprintf(stderr,
                 "%s is not a print file of this printer: it does not begin with the printer's "
                 "job header\nThe print file was not sent\n",
                 file.c_str());
    return false;
}

int Spool(TPluginObject& plugin, const HostOptions& o) {
    std::printf("Sending %s to %s\n", o.SpoolFile.c_str(),
                o.Queue.empty() ? "the default printer" : o.Queue.c_str());
    if (!plugin.Plugin_SpoolPrintJob(o.SpoolFile.c_str())) {
        std::fprintf(stderr, "The print file was not sent\n");
        return kExitFailed;
    }
    std::printf("Sent %s\n", o.SpoolFile.c_str());
    return 0;
}

bool IsProfileFile(const std::string& profile) {
    struct stat st {};
    const std::string path = CompleteProfileName(profile);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The profile a job or preview prints through: a file that cannot be read
// is the reason the job would print wrong colours, so nothing is printed.
bool ReadJobProfile(const std::string& profile, TProfileSearchInfo& info) {
    const std::string path = CompleteProfileName(profile);
    std::ifstream in(path, std::ios::binary);
    struct stat st {};
    if (!in || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "Cannot read the colour profile %s: %s\n", path.c_str(),
                     S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::strerror(errno));
        return false;
    }
    info = TProfileSearchInfo{};
    ReadProfileSearchInfo(path, info);
    if (!info.IniText) {
        std::fprintf(stderr, "%s is not a colour profile: it holds no sections\n", path.c_str());
        return false;
    }
    return true;
}

int Run(TPluginObject& plugin, HostOptions o) {
    QImage image;
    if (o.Print && o.SpoolFile.empty() && !o.Ramps) {
        image = o.ImageFile.empty() ? RgbTestImage() : QImage(QString::fromStdString(o.ImageFile));
        if (image.isNull()) {
            std::fprintf(stderr, "Cannot read the image %s\n", o.ImageFile.c_str());
            return kExitFailed;
        }
    }
    if (o.OutputHeight <= 0)
        o.OutputHeight = o.Ramps || image.isNull()
                             ? 1440  // 2 inches
                             : static_cast<int>(std::clamp<int64_t>(
                                   int64_t{o.OutputWidth} * image.height() / image.width(), 1,
                                   INT32_MAX));
    TProfileSearchInfo profileInfo;
    bool profileUsed = !o.Profile.empty() && o.SpoolFile.empty();
    // With a window first, the profile is checked once the user has had a say.
    const bool windows = o.Profiles || o.Settings;
    if (profileUsed && !windows && !ReadJobProfile(o.Profile, profileInfo)) return kExitFailed;
    LoadJobProfile(plugin, o.Profile, profileUsed ? o.Intent : -1);
    // The windows a user opens before the job; what they leave is the job's.
    bool madeForApplies = true;
    if (windows) {
        if (!plugin.Choose_Plugin_Data) {
            std::fprintf(stderr, "The module opens no windows: it lacks Choose_Plugin_Data\n");
            return kExitFailed;
        }
        // The window opens on the job's settings: the ink set and resolution
        // the profile is made for, as a job without the window prints.
        if (profileUsed && plugin.Set_Plugin_Data && IsProfileFile(o.Profile)) {
            ReadProfileSearchInfo(CompleteProfileName(o.Profile), profileInfo);
            TPluginSettings b{};
            plugin.Get_Plugin_Data(&b);
            const TMadeFor m = ProfileMadeFor(profileInfo);
            if (m.InkSet >= 0) b.InkSet = m.InkSet;
            if (m.Dpi > 0) b.XDpi = m.Dpi, b.YDpi = m.Dpi;
            plugin.Set_Plugin_Data(&b, sizeof b);
        }
        if (o.Profiles) {
            const bool chosen = plugin.Choose_Plugin_Data(24) != 0;
            std::printf(chosen ? "Profile manager: %s chosen\n"
                               : "Profile manager: nothing chosen, the job keeps %s\n",
                        Value(plugin, 10).empty() ? "(none)" : Value(plugin, 10).c_str());
        }
        if (o.Settings) {
            const bool ok = plugin.Choose_Plugin_Data(1) != 0;
            std::printf(ok ? "Printer settings: taken with OK\n"
                           : "Printer settings: cancelled (what the window changed at once stays)\n");
            madeForApplies = false;  // the window's resolution and ink set stand
        }
        o.Profile = Value(plugin, 10);
        profileUsed = !o.Profile.empty() && o.SpoolFile.empty();
        if (profileUsed && !ReadJobProfile(o.Profile, profileInfo)) return kExitFailed;
        LoadJobProfile(plugin, o.Profile, profileUsed ? o.Intent : -1);
    }

    if (o.SoftProof) {
        if (!RunSoftProof(plugin, o.ImageFile)) return kExitFailed;
        if (!o.FileGiven) o.Print = false;
    }

    TPrinterDescription description{};
    plugin.Query_Printer(&description);
    PrintDescription(description);

    // A print file that cannot be read is the reason, before a queue is looked up
    // (without a queue the module checks the file first itself).
    if (!o.SpoolFile.empty() && !o.Queue.empty() && ::access(o.SpoolFile.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "Cannot read the print file %s: %s\nThe print file was not sent\n",
                     o.SpoolFile.c_str(), std::strerror(errno));
        return kExitFailed;
    }
    if (!o.SpoolFile.empty() && !SpoolFileIsAPrintFile(o.SpoolFile)) return kExitFailed;
    TPluginSettings block{};
    if (!JobBlock(plugin, o, profileUsed && madeForApplies ? &profileInfo : nullptr, block))
        return kExitFailed;
    PrintSettings(plugin, block, o.Print || !o.SpoolFile.empty(),
                  profileUsed ? &profileInfo : nullptr);
    // What the settings window's printer status says of this ink set.
    if (profileUsed && block.InkSet != profileInfo.InkSetNumber)
        std::fprintf(stderr, "%s\n", CheckProfileStatus(profileInfo, block).Text.c_str());
    if (!o.PreviewFile.empty() && !WritePreviews(plugin, o.PreviewFile, o.ImageFile))
        return kExitFailed;
    if (!o.SpoolFile.empty()) return Spool(plugin, o);
    if (!o.Print) return 0;

    TScreenPlacement screen;
    if (!o.ScreenFile.empty() && !screen.Place(o.ScreenFile, block.XDpi, block.YDpi))
        return kExitFailed;

    const std::string where = Destination(block);
    const std::string what = o.Ramps                ? "the ink ramps"
                             : o.ImageFile.empty() ? "the RGB test image"
                                                   : o.ImageFile;
    if (o.Rip) return RipImage(plugin, image, what, where, o);
    switch (o.Ramps ? PrintTestImage(plugin, o) : PrintRgbImage(plugin, image, o)) {
    case JobResult::Printed:
        std::printf("Printed %s (%d x %d dots) to %s\n", what.c_str(), o.OutputWidth,
                    o.OutputHeight, where.c_str());
        return 0;
    case JobResult::Aborted:
        std::fprintf(stderr, "Aborted: the job was cancelled before its end (%s)\n", where.c_str());
        return kExitAborted;
    case JobResult::Interrupted:
        std::fprintf(stderr, "Interrupted: the job was cancelled before its end (%s)\n",
                     where.c_str());
        return kExitInterrupted;
    case JobResult::Failed:
        break;
    }
    std::fprintf(stderr, "The job failed: %s was not printed to %s\n", what.c_str(), where.c_str());
    return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // A line at a time, so that a log holding both streams keeps the order of
    // events (the module's messages and the progress go to standard error).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HostOptions options;
    const std::string error = ParseCommandLine(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "sample_host: %s (see sample_host --help)\n", error.c_str());
        return kExitUsage;
    }
    if (options.Help) {
        Usage(stdout);
        return 0;
    }
    if ((options.Settings || options.Profiles || options.SoftProof) && Headless()) {
        std::fprintf(stderr,
                     "sample_host: %s opens a window, and there is no screen to show it on "
                     "(no DISPLAY, or QT_QPA_PLATFORM=%s)\n",
                     options.Settings ? "--settings" : options.Profiles ? "--profiles" : "--soft-proof",
                     std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "unset");
        return kExitFailed;
    }
    CatchStopSignals();
    TPluginObject plugin(options.ModulePath);
    if (!plugin.Valid || !plugin.Initialize_Plugin || !plugin.Get_Plugin_Data ||
        !plugin.Get_Plugin_Datatype || !plugin.Finalize_Plugin) {
        std::fprintf(stderr, "Cannot load the driver module %s: %s\n", options.ModulePath.c_str(),
                     plugin.LoadError.empty() ? "it lacks exports a host needs"
                                              : plugin.LoadError.c_str());
        return kExitFailed;
    }
    std::printf("Loaded %s\n", plugin.FileName.c_str());
    plugin.Initialize_Plugin();
    int result = kExitFailed;
    try {
        result = Run(plugin, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The sample host failed: %s\n", e.what());
    }
    plugin.Finalize_Plugin();
    std::fflush(stdout);
    return g_signal && result == 0 ? kExitInterrupted : result;
}
