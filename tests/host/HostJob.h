// A host that runs whole ink-coded jobs through the built module, and checks the
// stream they produce against the test's own reader and screening model.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Drivers/Plugin/PluginObject.h"
#include "host/JobStreamReader.h"
#include "host/ModelJobBlock.h"
#include "support/TestEnvironment.h"

namespace zk350::test {

inline std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(s.size() + 1);
    t[0] = static_cast<uint8_t>(s.size());
    std::memcpy(t.data() + 1, s.data(), s.size());
    return t;
}

// One pixel of an RGB job (R, G, B) or of a Lab job (L x 2.55, a + 128, b + 128).
struct RgbPixel {
    uint8_t R, G, B;
};

class HostJob : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Valid) << ZK350_MODULE_PATH;
        module.Initialize_Plugin();
    }
    void TearDown() override { module.Finalize_Plugin(); }

    // Empties the user's table cache, so the next colour job builds its tables.
    void EmptyTableCache() { std::filesystem::remove_all(TableCacheFolder()); }
    static std::string TableCacheFolder() {
        return std::string(std::getenv("XDG_CACHE_HOME")) + "/Vestrel/";
    }
    // The files of the table cache.
    static std::vector<std::string> TableCacheFiles() {
        std::vector<std::string> files;
        if (std::filesystem::exists(TableCacheFolder()))
            for (const auto& e : std::filesystem::directory_iterator(TableCacheFolder()))
                files.push_back(e.path().string());
        return files;
    }

    // The block a host would send for the job.
    void Configure(const ModelJob& job, const std::string& outputFile, int32_t queueIndex = -1) {
        TPluginSettings block{};
        ASSERT_EQ(module.Get_Plugin_Data(&block), 2248);
        SetModelJobSettings(block, job, outputFile, queueIndex);
        module.Set_Plugin_Data(&block, sizeof block);
    }

    // Every row of the job's one page, each source row before the output rows
    // it makes; Fill(s, b1, b2, b3, modes) gives source row s.
    using RowFill = std::function<void(int, uint8_t*, uint8_t*, uint8_t*, uint8_t*)>;
    void SendRowsOf(const ModelJob& job, const RowFill& fill) {
        std::vector<uint8_t> b1(job.SourceWidth), b2(job.SourceWidth), b3(job.SourceWidth),
            modes(job.SourceWidth);
        int lastSource = -1;
        for (int r = 0; r < job.OutputHeight; ++r) {
            const int s = job.OutputHeight > 1
                              ? static_cast<int>(int64_t{job.SourceHeight - 1} * r /
                                                 (job.OutputHeight - 1))
                              : 0;
            if (s != lastSource) {
                fill(s, b1.data(), b2.data(), b3.data(), modes.data());
                ASSERT_EQ(module.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                                 job.SourceWidth, job.OutputWidth, -1),
                          0);
                lastSource = s;
            }
            ASSERT_EQ(module.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                             job.SourceWidth, job.OutputWidth, r),
                      0)
                << "row " << r;
            ASSERT_EQ(module.Plugin_Status(), 0);
        }
    }

    // The rows of an ink-coded job.
    void SendRows(const ModelJob& job) {
        SendRowsOf(job, [&](int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* modes) {
            for (int x = 0; x < job.SourceWidth; ++x) {
                const InkPixel p = job.Image(x, s);
                b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
            }
        });
    }

    // Prepare (input mode 5: ink-coded pixels), open, document and its one page.
    void StartJob(const ModelJob& job, int32_t mode = 5) {
        const auto name = Text("ink ramps");
        ASSERT_EQ(module.Prepare_PrintJob(job.SourceWidth, job.SourceHeight, job.OutputWidth,
                                          job.OutputHeight, mode, name.data()),
                  0);
        ASSERT_EQ(module.Plugin_OpenPrinter(), 0);
        ASSERT_EQ(module.Plugin_StartDoc(name.data()), 0);
        ASSERT_EQ(module.Plugin_StartPage(1), 0);
    }

    // Page end, document end, close (after which the status is `endStatus`;
    // 2: the job failed), finalize.
    void EndJob(int32_t endStatus = 1) {
        module.Plugin_EndPage();
        module.Plugin_EndDoc();
        module.Plugin_ClosePrinter();
        EXPECT_EQ(module.Plugin_Status(), endStatus);
        module.Finalize_PrintJob();
    }

    // Prepare, open, document, one page of rows in the host's order, close,
    // finalize; the status after the close is `endStatus` (2: the job failed).
    void Run(const ModelJob& job, int32_t endStatus = 1) {
        StartJob(job);
        if (HasFatalFailure()) return;
        SendRows(job);
        if (HasFatalFailure()) return;
        EndJob(endStatus);
    }

    // The same for a job of RGB (mode 1) or Lab (mode 2) rows: buffers 1 to 3
    // hold blue, green, red or L, a, b.
    void RunColour(const ModelJob& job, int32_t mode,
                   const std::function<RgbPixel(int, int)>& image) {
        StartJob(job, mode);
        if (HasFatalFailure()) return;
        SendRowsOf(job, [&](int s, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t*) {
            for (int x = 0; x < job.SourceWidth; ++x) {
                const RgbPixel p = image(x, s);
                if (mode == 2) b1[x] = p.R, b2[x] = p.G, b3[x] = p.B;
                else b1[x] = p.B, b2[x] = p.G, b3[x] = p.R;
            }
        });
        if (HasFatalFailure()) return;
        EndJob();
    }

    // The block's profile path (a full path, or a bare name in the profile folder).
    void UseProfile(const std::string& path) {
        TPluginSettings block{};
        module.Get_Plugin_Data(&block);
        block.ProfilePath[0] = static_cast<uint8_t>(path.size());
        std::memcpy(block.ProfilePath + 1, path.data(), path.size());
        module.Set_Plugin_Data(&block, sizeof block);
    }

    static void ExpectStream(const Bytes& stream, const ModelJob& job) {
        const InkSetModel set = InkSetOf(job.InkSet);
        const int bits = BitsOf(job);
        DecodedStream d;
        ASSERT_NO_THROW(d = DecodeStream(stream, set.Planes, job.OutputWidth, bits,
                                               job.OutputHeight));
        EXPECT_EQ(d.Header, JobHeader(720, job.OutputWidth, job.OutputHeight, false, 1, true));
        EXPECT_EQ(d.Trailer, kTrailer);
        const DotImage expected = ExpectedDots(job);
        ASSERT_EQ(d.Rows.size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r)
            for (int p = 0; p < set.Planes; ++p)
                ASSERT_EQ(d.Rows[r][p], expected[r][p])
                    << "ink set " << job.InkSet << " dot style " << job.DotStyle << " method "
                    << job.DitherType << ": row " << r << " plane " << p;
    }

    TPluginObject module{ZK350_MODULE_PATH};
};

// A ramp of black along the row and a ramp of cyan down the page.
inline InkPixel Ramps(int x, int y) {
    if (y % 2 == 0) return {static_cast<uint8_t>(x * 255 / 299), 0, 0, 1};
    return {static_cast<uint8_t>(y * 255 / 39), 0, 0, 0x02};
}

}  // namespace zk350::test
