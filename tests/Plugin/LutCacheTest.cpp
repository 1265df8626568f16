// The table cache: its hash and names, the private folder, the free-space
// rule, reading and replacing cache files, and "Flush Cache".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Drivers/Plugin/LutCache.h"
#include "Platform/MessageBox.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Links, folders and leftover temporaries count as entries too. A missing folder makes the
// iterator throw, so the cache folder has to exist before the call.
int EntryCount(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// A cache home of its own per test, restored afterwards.
class LutCache : public ::testing::Test {
protected:
    // The folder name is built here but the folder is not made; the first call for its name or
    // path does that. An unset variable is remembered as an empty string.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) savedHome_ = old;
        home = test::MakeTempFolder("cache");
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
        folder = home + "Vestrel/";
    }
    void TearDown() override {
        ::setenv("XDG_CACHE_HOME", savedHome_.c_str(), 1);
        // The probe is a global that the free-space test replaces, so the real one goes back after
        // each test.
        CacheFreeSpaceProbe = FileSystemFreeSpace;
    }
    // The pointers stay good while the tables are neither resized nor destroyed. Used as
    // Pointers(x).data(), the returned vector lives until the end of that full expression, which
    // covers the call it is passed to.
    static std::vector<uint8_t*> Pointers(std::vector<std::vector<uint8_t>>& tables) {
        std::vector<uint8_t*> p;
        for (auto& t : tables) p.push_back(t.data());
        return p;
    }

    std::string home, folder;

private:
    std::string savedHome_;
};

TEST_F(LutCache, HashAndFileName) {
    // Each step is hash x 131 + byte: 97, then 97 x 131 + 98 = 12805, then 12805 x 131 + 99 =
    // 1677554.
    EXPECT_EQ(HashBytes("abc", 3, 0), 1677554u);
    EXPECT_EQ(HashBytes("", 0, 41), 41u);
    // Wraps round at 32 bits: 0xFFFFFFFF x 131 + 1 = -130 (mod 2^32).
    const uint8_t one = 1;
    EXPECT_EQ(HashBytes(&one, 1, 0xFFFFFFFFu), 0xFFFFFF7Eu);

    EXPECT_EQ(LutCacheFileName(1677554), folder + "~VS#001998F2.tmp");
    EXPECT_EQ(LutCacheFileName(0xABCDEF01u), folder + "~VS#ABCDEF01.tmp");
    struct stat st {};
    // Asking for a name above has already made the folder. lstat does not follow links, so a link
    // to a folder would fail the next check.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LutCache, AFolderThatIsNotPrivateIsNotUsed) {
    const std::string elsewhere = test::MakeTempFolder("elsewhere");
    struct Case {
        const char* what;
        void (*make)(const std::string& folder, const std::string& elsewhere);
    } cases[] = {
        {"a link to a folder", [](const std::string& f, const std::string& e) {
             // The trailing slash is cut off because the link itself needs a plain name.
             ASSERT_EQ(::symlink(e.c_str(), f.substr(0, f.size() - 1).c_str()), 0);
         }},
        {"a file", [](const std::string& f, const std::string&) {
             test::WriteFileText(f.substr(0, f.size() - 1), "x");
         }},
        {"a folder open to others", [](const std::string& f, const std::string&) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             // The mode given to mkdir is reduced by the umask, so chmod sets the exact bits.
             ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
         }},
        // Only where this user may give a folder away (root).
        {"a folder of another user", ::geteuid() != 0 ? nullptr
                                                      : +[](const std::string& f, const std::string&) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        if (!c.make) continue;
        const std::string h = test::MakeTempFolder(std::string("home-") + c.what);
        ::setenv("XDG_CACHE_HOME", h.c_str(), 1);
        c.make(h + "Vestrel/", elsewhere);
        // A refused folder gives an empty path, an empty file name and "no space", so each of the
        // three answers tells a caller not to cache.
        EXPECT_EQ(LutCacheFolder(), "") << c.what;
        EXPECT_EQ(LutCacheFileName(1), "") << c.what;
        EXPECT_FALSE(HasCacheDiskSpace()) << c.what;
    }
}

TEST_F(LutCache, FreeSpaceMustExceedTheThreshold) {
    // Static, so that the lambda can use both without a capture.
    static uint64_t probeFree = 0;
    static bool probeWorks = true;
    CacheFreeSpaceProbe = [](const std::string&, uint64_t& free) {
        free = probeFree;
        return probeWorks;
    };
    // The threshold is 500 x 1024 x 1024 = 524288000 bytes: exactly that much is too little, one
    // byte more is enough. In the last case the probe fails, and its large figure must not count.
    struct Case {
        uint64_t free;
        bool works, enough;
    } cases[] = {{524288000, true, false}, {524288001, true, true}, {0, true, false},
                 {uint64_t{1} << 40, true, true}, {uint64_t{1} << 40, false, false}};
    for (const Case& c : cases) {
        probeFree = c.free;
        probeWorks = c.works;
        EXPECT_EQ(HasCacheDiskSpace(), c.enough) << c.free << (c.works ? "" : " (unreadable)");
    }
    // The real probe measures the cache folder's own file system.
    uint64_t free = 0;
    EXPECT_TRUE(FileSystemFreeSpace(LutCacheFolder(), free));
    EXPECT_GT(free, 0u);
}

TEST_F(LutCache, TablesGoThroughAFileAndBack) {
    std::vector<std::vector<uint8_t>> out(3, std::vector<uint8_t>(100));
    // The values wrap at 256, yet the three tables differ at each index, so tables read back in
    // the wrong order would show.
    for (size_t t = 0; t < out.size(); ++t)
        for (size_t i = 0; i < 100; ++i) out[t][i] = static_cast<uint8_t>(t * 100 + i);
    const std::string name = LutCacheFileName(7);
    WriteLutCacheFile(name, Pointers(out).data(), 3, 100);
    // 3 x 100 bytes: the file holds the tables and no header.
    EXPECT_EQ(test::ReadFileBytes(name).size(), 300u);

    std::vector<std::vector<uint8_t>> in(3, std::vector<uint8_t>(100));
    ASSERT_TRUE(ReadLutCacheFile(name, Pointers(in).data(), 3, 100));
    EXPECT_EQ(in, out);
    // Any other count of tables is a file of the wrong size.
    EXPECT_FALSE(ReadLutCacheFile(name, Pointers(in).data(), 2, 100));
    EXPECT_FALSE(ReadLutCacheFile(folder + "~VS#00000008.tmp", Pointers(in).data(), 3, 100));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(EntryCount(folder), 1);
}

TEST_F(LutCache, OnlyOurOwnRegularFilesAreRead) {
    std::vector<std::vector<uint8_t>> tables(1, std::vector<uint8_t>(64, 9));
    const std::string name = LutCacheFileName(42);
    const std::string planted = test::MakeTempFolder("planted") + "tables";
    // The target has the right size, 64 bytes, so the size check cannot be what refuses the link.
    test::WriteFileText(planted, std::string(64, 'x'));

    ASSERT_EQ(::symlink(planted.c_str(), name.c_str()), 0);
    EXPECT_FALSE(ReadLutCacheFile(name, Pointers(tables).data(), 1, 64)) << "a link";
    // Replacing the link writes our file in its place and leaves the target alone.
    WriteLutCacheFile(name, Pointers(tables).data(), 1, 64);
    EXPECT_EQ(test::ReadFileText(planted), std::string(64, 'x'));
    EXPECT_TRUE(ReadLutCacheFile(name, Pointers(tables).data(), 1, 64));

    ASSERT_EQ(::unlink(name.c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // here instead of returning false.
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    EXPECT_FALSE(ReadLutCacheFile(name, Pointers(tables).data(), 1, 64)) << "a FIFO";
    ASSERT_EQ(::unlink(name.c_str()), 0);

    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
    EXPECT_FALSE(ReadLutCacheFile(name, Pointers(tables).data(), 1, 64)) << "a folder";
    // The finished temporary cannot be renamed over a folder, so the write throws. The one entry
    // counted below is that folder.
    EXPECT_THROW(WriteLutCacheFile(name, Pointers(tables).data(), 1, 64), std::runtime_error);
    EXPECT_EQ(EntryCount(folder), 1) << "a failed write leaves no temporary file";
}

TEST_F(LutCache, FlushDeletesTheCacheFilesAndCountsThem) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    FlushCacheCommand();
    EXPECT_TRUE(boxes.Messages().empty()) << "no folder, no message";

    // This call creates the folder, so the next flush has something to look through and reports
    // even a count of zero.
    ASSERT_FALSE(LutCacheFolder().empty());
    FlushCacheCommand();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "0 cached LUT files where deleted.");

    test::WriteFileText(folder + "~VS#00000001.tmp", "a");
    test::WriteFileText(folder + "~VS#ABCDEF01.tmp", "b");
    test::WriteFileText(folder + "notes.txt", "keep");
    test::WriteFileText(folder + "~VS#1.dat", "keep");
    // Its name fits the pattern, but a folder is not removed like a file, so it is counted as the
    // one failure. The two "keep" files each miss part of the pattern.
    ASSERT_EQ(::mkdir((folder + "~VS#folder.tmp").c_str(), 0700), 0);
    FlushCacheCommand();
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].text,
              "2 cached LUT files where deleted.\n1 cached LUT files could not be deleted.");
    EXPECT_EQ(test::ReadFileText(folder + "notes.txt"), "keep");
    EXPECT_EQ(test::ReadFileText(folder + "~VS#1.dat"), "keep");
    EXPECT_EQ(test::ReadFileText(folder + "~VS#00000001.tmp"), "");
}

TEST_F(LutCache, AWriteKilledHalfwayLeavesWhatFlushCacheRemoves) {
    // A child process killed by the file-size limit in the middle of writing,
    // as a build killed at the wrong moment.
    const std::string name = LutCacheFileName(0x1234ABCD);
    ASSERT_FALSE(name.empty());
    // The limit and the signal setting apply to the whole process, so they are confined to a
    // child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child wants to write 2 x 65536 bytes. Going past 4096 raises SIGXFSZ, whose default
        // action ends the process at once, with no cleanup or catch block run.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        std::vector<std::vector<uint8_t>> tables(2, std::vector<uint8_t>(65536, 1));
        try {
            WriteLutCacheFile(name, Pointers(tables).data(), 2, 65536);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed by the limit";
    EXPECT_FALSE(std::filesystem::exists(name)) << "never renamed into place";
    ASSERT_EQ(EntryCount(folder), 1) << "the temporary is left";

    // Never read as a cache file, and removed by "Flush Cache".
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().rfind("~VS#1234ABCD-", 0), 0u) << e.path();
    // The leftover's name starts like a cache file's, with a dash after the hash, and the flush
    // has to match that form as well.
    const TFlushResult flushed = FlushLutCache();
    EXPECT_EQ(flushed.Deleted, 1);
    EXPECT_EQ(EntryCount(folder), 0);
}

}  // namespace
}  // namespace zk350
