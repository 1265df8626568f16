// The system path editor driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Dialogs/Tfpaths.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/WindowGrab.h"
#include "support/BrokenStore.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// ShowPathsDialog blocks in its own event loop, so the steps are queued beforehand and run once
// the dialog is the active modal window. A dialog the steps leave open is rejected, as the call
// would otherwise never return. The result is true when the dialog was closed by OK.
bool Drive(const std::function<void(Tfpaths&)>& drive) {
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfpaths*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        drive(*d);
        if (d->isVisible()) d->reject();
    });
    return ShowPathsDialog();
}

// Entry i is the setting behind Edits[i], so the order must match the dialog's: index 3 is the
// profile folder and index 7 the RIP folder.
const char* const kSettings[kPathCount] = {"DocumentDir", "ImageDir", "EMFDir",  "ProfileDir",
                                           "DataDir",     "CacheDir", "TempDir", "RipDir",
                                           "CutDir",      "SpoolDir"};

TEST(PathEditor, OkYesWritesEveryFolderBackUnchanged) {
    ScopedMessageResponder answers;
    // Queued before the dialog opens, because the question comes while Drive is still blocked.
    answers.Then(MsgResult::Yes);
    std::vector<std::string> shown;
    EXPECT_TRUE(Drive([&](Tfpaths& d) {
        for (QLineEdit* e : d.Edits) {
            shown.push_back(e->text().toStdString());
            EXPECT_EQ(e->toolTip(), e->text());
        }
        GrabWindowOnRequest(&d, "path-editor");
        d.ButtonOK->click();
    }));
    for (int i = 0; i < kPathCount; ++i) {
        EXPECT_EQ(ReadPathSetting(kSettings[i]), shown[i]) << kSettings[i];
        // Folders are shown and stored with a closing slash.
        EXPECT_EQ(shown[i].back(), '/');
    }
}

TEST(PathEditor, NoCancelAndDefaultWriteNothing) {
    ScopedMessageResponder answers;
    answers.Then(MsgResult::No);
    // Answering No still closes the dialog as accepted; only the writing is left out.
    EXPECT_TRUE(Drive([](Tfpaths& d) {
        d.Edits[0]->setText(QString::fromStdString(test::MakeTempFolder("docs")));
        d.ButtonOK->click();
    }));
    EXPECT_FALSE(Drive([](Tfpaths& d) {
        // Default fills the edits without storing anything, so Cancel afterwards drops the factory
        // folders again.
        d.ButtonDefault->click();
        EXPECT_EQ(d.Edits[3]->text().toStdString(), DefaultProfileDir());
        d.ButtonCancel->click();
    }));
    for (const char* s : kSettings) EXPECT_EQ(ReadPathSetting(s), "") << s;
}

TEST(PathEditor, TypedFoldersAndBadEntries) {
    const std::string root = test::MakeTempFolder("paths");
    test::WriteFileText(root + "a-file", "x");
    // Mode 0500 lacks write permission, so nothing can be created inside.
    const std::string locked = root + "locked/";
    ::mkdir(locked.c_str(), 0500);
    // 300 characters in one name, where common Linux file systems stop at 255 bytes.
    const std::string longName = root + std::string(300, 'd');
    ScopedMessageResponder answers;
    answers.Then(MsgResult::Yes);
    EXPECT_TRUE(Drive([&](Tfpaths& d) {
        d.Edits[0]->setText(QString::fromStdString(root + "new/docs"));  // made, with a '/'
        d.Edits[1]->setText(QString::fromStdString(root + "a-file"));    // a file: no folder
        d.Edits[2]->setText(QString::fromStdString(locked + "inner"));   // cannot be made
        d.Edits[3]->setText(QString::fromStdString(longName));
        d.ButtonOK->click();
    }));
    // The good entry is stored although three others in the same OK are refused.
    EXPECT_EQ(ReadPathSetting("DocumentDir"), root + "new/docs/");
    EXPECT_EQ(ReadPathSetting("ImageDir"), "");
    // Root may write despite the folder's mode, so this check holds for ordinary users only.
    if (::geteuid() != 0) EXPECT_EQ(ReadPathSetting("EMFDir"), "");
    // A name longer than the file system takes cannot be made either.
    EXPECT_EQ(ReadPathSetting("ProfileDir"), "");
    // Each falls back to its factory folder.
    EXPECT_EQ(GetImageDir(), DefaultImageDir());
    ::chmod(locked.c_str(), 0700);
}

TEST(PathEditor, OkWithAStoreThatCannotBeWrittenShowsWhyAndStaysOpen) {
    ScopedMessageResponder answers;
    WritePathSetting("RipDir", test::MakeTempFolder("rip"));
    // Read back while the store still works, to be compared with the setting after the failed
    // write.
    const std::string rip = ReadPathSetting("RipDir");
    answers.Then(MsgResult::Yes);
    bool openAfterOk = false;
    EXPECT_FALSE(Drive([&](Tfpaths& d) {
        d.Edits[7]->setText(QString::fromStdString(test::MakeTempFolder("other")));
        {
            // The store is broken only for the click on OK. It works again before Cancel and
            // before the final read.
            test::ScopedBrokenStore broken;
            d.ButtonOK->click();
            // Remembered here because the dialog is closed by the time Drive returns.
            openAfterOk = d.isVisible();
        }
        d.ButtonCancel->click();
    }));
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(answers.Messages().size(), 2u);  // the question, then the failure
    EXPECT_EQ(answers.Messages()[1].icon, MsgIcon::Error);
    EXPECT_NE(answers.Messages()[1].text.find("registry.ini"), std::string::npos)
        << answers.Messages()[1].text;
    EXPECT_EQ(ReadPathSetting("RipDir"), rip);
}

}  // namespace
}  // namespace zk350
