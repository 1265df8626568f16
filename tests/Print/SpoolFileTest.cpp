// The spool window, driven headless: a memory sink takes the document and a
// responder answers the message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <cups/cups.h>

#include <sys/stat.h>

#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uspoolfile.h"
#include "Platform/MessageBox.h"
#include "Platform/Spooler.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// Sends files to a printer through the spool window and checks the bytes, block sizes and message
// boxes. The window handles events while it sends, so write hooks and timers can press its buttons
// in the middle of a transfer. Each job's sink writes to one shared memory record, whose flags
// make opening, writing or closing fail on request. A responder answers the boxes at once, since a
// real one would block the run.
Tfspoolfile* SpoolWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Tfspoolfile*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// The fixed seed gives the same content on each run, and the returned bytes are what the spooled
// copy is compared with. The temporary stream closes at the end of its statement, so the file is
// complete before it is spooled.
std::vector<uint8_t> WriteFile(const std::string& path, size_t size) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 rng(7);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(size));
    return bytes;
}

class SpoolFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("spool");
        // Whatever happens, a stuck window is released so the test fails instead of hanging.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "watchdog fired";
            // Pause is released as well as Tag being cleared, so that a transfer held by the pause
            // button can come to its end too.
            if (auto* w = SpoolWindow()) {
                w->dpause->setChecked(false);
                w->Tag = 0;
            }
            if (auto* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(30000);
    }

    // Answers each box by its buttons; records everything.
    MsgResult Answer(const MessageRequest& m) {
        // The answers are read when the box appears, so a test can change abortAnswer or
        // refusedAnswer after set-up. Boxes with other buttons get Ok.
        if (m.buttons == MsgButtons::YesNo) return abortAnswer;
        if (m.buttons == MsgButtons::AbortRetry) return refusedAnswer;
        return MsgResult::Ok;
    }

    std::string folder;
    QTimer watchdog;
    std::shared_ptr<TMemorySpoolRecord> record = std::make_shared<TMemorySpoolRecord>();
    // Each job gets a new sink, but they all write to the same record, so counts add up over
    // several jobs in one test.
    ScopedSpoolSinkFactory sinks{[this] { return std::make_unique<TMemorySpoolSink>(record); }};
    ScopedPrinterList printers{{{"first", false}, {"second", true}, {"third", false}}};
    MsgResult abortAnswer = MsgResult::Yes;
    MsgResult refusedAnswer = MsgResult::Retry;
    ScopedMessageResponder responder{[this](const MessageRequest& m) { return Answer(m); }};
};

TEST_F(SpoolFile, SendsSeveralMegabytesInBlocksToTheDefaultPrinter) {
    // 5 MB is 320 blocks of 16384 bytes. The remaining 8292 bytes are less than a block and go out
    // as the 321st write.
    const size_t size = 5 * 1024 * 1024 + 8192 + 100;  // five MB and a bit
    const auto bytes = WriteFile(folder + "job.prn", size);
    ASSERT_TRUE(SpoolFileToPrinter(folder + "job.prn", -1));

    EXPECT_EQ(record->Printer, "second");
    EXPECT_EQ(record->DocumentName, "Vestrel");
    EXPECT_EQ(record->OutputFile, "");
    EXPECT_EQ(record->Bytes, bytes);
    ASSERT_EQ(record->WriteSizes.size(), 321u);
    // The last write is left out because it may be shorter; it is checked separately below.
    for (size_t i = 0; i + 1 < record->WriteSizes.size(); ++i)
        ASSERT_EQ(record->WriteSizes[i], kSpoolBlockSize) << i;
    EXPECT_EQ(record->WriteSizes.back(), 8292u);
    EXPECT_EQ(record->Closed, 1);
    EXPECT_EQ(record->Aborted, 0);
    EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(SpoolFile, ShowsPrinterFileSizeAndProgress) {
    // 1572864 bytes, which is 1.5 * 1048576 and appears as 1.50 Mb.
    WriteFile(folder + "sheet.plt", 3 * 1048576 / 2);
    Tfspoolfile* seen = nullptr;
    QString printer, name, size;
    // The labels are copied during a write, while the window is certain to be open. After the
    // transfer the pointer is only compared with null, not followed.
    record->OnWrite = [&](size_t) {
        seen = SpoolWindow();
        printer = seen->Label3->text();
        name = seen->Label5->text();
        size = seen->Label7->text();
    };
    ASSERT_TRUE(SpoolFileToPrinter(folder + "sheet.plt", 2));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(printer, "third");
    EXPECT_EQ(name, "sheet.plt");
    EXPECT_EQ(size, "1.50 Mb");
}

TEST_F(SpoolFile, PauseHoldsTheTransferUntilReleased) {
    const auto bytes = WriteFile(folder + "job.prn", 10 * kSpoolBlockSize);
    size_t callsWhilePaused = 0;
    bool animationWhilePaused = true, animationBefore = false, resumed = false;
    record->OnWrite = [&](size_t call) {
        Tfspoolfile* w = SpoolWindow();
        // Calls are counted from 0, so this looks at the third write, before the pause.
        if (call == 2) animationBefore = w->AnimationRunning();
        if (call != 3) return;
        w->dpause->click();
        // The timer fires while the transfer is held, which requires the waiting window to keep
        // handling events. Passing w as context drops the callback if the window goes first.
        QTimer::singleShot(150, w, [&, w] {
            callsWhilePaused = record->WriteCalls;
            animationWhilePaused = w->AnimationRunning();
            w->dpause->click();
            resumed = w->AnimationRunning();
        });
    };
    ASSERT_TRUE(SpoolFileToPrinter(folder + "job.prn", 0));
    EXPECT_TRUE(animationBefore);
    // Writes 0 to 3 make four calls. The write that pressed pause still completes, and the hold
    // takes effect before the next one.
    EXPECT_EQ(callsWhilePaused, 4u);  // nothing more went out while paused
    EXPECT_FALSE(animationWhilePaused);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(record->Bytes, bytes);
}

TEST_F(SpoolFile, AbortQuestionDecidesWhetherTheTransferStops) {
    const auto bytes = WriteFile(folder + "job.prn", 12 * kSpoolBlockSize);
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        *record = TMemorySpoolRecord{};
        abortAnswer = answer;
        record->OnWrite = [&](size_t call) {
            if (call == 4) SpoolWindow()->dabort->click();
        };
        const bool ok = SpoolFileToPrinter(folder + "job.prn", 0);
        if (answer == MsgResult::No) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(record->Bytes, bytes);
            EXPECT_EQ(record->Closed, 1);
        } else {
            EXPECT_FALSE(ok);
            // The click comes during call 4, the fifth write. That block still finishes, and the
            // Yes answer stops the transfer before a sixth.
            EXPECT_EQ(record->WriteCalls, 5u);
            EXPECT_EQ(record->Aborted, 1);  // the job is cancelled, not finished
            EXPECT_EQ(record->Closed, 0);
        }
    }
    // The responder is not reset between rounds, so it holds one question for each.
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "Abort Printing?");
}

TEST_F(SpoolFile, AbortWhilePausedEndsTheTransfer) {
    WriteFile(folder + "job.prn", 8 * kSpoolBlockSize);
    record->OnWrite = [&](size_t call) {
        if (call != 1) return;
        Tfspoolfile* w = SpoolWindow();
        w->dpause->click();
        // The wait during a pause has to notice an abort as well as a release, otherwise this
        // transfer would never return. Only writes 0 and 1 have gone out by then.
        QTimer::singleShot(50, w, [w] { w->dabort->click(); });
    };
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 0));
    EXPECT_EQ(record->WriteCalls, 2u);
    EXPECT_EQ(record->Aborted, 1);
}

TEST_F(SpoolFile, ClosingWhileSendingAsksToAbort) {
    WriteFile(folder + "job.prn", 8 * kSpoolBlockSize);
    record->OnWrite = [&](size_t call) {
        // Closing the window does not end the job by itself: two boxes follow, and the default Yes
        // to the second one aborts.
        if (call == 1) SpoolWindow()->close();
    };
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 0));
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "canclose");
    EXPECT_EQ(responder.Messages()[1].text, "Abort Printing?");
    EXPECT_EQ(record->Aborted, 1);
}

TEST_F(SpoolFile, RetrySendsTheRefusedBlockAgain) {
    const auto bytes = WriteFile(folder + "job.prn", 2 * kSpoolBlockSize + kSpoolBlockSize / 2);
    // The numbers count attempts, not blocks. Call 0 sends block one, calls 1 and 2 are refused,
    // call 3 sends block two and call 4 the final half block.
    record->FailWrites = {1, 2};  // the second block is refused twice
    refusedAnswer = MsgResult::Retry;
    ASSERT_TRUE(SpoolFileToPrinter(folder + "job.prn", 0));
    EXPECT_EQ(record->Bytes, bytes);
    // Refused attempts are not listed here, so a block sent twice or skipped would show up in the
    // sizes as well as in the bytes.
    EXPECT_EQ(record->WriteSizes, (std::vector<size_t>{16384, 16384, 8192}));
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text,
              "There was a problem with the current print job.\nDo you wish to continue?");
    EXPECT_EQ(responder.Messages()[0].buttons, MsgButtons::AbortRetry);
}

TEST_F(SpoolFile, AbortAfterARefusedBlockReportsFailure) {
    WriteFile(folder + "job.prn", 3 * kSpoolBlockSize);
    record->FailWrites = {1};
    refusedAnswer = MsgResult::Abort;
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 0));
    // The first box asks whether to go on, the second gives the reason. Abort is final, with no
    // further question.
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[1].text, "Printing Error:Write refused");
    // WriteCalls includes the refused attempt, unlike WriteSizes.
    EXPECT_EQ(record->WriteCalls, 2u);
    EXPECT_EQ(record->Aborted, 1);
    EXPECT_EQ(record->Closed, 0);
}

TEST_F(SpoolFile, RefusedByTheSpoolerAtOpenOrClose) {
    WriteFile(folder + "job.prn", 100);
    record->FailOpen = true;
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 0));
    record->FailOpen = false;
    record->FailClose = true;
    // All the bytes are accepted here, yet a refused close still makes the whole job a failure.
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 0));
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "Unable to Print!\n\nOpen refused");
    EXPECT_EQ(responder.Messages()[1].text, "Printing Error:Close refused");
}

TEST_F(SpoolFile, FilesThatCannotBeSentAreRefusedBeforeAJobExists) {
    WriteFile(folder + "empty.prn", 0);
    // A plain open of a pipe for reading waits for a writer, and there is none, so the file type
    // has to be checked without getting stuck.
    ASSERT_EQ(::mkfifo((folder + "pipe.prn").c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {folder + "empty.prn", folder + "empty.prn: the file is empty"},
        {folder, folder + ": not a regular file"},
        {folder + "pipe.prn", folder + "pipe.prn: not a regular file"},
        {folder + "missing.prn", folder + "missing.prn: No such file or directory"},
        {"", ": No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(SpoolFileToPrinter(c.path, 0)) << c.path;
        ASSERT_FALSE(responder.Messages().empty());
        EXPECT_EQ(responder.Messages().back().text, "Unable to Print!\n\n" + c.message);
    }
    // The checks come before the document is opened, so a bad file leaves no empty job in the
    // queue.
    EXPECT_EQ(record->Opened, 0);
}

// With the print server out of reach, a file that cannot be sent is still
// the reason given: the file is checked before the server is asked.
TEST(SpoolFileWithoutAServer, TheFileIsNamedBeforeTheServer) {
    const std::string folder = test::MakeTempFolder("spool-nocups");
    const std::string socket = folder + "none.sock";
    // CUPS takes a server name that starts with a slash as a local socket path. Nothing listens at
    // this one, so connecting fails at once.
    cupsSetServer(socket.c_str());
    ScopedMessageResponder responder([](const MessageRequest&) { return MsgResult::Ok; });
    TSpoolProgress quiet;
    EXPECT_FALSE(SendSpoolFile(folder + "missing.prn", -1, quiet));
    WriteFile(folder + "job.prn", 100);
    EXPECT_FALSE(SendSpoolFile(folder + "job.prn", -1, quiet));
    // Null returns CUPS to its default server, so that later tests are not left with the dead
    // socket.
    cupsSetServer(nullptr);
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text,
              "Unable to Print!\n\n" + folder + "missing.prn: No such file or directory");
    // A file that can be sent meets the server's reason.
    EXPECT_EQ(responder.Messages()[1].text, "Unable to Print!\n\nThe print server " + socket +
                                                " cannot be reached: No such file or directory");
}

TEST_F(SpoolFile, AQueueIndexWithoutAPrinterIsRefused) {
    WriteFile(folder + "job.prn", 100);
    // Three printers have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", 3));
    // This list has a printer but no default, so -1 fails with its own message and not the range
    // error.
    ScopedPrinterList noDefault{{{"first", false}}};
    EXPECT_FALSE(SpoolFileToPrinter(folder + "job.prn", -1));
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "Unable to Print!\n\nPrinter index out of range");
    EXPECT_EQ(responder.Messages()[1].text, "Unable to Print!\n\nNo default printer");
    EXPECT_EQ(record->Opened, 0);
}

TEST_F(SpoolFile, ExportUsesTheBlocksQueueIndex) {
    const auto bytes = WriteFile(folder + "job.prn", 1000);
    // The exported function takes only a path; the printer comes from this global setting, and
    // index 2 is the third one.
    PluginSettings.QueueIndex = 2;
    EXPECT_EQ(Plugin_SpoolPrintJob((folder + "job.prn").c_str()), 1);
    EXPECT_EQ(record->Printer, "third");
    EXPECT_EQ(record->Bytes, bytes);
    // A null path returns 0, the failure value, where a finished job returns 1.
    EXPECT_EQ(Plugin_SpoolPrintJob(nullptr), 0);
}

}  // namespace
}  // namespace zk350
