// The own controls side by side, for a reviewer's eye: the flat tool button in
// each state and the length box in each unit. With ZK350_GRAB_FOLDER set the
// picture is saved as dialog-controls.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/MetricEdit.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Platform/WindowGrab.h"

namespace zk350 {
namespace {

// The order matters: the window must be on screen before events are sent, and the picture is taken
// between the presses and their releases, so that it shows the pressed look.
TEST(Gallery, ButtonStatesAndLengthUnits) {
    // The C locale fixes the decimal point, so the texts compared below come out as "60.000 in"
    // whatever the machine's settings are. The system locale returns at the end.
    QLocale::setDefault(QLocale::c());
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle("Own controls");
    auto* grid = new QGridLayout(window.get());
    grid->setHorizontalSpacing(12);

    struct ButtonCase {
        const char* label;
        bool xp, flat, transparent, enabled, hot, pressed, down;
    } buttons[] = {
        {"Up", true, true, true, true, false, false, false},
        {"Hot (XP)", true, true, true, true, true, false, false},
        {"Pressed (XP)", true, true, true, true, true, true, false},
        {"Down in a group", true, true, true, true, false, false, true},
        {"Disabled", true, true, true, false, false, false, false},
        {"Hot, not XP", false, true, true, true, true, false, false},
        {"Not flat", true, false, true, true, false, false, false},
        {"Not flat, down", true, false, true, true, false, false, true},
        {"Not transparent", true, true, false, true, false, false, false},
    };
    // Pairs each button with its row of the table, for the events and checks after the window is
    // shown. Both pointers are borrowed: the layout hands the buttons to the window, and the table
    // outlives this list.
    std::vector<std::pair<TSpeedButton1*, const ButtonCase*>> made;
    int row = 0;
    for (const ButtonCase& c : buttons) {
        grid->addWidget(new QLabel(c.label), row, 0);
        auto* b = new TSpeedButton1;
        b->SetGlyph(InfoGlyph());
        b->SetCaption("More Info...");
        b->SetXPStyle(c.xp);
        b->SetFlat(c.flat);
        b->SetTransparent(c.transparent);
        b->setEnabled(c.enabled);
        b->setFixedSize(b->sizeHint().width() + 8, 24);
        if (c.down) {
            // Each down button gets a group number of its own, 4 for row 3 and 8 for row 7, so
            // neither can release the other.
            b->SetGroupIndex(row + 1);
            b->SetDown(true);
        }
        grid->addWidget(b, row, 1);
        made.push_back({b, &c});
        ++row;
    }

    const std::pair<const char*, TNumberFormat> units[] = {
        {"Millimetres", TNumberFormat::umm}, {"Inches", TNumberFormat::uin},
        {"Centimetres", TNumberFormat::ucm}, {"Metres", TNumberFormat::um},
        {"Yards", TNumberFormat::uy},        {"Feet", TNumberFormat::uf},
    };
    std::vector<TmmNumEdit*> boxes;
    row = 0;
    for (const auto& [label, unit] : units) {
        grid->addWidget(new QLabel(label), row, 2);
        auto* box = new TmmNumEdit;
        box->SetNumberFormat(unit);
        // One length for all six boxes, so only the unit differs: 1524 / 25.4 = 60 inches and 1524
        // / 304.8 = 5 feet.
        box->SetValue(1524.0);  // 60 inches
        grid->addWidget(box, row, 3);
        boxes.push_back(box);
        ++row;
    }

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Events straight to the buttons, so each keeps its hot look while the
    // next one gets its own.
    const auto send = [](TSpeedButton1* b, QEvent::Type type) {
        const QPointF mid(b->width() / 2.0, b->height() / 2.0);
        const QPointF global = b->mapToGlobal(mid);
        if (type == QEvent::Enter) {
            // In Qt 6 an enter event has its own class with positions, so it cannot be built as a
            // mouse event.
            QEnterEvent e(mid, mid, global);
            QApplication::sendEvent(b, &e);
        } else {
            // The last button argument is the state after the event: left is held after a press
            // and nothing after a release.
            QMouseEvent e(type, mid, mid, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(b, &e);
        }
    };
    for (auto& [b, c] : made) {
        // Enter goes first, because the pressed case is also a hot one and the pointer must be
        // inside before the press.
        if (c->hot) send(b, QEvent::Enter);
        if (c->pressed) send(b, QEvent::MouseButtonPress);
    }
    boxes[0]->clearFocus();

    // Every length box shows its whole text.
    for (TmmNumEdit* box : boxes)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 8, box->width()) << box->text().toStdString();
    EXPECT_EQ(boxes[1]->text(), "60.000 in");
    EXPECT_EQ(boxes[5]->text(), "5.000 F");

    GrabWindowOnRequest(window.get(), "dialog-controls");
    for (auto& [b, c] : made) {
        // Only a flat, enabled button is expected to track the pointer. The XP style plays no
        // part, so "Hot, not XP" must report it too.
        if (c->hot) EXPECT_EQ(b->MouseInControl(), c->flat && c->enabled) << c->label;
        if (c->pressed) send(b, QEvent::MouseButtonRelease);
    }
    QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace zk350
