/*
 * Keeps the display description: reads it from an ini section, checks it and sets up the monitor
 * colour space and preview colour count from it. Reading, writing and the finiteness check share
 * one table of keys and members, so a real missing from that table would be neither stored nor
 * checked. A change to CurrentMonitor reaches the display model only through ApplyMonitor.
 */
#include "Drivers/Gamut/UCRTSET.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Platform/IniFile.h"
#include "Platform/Paths.h"

namespace zk350 {

TMonitorSettings CurrentMonitor;
std::string MonitorsIniName;

namespace {

// The reals of the record with their keys, in file order (PALETTELEVEL last).
struct TRealKey {
    const char* Key;
    // A pointer to member, so one loop can reach the field in whichever record it is given, as
    // record.*k.Field.
    double TMonitorSettings::*Field;
};
constexpr TRealKey kRealKeys[] = {
    {"RX", &TMonitorSettings::RX}, {"RY", &TMonitorSettings::RY}, {"RZ", &TMonitorSettings::RZ},
    {"RG", &TMonitorSettings::RG}, {"GX", &TMonitorSettings::GX}, {"GY", &TMonitorSettings::GY},
    {"GZ", &TMonitorSettings::GZ}, {"GG", &TMonitorSettings::GG}, {"BX", &TMonitorSettings::BX},
    {"BY", &TMonitorSettings::BY}, {"BZ", &TMonitorSettings::BZ}, {"BG", &TMonitorSettings::BG},
    {"WX", &TMonitorSettings::WX}, {"WY", &TMonitorSettings::WY}, {"WZ", &TMonitorSettings::WZ},
    {"FX", &TMonitorSettings::FX}, {"FY", &TMonitorSettings::FY}, {"FZ", &TMonitorSettings::FZ},
    {"FB", &TMonitorSettings::FB}, {"FR", &TMonitorSettings::FR},
};

// Cuts a text to n bytes without splitting a UTF-8 sequence.
std::string CutText(std::string text, size_t n) {
    // The limit counts bytes. text[n] is the first byte dropped; while it continues a sequence,
    // the cut moves left. With n = 20 and a two-byte character at bytes 19 and 20, n becomes 19
    // and the whole character goes.
    if (text.size() <= n) return text;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
    return text;
}

bool g_fallbackReported = false;

}  // namespace

std::string FormatMonitorNumber(double value) {
    char text[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale; 64 characters hold any double in this form.
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

bool ParseMonitorNumber(std::string text, double& value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
    // "2,2" reads as 2.2. A comma is never a thousands separator: "1,000" is 1, and "1.000,5" is
    // refused for its second point.
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.data();
    // from_chars takes a minus sign but no plus sign.
    if (*begin == '+') ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, text.data() + text.size(), v);
    // The whole text must be used up, so "2.2x" fails, and value is written only on success. "inf"
    // and "nan" do pass here; UsableMonitor refuses them later.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

void SetDefaultMonitor() { CurrentMonitor = TMonitorSettings{}; }

void ReadMonitor(const std::string& file, const std::string& section, TMonitorSettings& record) {
    try {
        const TBigIniFile ini(file);
        record.DESC = CutText(ini.ReadString(section, "DESC", record.DESC), kDescLength);
        for (const TRealKey& k : kRealKeys) {
            double v = 0;
            // A missing key arrives as an empty text, which does not parse, so the field keeps the
            // value it had.
            if (ParseMonitorNumber(ini.ReadString(section, k.Key, ""), v)) record.*k.Field = v;
        }
        record.PALETTELEVEL = ini.ReadInteger(section, "PALETTELEVEL", record.PALETTELEVEL);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Display description not read from %s: %s\n", file.c_str(), e.what());
    }
}

void WriteMonitor(const std::string& file, const std::string& section,
                  const TMonitorSettings& record) {
    TBigIniFile ini(file);
    ini.WriteString(section, "DESC", CutText(record.DESC, kDescLength));
    for (const TRealKey& k : kRealKeys) ini.WriteString(section, k.Key, FormatMonitorNumber(record.*k.Field));
    ini.WriteInteger(section, "PALETTELEVEL", record.PALETTELEVEL);
    ini.UpdateFile();
}

bool UsableMonitor(const TMonitorSettings& m) {
    for (const TRealKey& k : kRealKeys)
        if (!std::isfinite(m.*k.Field)) return false;
    for (double positive : {m.RG, m.GG, m.BG, m.FB, m.FY, m.WY})
        if (!(positive > 0)) return false;
    // Primaries that do not span the colour space cannot be inverted.
    const TMatrix3 primaries = {m.RX, m.GX, m.BX, m.RY, m.GY, m.BY, m.RZ, m.GZ, m.BZ};
    const TMatrix3 inverse = InvertMatrix3(primaries);
    // A true inverse is finite and has at least one entry other than 0, so a result that fails
    // either test means the primaries are dependent.
    return std::all_of(inverse.begin(), inverse.end(), [](double v) { return std::isfinite(v); }) &&
           std::any_of(inverse.begin(), inverse.end(), [](double v) { return v != 0; });
}

std::string UnusableMonitorReason(const TMonitorSettings& m) {
    for (const TRealKey& k : kRealKeys)
        if (!std::isfinite(m.*k.Field)) return std::string(k.Key) + " is not a number";
    const struct {
        const char* key;
        double value;
    } positive[] = {{"RG", m.RG}, {"GG", m.GG}, {"BG", m.BG}, {"FB", m.FB}, {"FY", m.FY}, {"WY", m.WY}};
    for (const auto& p : positive)
        if (!(p.value > 0)) return std::string(p.key) + " must be above 0";
    // The checks above repeat those of UsableMonitor in the same order, so a refusal that gets
    // this far can only come from the primaries. A new check there needs its own reason here.
    if (!UsableMonitor(m)) return "the red, green and blue primaries span no colour space";
    return {};
}

void ApplyMonitor() {
    // Works on a copy: falling back to the defaults leaves CurrentMonitor as it was read.
    TMonitorSettings m = CurrentMonitor;
    if (!UsableMonitor(m)) {
        if (!g_fallbackReported)
            std::fprintf(stderr,
                         "Display description \"%s\" of %s is not usable (a gamma, FB, FY or WY "
                         "not above 0, a value that is not a number, or primaries that span no "
                         "colour space): the default display is used\n",
                         m.DESC.c_str(), MonitorsIniName.c_str());
        g_fallbackReported = true;
        // The palette level plays no part in the usability test, so the user's value outlives the
        // fallback.
        const int32_t level = m.PALETTELEVEL;
        m = TMonitorSettings{};
        m.PALETTELEVEL = level;
    }
    SetMonitorColorSpace({m.RX, m.RY, m.RZ}, {m.GX, m.GY, m.GZ}, {m.BX, m.BY, m.BZ},
                         {m.RG, m.GG, m.BG}, {m.WX, m.WY, m.WZ}, {m.FX, m.FY, m.FZ}, m.FB, m.FR);
    // A level of 100 becomes 500 and 5000 becomes 2000; 1500 stays.
    PreviewColorCount = std::clamp(m.PALETTELEVEL, kMinPaletteLevel, kMaxPaletteLevel);
}

void InitMonitors() {
    // The order matters: ApplyMonitor names this file in its message, and ReadMonitor only
    // overwrites fields it finds, so the defaults must be in place before it.
    MonitorsIniName = ResolveNoCase(HostFolder(), "Monitors.ini");
    SetDefaultMonitor();
    ReadMonitor(MonitorsIniName, "MON_0", CurrentMonitor);
    ApplyMonitor();
}

}  // namespace zk350
