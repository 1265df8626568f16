// Writes into profiles and the display file that the disk refuses part-way:
// each is reported and leaves the old file whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Platform/ShortString.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

TEST(FailedWrites, ProfileAndDisplayWritesReportTheFailureAndKeepTheFile) {
    TGMASettings set{};
    InitGMARecord(set);
    WriteShortString(set.Desc, "Mine");
    TMonitorSettings monitor;
    monitor.DESC = "Studio";
    TGamutGrid grid;
    AllocGamutCells(grid);
    ResetGamutGrid(grid, 30.0f);
    TGamutDescriptor boundary{20, 20, 12.0f, 0, &grid};

    // The writers capture set, monitor and boundary by reference, and boundary points at grid, so
    // these locals must outlive the loop.
    const struct {
        const char* what;
        std::function<void(const std::string&)> write;
    } writes[] = {
        {"GMA section", [&](const std::string& f) { WriteGMASection(set, "GMA_3", f); }},
        {"profile's own set", [&](const std::string& f) { WriteProfileGMA(f, set); }},
        {"display", [&](const std::string& f) { WriteMonitor(f, "MON_0", monitor); }},
        {"gamut boundary", [&](const std::string& f) { SaveGamutToIni(f, boundary); }},
    };
    // The 56 bytes of header lines gain 67-byte Cyan lines until 4096 is reached: 61 of them, 4143
    // bytes in all.
    std::string old = "; by hand\r\n[Search Info]\r\nPRN_Catagory=ZK350\r\n[Curves]\r\n";
    while (old.size() < 4096) old += "Cyan=" + std::string(60, '7') + "\r\n";
    for (const auto& w : writes) {
        // A new folder for each writer, so the listing below shows what that one write left.
        const std::string folder = test::MakeTempFolder("limit");
        const std::string file = folder + "p.icc";
        test::WriteFileText(file, old);
        {
            // The limit equals the old size, so a longer file cannot fit; it must end with this
            // block, before the write is repeated.
            test::FileSizeLimit limit(old.size());
            EXPECT_THROW(w.write(file), std::runtime_error) << w.what;
        }
        EXPECT_TRUE(test::ReadFileText(file) == old) << w.what;
        // A partly written temporary file left beside the profile would show up here.
        EXPECT_EQ(test::FolderListing(folder), std::vector<std::string>{"p.icc"}) << w.what;
        // Without the limit the same write goes through.
        w.write(file);
        // Growth past the old size shows that the write needed more than the limit allowed.
        EXPECT_GT(test::ReadFileText(file).size(), old.size()) << w.what;
    }
}

}  // namespace
}  // namespace zk350
