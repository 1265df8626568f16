// A set accepted in the soft-proof window reaches the print: the next RGB job
// through the built module prints from other tables and another stream, and
// the old set accepted again prints the first stream from the first tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

namespace fs = std::filesystem;

RgbPixel Colours(int x, int y) {
    return {static_cast<uint8_t>(x * 255 / 299), static_cast<uint8_t>(255 - y * 8),
            static_cast<uint8_t>((x * 7) & 0xFF)};
}

class SoftProofPrint : public HostJob {
protected:
    void SetUp() override {
        HostJob::SetUp();
        EmptyTableCache();
        folder = MakeTempFolder("proof-print");
        job.InkSet = 0;
        job.DitherType = 1;
        job.SourceWidth = 300;
        job.SourceHeight = 30;
        job.OutputWidth = 300;
        job.OutputHeight = 30;
        Configure(job, folder + "unused.prn");
        UseProfile(ZK350_SAMPLE_PROFILE);
    }
    // An RGB job with the block's set, as a host runs it.
    Bytes Print(const std::string& name) {
        const std::string file = folder + name;
        Configure(job, file);
        module.Plugin_Load_Profile();
        RunColour(job, 1, Colours);
        return ReadFileBytes(file);
    }
    // Request 11, with `drive` acting in the module's window (reached by its
    // controls' names: the window's type is the module's own).
    int Proof(const std::function<void(QWidget&)>& drive) {
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            drive(*w);
        });
        return module.Choose_Plugin_Data(11);
    }
    static void Press(QWidget& w, const char* name) {
        QWidget* b = w.findChild<QWidget*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(3, 3));
    }

    ModelJob job;
    std::string folder;
};

TEST_F(SoftProofPrint, AnAcceptedSetPrintsOtherwiseAndTheOldOneAsBefore) {
    EXPECT_EQ(Proof([](QWidget& w) {
                  Press(w, "dquick0");
                  w.findChild<QPushButton*>("Button1")->click();
              }),
              1);
    const Bytes first = Print("first.prn");
    if (HasFatalFailure()) return;
    ASSERT_EQ(TableCacheFiles().size(), 1u);

    EXPECT_EQ(Proof([](QWidget& w) {
                  Press(w, "dquick3");
                  w.findChild<QPushButton*>("Button1")->click();
              }),
              1);
    const Bytes photo = Print("photo.prn");
    EXPECT_EQ(TableCacheFiles().size(), 2u) << "other tables";
    EXPECT_FALSE(photo == first) << "the accepted set did not reach the print";

    EXPECT_EQ(Proof([](QWidget& w) {
                  Press(w, "dquick0");
                  w.findChild<QPushButton*>("Button1")->click();
              }),
              1);
    EXPECT_TRUE(Print("back.prn") == first);
    EXPECT_EQ(TableCacheFiles().size(), 2u) << "the first tables are read again";

    // Cancel leaves the block as it was.
    EXPECT_EQ(Proof([](QWidget& w) {
                  Press(w, "dquick3");
                  w.findChild<QPushButton*>("Button2")->click();
              }),
              0);
    EXPECT_TRUE(Print("cancelled.prn") == first);
}

}  // namespace
}  // namespace zk350::test
