// The spooler's print-file output and printer list (no CUPS server needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Spooler.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

class PrintFile : public ::testing::Test {
protected:
    void SetUp() override { folder = test::MakeTempFolder("printfile"); }
    std::string folder;
    TCupsSpoolSink sink;
};

TEST_F(PrintFile, BytesGoToTheFileWithNormalPermissions) {
    const std::string path = folder + "job.prn";
    std::ofstream(path) << "old contents that must go";
    ::chmod(path.c_str(), 0600);
    const mode_t old = ::umask(022);
    ASSERT_TRUE(sink.Open("no-such-queue", "Doc", path)) << sink.ErrorText();
    ASSERT_TRUE(sink.Open("no-such-queue", "Doc", folder + "new.prn")) << sink.ErrorText();
    ::umask(old);
    EXPECT_TRUE(sink.Write("\x1b*b", 3));
    EXPECT_TRUE(sink.Write("", 0));
    EXPECT_TRUE(sink.Write(std::string(70000, 'x').data(), 70000));
    EXPECT_EQ(sink.JobId(), 0);
    EXPECT_TRUE(sink.Close());
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(test::ReadFileText(folder + "new.prn"), "\x1b*b" + std::string(70000, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "new.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Reopening the first file (then left for the second) emptied it.
    EXPECT_EQ(test::ReadFileText(path), "");
    EXPECT_FALSE(sink.Write("x", 1));
}

TEST_F(PrintFile, OnlyARegularFileIsWrittenAndLinksAreNotFollowed) {
    const std::string target = folder + "precious.txt";
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, folder + "link.prn");
    ASSERT_EQ(::mkfifo((folder + "pipe.prn").c_str(), 0600), 0);
    for (const std::string path : {folder + "link.prn", folder + "pipe.prn", folder, std::string("/dev/null"),
                                   folder + "missing/job.prn"}) {
        EXPECT_FALSE(sink.Open("", "Doc", path)) << path;
        EXPECT_FALSE(sink.IsOpen());
        EXPECT_FALSE(sink.ErrorText().empty());
    }
    EXPECT_EQ(test::ReadFileText(target), "keep me");
}

TEST_F(PrintFile, AbortLeavesWhatWasWritten) {
    ASSERT_TRUE(sink.Open("", "Doc", folder + "part.prn"));
    ASSERT_TRUE(sink.Write("abc", 3));
    sink.Abort();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(test::ReadFileText(folder + "part.prn"), "abc");
}

TEST(PrinterList, IndexDefaultAndNamesWithoutRegardToCase) {
    ScopedPrinterList list{{{"Alpha", false}, {"beta_Queue", true}}};
    EXPECT_EQ(PrinterNameAt(0), "Alpha");
    EXPECT_EQ(PrinterNameAt(1), "beta_Queue");
    EXPECT_EQ(PrinterNameAt(-1), "beta_Queue");
    EXPECT_THROW(PrinterNameAt(2), std::runtime_error);
    EXPECT_THROW(PrinterNameAt(-2), std::runtime_error);
    EXPECT_EQ(FindPrinterNoCase("BETA_queue"), "beta_Queue");
    EXPECT_EQ(FindPrinterNoCase("beta"), "");
    EXPECT_EQ(FindPrinterNoCase(""), "");
}

TEST(PrinterList, WithoutAServerTheListIsEmpty) {
    // Points CUPS at a socket nobody listens on.
    const std::string folder = test::MakeTempFolder("nocups");
    setenv("CUPS_SERVER", (folder + "none.sock").c_str(), 1);
    EXPECT_TRUE(GetPrinterList().empty());
    EXPECT_THROW(PrinterNameAt(-1), std::runtime_error);
    TCupsSpoolSink sink;
    EXPECT_FALSE(sink.Open("queue", "Doc", ""));
    EXPECT_FALSE(sink.ErrorText().empty());
}

}  // namespace
}  // namespace zk350
