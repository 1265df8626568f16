/*
 * Checks the small platform helpers: fixed-size text fields, the guard around exported calls,
 * message boxes with no screen, file kinds, and the finding and making of folders. Tests that
 * touch the disk work in a folder from MakeTempFolder, whose path is used as a prefix and so has
 * to end in a slash. Some helpers report failure by a value (false, an empty text), others by
 * std::runtime_error, and the tests pin down which. Folder modes are read back through ModeOf, so
 * a call that returns the right path but leaves the wrong mode still fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/RegularFile.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

TEST(ShortString, LengthByteIsClampedToTheField) {
    uint8_t field[21] = {};
    WriteShortString(field, "Quarnel_ZK350_and_a_long_tail");
    // Byte 0 holds the length, which leaves 20 of the 21 bytes for text, so the 29 characters are
    // cut to 20.
    EXPECT_EQ(field[0], 20);
    EXPECT_EQ(ReadShortString(field), "Quarnel_ZK350_and_a_");
    field[0] = 200;  // a foreign block may claim more than the field holds
    EXPECT_EQ(ReadShortString(field).size(), 20u);
    // The pointer form takes the field size as an argument; null reads as an empty text whatever
    // size is given.
    EXPECT_EQ(ReadShortString(nullptr, 10), "");
}

TEST(ShortString, WritingClearsTheRestAndReadingChangesNothing) {
    // A shorter text over a longer one leaves the same bytes as on a clean field.
    for (const char* text : {"", "ab", "UNTITLED"}) {
        uint8_t clean[21] = {};
        uint8_t used[21];
        // Starts from bytes that are not zero, so any byte the writes leave alone differs from the
        // clean field in the memcmp.
        std::memset(used, 0xA5, sizeof used);
        WriteShortString(used, "a much longer old text");
        WriteShortString(used, text);
        WriteShortString(clean, text);
        EXPECT_EQ(std::memcmp(used, clean, sizeof used), 0) << text;
    }
    // A foreign field's bytes after its length stay as they are when read.
    uint8_t foreign[8] = {2, 'o', 'k', 'x', 'y', 'z', 1, 2};
    const std::vector<uint8_t> before(foreign, foreign + sizeof foreign);
    EXPECT_EQ(ReadShortString(foreign), "ok");
    EXPECT_EQ(std::vector<uint8_t>(foreign, foreign + sizeof foreign), before);
}

TEST(ExportBarrier, FailureIsShownAndTheFailureValueReturned) {
    ScopedMessageResponder responder;
    // The return type is spelled out because a body that only throws would be deduced as void and
    // could not stand for an int result.
    const int r = Guarded("Prepare_PrintJob", 1, []() -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(r, 1);
    // A thrown int carries no text, hence the fixed "Unknown failure" below; the void form needs
    // no failure value.
    Guarded("Plugin_EndDoc", [] { throw 42; });
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "boom");
    EXPECT_EQ(responder.Messages()[0].caption, "Prepare_PrintJob");
    EXPECT_EQ(responder.Messages()[1].text, "Unknown failure");
    EXPECT_EQ(Guarded("x", 0, [] { return 7; }), 7);
}

TEST(MessageBox, HeadlessTakesTheDefaultButton) {
    EXPECT_EQ(ShowMessage("Go on?", "Question", MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(ShowMessage("Failed", "", MsgButtons::AbortRetry), MsgResult::Abort);
    // From here to the end of the scope the responder answers instead of the default button.
    ScopedMessageResponder no([](const MessageRequest&) { return MsgResult::No; });
    EXPECT_EQ(ShowMessage("Go on?", "Question", MsgButtons::YesNo), MsgResult::No);
}

TEST(RegularFile, FilesAndLinksToThemOnly) {
    const std::string folder = test::MakeTempFolder("kinds");
    test::WriteFileText(folder + "file", "12345");
    test::WriteFileText(folder + "empty", "");
    ASSERT_EQ(::symlink((folder + "file").c_str(), (folder + "link").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "gone").c_str(), (folder + "dangling").c_str()), 0);
    ASSERT_EQ(::symlink(folder.c_str(), (folder + "folderlink").c_str()), 0);
    // Opening a fifo for reading normally waits for a writer, so a check that simply opened the
    // path could hang here.
    ASSERT_EQ(::mkfifo((folder + "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        bool regular;
        int64_t size;
    } cases[] = {
        {folder + "file", true, 5},     {folder + "empty", true, 0},
        {folder + "link", true, 5},     {folder + "dangling", false, -1},
        {folder, false, -1},            {folder + "folderlink", false, -1},
        {folder + "fifo", false, -1},   {"/dev/null", false, -1},
        {folder + "missing", false, -1}, {"", false, -1},
    };
    for (const auto& c : cases) {
        // Starts at -1, which the refused cases expect to find afterwards; an empty file must give
        // 0 instead.
        int64_t size = -1;
        EXPECT_EQ(IsRegularFile(c.path, &size), c.regular) << c.path;
        EXPECT_EQ(size, c.size) << c.path;
    }
}

TEST(Paths, FoldersAndCaseInsensitiveLookup) {
    const std::string dir = test::MakeTempFolder("paths");
    std::ofstream(dir + "ZK350720x720.dmx") << "x";
    EXPECT_EQ(FindFileNoCase(dir, "zk350720X720.DMX"), "ZK350720x720.dmx");
    EXPECT_EQ(FindFileNoCase(dir, "missing.dmx"), "");
    // A name with folder parts finds nothing: the lookup stays inside the given folder.
    EXPECT_EQ(FindFileNoCase(dir, "../paths/ZK350720x720.dmx"), "");
    EXPECT_EQ(ResolveNoCase(dir, "zk350720x720.DMX"), dir + "ZK350720x720.dmx");
    EXPECT_TRUE(HasFolderPart("C:\\x\\y.icc"));
    EXPECT_TRUE(HasFolderPart("a/b.icc"));
    EXPECT_FALSE(HasFolderPart("b.icc"));
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    // The value is set without a slash at its end, and HostFolder has to add it.
    setenv("ZK350_HOST_FOLDER", "/opt/rip", 1);
    EXPECT_EQ(HostFolder(), "/opt/rip/");
    unsetenv("ZK350_HOST_FOLDER");
    EXPECT_EQ(HostFolder().back(), '/');
    EXPECT_EQ(WindowsFolder(), test::TestRoot() + "config/Vestrel/");
}

// Uses lstat, so a link is judged itself and not its target. The mask keeps the set-id and sticky
// bits, so a stray one breaks a comparison with 0700. A path that cannot be read gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Paths, PrivateFolderIsMadeAndTightened) {
    const std::string dir = test::MakeTempFolder("private");
    EXPECT_EQ(EnsurePrivateFolder(dir + "a/b"), dir + "a/b/");
    EXPECT_EQ(ModeOf(dir + "a/b"), 0700u);
    ::chmod((dir + "a/b").c_str(), 0755);
    // The folder now exists with 0755; the call must bring it back to 0700, and a slash already at
    // the end is not doubled.
    EXPECT_EQ(EnsurePrivateFolder(dir + "a/b/"), dir + "a/b/");
    EXPECT_EQ(ModeOf(dir + "a/b"), 0700u);
}

TEST(Paths, PrivateFolderRefusesWhatIsNotTheUsersOwnFolder) {
    const std::string dir = test::MakeTempFolder("refused");
    const std::string target = dir + "target";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    // The umask can take bits away from the mode given to mkdir; chmod sets exactly the 0755
    // compared at the end.
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(target.c_str(), (dir + "link").c_str()), 0);
    std::ofstream(dir + "file") << "x";
    // Another user's folder: as root, one handed to "nobody" (where the
    // system lets root give folders away); otherwise the root folder.
    std::vector<std::string> refused = {dir + "link", dir + "link/", dir + "file"};
    std::string foreign = "/";
    if (::geteuid() == 0) {
        foreign = dir + "foreign";
        ASSERT_EQ(::mkdir(foreign.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(foreign.c_str(), 0755), 0);
        // Where the owner cannot be changed, the empty name drops this case from the test.
        if (::chown(foreign.c_str(), 65534, 65534) != 0) foreign.clear();
    }
    if (!foreign.empty()) refused.push_back(foreign);
    const mode_t foreignMode = foreign.empty() ? 0 : ModeOf(foreign);
    // The slash in "link/" makes the system follow the link, so that spelling must be refused as
    // well as the bare one.
    for (const std::string& path : refused) {
        EXPECT_THROW(EnsurePrivateFolder(path), std::runtime_error) << path;
    }
    // Nothing was changed through the link or on the foreign folder.
    EXPECT_EQ(ModeOf(target), 0755u);
    if (!foreign.empty()) EXPECT_EQ(ModeOf(foreign), foreignMode);
}

TEST(Paths, TemporaryFolderIsPrivateAndNotTheSharedOne) {
    const std::string shared = test::TestRoot() + "tmp/";  // TMPDIR of the tests
    const std::string mine = shared + "Vestrel-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(TempFolder(), mine);
    EXPECT_EQ(ModeOf(mine), 0700u);
    // A link planted under that name is refused.
    std::filesystem::remove(mine);
    // The link's name is given without its last slash, since a link cannot be created under a name
    // that ends in one.
    ASSERT_EQ(::symlink(shared.c_str(), mine.substr(0, mine.size() - 1).c_str()), 0);
    EXPECT_THROW(TempFolder(), std::runtime_error);
}

}  // namespace
}  // namespace zk350
