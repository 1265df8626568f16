// The halftoning steps of a job's set-up that act on the module-wide screen
// state rather than on the engine (kept apart from the engine's headers, whose
// halftoning seam has names of its own).
#pragma once

#include <cstdint>

namespace zk350 {

// The job's halftone screen for its screening method.
void LoadJobHalftoneScreen(int32_t method);

// The noise table for the job's noise amount.
void BuildJobNoiseTable(int32_t amount);

}  // namespace zk350
