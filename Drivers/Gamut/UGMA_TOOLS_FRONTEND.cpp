/*
 * Holds the working gamut mapping set and turns such sets into ini sections and back. Reading
 * first resets the record to defaults and then lays the section's keys over them, so absent keys
 * need no handling of their own. Numbers go through one formatter and one parser that ignore the
 * locale, which keeps the comma free as list separator. Reading also switches on the module-wide
 * LCMapEnabled, so it affects more than the record passed in.
 */
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/IniFile.h"

#include "Platform/ShortString.h"

namespace zk350 {

TGMASettings CurrentGMA{};
bool LCMapEnabled = false;

namespace {

struct DefaultSector {
    double degrees;
    uint8_t r, g, b;
    const char* name;
};

constexpr DefaultSector kDefaultSectors[kHueSectorCount] = {
    {6.97, 255, 0, 128, "Maroon"},   {27.1, 255, 0, 0, "Red"},      {47.78, 255, 128, 0, "Orange"},
    {102.64, 255, 255, 0, "Yellow"}, {136.7, 128, 255, 0, "Lime"},  {147.19, 0, 255, 0, "Green"},
    {160.76, 0, 255, 128, "Jade"},   {197.87, 0, 255, 255, "Cyan"}, {244.56, 0, 128, 255, "Aqua"},
    {263.37, 0, 0, 255, "Blue"},     {295.47, 128, 0, 255, "Purple"},
    {336.81, 255, 0, 255, "Magenta"}};

constexpr double kDegreesToRadians = 0.017453292519943295;

constexpr const char* kIntentNames[] = {"Default", "Accurate", "Saturation",
                                        "Photo",   "Pleasant", "Logo"};

}  // namespace

void SetDefaultHueSectors(TGMASettings& g) {
    for (int i = 0; i < kHueSectorCount; ++i) {
        TGMAHueSector& s = g.Sectors[i];
        const DefaultSector& d = kDefaultSectors[i];
        s.Angle = d.degrees * kDegreesToRadians;
        // Red sits in the low byte: Maroon (255, 0, 128) gives 255 + 128 * 65536 = 8388863.
        s.Color = static_cast<int32_t>(d.r | (d.g << 8) | (d.b << 16));
        WriteShortString(s.Name, d.name);
        for (double& p : s.Params) p = 0.0;
    }
}

void InitGMARecord(TGMASettings& g) {
    SetDefaultHueSectors(g);
    WriteShortString(g.Desc, "UNTITLED");
    g.RenderingIntent = 0;
    g.Method = 0;
    g.Global[1] = 0.85;
    g.Global[2] = 0.44;
    g.Global[3] = 0.5;
    g.Global[4] = 0.5;
    g.Global[5] = 0.38;
}

const char* RenderingIntentName(int intent) {
    return intent >= 0 && intent < 6 ? kIntentNames[intent] : "";
}

std::string GmaHueKey(int sector) { return "H#" + std::to_string(sector); }

std::string FormatGMANumber(double value) {
    if (!std::isfinite(value)) value = 0;  // a text no reader could take back
    char buf[64];
    // Fixed form of a huge value could need some 300 digits and overrun the buffer. 0.44 gives
    // "0.4400", 123456789 gives "1.2345679e+08".
    const bool wide = std::fabs(value) >= 1e8;
    const auto r = wide ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 7)
                        : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    std::string text(buf, r.ptr);
    // Small negatives such as -0.00001 round to a negative zero, which is written without its
    // sign.
    if (text == "-0.0000") text = "0.0000";
    return text;
}

bool ParseGMANumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan", hence the finiteness test. Trailing text is refused too,
    // and value changes only on success.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

// Values each followed by ",", then a final "0".
std::string NumberList(const double* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += FormatGMANumber(values[i]) + ",";
    // The closing "0" is an item of its own: 0.85 and 0.44 give "0.8500,0.4400,0". Six values thus
    // split into seven items, and the readers take only as many as they need.
    return text + "0";
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // The items are views into the caller's text, which must outlive them. Empty items are
        // kept: "1,,2" gives three, and an empty text gives one.
        items.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                           : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

void WriteGMASection(const TGMASettings& G, const std::string& Section, TBigIniFile& Ini) {
    // The ini writer turns line breaks and NULs into blanks, so a description
    // stays one value: it can add no section or key, and a bracket inside the
    // value is plain text.
    Ini.WriteString(Section, kGmaKeyDesc, ReadShortString(G.Desc));
    Ini.WriteInteger(Section, kGmaKeyIntent, G.RenderingIntent);
    Ini.WriteInteger(Section, kGmaKeyMethod, G.Method);
    Ini.WriteString(Section, kGmaKeyGlobal, NumberList(G.Global, 6));
    for (int n = 0; n < kHueSectorCount; ++n)
        Ini.WriteString(Section, GmaHueKey(n), NumberList(G.Sectors[n].Params, kHueSectorParams));
}

void WriteGMASection(const TGMASettings& G, const std::string& Section, const std::string& FileName) {
    TBigIniFile ini(FileName);
    WriteGMASection(G, Section, ini);
    ini.UpdateFile();
}

void ReadGMASection(TGMASettings& G, const std::string& Section, const TBigIniFile& Ini) {
    // Must come first, as it would overwrite anything read before it. It skips global value 0 and
    // the disabled flag, so those come from the caller's G unless the section sets them.
    InitGMARecord(G);
    WriteShortString(G.Desc, Ini.ReadString(Section, kGmaKeyDesc, "UNTITLED"));
    G.RenderingIntent = Ini.ReadInteger(Section, kGmaKeyIntent, 0);
    G.Method = Ini.ReadInteger(Section, kGmaKeyMethod, 0);
    // Without the key the flag keeps its value; with it, any number other than 0 is stored as 1.
    if (Ini.ValueExists(Section, kGmaKeyDisabled))
        G.Disabled = Ini.ReadInteger(Section, kGmaKeyDisabled, G.Disabled) != 0 ? 1 : 0;
    // Set before the global values are parsed, so it is already changed if they throw;
    // LoadGMASection puts it back.
    LCMapEnabled = true;

    const std::string global = Ini.ReadString(Section, kGmaKeyGlobal, "");
    if (!global.empty()) {
        const std::vector<std::string_view> items = SplitCommas(global);
        // A list shorter than six is ignored as a whole and the values set above stand.
        if (items.size() >= 6) {
            for (int i = 0; i < 6; ++i) {
                if (!ParseGMANumber(items[i], G.Global[i]))
                    throw EConvertError("\"" + std::string(items[i]) + "\" is not a valid number (" +
                                        kGmaKeyGlobal + " item " + std::to_string(i) + " of [" +
                                        Section + "])");
            }
        }
    }
    for (int n = 0; n < kHueSectorCount; ++n) {
        const std::string entry = Ini.ReadString(Section, GmaHueKey(n), "");
        if (entry.empty()) continue;
        const std::vector<std::string_view> items = SplitCommas(entry);
        double* params = G.Sectors[n].Params;
        // Unlike the global values, a bad or missing item here is no error: "1.5,x,2" gives 1.5,
        // 0, 2 and then seven zeros.
        for (int i = 0; i < kHueSectorParams; ++i)
            if (i >= static_cast<int>(items.size()) || !ParseGMANumber(items[i], params[i]))
                params[i] = 0;
    }
}

void ReadGMASection(TGMASettings& G, const std::string& Section, const std::string& FileName) {
    const TBigIniFile ini(FileName);
    ReadGMASection(G, Section, ini);
}

void LoadGMASection(TGMASettings& G, const std::string& Section, const TBigIniFile& Ini) {
    // Starts from G, not from an empty record, because ReadGMASection lets some fields keep their
    // contents.
    TGMASettings read = G;
    const bool lcMap = LCMapEnabled;
    try {
        ReadGMASection(read, Section, Ini);
    } catch (...) {
        // The copy protects only G; the module-wide flag has to be restored by hand before the
        // error goes on.
        LCMapEnabled = lcMap;
        throw;
    }
    G = read;
}

void InitGmaToolsFrontend() {
    InitGMARecord(CurrentGMA);
    // The lightness and chroma stage stays off until a section has been read.
    LCMapEnabled = false;
}

}  // namespace zk350
