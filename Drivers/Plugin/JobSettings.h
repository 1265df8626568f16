// The job record that the module keeps for the current job and hands to the host.
#pragma once

#include <cstdint>
#include <string_view>

#include "zk350/plugin.h"

namespace zk350 {

inline constexpr int32_t JobSettingsSize = 944;
static_assert(sizeof(TJobSettings) == JobSettingsSize);

inline constexpr std::string_view StageInitializing = "Initializing Printjob...";

extern TJobSettings JobSettings;

// Milliseconds of a steady clock, wrapping at 32 bits like the system tick count.
uint32_t TickCount();

// Rebuilds Job from the settings block; JobName and PageCounter keep their values.
void BuildJobSettings(TJobSettings& Job = JobSettings);

}  // namespace zk350
