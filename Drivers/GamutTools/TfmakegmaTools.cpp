// The gamut mapping editor's derivation, preset and boundary commands.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <cstdio>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GamutBoundaryTools.h"
#include "Drivers/GamutTools/GmaDerivations.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/NumberFormat.h"
#include "Platform/PaintBox.h"
#include "Platform/ScrollBar.h"
#include "Platform/WaitCursor.h"

namespace zk350 {

// Runs the editor commands that rewrite the working set CurrentGMA and the gamut boundary. Prompts
// go through AskNumber, and a refused answer leaves the data alone. Derivations end with
// RepaintGraph, while changes to a boundary end with RepaintPlane. Presets chain the same steps:
// defaults, derivation, control values, repaint, then SpeedButton7Click. Smoothing lets events
// through while it works, so it holds the busy flag and disables the commands until it is done.
bool Tfmakegma::AskNumber(const char* caption, const char* prompt, const char* proposal, double& value) {
    return ParseUserNumber(InputBox(caption, prompt, proposal), value);
}

// ---- Derivations --------------------------------------------------------------

void Tfmakegma::SpeedButton5Click() {
    DeriveHueShiftsFromPeaks(CurrentGMA, PrinterGamut);
    RepaintGraph();
}

void Tfmakegma::SpeedButton13Click() {
    // The check comes before the prompt, so nobody types an amount that could not be used.
    if (!HasPrinterModel(kHueModelInkSet)) {
        ShowMessage(kNoPrinterModelText, "", MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    double amount = 0;
    // An amount of 0 counts as a cancelled box: the set stays as it was and nothing is repainted.
    if (!AskNumber("Set HueShift", "Enter the amount of Hue Shift 0-1.0", "1.0", amount) || amount == 0) return;
    DeriveHueShiftsFromModel(CurrentGMA, amount);
    RepaintGraph();
}

void Tfmakegma::SpeedButton14Click() {
    DeriveTargetsAtCusps(CurrentGMA, PrinterGamut);
    RepaintGraph();
}

void Tfmakegma::AskKPointChroma() {
    // Shared by SpeedButton16Click and the presets. It does not repaint; each caller does that
    // once its own steps are done.
    double amount = 0;
    if (!AskNumber("Set KPOINT", "Enter the amount of CUSP Chroma 0-1.0", "0.66", amount)) return;
    DeriveKPointChroma(CurrentGMA, PrinterGamut, amount);
}

void Tfmakegma::SpeedButton16Click() {
    AskKPointChroma();
    RepaintGraph();
}

void Tfmakegma::AskTargetBands() {
    double f = 0, g = 0;
    // Both questions are asked before either answer is tested, so the second box appears even when
    // the first was cancelled. One refused answer drops both, so the bands are never derived from
    // a single value.
    const bool fOk = AskNumber("Set KPOINT", "Enter the amount 0..1.0 % of Cusp L*", "0.80", f);
    const bool gOk = AskNumber("Set KPOINT", "Enter the amount 0..100 +above BP L*", "8", g);
    if (!fOk || !gOk) return;
    DeriveTargetBands(CurrentGMA, PrinterGamut, PrinterBlackL, f, g);
}

void Tfmakegma::SpeedButton19Click() {
    AskTargetBands();
    RepaintGraph();
}

// ---- Presets ------------------------------------------------------------------

void Tfmakegma::PresetClick(int preset) {
    const TGmaPreset& p = kGmaPresets[preset];
    // Defaults run ahead of the derivation, so the derived values and the fields below are written
    // over them and not the reverse. Cancelling a derivation's prompt skips that derivation only;
    // the rest of the preset is still applied.
    if (p.Defaults) SpeedButton10Click();
    if (p.Derivation == TPresetDerivation::TargetBands) AskTargetBands();
    if (p.Derivation == TPresetDerivation::TargetsAndKPoints) {
        DeriveTargetsAtCusps(CurrentGMA, PrinterGamut);
        AskKPointChroma();
    }
    EDITDESC->setText(p.Desc);
    COMBOINTENT->setCurrentIndex(p.Intent);
    COMBOSECTION->setEditText(p.Section);
    // A negative Method, Gamma, Contrast or Saturation means the preset leaves that setting alone,
    // so 0 is a real value. kKeepShift plays this part for the shifts.
    if (p.Method >= 0) {
        COMBOMETHOD->setCurrentIndex(p.Method);
        CurrentGMA.Method = p.Method;
    }
    // "St" beeps before its sliders, the others after.
    const bool beepFirst = p.Derivation == TPresetDerivation::TargetsAndKPoints;
    if (beepFirst) Beep();
    if (p.Gamma >= 0) Sliders[4]->setValue(p.Gamma);
    if (p.Contrast >= 0) Sliders[1]->setValue(p.Contrast);
    if (p.Saturation >= 0) Sliders[2]->setValue(p.Saturation);
    if (p.CyanShift != kKeepShift) CurrentGMA.Sectors[kCyanSector].Params[0] = p.CyanShift;
    if (p.BlueShift != kKeepShift) CurrentGMA.Sectors[kBlueSector].Params[0] = p.BlueShift;
    if (!beepFirst) Beep();
    RepaintGraph();
    // Comes last, when both the set and the controls carry the preset's values.
    SpeedButton7Click();
}

void Tfmakegma::PresetMouseDown(int preset, bool leftButton) {
    // Left presses do nothing here. With another button the section name must be in the combo
    // before SpeedButton11Click runs.
    if (leftButton) return;
    COMBOSECTION->setEditText(kGmaPresets[preset].Section);
    SpeedButton11Click();
}

// ---- Boundary tools -------------------------------------------------------------

void Tfmakegma::OpenProfile1Click() {
    FileChoice choice;
    choice.title = "Open Profile";
    choice.fileName = ProfilePath();
    choice.filters = "*.ICC|*.ICC|*.INI|*.INI";
    const std::string path = ChooseFile(choice);
    if (path.empty()) return;
    // The label takes the new path before the boundary is read and keeps it if reading throws. The
    // plane is repainted on both ways out, and the exception still reaches the caller.
    SetProfilePath(path);
    try {
        OpenProfileBoundary(path);
    } catch (...) {
        RepaintPlane();
        throw;
    }
    RepaintPlane();
}

void Tfmakegma::SpeedButton1Click() {
    // The hold covers the repaint too, while the wait cursor ends with the inner block.
    TBusyFlag::Hold hold(busy_);
    {
        TWaitCursor wait;
        BuildSourceGamut();
    }
    RepaintPlane();
}

void Tfmakegma::SpeedButton3Click() { SetupViewingConditions(); }

void Tfmakegma::Smooth(int kind) {
    TBusyFlag::Hold hold(busy_);
    SetCommandsEnabled(false);
    // The destructor enables the commands again on every way out, including an exception from the
    // smoothing.
    struct Restore {
        Tfmakegma* w;
        ~Restore() { w->SetCommandsEnabled(true); }
    } restore{this};
    const bool moved = SmoothGamut(PrinterGamut, kind == 0 ? TSmoothing::HueRows : TSmoothing::ElevationColumns,
                                   minAngle_, [] { QCoreApplication::processEvents(); });
    // The plane is repainted and pending events are handled before the beep, which sounds only if
    // some point moved.
    RepaintPlane();
    QCoreApplication::processEvents();
    if (moved) Beep();
}

void Tfmakegma::SmoothHa1Click() { Smooth(0); }
void Tfmakegma::SmoothLa1Click() { Smooth(1); }

void Tfmakegma::Button2Click() {
    // Elevation columns go first, so the hue rows work on their result. Each pass takes and
    // releases the busy flag by itself.
    Smooth(1);
    Smooth(0);
}

void Tfmakegma::SetAlpha1Click() {
    const std::string answer = InputBox("", "Enter Minimum Angle Tolerance ", std::to_string(minAngle_));
    // An empty answer keeps the current tolerance, which the next smoothing passes on.
    if (answer.empty()) return;
    minAngle_ = ParseMinAngle(answer);
}

void Tfmakegma::savegbdClick() { SaveProfileBoundary(ProfilePath()); }

void Tfmakegma::RecalcPolar1Click() {
    RecalcPolar(PrinterGamut);
    RepaintPlane();
}

void Tfmakegma::TestBlack1Click() { UsePaperWhiteAsLabWhite(); }

void Tfmakegma::SetBPcrt1Click() {
    char proposal[32];
    // 15 significant digits show a double 0.1 as 0.1 and not 0.10000000000000001. The longest
    // result, such as -1.23456789012345e-308, has 22 characters and fits the buffer.
    std::snprintf(proposal, sizeof proposal, "%.15g", static_cast<double>(SourceBlackL));
    const std::string answer = InputBox("BLACKPOINT CRT", "ENTER BLACKPOINT RGB", proposal);
    if (answer.empty()) return;
    SetSourceBlackFromText(answer);
}

void Tfmakegma::ClearBlackLocus1Click() {
    PaperBlackPoint = {0, 0, 0};
    RepaintPreview();
}

void Tfmakegma::SpeedButton4Click() {
    const TChromaPeaks peaks = ChromaPeaksPerDegree();
    P1->Overlay([&](TGdiCanvas& c) {
        for (int d = 0; d < 360; ++d) {
            const double pc = peaks.Printer[d], sc = peaks.Source[d];
            // One pixel column per degree, with the peak's chroma as the row. The finite and 1e6
            // tests come before the cast, because converting an out-of-range double to int is
            // undefined. Source peaks are drawn second, so blue covers black where both fall on
            // one pixel.
            if (std::isfinite(pc) && pc < 1e6) c.SetPixel(d, static_cast<int>(std::nearbyint(pc)), qRgb(0, 0, 0));
            if (std::isfinite(sc) && sc < 1e6) c.SetPixel(d, static_cast<int>(std::nearbyint(sc)), qRgb(0, 0, 255));
        }
    });
}

}  // namespace zk350
