// A small host: loads the driver module through the loader, starts it, shows what the
// module reports about its printer and its settings, and says goodbye.
#include <cstdio>
#include <string>

#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Print/printer_declarations.h"
#include "Platform/ShortString.h"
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

}  // namespace

int main(int argc, char** argv) {
    const std::string modulePath = argc > 1 ? argv[1] : ZK350_MODULE_PATH;
    TPluginObject plugin(modulePath);
    if (!plugin.Valid || !plugin.Initialize_Plugin || !plugin.Get_Plugin_Data ||
        !plugin.Get_Plugin_Datatype || !plugin.Finalize_Plugin) {
        std::fprintf(stderr, "Cannot load the driver module %s\n", modulePath.c_str());
        return 1;
    }
    std::printf("Loaded %s\n", plugin.FileName.c_str());
    plugin.Initialize_Plugin();

    TPrinterDescription description{};
    plugin.Query_Printer(&description);
    PrintDescription(description);

    TPluginSettings settings{};
    plugin.Get_Plugin_Data(&settings);
    PrintSettings(plugin, settings);

    plugin.Finalize_Plugin();
    return 0;
}
