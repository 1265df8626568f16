// A host whose own timer calls the job exports while the status window holds the
// job (Pause down): the calls are refused with a message, the window and the job
// live on, and the print file is whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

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
    const auto name = Text("ink ramps");
    ASSERT_EQ(module.Prepare_PrintJob(job.SourceWidth, job.SourceHeight, job.OutputWidth,
                                      job.OutputHeight, 5, name.data()),
              0);
    ASSERT_EQ(module.Plugin_OpenPrinter(), 0);
    ASSERT_EQ(module.Plugin_StartDoc(name.data()), 0);
    ASSERT_EQ(module.Plugin_StartPage(1), 0);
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
    std::vector<uint8_t> b1(job.SourceWidth), b2(job.SourceWidth), b3(job.SourceWidth),
        modes(job.SourceWidth);
    int lastSource = -1;
    for (int r = 0; r < job.OutputHeight; ++r) {
        const int s = (job.SourceHeight - 1) * r / (job.OutputHeight - 1);
        if (s != lastSource) {
            for (int x = 0; x < job.SourceWidth; ++x) {
                const InkPixel p = job.Image(x, s);
                b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
            }
            ASSERT_EQ(module.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                             job.SourceWidth, job.OutputWidth, -1),
                      0);
            lastSource = s;
        }
        ASSERT_EQ(module.Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                         job.SourceWidth, job.OutputWidth, r),
                  0)
            << "row " << r;
    }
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
