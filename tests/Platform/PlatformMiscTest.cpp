#include <gtest/gtest.h>

#include <fstream>

#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

TEST(ShortString, LengthByteIsClampedToTheField) {
    uint8_t field[21] = {};
    WriteShortString(field, "Quarnel_ZK350_and_a_long_tail");
    EXPECT_EQ(field[0], 20);
    EXPECT_EQ(ReadShortString(field), "Quarnel_ZK350_and_a_");
    field[0] = 200;  // a foreign block may claim more than the field holds
    EXPECT_EQ(ReadShortString(field).size(), 20u);
    EXPECT_EQ(ReadShortString(nullptr, 10), "");
}

TEST(ExportBarrier, FailureIsShownAndTheFailureValueReturned) {
    ScopedMessageResponder responder;
    const int r = Guarded("Prepare_PrintJob", 1, []() -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(r, 1);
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
    ScopedMessageResponder no([](const MessageRequest&) { return MsgResult::No; });
    EXPECT_EQ(ShowMessage("Go on?", "Question", MsgButtons::YesNo), MsgResult::No);
}

TEST(Paths, FoldersAndCaseInsensitiveLookup) {
    const std::string dir = test::MakeTempFolder("paths");
    std::ofstream(dir + "ZK350720x720.dmx") << "x";
    EXPECT_EQ(FindFileNoCase(dir, "zk350720X720.DMX"), "ZK350720x720.dmx");
    EXPECT_EQ(FindFileNoCase(dir, "missing.dmx"), "");
    EXPECT_EQ(FindFileNoCase(dir, "../paths/ZK350720x720.dmx"), "");
    EXPECT_EQ(ResolveNoCase(dir, "zk350720x720.DMX"), dir + "ZK350720x720.dmx");
    EXPECT_TRUE(HasFolderPart("C:\\x\\y.icc"));
    EXPECT_TRUE(HasFolderPart("a/b.icc"));
    EXPECT_FALSE(HasFolderPart("b.icc"));
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    setenv("ZK350_HOST_FOLDER", "/opt/rip", 1);
    EXPECT_EQ(HostFolder(), "/opt/rip/");
    unsetenv("ZK350_HOST_FOLDER");
    EXPECT_EQ(HostFolder().back(), '/');
    EXPECT_EQ(WindowsFolder(), test::TestRoot() + "config/Vestrel/");
}

}  // namespace
}  // namespace zk350
