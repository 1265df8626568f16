// The spooler's print-file output and printer list (no CUPS server needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// A document written by a process that was killed leaves its temporary file;
// the next job to that print file removes it, and only such files: not one a
// running job holds, nor anything named otherwise.
TEST_F(PrintFile, ATemporaryLeftByAnEndedWriterGoesWithTheNextJob) {
    const std::string path = folder + "job.prn";
    std::ofstream(path) << "previous job";
    std::ofstream(folder + "precious.txt") << "keep me";
    const std::vector<std::string> stale = {".job.prn.0123abcd.part", ".job.prn.DEADBEEF.part"};
    const std::vector<std::string> kept = {
        ".job.prn.0123abc.part", ".job.prn.0123abcx.part", ".job.prn.0123abcd.part.bak",
        ".other.prn.0123abcd.part", "job.prn.0123abcd.part", ".job.prn.77777777.part",
        ".job.prn.88888888.part"};
    for (const std::string& name : stale) std::ofstream(folder + name) << std::string(1000, 'x');
    for (const std::string& name : kept) std::ofstream(folder + name) << "other";
    // One held by a job that still runs, one a link to somebody's file.
    const int held = ::open((folder + ".job.prn.77777777.part").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ::unlink((folder + ".job.prn.88888888.part").c_str());
    std::filesystem::create_symlink(folder + "precious.txt", folder + ".job.prn.88888888.part");

    ASSERT_TRUE(sink.Open("", "Doc", path)) << sink.ErrorText();
    // The new document's own temporary is held while it is written.
    std::vector<std::string> listing = test::FolderListing(folder);
    std::string own;
    for (const std::string& name : listing)
        if (name.rfind(".job.prn.", 0) == 0 &&
            std::find(kept.begin(), kept.end(), name) == kept.end())
            own = name;
    ASSERT_FALSE(own.empty());
    const int probe = ::open((folder + own).c_str(), O_RDONLY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "a second job leaves it alone";
    ::close(probe);
    ASSERT_TRUE(sink.Write("new job", 7));
    ASSERT_TRUE(sink.Close()) << sink.ErrorText();
    ::close(held);

    std::vector<std::string> expected = kept;
    expected.push_back("job.prn");
    expected.push_back("precious.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::FolderListing(folder), expected);
    EXPECT_EQ(test::ReadFileText(path), "new job");
    EXPECT_EQ(test::ReadFileText(folder + "precious.txt"), "keep me");
}

// A writer killed in the middle of its document, as a real process.
TEST_F(PrintFile, AKilledWritersDocumentIsRemovedByTheNextJob) {
    const std::string path = folder + "job.prn";
    std::ofstream(path) << "previous job";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TCupsSpoolSink writer;
        if (writer.Open("", "Doc", path)) writer.Write(std::string(100000, 'x').data(), 100000);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(test::FolderListing(folder).size(), 2u) << "the killed job's document is left";
    ASSERT_TRUE(sink.Open("", "Doc", path)) << sink.ErrorText();
    sink.Abort();
    EXPECT_EQ(test::FolderListing(folder), std::vector<std::string>{"job.prn"});
    EXPECT_EQ(test::ReadFileText(path), "previous job");
}

// Two jobs to one print file: the second's clean-up leaves the first's document.
TEST_F(PrintFile, AJobToTheSameFileLeavesARunningOneWhole) {
    const std::string path = folder + "job.prn";
    TCupsSpoolSink second;
    ASSERT_TRUE(sink.Open("", "Doc", path)) << sink.ErrorText();
    ASSERT_TRUE(sink.Write("first", 5));
    ASSERT_TRUE(second.Open("", "Doc", path)) << second.ErrorText();
    ASSERT_TRUE(second.Write("second", 6));
    EXPECT_TRUE(sink.Close()) << sink.ErrorText();
    EXPECT_EQ(test::ReadFileText(path), "first");
    EXPECT_TRUE(second.Close()) << second.ErrorText();
    EXPECT_EQ(test::ReadFileText(path), "second");
    EXPECT_EQ(test::FolderListing(folder), std::vector<std::string>{"job.prn"});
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

// Points CUPS at a server nobody answers at (by default a socket path with
// no socket), for the life of the object.
class UnreachableServer {
public:
    explicit UnreachableServer(std::string server = test::MakeTempFolder("nocups") + "none.sock")
        : socket_(std::move(server)) {
        cupsSetServer(socket_.c_str());
    }
    ~UnreachableServer() { cupsSetServer(nullptr); }  // back to the environment's
    const std::string& Socket() const { return socket_; }

private:
    std::string socket_;
};

// A socket that is bound and never listens, so every connection to its
// address is refused: a unix socket at a path, or TCP on a port of 127.0.0.1.
class DeafSocket {
public:
    explicit DeafSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
    }
    DeafSocket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~DeafSocket() { ::close(fd_); }
    DeafSocket(const DeafSocket&) = delete;
    DeafSocket& operator=(const DeafSocket&) = delete;
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// CUPS gives no reason of its own for a refused connection ("Bad file
// descriptor" after the printer list, "Host is down" after a connect): the
// texts name the system's reason for the server's address.
TEST(PrinterList, AnUnreachableServerIsNamedWithTheReasonItCannotBeReached) {
    const std::string folder = test::MakeTempFolder("deafcups");
    const DeafSocket deafPath(folder + "deaf.sock");
    const DeafSocket deafPort;
    struct Case {
        std::string server, shownAs, reason;
    } cases[] = {
        {folder + "none.sock", folder + "none.sock", std::strerror(ENOENT)},
        {folder + "deaf.sock", folder + "deaf.sock", std::strerror(ECONNREFUSED)},
        {"127.0.0.1:" + std::to_string(deafPort.Port()), "127.0.0.1", std::strerror(ECONNREFUSED)},
    };
    for (const Case& c : cases) {
        UnreachableServer server(c.server);
        const std::string says = "The print server " + c.shownAs + " cannot be reached: " + c.reason;
        EXPECT_TRUE(GetPrinterList().empty()) << c.server;
        EXPECT_EQ(PrintServerError(), says);
        try {
            PrinterNameAt(-1);
            ADD_FAILURE() << "no failure for " << c.server;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), says);
        }
        TCupsSpoolSink sink;
        EXPECT_FALSE(sink.Open("queue", "Doc", ""));
        EXPECT_EQ(sink.ErrorText(), says);
    }
}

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
