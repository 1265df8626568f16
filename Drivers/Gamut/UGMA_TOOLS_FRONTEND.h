#pragma once
// The GMA parameter set: its defaults and the module's working set.

#include <stdexcept>
#include <string>
#include <string_view>

#include "zk350/plugin.h"

namespace zk350 {

// The working set of the gamut mapping.
extern TGMASettings CurrentGMA;
// Whether the lightness and chroma stage of the mapping runs.
extern bool LCMapEnabled;

constexpr int kHueSectorCount = 12;
constexpr int kHueSectorParams = 10;

// The twelve default sectors (angle, colour, name), every parameter 0.
void SetDefaultHueSectors(TGMASettings& g);
// Default sectors, description "UNTITLED", intent 0, method 0 and the default
// global values 1..5; global value 0 and the disabled flag keep their contents.
void InitGMARecord(TGMASettings& g);

// Names of the rendering intents 0..5; "" outside that range.
const char* RenderingIntentName(int intent);

// A number text of a GMA section that is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBigIniFile;

// Ini key names of a GMA section. "DISSABLED" is the stored spelling.
inline constexpr const char* kGmaKeyDesc = "DESC";
inline constexpr const char* kGmaKeyIntent = "RI#";
inline constexpr const char* kGmaKeyMethod = "M#";
inline constexpr const char* kGmaKeyGlobal = "GMA";
inline constexpr const char* kGmaKeyDisabled = "DISSABLED";
std::string GmaHueKey(int sector);  // "H#0" .. "H#11"

// Numbers of GMA sections: fixed point, four decimals, a period in every
// locale; exponent form beyond 8 digits before the point.
std::string FormatGMANumber(double value);
// Reads such a text (surrounding blanks allowed); false unless it is a finite number.
bool ParseGMANumber(std::string_view text, double& value);

// Writes one set into a section: DESC, RI#, M#, GMA and H#0..H#11 (never
// DISSABLED). The file version saves the file and throws when it cannot.
void WriteGMASection(const TGMASettings& G, const std::string& Section, TBigIniFile& Ini);
void WriteGMASection(const TGMASettings& G, const std::string& Section, const std::string& FileName);
// Reads one set from a section over the defaults; sets LCMapEnabled. A
// non-numeric item among the first six GMA items throws EConvertError, the
// items before it having been stored.
void ReadGMASection(TGMASettings& G, const std::string& Section, const TBigIniFile& Ini);
void ReadGMASection(TGMASettings& G, const std::string& Section, const std::string& FileName);

// ReadGMASection into a copy of G that replaces G only when the whole section
// was read: a damaged section throws and leaves G as it was.
void LoadGMASection(TGMASettings& G, const std::string& Section, const TBigIniFile& Ini);

// The unit's start-up step: CurrentGMA gets the defaults.
void InitGmaToolsFrontend();

}  // namespace zk350
