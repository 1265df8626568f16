// The settings block and the printer description: the module-wide block, the printer
// defaults, the presets by name and the channel-count rule of the job record.
#pragma once

#include <cstdint>
#include <string_view>

#include "zk350/plugin.h"

namespace zk350 {

inline constexpr int32_t SettingsBlockSize = 2248;
static_assert(sizeof(TPluginSettings) == SettingsBlockSize);
inline constexpr std::string_view ModuleNameText = "Quarnel_ZK350";

// The live settings block. Zero until Initialize_Plugin fills it.
extern TPluginSettings PluginSettings;

// Printable width in millimetres of each roll width (24, 36, 42, 50, 54, 60 inch).
inline constexpr int32_t RollWidthCount = 6;
inline constexpr float RollPrintableWidths[RollWidthCount] = {588, 892, 1045, 1248, 1350, 1502};
inline constexpr int32_t DefaultRollWidthIndex = 2;
// The widest roll the printer takes, in inches (roll width index 5).
inline constexpr int32_t WidestRollInches = 60;

// Writes the printer part of the block; every other byte, padding included, stays.
void SetPrinterDefaults(TPluginSettings& Settings = PluginSettings);

// InkSet := the first of entries 0..10 of InkSetNames equal to Name (case-sensitive), else 0.
void SelectInkSetByName(std::string_view Name, TPluginSettings& Settings = PluginSettings);

// "DRAFT", "HIRES", "CUSTOM" (no change); any other text is the normal mode.
void SelectPrintModeByName(std::string_view Name, TPluginSettings& Settings = PluginSettings);

// ChannelCount and DotSizeFlag of a job record from its InkSet and DotStyle.
void SetJobChannelCount(TJobSettings& Job);

// The media width reported for the block: the roll's printable width, or the sheet width.
double MediaWidthMm(const TPluginSettings& Settings);

// Fills exactly the first ZK350_PRINTER_DESCRIPTION_SIZE bytes at Description.
void FillPrinterDescription(TPrinterDescription* Description,
                            const TPluginSettings& Settings = PluginSettings);

int32_t ForceInkColorStub(int32_t, int32_t, int32_t);

// True when the block's module name (length byte and the characters it counts) is ours.
bool HasOwnModuleName(const TPluginSettings& Settings);

}  // namespace zk350
