// RGB and Lab jobs through the built module: what they print, and the table
// cache that the second job with the same settings reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

// Magenta, cyan and white in grid steps that no remainder moves (multiples of
// 4 below 252, or 255), so a generic RGB job prints what the ink-coded job
// of the same amounts prints.
RgbPixel RgbRamps(int x, int y) {
    const auto v = static_cast<uint8_t>(4 * (x * 62 / 299));
    switch (y % 3) {
        case 0: return {255, v, 255};
        case 1: return {v, 255, 255};
        default: return {255, 255, 255};
    }
}

InkPixel InkRamps(int x, int y) {
    const auto a = static_cast<uint8_t>(255 - 4 * (x * 62 / 299));
    switch (y % 3) {
        case 0: return {a, 0, 0, 0x04};  // magenta
        case 1: return {a, 0, 0, 0x02};  // cyan
        default: return {0, 0, 0, 0};
    }
}

class ColourJob : public HostJob {
protected:
    void SetUp() override {
        HostJob::SetUp();
        EmptyTableCache();
        job.InkSet = 0;
        job.DitherType = 1;
        job.SourceWidth = 300;
        job.SourceHeight = 30;
        job.OutputWidth = 600;
        job.OutputHeight = 45;
        job.Image = InkRamps;
    }

    ModelJob job;
};

TEST_F(ColourJob, AnRgbJobWithoutAProfilePrintsItsGreyComponentInks) {
    const std::string folder = MakeTempFolder("rgb");
    Configure(job, folder + "ink.prn");
    Run(job);
    if (HasFatalFailure()) return;
    const Bytes reference = ReadFileBytes(folder + "ink.prn");
    ExpectStream(reference, job);

    Configure(job, folder + "rgb.prn");
    RunColour(job, 1, RgbRamps);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadFileBytes(folder + "rgb.prn") == reference)
        << "the RGB job prints other dots than its ink-coded twin";

    // Its tables went into the cache; the next job reads them from there: a
    // file marked to print cyan everywhere prints so.
    const auto files = TableCacheFiles();
    ASSERT_EQ(files.size(), 1u);
    Bytes tables = ReadFileBytes(files[0]);
    ASSERT_EQ(tables.size(), 4u * 274625);
    std::fill(tables.begin() + 274625, tables.begin() + 2 * 274625, uint8_t{0});
    WriteFileText(files[0], std::string(tables.begin(), tables.end()));
    Configure(job, folder + "marked.prn");
    RunColour(job, 1, RgbRamps);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(ReadFileBytes(folder + "marked.prn") == reference);
    ModelJob cyan = job;
    cyan.Image = [](int x, int y) {
        const InkPixel p = InkRamps(x, y);
        if (y % 3 == 2) return InkPixel{0, 0, 0, 0};  // paper white is fixed after the read
        return y % 3 == 0 ? InkPixel{255, p.V1, 0, 0x06} : InkPixel{255, 0, 0, 0x02};
    };
    ExpectStream(ReadFileBytes(folder + "marked.prn"), cyan);
}

TEST_F(ColourJob, ALabJobPrints) {
    const std::string folder = MakeTempFolder("lab");
    Configure(job, folder + "lab.prn");
    RunColour(job, 2, [](int x, int) {
        return RgbPixel{static_cast<uint8_t>(x * 255 / 299), 128, 128};
    });
    if (HasFatalFailure()) return;
    DecodedStream d;
    const InkSetModel set = InkSetOf(job.InkSet);
    ASSERT_NO_THROW(d = DecodeStream(ReadFileBytes(folder + "lab.prn"), set.Planes,
                                     job.OutputWidth, 1, job.OutputHeight));
    EXPECT_EQ(d.Rows.size(), static_cast<size_t>(job.OutputHeight));
    EXPECT_EQ(TableCacheFiles().size(), 1u);
}

TEST_F(ColourJob, RgbAndLabJobsPrintThroughTheSampleProfile) {
    const std::string folder = MakeTempFolder("sample");
    // Left half paper white, right half black, in both encodings.
    const auto halves = [](bool lab) {
        return [lab](int x, int) {
            const bool dark = x >= 150;
            if (lab) return dark ? RgbPixel{0, 128, 128} : RgbPixel{255, 128, 128};
            return dark ? RgbPixel{0, 0, 0} : RgbPixel{255, 255, 255};
        };
    };
    for (int32_t mode : {1, 2}) {
        const std::string file = folder + "job" + std::to_string(mode) + ".prn";
        Configure(job, file);
        UseProfile(ZK350_SAMPLE_PROFILE);
        for (int run = 0; run < 2; ++run) {  // the second run reads the cache
            RunColour(job, mode, halves(mode == 2));
            if (HasFatalFailure()) return;
            DecodedStream d;
            ASSERT_NO_THROW(d = DecodeStream(ReadFileBytes(file), InkSetOf(0).Planes,
                                             job.OutputWidth, 1, job.OutputHeight));
            std::vector<int> paper(4), dark(4);
            for (const auto& row : d.Rows)
                for (int p = 0; p < 4; ++p)
                    for (int x = 0; x < job.OutputWidth; ++x)
                        (x < job.OutputWidth / 2 - 2 ? paper : dark)[p] += row[p][x] != 0;
            for (int p = 0; p < 4; ++p) EXPECT_EQ(paper[p], 0) << "mode " << mode << " plane " << p;
            EXPECT_GT(dark[0], job.OutputWidth / 2 * job.OutputHeight / 4) << "black, mode " << mode;
        }
    }
    EXPECT_EQ(TableCacheFiles().size(), 2u) << "one table file per input mode";
}

TEST_F(ColourJob, OtherInputModesAreRefused) {
    const auto name = Text("job");
    for (int32_t mode : {3, 4, 6, 100}) {
        EXPECT_EQ(module.Prepare_PrintJob(10, 10, 10, 10, mode, name.data()), 1) << mode;
        module.Finalize_PrintJob();
    }
}

}  // namespace
}  // namespace zk350::test
