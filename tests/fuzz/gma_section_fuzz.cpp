// GMA sections of a profile. The first byte picks the road: a set from the
// input is written and read back, or a section text from the input is read.
// Holds: a set written reads back with its description, intent and method,
// and every number within the rounding of four decimals (a number that is
// not finite as 0); a section that reads, written and read again, reads the
// same within that rounding, and the third reading is the second exactly.
#include <cmath>
#include <cstring>
#include <string>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "FuzzSupport.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

bool PlainText(const std::string& v) {
    if (!v.empty() &&
        (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t'))
        return false;
    return v.find_first_of("\r\n") == std::string::npos;
}

// The largest difference that writing with four decimals (or eight
// significant digits beyond 1e8) may make.
double Rounding(double v) {
    return std::fabs(v) >= 1e8 ? std::fabs(v) * 5.000001e-8 : 0.5000001e-4 + std::fabs(v) * 1e-15;
}

void ExpectNear(double written, double read, const std::string& what) {
    const double expected = std::isfinite(written) ? written : 0.0;
    FUZZ_CHECK(std::fabs(read - expected) <= Rounding(expected),
               what + ": wrote " + std::to_string(written) + ", read " + std::to_string(read));
}

void ExpectSameNumbers(const TGMASettings& written, const TGMASettings& read) {
    for (int i = 0; i < 6; ++i)
        ExpectNear(written.Global[i], read.Global[i], "GMA item " + std::to_string(i));
    for (int n = 0; n < kHueSectorCount; ++n)
        for (int k = 0; k < kHueSectorParams; ++k)
            ExpectNear(written.Sectors[n].Params[k], read.Sectors[n].Params[k],
                       "H#" + std::to_string(n) + " item " + std::to_string(k));
}

void ExpectSameHeader(const TGMASettings& written, const TGMASettings& read) {
    FUZZ_CHECK(read.RenderingIntent == written.RenderingIntent, "RI# differs");
    FUZZ_CHECK(read.Method == written.Method, "M# differs");
    const std::string desc = ReadShortString(written.Desc);
    if (PlainText(desc))
        FUZZ_CHECK(ReadShortString(read.Desc) == desc,
                   "DESC \"" + desc + "\" reads \"" + ReadShortString(read.Desc) + "\"");
}

TGMASettings WriteAndRead(const TGMASettings& g, const std::string& section,
                          const std::string& file) {
    WriteGMASection(g, section, file);
    TGMASettings r{};
    LCMapEnabled = false;
    ReadGMASection(r, section, file);
    FUZZ_CHECK(LCMapEnabled, "reading a section leaves the lightness and chroma stage off");
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string folder = fuzz::FreshFolder("gma");
    const std::string first = folder + "first.ini", second = folder + "second.ini";
    std::remove(first.c_str());
    std::remove(second.c_str());

    Input in(data, size);
    const bool fromText = in.Bool();
    std::string section = in.Text(24);
    if (!PlainText(section) || section.find(']') != std::string::npos || section.empty())
        section = "GMA0";

    if (!fromText) {
        TGMASettings g{};
        const std::vector<uint8_t> bytes = in.Bytes(sizeof g);
        if (!bytes.empty()) std::memcpy(&g, bytes.data(), bytes.size());
        const TGMASettings r = WriteAndRead(g, section, first);
        ExpectSameHeader(g, r);
        ExpectSameNumbers(g, r);
        return 0;
    }

    const std::vector<uint8_t> text = in.Rest();
    fuzz::WriteFile(first, text.data(), text.size());
    TGMASettings r{}, overOld;
    std::memset(&overOld, 0xA5, sizeof overOld);
    try {
        ReadGMASection(r, section, first);
    } catch (const EConvertError&) {
        return 0;  // a damaged number is refused
    }
    // The texts a reading writes do not depend on what the record held before.
    ReadGMASection(overOld, section, first);
    FUZZ_CHECK_NAMED("fixed-field-clear", std::memcmp(r.Desc, overOld.Desc, sizeof r.Desc) == 0,
                     "DESC field keeps old bytes after its text");
    for (int n = 0; n < kHueSectorCount; ++n)
        FUZZ_CHECK_NAMED(
            "fixed-field-clear",
            std::memcmp(r.Sectors[n].Name, overOld.Sectors[n].Name, sizeof r.Sectors[n].Name) == 0,
            "sector name field keeps old bytes after its text");
    for (double v : r.Global) FUZZ_CHECK(std::isfinite(v), "a GMA item read is not finite");
    for (const TGMAHueSector& s : r.Sectors)
        for (double v : s.Params) FUZZ_CHECK(std::isfinite(v), "a sector item read is not finite");
    const TGMASettings r2 = WriteAndRead(r, section, second);
    ExpectSameHeader(r, r2);
    ExpectSameNumbers(r, r2);
    std::remove(second.c_str());
    const TGMASettings r3 = WriteAndRead(r2, section, second);
    FUZZ_CHECK(std::memcmp(r3.Global, r2.Global, sizeof r2.Global) == 0,
               "GMA items moved on a rewrite");
    for (int n = 0; n < kHueSectorCount; ++n)
        FUZZ_CHECK(std::memcmp(r3.Sectors[n].Params, r2.Sectors[n].Params,
                               sizeof r2.Sectors[n].Params) == 0,
                   "H#" + std::to_string(n) + " moved on a rewrite");
    return 0;
}
