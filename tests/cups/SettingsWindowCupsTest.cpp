// The settings window's "Output" page against the private scheduler: the
// printer list, the queue buttons and "Send File".
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/Shell.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

class SettingsWindowCups : public ::testing::Test {
protected:
    void SetUp() override {
        const char* q = std::getenv("ZK350_TEST_QUEUE");
        const char* o = std::getenv("ZK350_TEST_QUEUE_OUTPUT");
        // An empty name counts as unset. A missing output path does not skip the tests; only the
        // comparison of the received bytes is left out.
        if (!q || !*q) GTEST_SKIP() << "no private cupsd (ZK350_TEST_QUEUE unset)";
        queue = q;
        output = o ? o : "";
        ResetSettingsToDefaults();
        // Set after the reset, so that the block passed to Choose_Plugin_Data carries its size.
        PluginSettings.BlockSize = sizeof(TPluginSettings);
    }

    bool Run(const std::function<void(Tfsettings&)>& drive) {
        // Choose_Plugin_Data blocks while the window is open, so the zero timer is queued first
        // and fires from the window's event loop, where drive can work on it.
        QTimer::singleShot(0, [&] {
            Tfsettings* w = fsettings;
            if (!w) return;
            drive(*w);
            // Closes the window if drive left it open, since the call below would otherwise not
            // return. A window that drive closed with OK keeps its result.
            if (fsettings == w && w->isVisible()) w->reject();
        });
        return Choose_Plugin_Data(1) != 0;
    }

    std::string queue, output;
    ScopedMessageResponder answers;
};

TEST_F(SettingsWindowCups, TheListIsTheSchedulersWithItsDefault) {
    PluginSettings.QueueIndex = -1;
    // Records the addresses and reports success without starting a browser.
    ScopedUrlOpener opened([](const QUrl&) { return true; });
    answers.Then(MsgResult::Yes);  // no profile: OK asks
    EXPECT_TRUE(Run([&](Tfsettings& w) {
        // A failing ASSERT leaves only this lambda; Run then rejects the window and the
        // EXPECT_TRUE around it fails as well.
        ASSERT_EQ(w.comboPrinterlist->count(), 1);
        EXPECT_EQ(w.comboPrinterlist->itemText(0).toStdString(), queue);
        // The window's list starts on the default printer; the block's "none" then shows nothing.
        EXPECT_EQ(w.comboPrinterlist->currentIndex(), -1);
        w.comboPrinterlist->setCurrentIndex(0);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit w.comboPrinterlist->activated(0);
        EXPECT_EQ(PluginSettings.QueueIndex, 0);
        w.ButtonQueue->Click();
        w.ButtonProperties->Click();
        w.ButtonOK->click();
    }));
    ASSERT_EQ(opened.Urls().size(), 2u);
    EXPECT_TRUE(opened.Urls()[0].toString().endsWith("/printers/" + QString::fromStdString(queue)));
    EXPECT_TRUE(opened.Urls()[1].toString().contains("set-printer-options"));
    EXPECT_EQ(PluginSettings.QueueIndex, 0);
}

TEST_F(SettingsWindowCups, AQueueThatVanishedIsReported) {
    ScopedUrlOpener opened([](const QUrl&) { return true; });
    Run([&](Tfsettings& w) {
        // A name the scheduler does not know, as after the queue was deleted.
        w.comboPrinterlist->addItem("Gone_Printer");
        // The new entry was appended, so it is the last one.
        w.comboPrinterlist->setCurrentIndex(w.comboPrinterlist->count() - 1);
        w.ButtonQueue->Click();
        w.ButtonProperties->Click();
    });
    // Both buttons must stop at their message without opening a page.
    EXPECT_TRUE(opened.Urls().empty());
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[0].text, "Queue for Printer Gone_Printer is not available");
    EXPECT_EQ(answers.Messages()[1].text, "\"Printer Properties\" for Gone_Printer are not available");
}

TEST_F(SettingsWindowCups, SendFileSpoolsThePrintFileToTheQueue) {
    const std::string file = test::MakeTempFolder("send") + "job.prn";
    const std::string bytes = "\x1b@settings window spool test\r\n";
    test::WriteFileText(file, bytes);
    Run([&](Tfsettings& w) {
        // Replaces the file chooser, which would otherwise wait for a user.
        w.ChooseSpoolFile = [&](const QString&) { return QString::fromStdString(file); };
        w.ButtonSendFile->click();
    });
    // Without an output path there is nothing to compare, so the test ends once the window has
    // closed.
    if (output.empty()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file appears only after the scheduler has processed the job, hence the polling; after 30
    // seconds the check below reports the difference.
    while (test::ReadFileText(output) != bytes && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::ReadFileText(output), bytes);
}

}  // namespace
}  // namespace zk350
