/*
 * Drives file choices and the clipboard without a user. A ScopedMessageResponder holds queued
 * answers that ChooseFile uses up in order, and records what was asked, so a test can check both
 * the returned path and the questions behind it. The clipboard tests use the same free functions
 * twice, first with a ScopedClipboard in place and then on the application's own clipboard.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// The folder must end in a separator, because the tests append file names to it directly.
FileChoice SaveList(const std::string& folder) {
    FileChoice c;
    c.save = true;
    c.title = "Save Gamut Mapping Windows";
    c.folder = folder;
    c.filters = "Gamut Mapping Windows (*.gmw)|*.gmw";
    c.defaultSuffix = "gmw";
    return c;
}

TEST(FileChoice, AnsweredFromTheQueueWithSuffixAndOverwriteQuestion) {
    const std::string folder = test::MakeTempFolder("choice");
    test::WriteFileText(folder + "old.gmw", "x");
    ScopedMessageResponder answers;
    // Seven answers serve five calls: the two choices of "old" each take a second answer for the
    // overwrite question.
    answers.ThenChoose(folder + "list")           // no suffix: one is added
        .ThenChoose(folder + "list.txt")          // a suffix of its own stays
        .ThenChoose(folder + "old").Then(MsgResult::No)   // replacing refused
        .ThenChoose(folder + "old").Then(MsgResult::Yes)  // replacing agreed
        .Then(MsgResult::Cancel);
    EXPECT_EQ(ChooseFile(SaveList(folder)), folder + "list.gmw");
    EXPECT_EQ(ChooseFile(SaveList(folder)), folder + "list.txt");
    // Refusing to replace returns an empty path, just like cancelling, and the dialog is not
    // offered again within the same call.
    EXPECT_EQ(ChooseFile(SaveList(folder)), "");
    EXPECT_EQ(ChooseFile(SaveList(folder)), folder + "old.gmw");
    EXPECT_EQ(ChooseFile(SaveList(folder)), "");
    EXPECT_EQ(answers.PendingAnswers(), 0u);

    const auto& seen = answers.Messages();
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].kind, MsgKind::FileChoice);
    EXPECT_TRUE(seen[0].file.save);
    EXPECT_EQ(seen[0].file.folder, folder);
    EXPECT_EQ(seen[0].file.filters, "Gamut Mapping Windows (*.gmw)|*.gmw");
    EXPECT_EQ(seen[0].caption, "Save Gamut Mapping Windows");
    // Entries 0 to 2 are the first three choices, so entry 3 is the first overwrite question. It
    // names old.gmw although "old" was chosen: the suffix is added before the file is looked for.
    EXPECT_EQ(seen[3].kind, MsgKind::Message);
    EXPECT_EQ(seen[3].buttons, MsgButtons::YesNo);
    EXPECT_EQ(seen[3].text, "old.gmw already exists.\rDo you want to replace it?");
}

TEST(FileChoice, OpenChoiceNeverAsksAndNobodyAnsweringCancels) {
    const std::string folder = test::MakeTempFolder("choice");
    test::WriteFileText(folder + "a.gmw", "x");
    FileChoice open = SaveList(folder);
    open.save = false;
    {
        ScopedMessageResponder answers;
        answers.ThenChoose(folder + "a.gmw");
        EXPECT_EQ(ChooseFile(open), folder + "a.gmw");
        EXPECT_EQ(ChooseFile(open), "");  // the queue is empty
        // The request that met an empty queue is recorded too, hence 2.
        EXPECT_EQ(answers.Messages().size(), 2u);
    }
    // Without a responder and without a screen the choice is cancelled.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChooseFile(open), "");
    // The cancelled choice leaves its title on stderr, so an unattended run shows which dialog
    // went unanswered.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Save Gamut Mapping Windows"),
              std::string::npos);
}

TEST(Clipboard, TextsAndPicturesReplaceEachOther) {
    ScopedClipboard clipboard;
    EXPECT_TRUE(ClipboardImage().isNull());
    SetClipboardText("J 50.0000");
    EXPECT_EQ(ClipboardText(), "J 50.0000");
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    SetClipboardImage(picture);
    EXPECT_EQ(clipboard.image, picture);
    EXPECT_EQ(ClipboardImage().pixel(2, 1), qRgb(1, 2, 3));
    EXPECT_TRUE(ClipboardText().isEmpty());
    SetClipboardText("again");
    EXPECT_TRUE(ClipboardImage().isNull());
}

TEST(Clipboard, SystemClipboardOfTheApplication) {
    // Offscreen, Qt's clipboard lives in the process: what goes in comes out.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    SetClipboardImage(picture);
    // Converted first, so the comparison doesn't depend on the pixel format the clipboard hands
    // back.
    EXPECT_EQ(ClipboardImage().convertToFormat(QImage::Format_RGB32).pixel(0, 0), qRgb(10, 20, 30));
    SetClipboardText("text");
    EXPECT_EQ(ClipboardText(), "text");
}

}  // namespace
}  // namespace zk350
