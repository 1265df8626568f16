/*
 * Keeps the one job record and refills it from the plugin settings block. A rebuild resets the
 * status, counters and sizes, stamps the start tick, copies the print options and then passes the
 * record to SetJobChannelCount.
 */
#include "Drivers/Plugin/JobSettings.h"

#include <chrono>
#include <cstring>

#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350 {

TJobSettings JobSettings{};

uint32_t TickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Wraps after 2^32 ms, about 49.7 days, so take elapsed time as an unsigned 32-bit difference.
    return static_cast<uint32_t>(ms);
}

namespace {
// A block from outside may hold any resolution; the products wrap like the 32-bit original.
int32_t WrappedProduct(int32_t a, int32_t b) {
    // The 64-bit product cannot overflow; the cast keeps its low 32 bits: 20,000,000 x 210 =
    // 4,200,000,000 becomes -94,967,296.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * b));
}
}  // namespace

void BuildJobSettings(TJobSettings& Job) {
    const TPluginSettings& s = PluginSettings;
    Job.Status = 0;
    Job.StartTick = TickCount();
    Job.PageNumber = 0;
    Job.BytesSent = 0;
    Job.CurrentRow = 0;
    WriteShortString(Job.StageText, StageInitializing);
    Job.XDpi = s.XDpi;
    Job.YDpi = s.YDpi;
    Job.XDpiTimes210 = WrappedProduct(s.XDpi, 210);
    Job.YDpiTimes297 = WrappedProduct(s.YDpi, 297);
    Job.SourceWidth = 0;
    Job.SourceHeight = 0;
    Job.OutputWidth = 0;
    Job.OutputHeight = 0;
    Job.Spare = 0;
    Job.FixedOne = 1;
    Job.FixedZero = 0;
    Job.InkSet = s.InkSet;
    Job.ChannelCount = 4;
    Job.InputMode = 1;
    Job.DotStyle = s.DotStyle;
    Job.Passes = s.Passes;
    Job.DotSizeFlag = 1;
    Job.ErrorDiffusion = s.DitherType == 0 ? 1 : 0;
    Job.NoiseAmount = s.NoiseAmount;
    Job.DitherType = s.DitherType;
    std::memcpy(Job.ScreenAngles, s.ScreenAngles, sizeof Job.ScreenAngles);
    Job.Copies = 1;
    Job.QueueIndex = s.QueueIndex;
    std::memcpy(Job.OutputFile, s.OutputFile, sizeof Job.OutputFile);
    // Comes last, so the record it gets already holds InkSet and ChannelCount 4.
    SetJobChannelCount(Job);
}

}  // namespace zk350
