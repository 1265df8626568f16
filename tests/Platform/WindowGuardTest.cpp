/*
 * Checks that an exception thrown in a window's handler ends as a recorded message instead of
 * escaping, and that a busy flag lets one command run at a time. The dialog's slots are connected
 * through ConnectHandler, and a zero-delay timer drives them while exec() blocks. The scoped
 * responder has to exist before the first failure, because it collects the messages that the
 * checks read afterwards.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <stdexcept>

#include "Platform/MessageBox.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

class ThrowingWindow : public QDialog {
public:
    ThrowingWindow() {
        ok = new QPushButton("OK", this);
        spin = new QSpinBox(this);
        ConnectHandler(ok, &QPushButton::clicked, this, &ThrowingWindow::Button1Click, "Button1Click");
        ConnectHandler(spin, &QSpinBox::valueChanged, this, &ThrowingWindow::SpinEdit1Change,
                       "SpinEdit1Change");
    }
    void Button1Click() {
        ++clicks;
        throw std::runtime_error("The store cannot be written");
    }
    void SpinEdit1Change(int value) { seen = value; }

    QPushButton* ok;
    QSpinBox* spin;
    int clicks = 0;
    // Lies outside the spin box's default range of 0 to 99, so it cannot pass for a delivered
    // value.
    int seen = -1;
};

TEST(WindowGuard, AFailingHandlerIsShownAndTheModalWindowStaysOpen) {
    ScopedMessageResponder answers;
    ThrowingWindow w;
    bool openAfterClick = false;
    QTimer::singleShot(0, &w, [&] {
        w.ok->click();
        w.ok->click();
        openAfterClick = w.isVisible();
        w.spin->setValue(7);
        w.reject();
    });
    // Ends exec() with a code other than Rejected if reject() is not reached, so a hang turns into
    // a failed check.
    QTimer::singleShot(5000, &w, [&] { w.done(99); });  // watchdog
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(w.clicks, 2);
    EXPECT_EQ(w.seen, 7);  // the signal's argument reaches a handler that takes it
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[0].text, "The store cannot be written");
    EXPECT_EQ(answers.Messages()[0].caption, "Button1Click");
    EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Error);
}

TEST(WindowGuard, TheBusyFlagRefusesACommandWhileOneRunsAndFreesItAfterAFailure) {
    ScopedMessageResponder answers;
    TBusyFlag busy;
    int inner = 0;
    EXPECT_TRUE(busy.RunExclusive("Print", [&] {
        EXPECT_TRUE(busy.Busy());
        // Called from inside the running command: it is refused at once, not queued, so inner is
        // still 0 afterwards.
        EXPECT_FALSE(busy.RunExclusive("Print", [&] { ++inner; }));
    }));
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(busy.RunExclusive("Print", [] { throw std::runtime_error("no paper"); }));
    EXPECT_FALSE(busy.Busy());
    EXPECT_TRUE(busy.RunExclusive("Print", [&] { ++inner; }));
    EXPECT_EQ(inner, 1);
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text, "no paper");
}

}  // namespace
}  // namespace zk350
