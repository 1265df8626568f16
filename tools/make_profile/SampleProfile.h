#pragma once
// The sample profile: a simple ink model of our own (six inks over paper,
// each ink a density in three bands of light), its inverse as a lookup-table
// file, and the profile file around it, with a gamut boundary made from the
// model's own colours. Header only, so tests can use the model itself.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"
#include "tools/make_lut/LutInkModel.h"

namespace zk350::sample {

// Inks of the model in lookup-table order: K, C, M, Y, O, G, amounts 0..1.
using TInkAmounts = std::array<double, 6>;
using TBands = std::array<double, 3>;

// Density of each ink at full coverage in the red, green and blue bands.
inline constexpr std::array<TBands, 6> kInkDensity = {{
    {1.45, 1.50, 1.40},  // black
    {1.55, 0.38, 0.12},  // cyan
    {0.16, 1.40, 0.40},  // magenta
    {0.03, 0.10, 1.15},  // yellow
    {0.05, 0.75, 1.45},  // orange
    {1.35, 0.12, 0.95},  // green
}};
// Light the surface reflects whatever the inks absorb.
inline constexpr double kSurfaceReflection = 0.004;

// The paper: X, Y, Z of bare paper relative to its own Y.
inline constexpr TTriple kPaperXYZ = kDefaultPaperWhite;

// Band reflectances to X, Y, Z: display-like primaries scaled so that full
// reflection in every band is the paper white.
inline const TMatrix3& BandMatrix() {
    static const TMatrix3 m = [] {
        const TMatrix3 primaries = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152,
                                    0.0722, 0.0193, 0.1192, 0.9505};
        const TTriple s = MatrixTimesVector3(InvertMatrix3(primaries), kPaperXYZ);
        TMatrix3 scaled{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) scaled[3 * r + c] = primaries[3 * r + c] * s[c];
        return scaled;
    }();
    return m;
}

inline double ReflectanceOfDensity(double d) {
    return kSurfaceReflection + (1 - kSurfaceReflection) * std::pow(10.0, -d);
}

// X, Y, Z (relative to the paper's Y) of ink amounts printed together.
inline TTriple ModelXYZ(const TInkAmounts& inks) {
    TTriple r{};
    for (int band = 0; band < 3; ++band) {
        double d = 0;
        for (int ink = 0; ink < 6; ++ink) d += kInkDensity[ink][band] * inks[ink];
        r[band] = ReflectanceOfDensity(d);
    }
    return MatrixTimesVector3(BandMatrix(), r);
}

// J, a, b of ink amounts as the lookup table's axes see them (the paper's
// viewing condition, the module's start-up state).
inline TTriple ModelJab(const TInkAmounts& inks) {
    const TTriple xyz = ModelXYZ(inks);
    double na, nb, nJ, J, a, b;
    XYZToNormJab(xyz[0], xyz[1], xyz[2], na, nb, nJ);
    DenormaliseJab(na, nb, nJ, J, a, b);
    return {J, a, b};
}

namespace detail {

// Cyan, magenta and yellow amounts for band densities: the 3 x 3 system of
// their density columns.
inline TBands SolveCmy(const TBands& d) {
    static const TMatrix3 inverse = [] {
        TMatrix3 a{};
        for (int band = 0; band < 3; ++band)
            for (int i = 0; i < 3; ++i) a[3 * band + i] = kInkDensity[1 + i][band];
        return InvertMatrix3(a);
    }();
    return MatrixTimesVector3(inverse, d);
}

inline TBands Minus(TBands a, const TBands& b, double s) {
    for (int i = 0; i < 3; ++i) a[i] -= s * b[i];
    return a;
}

// The largest t of 0..1 for which a - t w stays within 0..1 in every ink.
inline double Reach(const TBands& a, const TBands& w) {
    double t = 1;
    for (int i = 0; i < 3; ++i) {
        if (w[i] > 1e-12) t = std::min(t, a[i] / w[i]);
        if (w[i] < -1e-12) t = std::min(t, (a[i] - 1) / w[i]);
    }
    return std::max(t, 0.0);
}

}  // namespace detail

// Ink amounts that print X, Y, Z (relative to the paper's Y): black takes the
// grey part of dark colours, orange and green half of what they can take
// over from magenta and yellow, cyan and yellow; colours outside the inks'
// reach get the nearest amounts within 0..1.
inline TInkAmounts ModelInksFor(const TTriple& xyz) {
    using namespace detail;
    TTriple r = MatrixTimesVector3(InvertMatrix3(BandMatrix()), xyz);
    TBands d{};
    for (int band = 0; band < 3; ++band) {
        double v = std::isfinite(r[band]) ? r[band] : 0.0;
        v = (std::clamp(v, kSurfaceReflection + 1e-9, 1.0) - kSurfaceReflection) /
            (1 - kSurfaceReflection);
        d[band] = -std::log10(v);
    }
    TBands a = SolveCmy(d);
    // Black: every amount moves along -v for each unit of black.
    const TBands v = SolveCmy(kInkDensity[0]);
    double lo = 0, hi = 1;
    for (int i = 0; i < 3; ++i) {
        lo = std::max(lo, (a[i] - 1) / v[i]);
        hi = std::min(hi, a[i] / v[i]);
    }
    const double grey = std::min({a[0], a[1], a[2]});
    double k = std::clamp(1.25 * grey - 0.35, 0.0, 1.0);
    k = lo <= hi ? std::clamp(k, lo, hi) : std::clamp(0.5 * (lo + hi), 0.0, 1.0);
    a = Minus(a, v, k);
    TInkAmounts inks{k, 0, 0, 0, 0, 0};
    // Orange for magenta with yellow beyond cyan, green for cyan with yellow
    // beyond magenta.
    for (const auto& [ink, first, second, other] :
         {std::array<int, 4>{4, 1, 2, 0}, std::array<int, 4>{5, 0, 2, 1}}) {
        const TBands w = SolveCmy(kInkDensity[ink]);
        if (w[first] <= 0 || w[second] <= 0) continue;
        const double room = std::min(a[first] / w[first], a[second] / w[second]) - a[other];
        const double amount = std::min(0.5 * std::max(room, 0.0), Reach(a, w));
        a = Minus(a, w, amount);
        inks[ink] = amount;
    }
    for (int i = 0; i < 3; ++i) inks[1 + i] = std::clamp(a[i], 0.0, 1.0);
    return inks;
}

inline uint8_t InkByte(double amount) {
    return static_cast<uint8_t>(std::nearbyint(255 * std::clamp(amount, 0.0, 1.0)));
}

// The lookup-table file: every node's normalised J, a, b through the inverse model.
inline std::vector<uint8_t> SampleLutImage() {
    return lutgen::LutFileImage([](int ia, int ib, int iJ) {
        double X, Y, Z;
        NormJabToXYZ((ia - 32) / 32.0, (ib - 32) / 32.0, (iJ - 32) / 32.0, X, Y, Z);
        const TInkAmounts inks = ModelInksFor({X, Y, Z});
        TLutInks node{};
        for (int k = 0; k < 6; ++k) node[k] = InkByte(inks[k]);
        return node;
    });
}

// The boundary of the model's colours: the surfaces of the ink space (every
// ink 0 or 1 on two of its axes), filled as the source gamut is.
//
// Each segment keeps the outermost colour that falls into it, so every
// segment needs a colour of the surface itself: one holding only a colour
// from inside (a grey of some black, say) or none at all is filled far
// inside the gamut, and the mapping then pulls the colours there toward the
// centre. The segments next to white are narrow in chroma (the top band
// spans about 7 units at L 98), so the amounts are spaced as squares, fine
// near no ink and about 1/16 apart near full ink.
inline void BuildSampleGamut(TGamutGrid& grid, float& blackL) {
    ResetGamutCells(grid, 5.0f);
    constexpr int kSteps = 32, kBlackLevels = 4;
    auto amount = [](int i) {
        const double t = i / double(kSteps);
        return t * t;
    };
    auto add = [&](const TInkAmounts& inks) {
        const TTriple jab = ModelJab(inks);
        AddGamutPoint(grid, static_cast<float>(jab[0]), static_cast<float>(jab[1]),
                      static_cast<float>(jab[2]));
    };
    // Pairs of cyan, magenta, yellow swept over faces of their cube, at black
    // levels from none to full.
    for (int k = 0; k <= kBlackLevels; ++k)
        for (int face = 0; face < 6; ++face)
            for (int i = 0; i <= kSteps; ++i)
                for (int j = 0; j <= kSteps; ++j) {
                    TInkAmounts inks{k / double(kBlackLevels), 0, 0, 0, 0, 0};
                    const int fixed = face / 2;
                    inks[1 + fixed] = face % 2;
                    inks[1 + (fixed + 1) % 3] = amount(i);
                    inks[1 + (fixed + 2) % 3] = amount(j);
                    add(inks);
                }
    TInkAmounts black{1, 1, 1, 1, 0, 0};
    blackL = static_cast<float>(ModelJab(black)[0]);
    for (int h = 0; h < kGbdSegments; ++h) FillElevationColumn(h, grid, 100.0, blackL);
    for (int h = 0; h < kGbdSegments; ++h) FillHueRow(h, grid);
}

inline std::string Table256(const std::array<int, 256>& t) {
    std::string text;
    for (int i = 0; i < 256; ++i) text += (i ? "," : "") + std::to_string(t[i]);
    return text;
}

// Writes NAME.icc and NAME.LUT into folder (which must exist).
inline void WriteSampleProfile(const std::string& folder, const std::string& name) {
    const std::string icc = folder + name + ".icc", lut = name + ".LUT";
    std::remove(icc.c_str());
    lutgen::WriteFileBytes(folder + lut, SampleLutImage());
    TBigIniFile ini(icc);
    ini.WriteString("Profile Info", "Profile_Desc", "ZK350 sample profile (simple ink model)");
    ini.WriteString("Profile Info", "Ink_Set", "CMYK_OrGr");
    ini.WriteString("Profile Info", "Ink_Type", "Dye");
    ini.WriteString("Profile Info", "Ink_Code", "ZK-6");
    ini.WriteString("Profile Info", "Ink_Name", "Sample inks");
    ini.WriteString("Profile Info", "Media_Type", "Paper");
    ini.WriteString("Profile Info", "Media_Desc", "Sample coated paper");
    ini.WriteString("Profile Info", "Media_Name", "Sample Coated");
    ini.WriteString("Profile Info", "Res", "720 x 720");
    ini.WriteInteger("Profile Info", "DPI", 720);

    ini.WriteString("Search Info", "Profile_Catagory", "CLR");
    ini.WriteInteger("Search Info", "Generic_Profile", 0);
    ini.WriteString("Search Info", "PRN_Catagory", "ZK350");
    ini.WriteString("Search Info", "INK_Set", "CMYK_OrGr");
    ini.WriteString("Search Info", "INK_Catagory", "DYE");
    ini.WriteString("Search Info", "MEDIA_Catagory", "COATED");
    ini.WriteString("Search Info", "Output_Catagory", "NORMAL");

    ini.WriteInteger("PrintedSettings", "XResolution", 720);
    ini.WriteString("PrintedSettings", "UCR_X1", "0.4");
    ini.WriteString("PrintedSettings", "UCR_Y1", "0.5");
    ini.WriteString("PrintedSettings", "UCR_X2", "0.7");
    ini.WriteString("PrintedSettings", "UCR_Y2", "1");
    ini.WriteInteger("PrintedSettings", "UCR_MaxInk", 765);
    ini.WriteInteger("PrintedSettings", "UCR_MODE", 1);
    ini.WriteInteger("PrintedSettings", "Inkset", 1);

    ini.WriteString("Lookup Tables", "CIECAM97LUT", lut);

    // Curves on plane values (255 = no ink): a mild lift of the mid-tones
    // for the colour inks, none for red and blue.
    const char* curveKeys[8] = {"Black", "Cyan", "Magenta", "Yellow", "Orange", "Green", "Red", "Blue"};
    for (int c = 0; c < 8; ++c) {
        std::array<int, 256> t{};
        const double gamma = c >= 6 ? 1.0 : (c == 0 ? 0.95 : 0.9);
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<int>(std::nearbyint(255 * std::pow(i / 255.0, gamma)));
        ini.WriteString("Curves", curveKeys[c], Table256(t));
    }
    // Black generation: each of K, C, M, Y from ink to lightness by its
    // strongest band, and back.
    const char* inkNames[4] = {"KR", "CR", "MR", "YR"};
    const int modelInk[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const int ink = modelInk[i];
        const TBands& dens = kInkDensity[ink];
        const double dmax = *std::max_element(dens.begin(), dens.end());
        const double rFull = ReflectanceOfDensity(dmax);
        std::array<int, 256> toL{}, fromL{};
        for (int p = 0; p < 256; ++p) {  // plane value p: amount 255 - p
            const double darkness = (1 - ReflectanceOfDensity(dmax * (255 - p) / 255.0)) / (1 - rFull);
            toL[p] = 255 - static_cast<int>(std::nearbyint(255 * darkness));
        }
        for (int l = 0; l < 256; ++l) {  // the plane value whose lightness is nearest l
            int best = 0;
            for (int p = 0; p < 256; ++p)
                if (std::abs(toL[p] - l) < std::abs(toL[best] - l) ||
                    (std::abs(toL[p] - l) == std::abs(toL[best] - l) && p > best))
                    best = p;
            fromL[l] = best;
        }
        ini.WriteString("Black Generation", std::string(inkNames[i]) + "_TO_L", Table256(toL));
        ini.WriteString("Black Generation", "L_TO_" + std::string(inkNames[i]), Table256(fromL));
    }

    const TTriple black = ModelXYZ({1, 1, 1, 1, 0, 0});
    char number[64];
    auto real = [&](double v) {
        std::snprintf(number, sizeof number, "%.6f", v);
        return std::string(number);
    };
    ini.WriteString("WhitePoint", "Xn", real(kPaperXYZ[0]));
    ini.WriteString("WhitePoint", "Yn", real(kPaperXYZ[1]));
    ini.WriteString("WhitePoint", "Zn", real(kPaperXYZ[2]));
    ini.WriteString("BlackPoint", "Xn", real(black[0]));
    ini.WriteString("BlackPoint", "Yn", real(black[1]));
    ini.WriteString("BlackPoint", "Zn", real(black[2]));

    // GMA sets: the default one and three of other intents.
    struct Set {
        const char* desc;
        int intent;
        double knee, gamma;  // GMA items 1 and 5
    } sets[] = {{"Sample Default", 0, 0.85, 0.38},
                {"Sample Accurate", 1, 0.95, 0.30},
                {"Sample Saturation", 2, 0.75, 0.50},
                {"Sample Photo", 3, 0.80, 0.40}};
    for (int n = 0; n < 4; ++n) {
        TGMASettings g{};
        InitGMARecord(g);
        WriteShortString(g.Desc, sets[n].desc);
        g.RenderingIntent = sets[n].intent;
        g.Global[1] = sets[n].knee;
        g.Global[5] = sets[n].gamma;
        WriteGMASection(g, "GMA_" + std::to_string(n), ini);
    }
    ini.UpdateFile();

    TGamutGrid grid;
    AllocGamutCells(grid);
    TGamutDescriptor d;
    d.Grid = &grid;
    BuildSampleGamut(grid, d.BlackL);
    SaveGamutToIni(icc, d);
}

}  // namespace zk350::sample
