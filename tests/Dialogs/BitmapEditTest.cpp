// The bitmap editing window with test editors: programs the test names that
// rewrite the picture, leave it, delete it, write garbage or leave a link,
// and the desktop's opener when no editor is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <string>

#include "Drivers/Dialogs/PictureEditSession.h"
#include "Drivers/Dialogs/Tfolepic.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/Registry.h"
#include "Platform/Shell.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Drives the editing window with real shell commands as editors and checks what reaches the
// caller's picture. A test stores a command line in the registry, points the window at the
// fixture's picture and calls ShowAndWait, which pumps events until the session has the file back.
// Only a click on the Apply button may then change the picture; cancelling or a failed read must
// leave it equal to the copy taken before. The session file has one fixed name, so it can outlive
// a test and be met by the next one.
class BitmapEdit : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("editors");
        // The picture and the replacement differ in size, colour and format, so a test can tell
        // which one it got back.
        picture = QImage(64, 32, QImage::Format_ARGB32);
        picture.fill(QColor(200, 30, 30));
        QImage green(90, 45, QImage::Format_RGB32);
        green.fill(QColor(0, 160, 0));
        // A failed assertion here keeps the test body from running without its replacement
        // picture.
        ASSERT_TRUE(green.save(QString::fromStdString(folder + "green.bmp"), "BMP"));
        test::WriteFileText(folder + "garbage.txt", "this is no picture");
    }
    static void SetEditor(const std::string& commandLine) {
        // In the command lines %1 stands for the picture file; quotes hold a path with spaces
        // together.
        Registry::WriteString(kFolderSettingsKey, kBitmapEditorValue, commandLine);
    }
    // Shows the window and waits until the editor gave the picture back
    // (or the time is up); the timer then decides on Apply.
    static void ShowAndWait(Tfolepic& w, int ms = 5000) {
        w.show();
        QElapsedTimer clock;
        clock.start();
        // All three conditions must hold, since the file may be back while the editor is still
        // running. Running out of time is no failure here; the caller's checks on the button
        // decide.
        while (clock.elapsed() < ms &&
               !(w.Session().Started() && w.Session().PictureBack() && !w.Session().EditorRunning()))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Called directly, so the button's state does not depend on when the window's own timer
        // next fires.
        w.Timer1Timer();
    }
    std::string folder;
    // The window holds a bare pointer to this member, which outlives the windows local to a test
    // body.
    QImage picture;
};

TEST_F(BitmapEdit, AnEditorThatRewritesThePictureAndApply) {
    SetEditor("cp \"" + folder + "green.bmp\" %1");
    Tfolepic w;
    EXPECT_EQ(w.windowTitle(), "Edit Bitmap Image");
    w.Bitmap = &picture;
    EXPECT_FALSE(w.dok->isEnabled()) << "nothing to apply before the editor ran";
    ShowAndWait(w);
    EXPECT_EQ(w.StatusBar1->currentMessage().toStdString(), TPictureEditSession::FileName());
    ASSERT_TRUE(w.dok->isEnabled());
    GrabWindowOnRequest(&w, "bitmap-editing-window");
    w.dok->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(picture.size(), QSize(90, 45));
    // The picture began as ARGB32, so the new format shows that it was replaced by what was read
    // from the file.
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixelColor(40, 20), QColor(0, 160, 0));
}

TEST_F(BitmapEdit, AnEditorThatLeavesItGivesThePictureBackIn24BitsAndTheFileStays) {
    SetEditor("true");
    {
        // The inner scope destroys the window first; the checks on the file below therefore show
        // that closing does not delete it.
        Tfolepic w;
        w.Bitmap = &picture;
        ShowAndWait(w);
        ASSERT_TRUE(w.dok->isEnabled()) << "the editor has ended";
        w.dok->click();
    }
    EXPECT_EQ(picture.size(), QSize(64, 32));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixelColor(3, 3), QColor(200, 30, 30));
    const QImage left(QString::fromStdString(TPictureEditSession::FileName()));
    EXPECT_EQ(left.size(), QSize(64, 32)) << "the file is left behind";
    EXPECT_EQ(left.pixelColor(3, 3), QColor(200, 30, 30));
}

TEST_F(BitmapEdit, CancelKeepsTheOldPicture) {
    SetEditor("cp \"" + folder + "green.bmp\" %1");
    // QImage shares its data until one side is written to, so this copy keeps the old pixels.
    const QImage before = picture;
    Tfolepic w;
    w.Bitmap = &picture;
    ShowAndWait(w);
    ASSERT_TRUE(w.dok->isEnabled());
    w.dcancel->click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(picture, before);
}

TEST_F(BitmapEdit, WithoutAnEditorTheDesktopOpensTheFileAndASecondShowingStartsNothing) {
    // Records each address and reports success without starting a program, so there is no process
    // whose end could enable Apply.
    ScopedUrlOpener opener([](const QUrl&) { return true; });
    Tfolepic w;
    w.Bitmap = &picture;
    ShowAndWait(w, 300);
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0], QUrl::fromLocalFile(QString::fromStdString(TPictureEditSession::FileName())));
    EXPECT_FALSE(w.dok->isEnabled()) << "the opener cannot tell when it is done";
    w.hide();
    w.show();
    // Several rounds of events give a start queued by the second showing the chance to run before
    // the count is checked.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(opener.Urls().size(), 1u) << "no second editing";

    // The picture changes on disk: Apply takes it.
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(TPictureEditSession::FileName()), "BMP"));
    // Stands in for the next timer tick, which notices the changed file and enables the button.
    w.Timer1Timer();
    ASSERT_TRUE(w.dok->isEnabled());
    w.dok->click();
    EXPECT_EQ(picture.size(), QSize(20, 10));
}

TEST_F(BitmapEdit, EditorsThatFailOrSpoilTheFileLeaveThePictureAndSayWhy) {
    const QImage before = picture;
    struct Case {
        const char* what;
        std::string editor;
        // Part of the expected message; the rest of the text is left open.
        const char* says;
    } cases[] = {
        {"deletes it", "rm %1", "No such file"},
        {"writes garbage", "cp \"" + folder + "garbage.txt\" %1", "Unable to take"},
        {"leaves a link", "ln -sf \"" + folder + "green.bmp\" %1", "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEditor(c.editor);
        // Made anew for each case, so the count of exactly one message is not upset by earlier
        // cases.
        ScopedMessageResponder boxes;
        Tfolepic w;
        w.Bitmap = &picture;
        ShowAndWait(w);
        // Apply is enabled even for a missing or unreadable file, because the file is judged only
        // when the button is clicked.
        ASSERT_TRUE(w.dok->isEnabled());
        w.dok->click();
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_NE(boxes.Messages()[0].text.find(c.says), std::string::npos) << boxes.Messages()[0].text;
        EXPECT_EQ(picture, before);
    }

    // Here the command itself cannot start: the message comes without a click, and Apply stays
    // disabled.
    SetEditor("\"" + folder + "no such editor\" %1");
    ScopedMessageResponder boxes;
    Tfolepic w;
    w.Bitmap = &picture;
    ShowAndWait(w, 300);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("Unable to start"), std::string::npos);
    EXPECT_FALSE(w.dok->isEnabled());
    EXPECT_EQ(picture, before);
}

TEST_F(BitmapEdit, APlantedLinkIsReplacedNeverFollowed) {
    const std::string target = folder + "victim.txt";
    test::WriteFileText(target, "keep me");
    const std::string file = TPictureEditSession::FileName();
    // Earlier tests may have left the file, and create_symlink throws if the name is taken.
    // Removing a missing file is no error.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(target, file);
    TPictureEditSession session;
    session.WritePicture(picture);
    EXPECT_EQ(test::ReadFileText(target), "keep me");
    // symlink_status looks at the entry itself. Plain status would follow a link to the text file
    // and report a regular file too.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    // The listing must hold this one name, so a helper file left by the writing would fail the
    // test.
    EXPECT_EQ(test::FolderListing(TempFolder()), std::vector<std::string>{"~temp.bmp"})
        << "no temporary is left";
}

}  // namespace
}  // namespace zk350
