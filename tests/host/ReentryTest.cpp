// A host whose own timer calls the job exports while the status window holds the
// job (Pause down): the calls are refused with a message, the window and the job
// live on, and the print file is whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <string>

#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

QToolButton* StatusButton(const QString& caption) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != "printstatusform" || !top->isVisible()) continue;
        for (QToolButton* b : top->findChildren<QToolButton*>())
            if (b->text() == caption) return b;
    }
    return nullptr;
}

TEST_F(HostJob, JobCallsFromATimerDuringPauseAreRefused) {
    ModelJob job;
    job.SourceWidth = 300;
    job.SourceHeight = 40;
    job.OutputWidth = 300;
    job.OutputHeight = 40;
    job.Image = Ramps;
    const std::string file = MakeTempFolder("reentry") + "reentry.prn";
    Configure(job, file);
    StartJob(job);
    if (HasFatalFailure()) return;
    const auto name = Text("ink ramps");
    QToolButton* pause = StatusButton("Pause");
    ASSERT_NE(pause, nullptr);
    pause->click();
    ASSERT_TRUE(pause->isChecked());

    int prepared = -1;
    QTimer::singleShot(50, [&] {
        module.Finalize_PrintJob();  // would free the window under the Pause loop
        prepared = module.Prepare_PrintJob(10, 10, 10, 10, 5, name.data());
        module.Plugin_ClosePrinter();
        if (QToolButton* b = StatusButton("Pause")) b->click();  // release
    });
    QTimer::singleShot(20000, [] {  // watchdog
        if (QToolButton* b = StatusButton("Pause")) b->setChecked(false);
    });

    testing::internal::CaptureStderr();
    SendRows(job);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(prepared, 1);
    for (const char* call : {"Finalize_PrintJob", "Prepare_PrintJob", "Plugin_ClosePrinter"})
        EXPECT_NE(messages.find(std::string(call) +
                                " was called while another print-job call was still running"),
                  std::string::npos)
            << call << "\n"
            << messages;
    EXPECT_NE(StatusButton("Pause"), nullptr);  // the window is still there
    EXPECT_EQ(module.Plugin_Status(), 0);
    module.Plugin_EndPage();
    module.Plugin_EndDoc();
    module.Plugin_ClosePrinter();
    module.Finalize_PrintJob();
    EXPECT_EQ(StatusButton("Pause"), nullptr);
    ExpectStream(ReadFileBytes(file), job);
}

}  // namespace
}  // namespace zk350::test
