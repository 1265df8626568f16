#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Platform/AnsiText.h"
#include "Platform/Beep.h"
#include "Platform/FileSearch.h"
#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Shell.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

TEST(Prompts, ScriptedAnswersComeInOrderThenTheFunctionThenTheDefault) {
    ScopedMessageResponder answers([](const MessageRequest&) { return MsgResult::Cancel; });
    // The queue serves the first four calls in order: No, "Chart A", Cancel, then the empty text.
    // The ShowMessage and the last InputBox find it empty, so both get Cancel from the
    // constructor's function.
    answers.Then(MsgResult::No).ThenType("Chart A").Then(MsgResult::Cancel).ThenType("");
    EXPECT_FALSE(Confirm("Ready to Print?"));
    EXPECT_EQ(InputBox("Print", "Name:", "Chart"), "Chart A");
    EXPECT_EQ(InputBox("Print", "Name:", "Chart"), "Chart");  // Cancel keeps the proposal
    EXPECT_EQ(InputBox("Print", "Name:", "Chart"), "");       // an empty answer stops the caller
    EXPECT_EQ(answers.PendingAnswers(), 0u);
    EXPECT_EQ(ShowMessage("x", "", MsgButtons::OkCancel), MsgResult::Cancel);
    EXPECT_EQ(InputBox("Print", "Name:", "Chart"), "Chart");

    const auto& seen = answers.Messages();
    // One Confirm, four InputBox calls and one ShowMessage make six; prompts are recorded in the
    // same list as messages, told apart by their kind.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(seen[0].kind, MsgKind::Message);
    EXPECT_EQ(seen[1].kind, MsgKind::TextPrompt);
    EXPECT_EQ(seen[1].text, "Name:");
    EXPECT_EQ(seen[1].caption, "Print");
    EXPECT_EQ(seen[1].proposal, "Chart");
}

TEST(Prompts, HeadlessWithoutAResponder) {
    EXPECT_TRUE(Confirm("Go on?"));
    EXPECT_EQ(InputBox("Gamma", "Enter Gamma", "0.45"), "0.45");
}

// A short question under a longer caption: the box is wide enough for the
// window manager to show the caption whole beside its icon and buttons.
TEST(MessageBox, ABoxIsAsWideAsItsCaption) {
    // The font belongs to the whole application, so it is kept here and restored after the loops;
    // otherwise later tests would measure with the doubled size.
    const QFont normal = QApplication::font();
    for (double scale : {1.0, 2.0}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        for (const char* caption : {"Printer Status...", "Quarnel_ZK350", "A caption of many more words"}) {
            QMessageBox box(QMessageBox::Question, caption, "Abort Printing?",
                            QMessageBox::Yes | QMessageBox::No);
            FitToCaption(box);
            box.show();
            // Lets the show and its layout take effect before the width is read.
            QApplication::processEvents();
            QFont bold = box.font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The allowance grows with the font: at a line height of 20 pixels the box must be 140
            // pixels wider than the bold caption.
            EXPECT_GE(box.width(), metrics.horizontalAdvance(caption) + 7 * metrics.height())
                << caption << " at " << scale;
        }
    }
    QApplication::setFont(normal);
}

TEST(Beep, RecorderCountsAndRestoresTheOuterOne) {
    ScopedBeepRecorder outer;
    MessageBeep(0);
    {
        ScopedBeepRecorder inner;
        MessageBeep(0x00FFFFFF);
        EXPECT_EQ(inner.Count(), 1);
        EXPECT_EQ(inner.Types()[0], 0x00FFFFFFu);
    }
    MessageBeep(0);
    // The two beeps outside the inner scope; the one inside went to the inner recorder alone.
    EXPECT_EQ(outer.Count(), 2);
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    // Blanks, quotes and shell signs in an argument are just characters.
    const std::string folder = test::MakeTempFolder("process");
    const std::string name = folder + "a b \"c\"; $(touch x) 'd'.txt";
    ASSERT_TRUE(StartProgram("touch", {name}));
    // The test does not count on the program having finished when StartProgram returns, so it
    // polls for the file for about two seconds at most.
    for (int i = 0; i < 200 && !std::filesystem::exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(StartProgram(folder + "no-such-program", {}));
    EXPECT_FALSE(StartProgram("", {}));
}

TEST(Process, SplitArgumentsAndRecordedStarts) {
    using Words = std::vector<std::string>;
    // Quotes group words and are dropped, a run of blanks separates once, and a semicolon is an
    // ordinary character because no shell reads the line.
    EXPECT_EQ(SplitArguments("Manual.pdf 16"), (Words{"Manual.pdf", "16"}));
    EXPECT_EQ(SplitArguments("\"User Guide.pdf\"  16"), (Words{"User Guide.pdf", "16"}));
    EXPECT_EQ(SplitArguments("x.pdf; rm -rf ~"), (Words{"x.pdf;", "rm", "-rf", "~"}));
    EXPECT_EQ(SplitArguments("   "), Words{});

    ScopedProgramStarter starter(false);
    EXPECT_FALSE(StartProgram("/opt/rip/CompileProfile.exe", {"a b.icc"}, "/tmp"));
    ASSERT_EQ(starter.Starts().size(), 1u);
    EXPECT_EQ(starter.Starts()[0].program, "/opt/rip/CompileProfile.exe");
    EXPECT_EQ(starter.Starts()[0].arguments, Words{"a b.icc"});
    EXPECT_EQ(starter.Starts()[0].workingFolder, "/tmp");
}

TEST(Shell, DocumentsArePathsAndWebPagesOnlyHttp) {
    ScopedUrlOpener opener;
    EXPECT_TRUE(OpenDocument("/data/a b#1.pdf"));
    // A document name is taken as a path even when it begins like a web address; the second
    // recorded URL therefore has the scheme "file".
    EXPECT_TRUE(OpenDocument("http:x.pdf"));
    EXPECT_FALSE(OpenDocument(""));
    for (const char* good : {"http://example.com/update", "HTTPS://example.com/a?b=c"})
        EXPECT_TRUE(OpenWebAddress(good)) << good;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                            "smb://server/share", "http://", "example.com", ""})
        EXPECT_FALSE(OpenWebAddress(bad)) << bad;
    // Two documents and two web addresses; the refused ones leave no entry. Index 3 is the
    // upper-case HTTPS address, so the scheme is compared without case.
    ASSERT_EQ(opener.Urls().size(), 4u);
    EXPECT_EQ(opener.Urls()[0].toLocalFile(), "/data/a b#1.pdf");
    EXPECT_EQ(opener.Urls()[1].scheme(), "file");
    EXPECT_EQ(opener.Urls()[3].host(), "example.com");
}

TEST(FileSearch, PatternsWithoutCase) {
    const std::pair<const char*, const char*> matches[] = {
        {"*.icc", "PROFILE.ICC"}, {"*.~fa", "x.~FA"}, {"NotFound.PrvBMP", "notfound.prvbmp"},
        {"ZK350*.tmp", "zk350ABCDEF01.TMP"}, {"?.ini", "a.INI"}, {"*", ""}, {"*a*b", "xaxxb"},
    };
    for (const auto& [p, n] : matches) EXPECT_TRUE(MatchesNoCase(p, n)) << p << " " << n;
    // A question mark stands for exactly one character, and the pattern has to cover the whole
    // name: "*.icc" fails on "profile.icc.bak" because of the rest.
    const std::pair<const char*, const char*> misses[] = {
        {"*.icc", "profile.icc.bak"}, {"?.ini", "ab.ini"}, {"*.icc", "icc"}, {"a", ""},
    };
    for (const auto& [p, n] : misses) EXPECT_FALSE(MatchesNoCase(p, n)) << p << " " << n;
    // Many stars on a long name still end at once.
    EXPECT_FALSE(MatchesNoCase("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));

    const std::string dir = test::MakeTempFolder("search");
    for (const char* f : {"b.icc", "A.ICC", "c.ini", "d.icc.bak"}) test::WriteFileText(dir + f, "x");
    // A folder whose name fits the pattern; it must not turn up among the files found.
    std::filesystem::create_directory(dir + "folder.icc");
    EXPECT_EQ(FindFilesNoCase(dir, {"*.icc"}), (std::vector<std::string>{"A.ICC", "b.icc"}));
    // Two patterns still give one ordered list, not the order in which the files were written.
    EXPECT_EQ(FindFilesNoCase(dir, {"*.ICC", "*.Ini"}),
              (std::vector<std::string>{"A.ICC", "b.icc", "c.ini"}));
    EXPECT_TRUE(FindFilesNoCase(dir + "missing", {"*"}).empty());
}

TEST(WindowGrab, OnlyWhenAFolderIsAskedFor) {
    // Kept so that a value set outside the test can be put back at the end, since the test itself
    // sets and clears the variable.
    const QByteArray asked = qgetenv(kGrabFolderVariable);  // a reviewer's own request
    QWidget w;
    w.resize(64, 32);
    unsetenv(kGrabFolderVariable);
    EXPECT_TRUE(GrabWindowOnRequest(&w, "window").isEmpty());

    // The test does not create "sub", so the grab has to make the folder itself.
    const std::string dir = test::MakeTempFolder("grabs") + "sub";
    setenv(kGrabFolderVariable, dir.c_str(), 1);
    // The name must not lead out of the folder: the leading dots go, and slashes and the blank
    // become underscores, which gives "_odd_name_x.png".
    const QString file = GrabWindowOnRequest(&w, "../odd name/x");
    unsetenv(kGrabFolderVariable);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(QString::fromStdString(dir)).absolutePath());
    EXPECT_EQ(QFileInfo(file).fileName(), "_odd_name_x.png");
    EXPECT_EQ(QImage(file).size(), QSize(64, 32));
    EXPECT_TRUE(GrabWindowOnRequest(nullptr, "x").isEmpty());
    if (!asked.isEmpty()) qputenv(kGrabFolderVariable, asked);
}

TEST(AnsiText, Utf8WhenValidElseWindowsAnsi) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"));
    // In order: a lead byte with nothing after it, a cut two-byte sequence, an overlong form, a
    // surrogate, a code point above U+10FFFF and a cut three-byte sequence.
    for (const char* bad : {"Caf\xe9", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    // Byte 0x81 has no character in this code page and becomes the replacement character U+FFFD.
    EXPECT_EQ(FromCp1252("\x80 \xe9 \x9f \x81"), QString::fromUtf8("€ é Ÿ \xef\xbf\xbd"));
    // The leading byte order mark is dropped from the text. In the next check a lone 0xE9 is not
    // valid UTF-8, so the decoding falls back to the Windows code page.
    EXPECT_EQ(DecodeFileText("\xef\xbb\xbf" "Caf\xc3\xa9"), QString::fromUtf8("Café"));
    EXPECT_EQ(DecodeFileText("Caf\xe9"), QString::fromUtf8("Café"));
}

}  // namespace
}  // namespace zk350
