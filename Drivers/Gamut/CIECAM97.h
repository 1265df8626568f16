#pragma once
// The colour appearance model every colour of the module passes through:
// revised CIECAM97s with a linear adaptation matrix, a compression mirrored
// about 1 and an analytic inverse. Tristimulus values are relative (Yw = 1).

#include <array>
#include <cstddef>
#include <cstdint>

namespace zk350 {

// X, Y, Z or R, G, B or J, a, b.
using TTriple = std::array<double, 3>;

// One viewing condition: the values given to the set-up and everything that
// depends only on them, so a conversion does only its per-colour steps.
struct TViewingConditions {
    int32_t Surround = 3;
    TTriple White{};
    double Yb = 0;
    double LA = 0;
    double Flare = 0;
    TTriple FlareWhite{};
    double C = 0;
    double Nc = 0;
    double F = 0;
    double FlareScale = 0;
    double FlareScaleInv = 0;
    TTriple FlareXYZ{};
    TTriple WhiteRGB{};
    double D = 0;
    TTriple WhiteRGBc{};
    double N = 0;
    double ChromaFactor = 0;
    double FL = 0;
    double Nbb = 0;
    double Ncb = 0;
    double Z = 0;
    TTriple WhiteRGBa{};
    double Aw = 0;

    // Further per-condition factors of the per-colour steps.
    // Forward steps 1-4 as one affine map: FL (R', G', B') = ForwardMatrix
    // (X, Y, Z) + ForwardOffset, the flare, M, the adaptation, H M^-1 and FL
    // folded together; the inverse steps 10-13 likewise from the expanded
    // FL (R', G', B').
    std::array<double, 9> ForwardMatrix{};
    TTriple ForwardOffset{};
    std::array<double, 9> InverseMatrix{};
    TTriple InverseOffset{};
    double AwSum = 0;          // Aw / Nbb, the white's sum of compressed responses
    double LightnessExp = 0;   // c z
    double LightnessExpInv = 0;  // 1 / (c z)
    double ChromaJExp = 0;     // 0.945 n
    double ChromaScale = 0;    // 0.7487 x ChromaFactor
    double LogChromaScale = 0; // its logarithm
    double ChromaQExp = 0;     // c z x 0.945 n
    double SaturationScale = 0;  // 50 x 100 x (10/13) x Nc x Ncb
    double InverseF = 0;       // 3846.1538461538461 x Nc x Ncb
};

// The three module-wide conditions: source RGB space, paper, display.
extern TViewingConditions SourceViewing;
extern TViewingConditions PaperViewing;
extern TViewingConditions MonitorViewing;

// 1 dark, 2 dim, else 3 average, from the adapting luminance's ratio to a reference.
int32_t SurroundFromRatio(double LA, double Reference);

// Fills a record. Surround 0 asks for SurroundFromRatio(LA, SurroundReference).
// A white that the model cannot adapt to (Y not above 0, or a zero adaptation
// response) is replaced by D50; a flare colour with Y not above 0 by the white.
void InitViewingConditions(TViewingConditions& VC, int32_t Surround, const TTriple& White,
                           double Yb, double LA, double SurroundReference, double Flare,
                           const TTriple& FlareWhite);

// atan2(b, a) in degrees, plus 360 when negative: the hue angle of the model.
double HueAngleDegrees(double a, double b);

// Hue eccentricity e at h degrees (0 <= h < 360), intervals closed at the top.
double HueEccentricity(double h);

// X, Y, Z -> J, a, b.
TTriple CAM97sForward(const TViewingConditions& VC, TTriple XYZ);
// J, a, b -> X, Y, Z.
TTriple CAM97sInverse(const TViewingConditions& VC, const TTriple& Jab);

// The same for n colours at a time, several per vector where the processor
// has AVX2 and FMA (results then differ from the single-colour functions'
// by rounding only), else one by one. In and Out may be the same array.
void CAM97sForwardBatch(const TViewingConditions& VC, const TTriple* XYZ, TTriple* Jab, size_t n);
void CAM97sInverseBatch(const TViewingConditions& VC, const TTriple* Jab, TTriple* XYZ, size_t n);

// The unit's start-up step: all three conditions D50, Yb 0.2, LA 33, no flare.
void InitCIECAM97Defaults();

}  // namespace zk350
