#pragma once
// The gamut mapping editor's rules apart from its window: slider positions
// of a set's global values, the nudges, the parameter graph's geometry and
// hit test, the clipboard text and the section names it reads and writes.

#include <string>

#include "zk350/plugin.h"

namespace zk350 {

// Global values 1..5 on the five sliders (clipping, contrast, saturation,
// brightness, gamma), each 0..100.
constexpr int kGmaSliderCount = 5;
constexpr int kGmaSliderMax = 100;
// round(100 x value) held to 0..100 (halves to even); 0 for a value that is
// not a number.
int GmaSliderPosition(double value);
// The value a slider position writes back.
inline double GmaSliderValue(int position) { return position * 0.01; }

// The caption, prompt and items of the controls.
inline constexpr const char* kGmaEditorCaption = "Gamut Mapping Editor V1.0";
inline constexpr const char* kWriteGmaQuestion = "Write GMA to Profile?";
inline constexpr const char* kParameterCaptions[7] = {
    "HUE SHIFT (F1)", "LTAR SPRD (F2)", "TARGET (F3)", "L SKEW (F4)",
    "L RANGE (F5)",   "C RANGE (F6)",   "POLAR BLND"};
inline constexpr const char* kParameterMenuCaptions[6] = {"Hue Shift", "Spread",  "Target",
                                                          "L Skew",    "L Range", "C Range"};
inline constexpr const char* kMethodItems[2] = {"0. Default", "1. K Clip"};
inline constexpr const char* kIntentItems[6] = {"0 Default",    "1 Accurate", "2 Saturation",
                                                "3 Photo",      "4 Pleasant", "5 Logo"};
inline constexpr const char* kSliderCaptions[kGmaSliderCount] = {"Clipping %", "Contrast", "Saturation",
                                                                  "Brightness", "Gamma"};
constexpr int kDescriptionLength = 40;

// One nudge step of a per-hue parameter: down takes 0.01 off while the value
// is above -1, up adds 0.01 while it is below 1. False when nothing changed.
bool NudgeParameter(double& value, bool up);

// The parameter graph (360 x 150): hue in degrees across, value +1 at the
// top edge and -1 at the bottom.
constexpr int kGraphWidth = 360;
constexpr int kGraphHeight = 150;
// 75 - round(75 v); a value that is not a number sits on the axis.
int GraphY(double value);
// round(angle in degrees).
int GraphX(double angle);
// (75 - Y) / 75 with Y held to 0..150.
double GraphValueAtY(int y);
// The sector whose point lies within 5 pixels of (x, y) both ways (the last
// of several), or -1.
int HotHueAt(const TGMASettings& g, int parameter, int x, int y);
// The sector name, two blanks and the value with three decimals.
std::string GraphValueText(const TGMAHueSector& sector, double value);
// The hue slider's position for an angle in radians: (round(degrees) + 360)
// mod 360, always 0..359.
int HueSliderPosition(double angle);

// The set as ini text, lines joined by CR LF: "[GMA_0]", DESC, RI#, GMA and
// H#0..H#11 (no M#, no DISSABLED).
std::string GmaClipboardText(const TGMASettings& g);

// A section name the editor may write: not empty, no "]" and no control
// characters. Throws with a message for any other.
void CheckSectionName(const std::string& section);
// The editor's profile path may be written: not empty. Throws otherwise.
void CheckProfilePath(const std::string& path);

}  // namespace zk350
