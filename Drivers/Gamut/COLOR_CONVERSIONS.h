#pragma once
// The module's colour spaces and the conversions between them: source RGB
// (0..255), XYZ, L*a*b*, J, a, b under the three viewing conditions,
// normalised J, a, b (the lookup-table axes) and monitor RGB; and the set-up
// of the viewing conditions from the RGB spaces and the paper white.

#include <array>
#include <cstdint>

#include "Drivers/Gamut/CIECAM97.h"

namespace zk350 {

// Nine values row by row, applied to a column vector.
using TMatrix3 = std::array<double, 9>;

struct TColorSpaceSetup {
    TMatrix3 Matrix{};         // linear R, G, B (0..1) to X, Y, Z
    TMatrix3 InverseMatrix{};  // X, Y, Z to linear R, G, B
    TTriple Gamma{};           // exponent per channel
    TTriple RGBWhite{};        // X, Y, Z of R = G = B = 1
    TTriple J100White{};       // J = 100, a = b = 0 under the space's own condition
    TTriple J100PaperWhite{};  // J = 100, a = b = 0 under PaperViewing
    TTriple LabWhite{};        // reference white of the L*a*b* conversions
    TTriple CamWhite{};        // adopted white of the space's condition
    TTriple FlareWhite{};      // flare colour of the space's condition
    double LA = 0;             // adapting luminance
    double Flare = 0;          // flare fraction
};

extern TColorSpaceSetup SourceSpace;
extern TColorSpaceSetup MonitorSpace;
extern TTriple PaperWhite;       // X, Y, Z of the loaded profile's paper
extern TTriple PaperBlackPoint;  // X, Y, Z relative to SourceSpace.LabWhite
extern TTriple SourceBlackJab;   // J, a, b of source RGB (0, 0, 0)
extern bool OutOfGamut;          // set when a colour had to be clipped; callers clear it

// The linear values of the 256 levels of each channel under its gamma.
struct TLevelTables {
    TTriple Gamma{};
    std::array<std::array<double, 256>, 3> Linear{};
};
TLevelTables MakeLevelTables(const TTriple& Gamma);

// Everything the source-side conversions (RGB and L*a*b* to J, a, b, and the
// black cast) read, as a copy of its own: a table build works on one while
// the module-wide records stay free to change.
struct TSourceConversion {
    TColorSpaceSetup Space;
    TViewingConditions SourceViewing;
    TViewingConditions PaperViewing;
    TTriple SourceBlackJab{};
    TLevelTables Levels;
};
TSourceConversion CurrentSourceConversion();

// The paper white a profile without a usable white point gets.
inline constexpr TTriple kDefaultPaperWhite = {0.968, 1.0, 0.8867};
// The gamma a display channel without a usable gamma gets.
inline constexpr double kDefaultGamma = 2.2;
// The adapting luminance and flare a display without usable values gets.
inline constexpr double kDefaultAdaptingLuminance = 80;
inline constexpr double kDefaultFlare = 0.01;

TMatrix3 InvertMatrix3(const TMatrix3& m);
TTriple MatrixTimesVector3(const TMatrix3& m, const TTriple& v);

void RGBToXYZ(int32_t R, int32_t G, int32_t B, double& X, double& Y, double& Z);
void XYZToRGB(double X, double Y, double Z, int32_t& R, int32_t& G, int32_t& B);
void XYZToLab(double X, double Y, double Z, double& L, double& a, double& b);
void LabToXYZ(double L, double a, double b, double& X, double& Y, double& Z);
void XYZToJab(const TViewingConditions& VC, double X, double Y, double Z, double& J, double& a,
              double& b);
void JabToXYZ(const TViewingConditions& VC, double J, double a, double b, double& X, double& Y,
              double& Z);
void RGBToJab(int32_t R, int32_t G, int32_t B, double& J, double& a, double& b);
// R, G, B of 0..255.
using TColor3 = std::array<int32_t, 3>;
// Many colours at a time through the appearance model's batch entry (results
// then differ from RGBToJab's and LabToJab's by rounding only). Jab may not
// overlap the input.
void RGBsToJab(const TColor3* RGB, TTriple* Jab, size_t Count);
void LabsToJab(const TTriple* Lab, TTriple* Jab, size_t Count);
void JabToRGB(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B);
void NeutraliseBlackCast(double& J, double& a, double& b);
// The same steps through a conversion of the caller's; the same results as
// the forms above for the records it was copied from.
void RGBToJab(const TSourceConversion& S, int32_t R, int32_t G, int32_t B, double& J, double& a,
              double& b);
void LabToJab(const TSourceConversion& S, double L, double a, double b, double& J, double& ja,
              double& jb);
void NeutraliseBlackCast(const TSourceConversion& S, double& J, double& a, double& b);
void JabToMonitorRGB(double J, double a, double b, int32_t& R, int32_t& G, int32_t& B);
void RGBToLab(int32_t R, int32_t G, int32_t B, double& L, double& a, double& b);
void LabToRGB(double L, double a, double b, int32_t& R, int32_t& G, int32_t& B);
void LabToJab(double L, double a, double b, double& J, double& ja, double& jb);
void JabToLab(double J, double ja, double jb, double& L, double& a, double& b);
void XYZToNormJab(double X, double Y, double Z, double& na, double& nb, double& nJ);
void NormJabToXYZ(double na, double nb, double nJ, double& X, double& Y, double& Z);
void CompensatedNormJabToXYZ(double na, double nb, double nJ, double& X, double& Y, double& Z);
// Each value held to [-1, 1]; a value that is not a number becomes 0.
void NormaliseJab(double J, double a, double b, double& na, double& nb, double& nJ);
void DenormaliseJab(double na, double nb, double nJ, double& J, double& a, double& b);
void CompensateBlackPoint(double& na, double& nb, double& nJ);
void ColorToRGBBytes(int32_t Color, int32_t& R, int32_t& G, int32_t& B);

// Also makes the level tables of SourceSpace's gamma (on the calling thread:
// conversions only read them, so they may run on several threads).
void SetupViewingConditions();
void SetMonitorColorSpace(const TTriple& Red, const TTriple& Green, const TTriple& Blue,
                          const TTriple& Gammas, const TTriple& White, const TTriple& FlareWhite,
                          double LA, double Flare);
// The unit's start-up step (after InitCIECAM97Defaults).
void InitColorConversions();

}  // namespace zk350
