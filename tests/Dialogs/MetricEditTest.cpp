/*
 * Drives the length box through Qt key, mouse, focus, clipboard and menu events, and checks the
 * value kept in millimetres against the text shown in the current unit. Most steps run on a
 * fixture whose dialog holds two boxes and a default button, so the focus can move between boxes
 * and a stray Enter would show up as an accepted dialog. Typed text stays pending until Enter, a
 * move of the focus within the window or a pasted line end commits it. The window must be active
 * before focus steps, and the locale must be set before a box is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "Drivers/Dialogs/MetricEdit.h"
#include "Platform/Beep.h"
#include "Platform/Clipboard.h"

namespace zk350 {
namespace {

// A dialog with two length boxes and a default OK button, shown and active.
class LengthBoxTest : public ::testing::Test {
protected:
    // Runs before each test. The C locale comes first because the expected texts are written with
    // a decimal point, whatever the machine's own setting.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        first = new TmmNumEdit(dialog.get());
        second = new TmmNumEdit(dialog.get());
        ok = new QPushButton("OK", dialog.get());
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        dialog->show();
        // Qt gives the keyboard focus only inside the active window. A fatal failure here skips
        // the test body, which would otherwise fail on its focus checks for an unrelated reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        first->setFocus();
        QApplication::processEvents();
    }
    // Deleting the dialog deletes both boxes and the button, its children. Locale and clipboard
    // belong to the whole process, so they are put back or later tests would inherit them.
    void TearDown() override {
        dialog.reset();
        QLocale::setDefault(QLocale::system());
        QGuiApplication::clipboard()->clear();
    }
    // Selecting everything first makes the keys replace the old text. Nothing is committed here;
    // the caller follows with Enter, Escape or a move of the focus.
    void Type(TmmNumEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Owns the three widgets below through Qt's parent link, so they are never deleted on their
    // own.
    std::unique_ptr<QDialog> dialog;
    TmmNumEdit* first = nullptr;
    TmmNumEdit* second = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(LengthBoxTest, CreatedAsTheFormPlacesIt) {
    TmmNumEdit box;
    EXPECT_EQ(box.text(), "0.0 mm");
    EXPECT_EQ(box.width(), 100);
    EXPECT_TRUE(box.toolTip().isEmpty());
    EXPECT_EQ(box.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(box.Decimals(), -1);
    EXPECT_EQ(TmmNumEdit::Version(), "2.50.00.00");
    // 25.4 mm is one inch, 25.4 / 304.8 = 0.083 feet and 25.4 / 914.4 = 0.028 yards. The tooltip
    // was still empty before this first value.
    box.SetValue(25.4);
    EXPECT_EQ(box.toolTip(), "25.4 mm\n1.000 inches\n0.083 feet\n0.028 Yards");
    box.SetNumberFormat(TNumberFormat::uin);
    EXPECT_EQ(box.text(), "1.000 in");
}

TEST_F(LengthBoxTest, EnterCommitsWithoutTheDefaultButton) {
    QSignalSpy valid(first, &TmmNumEdit::validEntry);
    first->SetNumberFormat(TNumberFormat::uin);
    // A typed unit wins over the shown one: 2 cm is kept as 20 mm and displayed as 20 / 25.4 =
    // 0.787 in.
    Type(first, "2 cm");
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_FLOAT_EQ(first->Value(), 20);
    EXPECT_EQ(first->text(), "0.787 in");
    EXPECT_EQ(valid.count(), 1);
    EXPECT_TRUE(dialog->isVisible());  // the dialog's OK did not fire
    EXPECT_EQ(dialog->result(), 0);
    // A unit without a number switches the display only; the 20 mm stay as they are.
    Type(first, "ft");
    QTest::keyClick(first, Qt::Key_Enter);
    EXPECT_EQ(first->NumberFormat(), TNumberFormat::uf);
    EXPECT_FLOAT_EQ(first->Value(), 20);
}

TEST_F(LengthBoxTest, EscapeDropsWhatWasTyped) {
    first->SetValue(12.5);
    Type(first, "99");
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(first->text(), "12.5 mm");
    EXPECT_FLOAT_EQ(first->Value(), 12.5);
}

TEST_F(LengthBoxTest, LeavingCommitsButTabbingThroughChangesNothing) {
    QSignalSpy valid(first, &TmmNumEdit::validEntry);
    first->SetNumberFormat(TNumberFormat::um);
    // If leaving the box parsed its own text again, digits dropped by the metre format would be
    // lost from the value. An untouched box must therefore commit nothing.
    first->SetValue(1234.5);
    const QString shown = first->text();
    // With three stops in the dialog, four Tabs go second, OK, first, second, so the first box is
    // left twice.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_FLOAT_EQ(first->Value(), 1234.5f);
    EXPECT_EQ(first->text(), shown);
    EXPECT_EQ(valid.count(), 0);

    first->setFocus();
    Type(first, "2");
    second->setFocus(Qt::TabFocusReason);
    // A bare number is read in the box's current unit, here metres: 2 becomes 2000 mm.
    EXPECT_FLOAT_EQ(first->Value(), 2000);
    EXPECT_EQ(valid.count(), 1);
    EXPECT_TRUE(second->hasSelectedText());  // focus entry selects the text
}

TEST_F(LengthBoxTest, AnotherWindowBecomingActiveIsNotLeaving) {
    first->SetValue(12.5);
    Type(first, "2");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing the focus to another window leaves the entry pending: the text says 2 while the value
    // is still 12.5. Only the Tab after coming back commits it.
    EXPECT_FLOAT_EQ(first->Value(), 12.5);
    EXPECT_EQ(first->text(), "2");
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(first->text(), "2");
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(first->Value(), 2);
}

TEST_F(LengthBoxTest, RefusedEntryBeepsAndTakesTheFocusBack) {
    ScopedBeepRecorder beeps;
    first->SetMaxValue(100);
    first->SetMinValue(10);
    first->SetValue(50);
    // The allowed range is 10 to 100, so 200 is refused above it and the 5 further down is refused
    // below it. Both times the last good value, 50, is shown again.
    Type(first, "200");
    second->setFocus(Qt::TabFocusReason);
    // Runs queued events before the checks, so a return of the focus that was posted for later has
    // happened too.
    QApplication::processEvents();
    EXPECT_EQ(first->text(), "50.0 mm");
    EXPECT_FLOAT_EQ(first->Value(), 50);
    ASSERT_EQ(beeps.Count(), 1);
    EXPECT_EQ(beeps.Types()[0], 0u);
    EXPECT_TRUE(first->hasFocus());

    // With a handler the owner hears of it instead, and the focus moves on.
    QSignalSpy invalid(first, &TmmNumEdit::invalidEntry);
    Type(first, "5");
    second->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(invalid.count(), 1);
    // Still the one beep from before: a connected invalidEntry replaces the sound.
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(first->text(), "50.0 mm");
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(LengthBoxTest, ClickingIntoTheBoxSelectsItsTextOnce) {
    second->SetValue(12.5);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(50, second->height() / 2));
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), "12.5 mm");
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(90, second->height() / 2));
    EXPECT_FALSE(second->hasSelectedText());  // later clicks place the caret
}

TEST_F(LengthBoxTest, ClipboardGetsTheBareNumberAndPasteTypes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    first->SetNumberFormat(TNumberFormat::uin);
    first->SetValue(12.5);
    first->selectAll();
    QTest::keySequence(first, QKeySequence::Copy);
    // 12.5 / 25.4 = 0.492, copied without the space that the box shows before the unit.
    EXPECT_EQ(clipboard->text(), "0.492in");

    first->setSelection(0, 0);
    QTest::keySequence(first, QKeySequence::Copy);
    // With nothing selected, Copy still writes to the clipboard, and what it writes is a zero.
    EXPECT_EQ(clipboard->text(), "0");

    first->selectAll();
    QTest::keySequence(first, QKeySequence::Cut);
    EXPECT_EQ(clipboard->text(), "0.492in");
    EXPECT_EQ(first->text(), "0.000 in");  // the whole text cut: the text of 0
    // Cutting changes the text alone. The value waits for a commit, so it is still 12.5 under a
    // text of zero.
    EXPECT_FLOAT_EQ(first->Value(), 12.5);

    // A pasted line end commits like Enter.
    clipboard->setText("3 cm\r\n");
    first->selectAll();
    QTest::keySequence(first, QKeySequence::Paste);
    EXPECT_FLOAT_EQ(first->Value(), 30);
    EXPECT_EQ(first->text(), "1.181 in");

    // Copied from one box into another whose whole text is selected.
    first->SetNumberFormat(TNumberFormat::umm);
    first->selectAll();
    QTest::keySequence(first, QKeySequence::Copy);
    second->setFocus();
    second->selectAll();
    QTest::keySequence(second, QKeySequence::Paste);
    // The copied text has no line end, so the paste alone leaves it pending and Return is needed.
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_FLOAT_EQ(second->Value(), 30);

    clipboard->setText("4\tcm");  // control characters are not typed
    // The box is emptied first so the result shows just what the paste typed: the tab is dropped
    // and the rest closes up to 4cm.
    first->setText("");
    QTest::keySequence(first, QKeySequence::Paste);
    EXPECT_EQ(first->text(), "4cm");
}

TEST_F(LengthBoxTest, ContextMenuUsesTheBoxesOwnCopy) {
    first->SetValue(12.5);
    first->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), first->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(first, &event);
    // The menu has to be open without blocking, since sendEvent returns only when the handler is
    // done. It is then found as a child of the box.
    auto* menu = first->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* copy = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "&Copy") copy = a;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    // In millimetres the copy carries no unit, unlike the inch copy with its "in".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12.5");
    menu->close();
}

TEST_F(LengthBoxTest, MiddleClickPastesTheSelectionByTheSameRule) {
    ScopedSelectionText selection("25.4\n");
    first->setText("");
    QTest::mouseClick(first, Qt::MiddleButton, {}, QPoint(50, first->height() / 2));
    EXPECT_FLOAT_EQ(first->Value(), 25.4f);
    EXPECT_EQ(first->text(), "25.4 mm");
}

TEST_F(LengthBoxTest, ReadOnlyBoxTakesNoTyping) {
    first->SetValue(12.5);
    first->setReadOnly(true);
    // With the caret in front, keys that got through would show as 9912.5 mm.
    first->setCursorPosition(0);
    QTest::keyClicks(first, "99");
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(first->text(), "12.5 mm");
    QGuiApplication::clipboard()->setText("7\r");
    QTest::keySequence(first, QKeySequence::Paste);
    EXPECT_FLOAT_EQ(first->Value(), 12.5);
    first->selectAll();
    QTest::keySequence(first, QKeySequence::Copy);  // copying still works
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12.5");
}

TEST_F(LengthBoxTest, HugePastesAndTextsEndQuickly) {
    first->SetValue(7);
    // The line end makes the box try to commit the 10000 digits at once, instead of leaving them
    // as pending text.
    QGuiApplication::clipboard()->setText(QString(10000, '9') + "\r");
    first->selectAll();
    QTest::keySequence(first, QKeySequence::Paste);
    EXPECT_FLOAT_EQ(first->Value(), 7);  // beyond any length: shown again unchanged
    EXPECT_EQ(first->text(), "7.0 mm");
}

TEST_F(LengthBoxTest, DecimalCommaLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The fixture's boxes were built under the C locale, so a box of its own is made after the
    // switch. TearDown puts the locale back.
    TmmNumEdit box(dialog.get());
    box.SetValue(12.5);
    EXPECT_EQ(box.text(), "12,5 mm");
    box.setText("2,5 cm");
    // This box never has the focus, so the commit is called directly instead of being caused by a
    // key.
    box.CommitEntry();
    EXPECT_FLOAT_EQ(box.Value(), 25);
    box.setText("1.234,5");  // the thousands point is no part of a number here
    box.CommitEntry();
    // The entry is refused as a whole, not cut off at the point, so the 25 from the step before
    // remains.
    EXPECT_FLOAT_EQ(box.Value(), 25);
}

}  // namespace
}  // namespace zk350
