#include "Drivers/Gamut/ULUT.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/RegularFile.h"
#include "Platform/ShortString.h"

namespace zk350 {

std::string ProfileFileName;
bool ProfileLoaded = false;
std::unique_ptr<TGamutTransform> CurrentGamutTransform;
TPrintCallback PrintCallback = nullptr;
TMediaSizePair MediaSizePair{200000, 290000};
int64_t MainWindowHandle = 0;

namespace {

constexpr const char* kInkCurveKeys[InkCount] = {"Black",  "Cyan",  "Magenta", "Yellow",
                                                 "Orange", "Green", "Red",     "Blue"};
constexpr const char* kBlackGenKeys[BlackGenTableCount] = {
    "KR_TO_L", "L_TO_KR", "CR_TO_L", "L_TO_CR", "MR_TO_L", "L_TO_MR", "YR_TO_L", "L_TO_YR"};
constexpr int kLastGmaSection = 20;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The profile as an ini. One that cannot be read as a file (a folder, a FIFO,
// a file far too large) is taken as an empty profile, like a missing one.
std::unique_ptr<TBigIniFile> OpenProfileIni(const std::string& fileName) {
    try {
        return std::make_unique<TBigIniFile>(fileName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Profile not read, loaded as empty: %s\n", e.what());
        return std::make_unique<TBigIniFile>(std::string());
    }
}

// Reals of the white and black point; a text that is no number reads as the fallback.
double ReadReal(const TBigIniFile& ini, const std::string& section, const std::string& key,
                double fallback) {
    double v = 0;
    return ParseProfileReal(ini.ReadString(section, key, ""), v) ? v : fallback;
}

// Items of a list where commas and blanks separate; blanks around a comma
// belong to it, two commas in a row enclose an empty item.
std::vector<std::string_view> ListItems(std::string_view text) {
    std::vector<std::string_view> items;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) return items;
    for (;;) {
        const size_t start = i;
        while (i < text.size() && text[i] != ',' && !blank(text[i])) ++i;
        items.push_back(text.substr(start, i - start));
        while (i < text.size() && blank(text[i])) ++i;
        if (i == text.size()) return items;
        if (text[i] == ',') {
            ++i;
            while (i < text.size() && blank(text[i])) ++i;
            if (i == text.size()) {
                items.emplace_back();
                return items;
            }
        }
    }
}

// Everything one load makes current, read before any of it is taken.
struct TProfileImage {
    std::string FileName;
    TGamutGrid Gamut;
    float BlackL = 50.0f;
    std::string GamutRefusal;
    TTriple White = kDefaultPaperWhite;
    TTriple Black{0, 0, 0};
    TGMASettings Gma{};
    TInkCurves Curves;
    TBlackGenTables BlackGen;
    std::unique_ptr<TGamutTransform> Lut;
};

void ReadGamut(TProfileImage& p, const TBigIniFile& ini) {
    AllocGamutCells(p.Gamut);
    TGamutDescriptor d;
    d.Grid = &p.Gamut;
    try {
        LoadGamutFromIni(ini, d);
    } catch (const GamutStreamError& e) {
        p.GamutRefusal = e.what();
    }
    p.BlackL = d.BlackL;
}

void ReadPoints(TProfileImage& p, const TBigIniFile& ini) {
    const double xn = ReadReal(ini, "WhitePoint", "Xn", kDefaultPaperWhite[0]);
    const double yn = ReadReal(ini, "WhitePoint", "Yn", kDefaultPaperWhite[1]);
    const double zn = ReadReal(ini, "WhitePoint", "Zn", kDefaultPaperWhite[2]);
    // A white that cannot be scaled to Y = 1 is no white: the default stands.
    if (yn > 0 && xn / yn > 0 && zn / yn > 0 && std::isfinite(xn / yn) && std::isfinite(zn / yn) &&
        std::isfinite(yn))
        p.White = {xn / yn, 1.0, zn / yn};
    for (int i = 0; i < 3; ++i) {
        const double v = ReadReal(ini, "BlackPoint", std::string(i == 0 ? "Xn" : i == 1 ? "Yn" : "Zn"), 0);
        p.Black[i] = std::isfinite(v) ? v : 0.0;
    }
}

void ReadInkTables(TProfileImage& p, const TBigIniFile& ini, double gamma) {
    p.BlackGen.Table.fill(IdentityToneTable());
    p.BlackGen.Present.fill(true);
    // 0 asks for the profile's curves; a gamma that is no power (negative, not
    // a number) gives identity curves.
    const bool profileCurves = gamma == 0;
    const double a = gamma > 0 && std::isfinite(gamma) ? gamma : 1.0;
    TToneTable curve{};
    for (int i = 0; i < 256; ++i)
        curve[i] = static_cast<uint8_t>(std::nearbyint(255 * std::pow(i / 255.0, a)));
    p.Curves.Curve.fill(curve);
    if (profileCurves)
        for (int ink = 0; ink < InkCount; ++ink)
            ReadTable256(ini, "Curves", kInkCurveKeys[ink], p.Curves.Curve[ink]);
    for (int t = 0; t < BlackGenTableCount; ++t)
        ReadTable256(ini, "Black Generation", kBlackGenKeys[t], p.BlackGen.Table[t]);
}

// The lookup table named by the profile, or its own name with ".LUT".
std::string LutPathOf(const std::string& fileName, const TBigIniFile& ini) {
    const std::string value = ini.ReadString("Lookup Tables", "CIECAM97LUT", "");
    const std::string folder = FolderOf(fileName);
    if (!value.empty()) return HasFolderPart(value) ? value : ResolveNoCase(folder, value);
    std::string base = fileName.substr(folder.size());
    if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    const std::string own = ResolveNoCase(folder, base + ".LUT");
    return IsRegularFile(own) ? own : std::string();
}

// A table the profile names and that cannot be used throws with the file and
// the reason: inks from no table would print a blank page as a success.
std::unique_ptr<TGamutTransform> ReadLut(const std::string& path) {
    if (path.empty()) return nullptr;
    return LoadGamutTransform(path);
}

}  // namespace

std::string LookupTableOf(const std::string& ProfilePath) {
    const TBigIniFile ini(ProfilePath);
    return LutPathOf(ProfilePath, ini);
}

bool ParseProfileReal(std::string Text, double& Value) {
    for (char& ch : Text)
        if (ch == ',') ch = '.';
    std::string_view t = Text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    Value = v;
    return true;
}

void InitProfileState() {
    ProfileFileName.clear();
    ProfileLoaded = false;
    CurrentGamutTransform.reset();
    FreeInkTables();
    PrintCallback = nullptr;
    MediaSizePair = {200000, 290000};
}

void FinalizeProfileState() {
    FreeProfile();
    ProfileFileName.clear();
}

std::string CompleteProfileName(const std::string& Name) {
    if (Name.empty() || HasFolderPart(Name)) return Name;
    return HostFolder() + "Profiles/" + Name;
}

void ReadTable256(const TBigIniFile& Ini, const std::string& Section, const std::string& Key,
                  TToneTable& Table) {
    if (!Ini.ValueExists(Section, Key)) return;
    const std::string text = Ini.ReadString(Section, Key, "");
    const std::vector<std::string_view> items = ListItems(text);
    if (items.size() != Table.size()) return;
    TToneTable read{};
    for (size_t i = 0; i < items.size(); ++i) {
        const std::optional<int32_t> v = ParseIniInteger(items[i]);
        if (!v) {
            Table = IdentityToneTable();
            return;
        }
        read[i] = static_cast<uint8_t>(static_cast<uint32_t>(*v) & 255);
    }
    Table = read;
}

namespace {

// The GMA part of a profile: gamut boundary, white and black point, GMA_0.
void ReadGmaPart(TProfileImage& p, const TBigIniFile& ini) {
    p.Gma = CurrentGMA;
    ReadGMAValues(p.Gma, "GMA_0", ini);
    ReadGamut(p, ini);
    ReadPoints(p, ini);
}

void TakeGmaPart(TProfileImage& p) {
    ProfileFileName = p.FileName;
    std::swap(PrinterGamut, p.Gamut);
    PrinterBlackL = p.BlackL;
    PaperWhite = p.White;
    PaperBlackPoint = p.Black;
    CurrentGMA = p.Gma;
    LCMapEnabled = true;  // as every read of a GMA section
}

}  // namespace

void LoadGMAProfile(const std::string& Name) {
    TProfileImage p;
    p.FileName = CompleteProfileName(Name);
    const std::unique_ptr<TBigIniFile> ini = OpenProfileIni(p.FileName);
    ReadGmaPart(p, *ini);
    TakeGmaPart(p);
    if (!p.GamutRefusal.empty()) ShowMessage(p.GamutRefusal);
}

void LoadProfileByName(const std::string& Name, bool WithLut, double Gamma) {
    TProfileImage p;
    p.FileName = CompleteProfileName(Name);
    const std::unique_ptr<TBigIniFile> ini = OpenProfileIni(p.FileName);
    // Nothing below changes the module's state until the profile is taken;
    // the file is read once, so every part comes from the same text.
    ReadGmaPart(p, *ini);
    ReadInkTables(p, *ini, Gamma);
    std::string lutPath;
    if (WithLut) {
        lutPath = LutPathOf(p.FileName, *ini);
        p.Lut = ReadLut(lutPath);
    }

    // Taken in one step.
    TakeGmaPart(p);
    InkCurves = p.Curves;
    BlackGenTables = p.BlackGen;
    CurrentGamutTransform = std::move(p.Lut);
    ProfileLoaded = true;
    if (!p.GamutRefusal.empty()) ShowMessage(p.GamutRefusal);
}

void LoadProfile(const uint8_t* Name, uint8_t WithLut, double Gamma) {
    LoadProfileByName(ShortStringArg(Name), WithLut != 0, Gamma);
}

void FreeProfile() {
    CurrentGamutTransform.reset();
    FreeInkTables();
    ProfileLoaded = false;
}

void LoadGamutTransformFile(const std::string& Path) {
    CurrentGamutTransform.reset();
    try {
        CurrentGamutTransform = ReadLut(Path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void SetCurrentGMA(const TGMASettings& Set) {
    CurrentGMA = Set;
    RemapPalette();
}

void SelectGMAByIntent(TGMASettings& Set, int32_t Intent) {
    const std::unique_ptr<TBigIniFile> ini = OpenProfileIni(ProfileFileName);
    std::string chosen = "GMA_0";
    for (int n = 0; n <= kLastGmaSection; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        // A section that is not there has no intent, not the intent -1.
        if (!ini->SectionExists(section)) continue;
        if (ini->ReadInteger(section, kGmaKeyIntent, -1) == Intent) {
            chosen = section;
            break;
        }
    }
    ReadGMASection(Set, chosen, *ini);
    RemapPalette();
}

void LoadGMAForIntent(TGMASettings& Set, int32_t Intent) { SelectGMAByIntent(Set, Intent); }

void SetGmaWindowCallback(TPrintCallback Callback) { PrintCallback = Callback; }

bool GmaEvent(int32_t Code, int64_t First, int64_t Second, int64_t /*Third*/) {
    switch (Code) {
    case 1:
        MediaSizePair = {static_cast<int32_t>(First), static_cast<int32_t>(Second)};
        return true;
    case 100:
        MainWindowHandle = First;
        return false;
    default:
        return false;
    }
}

}  // namespace zk350
