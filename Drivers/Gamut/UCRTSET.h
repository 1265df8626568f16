#pragma once
// The display description: primaries, gammas, white, flare, field brightness
// and palette size of the user's display, kept in sections MON_n of
// Monitors.ini in the host folder (MON_0 is the current display).

#include <cstdint>
#include <string>

namespace zk350 {

struct TMonitorSettings {
    std::string DESC = "Default Monitor";  // at most 20 characters
    double RX = 0.4124, RY = 0.2126, RZ = 0.0193, RG = 2.2;
    double GX = 0.3576, GY = 0.7152, GZ = 0.1192, GG = 2.2;
    double BX = 0.1805, BY = 0.0722, BZ = 0.9505, BG = 2.2;
    double WX = 0.95, WY = 1.0, WZ = 1.089;
    double FX = 0.95, FY = 1.0, FZ = 1.089;
    double FB = 80;
    double FR = 0.01;
    int32_t PALETTELEVEL = 1500;
};

constexpr int kDescLength = 20;
constexpr int32_t kMinPaletteLevel = 500;
constexpr int32_t kMaxPaletteLevel = 2000;

// The module's working record.
extern TMonitorSettings CurrentMonitor;
// Host folder + "Monitors.ini", set by InitMonitors.
extern std::string MonitorsIniName;

void SetDefaultMonitor();
// Every field from its key over the record's current value; DESC cut to 20
// characters; reals with '.' or ','. A file that cannot be read keeps the
// record and says so on standard error.
void ReadMonitor(const std::string& file, const std::string& section, TMonitorSettings& record);
// Writes the 22 keys into the section, keeping every other line of the file;
// throws when the file cannot be written.
void WriteMonitor(const std::string& file, const std::string& section,
                  const TMonitorSettings& record);
// True when the record can drive the display model: gammas, FB, FY and WY
// positive, every value finite and the primaries independent.
bool UsableMonitor(const TMonitorSettings& record);
// Why UsableMonitor refuses the record, naming the field ("" when it does not).
std::string UnusableMonitorReason(const TMonitorSettings& record);
// Sets up the monitor colour space from CurrentMonitor (from the defaults,
// said once on standard error, when it is not usable) and the preview colour
// count from its palette level held to 500..2000.
void ApplyMonitor();
// The unit's start-up step: MON_0 of Monitors.ini over the defaults, applied.
void InitMonitors();

// Reals of Monitors.ini: shortest form with '.'; read with '.' or ','.
std::string FormatMonitorNumber(double value);
bool ParseMonitorNumber(std::string text, double& value);

}  // namespace zk350
