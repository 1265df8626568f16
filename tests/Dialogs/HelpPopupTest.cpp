/*
 * Checks the path from a help ini to what the user sees: finding a topic's block, showing it in a
 * popup beside the button, and opening the manual the topic names. Most tests share a fixture that
 * writes a small ini into a temporary folder and opens a window with one button. Message boxes and
 * opened documents are caught by scoped objects, so they can be counted and nothing waits for a
 * user. A closed popup is only freed when its deferred delete is delivered, so the tests deliver
 * it by hand before they look at the pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Drivers/Dialogs/HelpIni.h"
#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Requests/DialogRequests.h"
#include "Platform/MessageBox.h"
#include "Platform/Shell.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// CR LF lines, Windows-ANSI bytes, a duplicate section, a section without a
// block before one with a block, and a last section whose block runs to the
// end of the file without a final line end.
const char kHelpIni[] =
    "[Printer Info]\r\n"
    "Title=Printer\r\n"
    "Key=Alt+P\r\n"
    "PDF=Manual.pdf 16\r\n"
    "skipped before the block\r\n"
    "{\r\n"
    "First line\r\n"
    "[not a section]\r\n"
    " }\r\n"
    "} \r\n"
    "Caf\xe9 cr\xe8me \x80 5\r\n"
    "<b>not bold</b>\r\n"
    "}\r\n"
    "after the block\r\n"
    "[NoBlock]\r\n"
    "Title=Without text\r\n"
    "[Dither]\r\n"
    "Title=Dither\r\n"
    "{\r\n"
    "Dither text\r\n"
    "}\r\n"
    "[printer info]\r\n"
    "Title=Second\r\n"
    "{\r\n"
    "Second block\r\n"
    "}\r\n"
    "[NoTitle]\r\n"
    "{\r\n"
    "x\r\n"
    "}\r\n"
    "[Last]\r\n"
    "Title=Last\r\n"
    "{\r\n"
    "tail one\r\n"
    "tail two";

// Each test gets a fresh folder, ini and window. The help file name and the environment variable
// are process-wide, so TearDown resets both, or the next test would read a folder of this one.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("help");
        setenv("ZK350_HOST_FOLDER", folder.c_str(), 1);
        SetHelpFileName(folder + "Quarnel_ZK350.ini");
        // The size less one leaves out the literal's closing zero, so the file really ends with
        // "tail two" and no line end.
        test::WriteFileText(HelpFileName(), std::string(kHelpIni, sizeof kHelpIni - 1));
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        // Far enough right for the popup to fit: the button's right edge is near 500 + 300 + 80 =
        // 880, so a popup 315 wide starts near 565.
        window->move(500, 100);
        button = new QPushButton("More Info...", window.get());
        button->setGeometry(300, 40, 80, 24);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The popup belongs to the button's window, so it goes before the window does.
        Close();
        window.reset();
        SetHelpFileName("");
        unsetenv("ZK350_HOST_FOLDER");
    }
    void Close() {
        if (popup) popup->close();
        // No event loop runs here, so the delete that close() posts has to be delivered
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void UseHelpFile(const std::string& text) { test::WriteFileText(HelpFileName(), text); }

    std::string folder;
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    // Turns null by itself when the popup is deleted, which is how the tests see that it was
    // freed.
    QPointer<TfhelpPopup> popup;
};

TEST_F(HelpTest, ReadHelpTextFindsTheBlockOfItsSection) {
    using Lines = std::vector<std::string>;
    // Headers match in any case and the first of two equal sections wins, so "Second block" never
    // appears. Only a line that is exactly a closing brace ends the block: " }" and "} " are text.
    const std::pair<const char*, Lines> cases[] = {
        {"[PRINTER INFO]",
         {"First line", "[not a section]", " }", "} ", "Caf\xe9 cr\xe8me \x80 5", "<b>not bold</b>"}},
        {"[Dither]", {"Dither text"}},
        {"[NoBlock]", {}},  // the next section's block is not this topic's
        {"[Last]", {"tail one", "tail two"}},
        {"[Missing]", {}},
        {"Printer Info", {}},  // the header is a whole line
    };
    for (const auto& [header, lines] : cases) EXPECT_EQ(ReadHelpText(header), lines) << header;

    SetHelpFileName(folder + "absent.ini");
    // A file that cannot be read throws, while a missing section only gives an empty list.
    EXPECT_THROW(ReadHelpText("[Dither]"), std::runtime_error);
    SetHelpFileName(folder);  // a folder
    EXPECT_THROW(ReadHelpText("[Dither]"), std::runtime_error);
}

TEST_F(HelpTest, HelpFileNameDefaultsToTheHostFolder) {
    SetHelpFileName("");
    EXPECT_EQ(HelpFileName(), folder + "helpfile.ini");
    // The module's own help ini is found whatever the spelling of its name.
    std::filesystem::rename(folder + "Quarnel_ZK350.ini", folder + "QUARNEL_zk350.INI");
    EXPECT_EQ(ModuleHelpFileName(), folder + "QUARNEL_zk350.INI");
}

TEST_F(HelpTest, HugeAndBrokenHelpFilesAreReadWithinBounds) {
    std::string big = "[Big]\nTitle=Big\n{\n";
    for (int i = 0; i < 100000; ++i) big += "line " + std::to_string(i) + "\n";
    big += "}\n";
    UseHelpFile(big);
    const auto lines = ReadHelpText("[Big]");
    EXPECT_EQ(lines.size(), kMaxHelpLines);
    EXPECT_EQ(lines.front(), "line 0");

    // 3 << 20 is 3,145,728 characters in one line. It is cut to the limit, and the end of the file
    // closes the block.
    UseHelpFile("[Long]\n{\n" + std::string(3u << 20, 'x'));  // one line, no end
    const auto longLines = ReadHelpText("[Long]");
    ASSERT_EQ(longLines.size(), 1u);
    EXPECT_EQ(longLines[0].size(), kMaxHelpLineLength);

    std::string binary(1 << 16, '\0');
    // 7919 is odd, so any 256 bytes in a row hold every byte value once, zeros and line ends
    // included.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 256);
    UseHelpFile(binary);
    ScopedMessageResponder messages;
    EXPECT_EQ(ShowHelpPopup(button, "Dither"), nullptr);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Dither not found!");
}

TEST_F(HelpTest, PopupShowsTheTopicAsPlainText) {
    popup = ShowHelpPopup(button, "Printer Info");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), "Printer  [Printer Info]");
    EXPECT_EQ(popup->memo1->toPlainText(),
              QString::fromUtf8("First line\n[not a section]\n }\n} \nCafé crème € 5\n<b>not bold</b>"));
    // The caret at the start without a selection means the text opens at its top.
    EXPECT_EQ(popup->memo1->textCursor().position(), 0);
    EXPECT_FALSE(popup->memo1->textCursor().hasSelection());
    EXPECT_EQ(popup->label_Shortcut->text(), "Alt+P");
    EXPECT_TRUE(popup->dPDFhelp->isEnabled());
    EXPECT_EQ(popup->size(), QSize(315, 308));
    // Right edges and tops lined up with the button.
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // The popup is 315 wide and the button 80, so its left edge lies 235 pixels left of the
    // button's.
    EXPECT_EQ(popup->pos(), QPoint(at.x() + button->width() - 315, at.y()));
    GrabWindowOnRequest(popup, "help-popup");

    // "More Information" opens the manual; the page number has no meaning there.
    test::WriteFileText(folder + "manual.PDF", "%PDF");
    ScopedUrlOpener opener;
    QTest::mouseClick(popup->dPDFhelp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0], QUrl::fromLocalFile(QString::fromStdString(folder + "manual.PDF")));
}

TEST_F(HelpTest, PopupWithoutBlockKeyOrManual) {
    // A title without a block still opens a popup, an empty one. The reverse, a block without a
    // title, counts as not found.
    popup = ShowHelpPopup(button, "NoBlock");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->memo1->toPlainText().isEmpty());
    EXPECT_TRUE(popup->label_Shortcut->text().isEmpty());
    EXPECT_FALSE(popup->dPDFhelp->isEnabled());
    Close();

    // A button near the left edge puts the popup partly off the screen.
    button->move(0, 0);
    window->move(0, 0);
    popup = ShowHelpPopup(button, "Dither");
    ASSERT_TRUE(popup);
    // The right edge stays on the button's, so 80 - 315 puts the left edge near -235; the popup is
    // not pushed back onto the screen.
    EXPECT_LT(popup->pos().x(), 0);
}

TEST_F(HelpTest, MissingTopicsAndFilesGiveTheMessage) {
    ScopedMessageResponder messages;
    EXPECT_EQ(ShowHelpPopup(button, "NoTitle"), nullptr);
    EXPECT_EQ(ShowHelpPopup(button, "Missing"), nullptr);
    // Here ReadHelpText would throw, but the popup call must turn that into the same message as a
    // missing topic.
    SetHelpFileName(folder + "absent.ini");
    EXPECT_EQ(ShowHelpPopup(button, "Dither"), nullptr);
    SetHelpFileName(folder);
    EXPECT_EQ(ShowHelpPopup(button, "Dither"), nullptr);
    ASSERT_EQ(messages.Messages().size(), 4u);
    EXPECT_EQ(messages.Messages()[0].text, "NoTitle not found!");
    EXPECT_EQ(messages.Messages()[1].text, "Missing not found!");
    EXPECT_EQ(messages.Messages()[2].text, "Dither not found!");
    EXPECT_EQ(messages.Messages()[3].text, "Dither not found!");
    EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 1);
    // No failed call may leave a half-built popup behind.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfhelpPopup*>(w), nullptr);
}

TEST_F(HelpTest, EscOrLosingActivationFreesThePopup) {
    // The popup belongs to the button's window, whose activation a tool
    // window shares: wait for the popup itself.
    const auto active = [](QWidget* w) {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    };
    popup = ShowHelpPopup(button, "Dither");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(active(popup));
    // The key goes to the text box inside, so this also shows that Esc closes the popup from
    // there.
    QTest::keyClick(popup->memo1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    popup = ShowHelpPopup(button, "Dither");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(active(popup));
    window->activateWindow();
    ASSERT_TRUE(active(window.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(HelpTest, AByteOrderMarkHidesNoTopic) {
    // The file starts with the three bytes of a UTF-8 byte order mark. Taken as part of the first
    // line, they would keep "[Dither]" from matching.
    UseHelpFile("\xEF\xBB\xBF[Dither]\r\nTitle=Dither\r\nKey=\"quoted\"\r\n{\r\nDither text\r\n}\r\n");
    ScopedMessageResponder messages;
    popup = ShowHelpPopup(button, "Dither");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(popup->windowTitle(), "Dither  [Dither]");
    EXPECT_EQ(popup->memo1->toPlainText(), "Dither text");
    EXPECT_EQ(popup->label_Shortcut->text(), "quoted");  // one pair of quotes goes, as in any ini
}

// The settings window is modal: a popup it shows takes keys and clicks.
TEST_F(HelpTest, PopupOfAModalWindowTakesItsKeys) {
    QDialog dialog;
    auto* more = new QPushButton("More Info...", &dialog);
    more->setGeometry(200, 20, 80, 24);
    dialog.resize(300, 200);
    bool closedByEsc = false, scrolled = false;
    // exec() blocks, so the steps run from a timer inside its event loop and leave their results
    // in the two flags.
    QTimer::singleShot(0, &dialog, [&] {
        // Eighty empty lines are more than the popup can show, so there is something to scroll.
        UseHelpFile(std::string("[Dither]\nTitle=Dither\n{\n") + std::string(80, '\n') + "}\n");
        popup = ShowHelpPopup(more, "Dither");
        if (!popup || !QTest::qWaitForWindowExposed(popup)) return dialog.reject();
        // Qt lets a modal window's own child windows take input, so the popup must hang on the
        // dialog.
        EXPECT_EQ(popup->window()->parentWidget(), &dialog);
        // A click on the scroll bar's lower end scrolls the text.
        QScrollBar* bar = popup->memo1->verticalScrollBar();
        const QPoint end = bar->mapTo(popup, QPoint(bar->width() / 2, bar->height() - 3));
        // Sent to the native window instead of the widget, so the click passes Qt's check for
        // modal blocking as a real one would.
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, end);
        scrolled = bar->value() > 0;
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closedByEsc = popup.isNull();
        dialog.reject();
    });
    QTimer::singleShot(20000, &dialog, [&] { dialog.reject(); });  // watchdog
    dialog.exec();
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(closedByEsc);
}

// The help ini the build places beside the module holds every topic the
// settings window's "More Info..." buttons ask for.
TEST(HelpIniOfTheBuild, EverySettingsWindowTopicIsThere) {
    ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);
    ScopedMessageResponder messages;
    std::vector<std::string> shown;
    int buttons = 0;
    // Choose_Plugin_Data blocks while the settings window is open, so the timer does the work from
    // inside and ends with reject(), which lets the call return.
    QTimer::singleShot(0, [&] {
        Tfsettings* w = fsettings;
        if (!w) return;
        for (TSpeedButton1* b : w->findChildren<TSpeedButton1*>()) {
            if (b->Caption() != "More Info...") continue;
            ++buttons;
            // Climbs from the button to the window and brings each enclosing page to the front,
            // since a button on a hidden page could not be clicked. indexOf gives -1 for parents
            // that are no page.
            for (QWidget* page = b; page; page = page->parentWidget())
                if (w->PageControl1->indexOf(page) >= 0) w->PageControl1->setCurrentWidget(page);
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
            for (TfhelpPopup* p : w->findChildren<TfhelpPopup*>()) {
                if (!p->isVisible()) continue;
                shown.push_back(p->windowTitle().toStdString());
                EXPECT_FALSE(p->memo1->toPlainText().trimmed().isEmpty()) << shown.back();
                GrabWindowOnRequest(p, QString("help-topic-%1").arg(shown.size()));
                p->close();
            }
            // Frees the closed popup before the next button is tried, so the search finds only new
            // ones.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        w->reject();
    });
    Choose_Plugin_Data(1);
    ::unsetenv("ZK350_HOST_FOLDER");
    // A message here means a button asked for a topic the ini lacks, so each one is a failure.
    for (const MessageRequest& m : messages.Messages()) ADD_FAILURE() << m.text;
    // The buttons without a topic (the page-size page's) show nothing.
    EXPECT_GE(buttons, 1);
    EXPECT_GE(shown.size(), 1u);
    EXPECT_LE(shown.size(), static_cast<size_t>(buttons));
    // A full title reads like "Printer  [Printer Info]", with two spaces before the bracket.
    for (const std::string& title : shown) EXPECT_NE(title.find("  ["), std::string::npos) << title;
}

TEST(HelpDocument, FirstWordIsTheDocument) {
    setenv("ZK350_HOST_FOLDER", "/opt/rip", 1);
    ScopedUrlOpener opener;
    // Quotes keep a name with spaces together, and the 16 after it is dropped.
    EXPECT_TRUE(OpenHelpDocument("\"User Guide.pdf\" 16"));
    EXPECT_TRUE(OpenHelpDocument("docs/x.pdf"));
    EXPECT_TRUE(OpenHelpDocument("http://example.com/x.pdf"));  // a file name, never an address
    // Two dots inside a name are no step to the parent folder, unlike ".." as a whole path part.
    EXPECT_TRUE(OpenHelpDocument("x..pdf"));
    // The help ini is outside text: only documents of the host folder open.
    for (const char* outside : {"", "/usr/share/doc/x.pdf", "../x.pdf", "docs/../../x.pdf",
                                "docs\\..\\..\\x.pdf", "..", "\\etc\\x.pdf"})
        EXPECT_FALSE(OpenHelpDocument(outside)) << outside;
    unsetenv("ZK350_HOST_FOLDER");
    // Four accepted names and four URLs: the refused ones never reached the opener.
    ASSERT_EQ(opener.Urls().size(), 4u);
    EXPECT_EQ(opener.Urls()[0], QUrl::fromLocalFile("/opt/rip/User Guide.pdf"));
    EXPECT_EQ(opener.Urls()[1], QUrl::fromLocalFile("/opt/rip/docs/x.pdf"));
    EXPECT_EQ(opener.Urls()[2].scheme(), "file");
    EXPECT_EQ(opener.Urls()[3], QUrl::fromLocalFile("/opt/rip/x..pdf"));
}

}  // namespace
}  // namespace zk350
