// The spooler's print-file output and printer list (no CUPS server needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cups/cups.h>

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
    std::ofstream(path) << "old contents";
    const mode_t old = ::umask(022);
    ASSERT_TRUE(sink.Open("no-such-queue", "Doc", path)) << sink.ErrorText();
    ASSERT_TRUE(sink.Open("no-such-queue", "Doc", folder + "new.prn")) << sink.ErrorText();
    ::umask(old);
    EXPECT_TRUE(sink.Write("\x1b*b", 3));
    EXPECT_TRUE(sink.Write("", 0));
    EXPECT_TRUE(sink.Write(std::string(70000, 'x').data(), 70000));
    EXPECT_EQ(sink.JobId(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "new.prn")) << "only a whole document shows";
    EXPECT_TRUE(sink.Close());
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(test::ReadFileText(folder + "new.prn"), "\x1b*b" + std::string(70000, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "new.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The first file, opened and then left for the second, is as it was.
    EXPECT_EQ(test::ReadFileText(path), "old contents");
    EXPECT_EQ(test::FolderListing(folder), (std::vector<std::string>{"job.prn", "new.prn"}));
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
        EXPECT_NE(sink.ErrorText().find(path), std::string::npos) << sink.ErrorText();
    }
    EXPECT_EQ(test::ReadFileText(target), "keep me");
    EXPECT_EQ(test::FolderListing(folder),
              (std::vector<std::string>{"link.prn", "pipe.prn", "precious.txt"}));
}

// A print file is replaced only by a document that was closed well; an aborted
// document, or one whose sink goes away open, leaves the old file (or none)
// and nothing else behind.
TEST_F(PrintFile, OnlyAWholeDocumentReplacesThePrintFile) {
    enum class End { Close, Abort, Destroy };
    for (const bool existed : {true, false}) {
        for (const End end : {End::Close, End::Abort, End::Destroy}) {
            const std::string dir = test::MakeTempFolder("replace");
            const std::string path = dir + "job.prn";
            if (existed) {
                std::ofstream(path) << "previous job";
                ::chmod(path.c_str(), 0640);
            }
            {
                TCupsSpoolSink s;
                ASSERT_TRUE(s.Open("", "Doc", path)) << s.ErrorText();
                ASSERT_TRUE(s.Write("new job", 7));
                if (end == End::Close) EXPECT_TRUE(s.Close()) << s.ErrorText();
                if (end == End::Abort) s.Abort();
                if (end != End::Destroy) EXPECT_FALSE(s.IsOpen());
            }
            const std::string label = std::string(existed ? "existing" : "new") + " file, end " +
                                      std::to_string(static_cast<int>(end));
            if (end == End::Close) {
                EXPECT_EQ(test::ReadFileText(path), "new job") << label;
                struct stat st {};
                ASSERT_EQ(::stat(path.c_str(), &st), 0);
                if (existed) EXPECT_EQ(st.st_mode & 0777, 0640u) << label;
            } else if (existed) {
                EXPECT_EQ(test::ReadFileText(path), "previous job") << label;
            } else {
                EXPECT_FALSE(std::filesystem::exists(path)) << label;
            }
            const std::vector<std::string> expected =
                existed || end == End::Close ? std::vector<std::string>{"job.prn"}
                                             : std::vector<std::string>{};
            EXPECT_EQ(test::FolderListing(dir), expected) << label;
        }
    }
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

// Points CUPS at a socket nobody listens on, for the life of the object.
class UnreachableServer {
public:
    UnreachableServer() : socket_(test::MakeTempFolder("nocups") + "none.sock") {
        cupsSetServer(socket_.c_str());
    }
    ~UnreachableServer() { cupsSetServer(nullptr); }  // back to the environment's
    const std::string& Socket() const { return socket_; }

private:
    std::string socket_;
};

// Without an answer there are no printers, and every text says why: the print
// server cannot be reached (never "No default printer").
TEST(PrinterList, WithoutAServerEveryTextSaysTheServerCannotBeReached) {
    UnreachableServer server;
    const std::string says = "The print server " + server.Socket() + " cannot be reached: ";
    EXPECT_TRUE(GetPrinterList().empty());
    EXPECT_EQ(PrintServerError().rfind(says, 0), 0u) << PrintServerError();
    EXPECT_GT(PrintServerError().size(), says.size()) << "CUPS's own text follows";
    for (int32_t index : {-1, 0, 3}) {
        try {
            PrinterNameAt(index);
            ADD_FAILURE() << "no failure for index " << index;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(says, 0), 0u) << e.what();
        }
    }
    TCupsSpoolSink sink;
    EXPECT_FALSE(sink.Open("queue", "Doc", ""));
    EXPECT_EQ(sink.ErrorText().rfind(says, 0), 0u) << sink.ErrorText();
    // A list that answers clears the text.
    ScopedPrinterList listed{{{"Office", true}}};
    EXPECT_EQ(PrinterNameAt(-1), "Office");
    EXPECT_EQ(PrintServerError(), "");
}

}  // namespace
}  // namespace zk350
