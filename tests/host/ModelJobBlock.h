// The settings block a host sends for a model job of JobStreamReader.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "host/JobStreamReader.h"
#include "zk350/plugin.h"

namespace zk350::test {

// The job's printer settings over `block`: black kept as black ("No BG")
// under a 400 % limit, all screen angles 0, no noise, 720 dpi, one pass.
inline void SetModelJobSettings(TPluginSettings& block, const ModelJob& job,
                                const std::string& outputFile, int32_t queueIndex = -1) {
    block.InkSet = job.InkSet;
    block.DotStyle = job.DotStyle;
    block.DitherType = job.DitherType;
    block.NoiseAmount = 0;
    for (double& a : block.ScreenAngles) a = 0;
    block.XDpi = block.YDpi = 720;
    block.Passes = 1;
    block.Unidirectional = 1;
    block.CutSheet = 0;
    block.Gcr = TGcrSettings{1.0, 0.5, 1.0, 0.0, 1020, 1};
    block.QueueIndex = queueIndex;
    const size_t n = outputFile.size() < 255 ? outputFile.size() : 255;
    std::memset(block.OutputFile, 0, sizeof block.OutputFile);
    block.OutputFile[0] = static_cast<uint8_t>(n);
    std::memcpy(block.OutputFile + 1, outputFile.data(), n);
}

}  // namespace zk350::test
