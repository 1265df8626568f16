#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Platform/WholeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Every writer that goes through the whole-file writer (the ini files, the
// ink bitmaps, the legend, the spot lists) keeps the old file when a write
// is cut short, and says so.
TEST(WholeFile, AWriteCutShortLeavesTheOldFileAndNamesIt) {
    const std::string path = test::MakeTempFolder("whole-file") + "list.ini";
    test::WriteFileText(path, "old\n");
    const std::string big(4096, 'x');
    {
        test::FileSizeLimit limit(1024);
        try {
            WriteWholeFile(path, big, "the legend ");
            ADD_FAILURE() << "a write past the limit was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write the legend " + path + ": ", 0), 0u)
                << e.what();
        }
    }
    EXPECT_EQ(test::ReadFileText(path), "old\n");
    WriteWholeFile(path, "new\n");
    EXPECT_EQ(test::ReadFileText(path), "new\n");
}

}  // namespace
}  // namespace zk350
