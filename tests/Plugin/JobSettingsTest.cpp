/*
 * Checks how a job record is built from the global settings block. The record is first filled with
 * a marker byte and given a name and page counter, so the test can tell fields that are written
 * from those that are kept and from untouched padding. A second build on the same record then
 * tries other dither and ink settings and a resolution that overflows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

TEST(BuildJobSettings, FillsTheRecordFromTheBlock) {
    TPluginSettings s{};
    SetPrinterDefaults(s);
    s.XDpi = 360;
    s.YDpi = 720;
    s.InkSet = 3;
    s.DotStyle = 4;
    s.Passes = 2;
    s.DitherType = 2;
    s.NoiseAmount = 17;
    s.QueueIndex = 4;
    // Multiples of 7.5 are exact in binary, and the eight doubles make up the 64 bytes compared
    // below.
    for (int i = 0; i < 8; ++i) s.ScreenAngles[i] = 7.5 * i;
    WriteShortString(s.OutputFile, "/tmp/x.prn");
    PluginSettings = s;

    TJobSettings job;
    std::memset(&job, 0x5A, sizeof job);
    WriteShortString(job.JobName, "kept");
    job.PageCounter = 12;
    BuildJobSettings(job);

    EXPECT_EQ(job.Status, 0);
    EXPECT_EQ(ReadShortString(job.JobName), "kept");
    EXPECT_EQ(job.PageCounter, 12);
    EXPECT_EQ(job.PageNumber, 0);
    EXPECT_EQ(job.BytesSent, 0);
    EXPECT_EQ(job.CurrentRow, 0);
    EXPECT_EQ(ReadShortString(job.StageText), "Initializing Printjob...");
    EXPECT_EQ(job.XDpi, 360);
    EXPECT_EQ(job.YDpi, 720);
    EXPECT_EQ(job.XDpiTimes210, 360 * 210);
    EXPECT_EQ(job.YDpiTimes297, 720 * 297);
    EXPECT_EQ(job.SourceWidth, 0);
    EXPECT_EQ(job.SourceHeight, 0);
    EXPECT_EQ(job.OutputWidth, 0);
    EXPECT_EQ(job.OutputHeight, 0);
    EXPECT_EQ(job.Spare, 0);
    EXPECT_EQ(job.FixedOne, 1);
    EXPECT_EQ(job.FixedZero, 0);
    EXPECT_EQ(job.InkSet, 3);
    EXPECT_EQ(job.ChannelCount, 6);
    EXPECT_EQ(job.InputMode, 1);
    EXPECT_EQ(job.DotStyle, 4);
    EXPECT_EQ(job.Passes, 2);
    EXPECT_EQ(job.DotSizeFlag, 2);
    EXPECT_EQ(job.ErrorDiffusion, 0);
    EXPECT_EQ(job.NoiseAmount, 17);
    EXPECT_EQ(job.DitherType, 2);
    EXPECT_EQ(std::memcmp(job.ScreenAngles, s.ScreenAngles, 64), 0);
    EXPECT_EQ(job.Copies, 1);
    EXPECT_EQ(job.QueueIndex, 4);
    EXPECT_EQ(std::memcmp(job.OutputFile, s.OutputFile, 256), 0);
    // Padding is not written.
    EXPECT_EQ(job.Pad570[0], 0x5A);
    EXPECT_EQ(job.Pad940[3], 0x5A);

    // Dither type 0 turns error diffusion on, where type 2 left it off.
    PluginSettings.DitherType = 0;
    PluginSettings.InkSet = 2;  // six planes in the engine, four separated channels
    PluginSettings.XDpi = 0x7FFFFFFF;
    BuildJobSettings(job);
    EXPECT_EQ(job.ErrorDiffusion, 1);
    EXPECT_EQ(job.ChannelCount, 4);
    // The product wraps at 32 bits: 0x7FFFFFFF * 210 leaves -210. The expectation multiplies
    // unsigned numbers because signed overflow is undefined.
    EXPECT_EQ(job.XDpiTimes210, static_cast<int32_t>(0x7FFFFFFFu * 210u));
}

}  // namespace
}  // namespace zk350
