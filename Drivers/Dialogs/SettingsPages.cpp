/*
 * Computes what the printer settings show from plain data and keeps named copies of the settings
 * block in the registry. A block comes in as an argument and is compared with a profile's record,
 * copied whole to or from the preset key, or handed to a print engine for the dither preview. For
 * that preview, a sample picture from DefaultDitherSample or GradientDitherSample goes to
 * RenderDitherPreview, which sets up the shared halftoning tables before it screens the rows. Page
 * sizes and queue entries are parsed from text with fixed separators.
 */
#include "Drivers/Dialogs/SettingsPages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Registry.h"

namespace zk350 {

// TLoadingGuard puts back the value it found rather than false, so with nested guards the flag
// stays true until the outermost one ends.
bool SettingsLoading = false;

namespace {

// The arguments go straight to snprintf, so each must match its conversion, and strings have to be
// passed as c_str(). The result is cut at 511 characters.
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

// ------------------------------------------------------------------ printer status

std::string InkSetNameOrUnknown(int32_t inkSet) {
    // The view need not end in a zero byte, so the name is copied into a string whose c_str() can
    // feed a %s.
    const std::string_view name = InkSetName(inkSet);
    return name.empty() ? "?" : std::string(name);
}

// The checks run from least to most important and each overwrites Text, so the last one that fails
// is what the user reads: a wrong category hides an ink-set mismatch, which hides a resolution
// mismatch. Problem stays true once set.
TPrinterStatus CheckProfileStatus(const TProfileSearchInfo& info, const TPluginSettings& block) {
    TPrinterStatus s;
    s.Text = info.GenericProfile ? "Generic Profile" : "Custom Profile";
    // A difference of up to 10 dpi on either axis passes: 360 against 370 is accepted, 360 against
    // 371 is not. Widening to 64 bits first keeps the subtraction from overflowing on extreme
    // values.
    if (std::abs(int64_t{block.XDpi} - info.XResolution) > 10 ||
        std::abs(int64_t{block.YDpi} - info.YResolution) > 10) {
        s.Problem = true;
        s.Text = Format("Profile Resolution (%dx%d) does not match current: %dx%d.",
                        info.XResolution, info.YResolution, block.XDpi, block.YDpi);
    }
    if (block.InkSet != info.InkSetNumber) {
        s.Problem = true;
        // The temporary strings live until the whole statement ends, so their c_str() pointers
        // stay valid during the call.
        s.Text = Format("Profile is designed for a different Ink Set (%s), not %s",
                        InkSetNameOrUnknown(info.InkSetNumber).c_str(),
                        InkSetNameOrUnknown(block.InkSet).c_str());
    }
    if (info.ProfileCategory != "CLR") {
        s.Problem = true;
        s.Text = "Incorrect/Missing Profile";
    }
    s.ProfileLine = Format("Profile %s (%d x %d dpi.)", info.OutputCategory.c_str(),
                           info.XResolution, info.YResolution);
    s.CurrentLine = Format("Current %d x %d dpi.", block.XDpi, block.YDpi);
    // P is the profile's ink-set number and C the one currently in the block.
    s.InkSetLine = Format("Inkset P: %d  C: %d", info.InkSetNumber, block.InkSet);
    // The match is exact, capitals included; with another category ModeRadio keeps its -1 and no
    // mode is selected.
    if (info.OutputCategory == "DRAFT") s.ModeRadio = 0;
    else if (info.OutputCategory == "NORMAL") s.ModeRadio = 1;
    else if (info.OutputCategory == "HIRES") s.ModeRadio = 2;
    return s;
}

// ------------------------------------------------------------------ page sizes

const std::array<const char*, kStandardPageSizeCount> StandardPageSizes = {
    "ANSI A\t8.5\t11\ti",   "ANSI B\t11\t17\ti",      "ANSI C\t17\t22\ti",
    "ANSI D\t22\t34\ti",    "ANSI E\t34\t44\ti",      "ISO A4\t210\t297\tm",
    "ISO A3\t297\t420\tm",  "ISO A2\t420\t594\tm",    "ISO A1\t594\t840\tm",
    "ISO A0\t841\t1189\tm", "Arch A\t9\t12\ti",       "Arch B\t12\t18\ti",
    "Arch C\t18\t24\ti",    "Arch D\t24\t36\ti",      "Arch E\t36\t48\ti",
    "DIN A0\t881\t1229\tm", "DIN A1\t634\t881\tm",    "DIN A2\t460\t634\tm",
    "DIN A3\t337\t460\tm",  "DIN A4\t250\t337\tm",    "ISO B3\t353\t500\tm",
    "ISO B2\t500\t707\tm",  "ISO B1\t707\t1000\tm",   "ISO B0\t1000\t1414\tm",
    "E1\t30\t42\ti",        "E2\t27\t39\ti",          "E3\t26\t38\ti",
    "GA 1\t19\t25\ti",      "GA 2\t23\t35\ti",        "GA 3\t24\t29\ti",
    "GA 4\t25\t38\ti",      "GA 5\t35\t45\ti",        "GA 6\t20\t28\ti",
    "GA 7\t22\t26\ti",      "GA 8\t32\t44\ti",        "GA 9\t36\t45\ti",
    "GA 10\t40\t50\ti",     "RA0\t860\t1220\tm",      "RA1\t610\t860\tm",
    "2A\t1189\t1682\tm",    "COREL\t30\t30\ti",       "Custom"};

std::string StandardPageSizeCaption(const std::string& item) {
    // Names contain spaces, as in "ANSI A", so the tab alone marks where the name ends.
    const size_t tab = item.find('\t');
    return tab == std::string::npos ? std::string() : item.substr(0, tab);
}

// "ANSI A\t8.5\t11\ti" splits into 8.5, 11 and i, and gives 215.9 x 279.4 mm. The outputs are
// assigned after both numbers have parsed, so a false return or an exception leaves the caller's
// values as they were.
bool StandardPageSizeMm(const std::string& item, double& widthMm, double& heightMm) {
    // The name is dropped before splitting, since the space inside it would otherwise count as a
    // separator and shift the numbers.
    const size_t tab = item.find('\t');
    if (tab == std::string::npos) return false;
    std::vector<std::string> words;
    std::string word;
    for (const char c : item.substr(tab + 1)) {
        // Runs of separators produce no empty words, because a word is stored only when it has
        // characters.
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) words.push_back(word), word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it and must be stored here; without this the unit would
    // be lost.
    if (!word.empty()) words.push_back(word);
    if (words.size() < 3) return false;
    auto number = [](const std::string& w) {
        double v = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The number has to use up the whole word, so "8.5x" is refused instead of being read as
        // 8.5.
        if (ec != std::errc() || end != w.data() + w.size())
            throw std::invalid_argument("'" + w + "' is not a valid floating point value");
        return v;
    };
    // Any unit other than "i" counts as millimetres.
    const double factor = words[2] == "i" ? 25.4 : 1.0;
    const double w = number(words[0]) * factor;
    const double h = number(words[1]) * factor;
    widthMm = w;
    heightMm = h;
    return true;
}

// ------------------------------------------------------------------ queues

std::string PrinterNameOfEntry(const std::string& entry) {
    const size_t on = entry.find(" on ");
    return on == std::string::npos ? entry : entry.substr(0, on);
}

// Entries are compared by their full text. One that was already in `before` is not reported even
// if it now occurs more often, while a new text occurring twice in `after` gives both positions.
std::vector<int> NewEntries(const std::vector<std::string>& before,
                            const std::vector<std::string>& after) {
    std::vector<int> added;
    for (size_t i = 0; i < after.size(); ++i)
        if (std::find(before.begin(), before.end(), after[i]) == before.end())
            added.push_back(static_cast<int>(i));
    return added;
}

// ------------------------------------------------------------------ presets

std::vector<std::string> PresetNames() {
    // Creating the key first lets the listing work before any preset has been stored.
    Registry::CreateKey(kPresetKey);
    return Registry::ValueNames(kPresetKey);
}

// The bytes of the struct are the stored format. Changing its size makes LoadPreset refuse presets
// saved earlier, and moving fields without changing the size goes unnoticed by its length test.
void StorePreset(const std::string& name, const TPluginSettings& block) {
    Registry::CreateKey(kPresetKey);
    Registry::WriteBinary(kPresetKey, name, &block, sizeof block);
}

void RemovePreset(const std::string& name) { Registry::DeleteValue(kPresetKey, name); }

bool LoadPreset(const std::string& name, TPluginSettings& block) {
    const auto bytes = Registry::ReadBinary(kPresetKey, name);
    // The length is checked before the copy, so the block is replaced whole or not at all.
    if (!bytes || bytes->size() != sizeof block) return false;
    std::memcpy(&block, bytes->data(), sizeof block);
    return true;
}

// ------------------------------------------------------------------ screening

const std::array<TDitherMethodText, kDitherMethodCount> DitherMethodTexts = {{
    {"Error Diffusion (Floyd Steinburg)", "Error Diffusion",
     "Error Diffusion (Floyd Steinburg) is a high quality dither. It is ideal for gradual "
     "blends, and detailed artwork. It is not suited for high speed applications due to "
     "increased file size, and processing time."},
    {"Bayer Ordered Dither ", "Ordered Dither",
     "Ordered Dither (Bayer) is a dispersed dot dither. It requires very little time to "
     "calculate, and produces very small output files, making it ideal for high speed "
     "applications. It is not suited for very subtle graduations, and suffers from slight "
     "banding."},
    {"Fine Dispersed Dot FM Screen", "Fine Dispersed Dot Screen",
     "Fine FM Screen is a high quality stochastic dispersed dot screen. It represents the best "
     "compromise between the quality of error diffusion, and the processing speed of Ordered "
     "dither. It offers a more uniform pattern, avoiding worm like artifacts, at the expense "
     "of appearing slightly grainy."},
    {"Clustered Halftone Dot", "Clustered Dot Screen",
     "Clustered Dot Screens are useful for printers that have difficulty printing individual "
     "dots. They are also less sensative to individual machines, making them suitable when no "
     "profile information is available."},
    {"Custom Screen (user defined)", "Custom Screen",
     "Custom Screens can be created using the Screen Editor utility. This allows application "
     "specific screens to be implimented by the user."},
    {"Multi-Custom Screen (user defined)", "Multi-Custom Screen",
     "Multi-Custom Screens can be created using the Screen Editor utility. Allowing "
     "precalculated screen rotations to improve both speed and output quality."},
}};

// The order matches DefaultScreenAngles entry by entry (Black 45, Cyan 15, Magenta 75, Yellow 90),
// and the first four match the planes RenderDitherPreview fills.
const std::array<const char*, 8> ScreenChannelNames = {
    "0. Black",           "1. Cyan",       "2. Magenta",     "3. Yellow", "4. Green/Lt Cyan",
    "5. Orange/Lt. Mag.", "6. Med. Cyan", "7. Med. Magenta"};

TRgbPicture DefaultDitherSample(int32_t side) {
    TRgbPicture p(side, side);
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = p.Row(y);
        // Full colours in the middle row, towards white above and black below.
        const double t = side > 1 ? double(y) / (side - 1) : 0;
        for (int32_t x = 0; x < side; ++x) {
            // The hue circle is split into six sectors, with f the position inside one. For side
            // 155 and x = 31, h is 1.2, so sector 1 with f = 0.2 gives red 0.8, green 1, blue 0.
            const double h = 6.0 * x / side;
            const int sector = static_cast<int>(h);
            const double f = h - sector;
            double rgb[3];
            switch (sector) {
                case 0: rgb[0] = 1, rgb[1] = f, rgb[2] = 0; break;
                case 1: rgb[0] = 1 - f, rgb[1] = 1, rgb[2] = 0; break;
                case 2: rgb[0] = 0, rgb[1] = 1, rgb[2] = f; break;
                case 3: rgb[0] = 0, rgb[1] = 1 - f, rgb[2] = 1; break;
                case 4: rgb[0] = f, rgb[1] = 0, rgb[2] = 1; break;
                default: rgb[0] = 1, rgb[1] = 0, rgb[2] = 1 - f; break;
            }
            // The upper half blends from white to the full colour, the lower half from the colour
            // to black. At t = 0 the first formula gives 1, at t = 0.5 the second gives c, and at
            // t = 1 it gives 0.
            for (double& c : rgb) c = t < 0.5 ? 1 - (1 - c) * (t * 2) : c * (2 - t * 2);
            row[3 * x + 0] = static_cast<uint8_t>(std::lround(rgb[2] * 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::lround(rgb[1] * 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::lround(rgb[0] * 255));
        }
    }
    return p;
}

TRgbPicture GradientDitherSample(int32_t width, int32_t height) {
    TRgbPicture p(width, height);
    // The ramp stops short of white: with 100 rows the last is 99 x 255 / 100 = 252. A height of
    // zero skips the loop and so the division.
    for (int32_t r = 0; r < height; ++r)
        std::fill_n(p.Row(r), static_cast<size_t>(width) * 3,
                    static_cast<uint8_t>(r * 255 / height));
    return p;
}

// PrintRow works in place: each plane row goes in as tone bytes and is read back as dots, so the
// planes are refilled for each line. A sample without pixels returns before any shared table is
// touched.
TRgbPicture RenderDitherPreview(const TRgbPicture& sample, const TPluginSettings& block,
                                bool singleChannel) {
    TRgbPicture out(sample.Width, sample.Height);
    if (sample.Width < 1 || sample.Height < 1) return out;
    const int32_t method = block.DitherType;
    const bool diffuse = method == 0;
    // These calls change tables shared by the module, so a preview replaces what an earlier call
    // had loaded.
    BuildNoiseTable(block.NoiseAmount);
    LoadHalftoneScreen(method);

    auto engine = NewPrintEngine<TPrintEngine_Generic>();
    engine->SetInkSet(0);
    engine->SetDitherMode(method);
    engine->CreatePlaneBuffers(4, 1, sample.Width, diffuse);
    engine->SetupChannels();  // one level a dot: BuildDiffusionLevels or BuildScreenLevels
    engine->SetScreenAngles(block.ScreenAngles);

    TPlaneBuffers& planes = *engine->Planes;
    const int32_t w = sample.Width;
    for (int32_t y = 0; y < sample.Height; ++y) {
        const uint8_t* src = sample.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            if (singleChannel) {
                planes.PlaneRows[0][x] = b;
                // 255 means no ink on a plane, so the planes that take no part are filled with it.
                planes.PlaneRows[1][x] = planes.PlaneRows[2][x] = planes.PlaneRows[3][x] = 255;
            } else {
                planes.PlaneRows[0][x] = 255;
                // Each ink absorbs its complement, so the red byte drives cyan, green drives
                // magenta and blue drives yellow.
                planes.PlaneRows[1][x] = r;
                planes.PlaneRows[2][x] = g;
                planes.PlaneRows[3][x] = b;
            }
        }
        // The sign flips before each row, so successive rows are screened with opposite
        // directions.
        planes.Direction = -planes.Direction;
        planes.Row = y;
        engine->PrintRow(planes);
        uint8_t* dst = out.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            // A nonzero byte is a dot and turns the matching colour channel to 0; no dot leaves it
            // at 255. A cyan dot thus removes red.
            auto ink = [&](int plane) {
                return static_cast<uint8_t>(255 - 255 * (planes.PlaneRows[plane][x] ? 1 : 0));
            };
            if (singleChannel) {
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = ink(0);
            } else {
                dst[3 * x + 2] = ink(1);
                dst[3 * x + 1] = ink(2);
                dst[3 * x + 0] = ink(3);
            }
        }
    }
    return out;
}

// ------------------------------------------------------------------ black generation

std::string GcrHint(const TGcrSettings& g, const std::string& decimalPoint) {
    // snprintf follows the C locale, which this module never changes: '.' is the point.
    const std::string text = Format("Data: %.2f , %.2f , %.2f ,%.2f Limit: %d Mode: %d",
                                    g.BeginAt, g.Smoothing, g.FullAt, g.Effect, g.InkLimit,
                                    g.Mode);
    std::string result;
    for (const char c : text) {
        // The format has no full stops of its own, so only decimal points are replaced: with ","
        // as the separator 0.25 becomes 0,25.
        if (c == '.') result += decimalPoint;
        else result += c;
    }
    return result;
}

}  // namespace zk350
