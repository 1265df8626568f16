/*
 * Sends a print file to a queue block by block, with or without a window. With a window, the first
 * showing queues FormPaint, which runs SendFile and then the same SendSpoolFile loop that the
 * windowless path uses, reporting through a TSpoolProgress. Everything runs in one call chain: the
 * window stays alive because the progress object processes events between blocks, so button clicks
 * run nested inside the transfer. They only change AbortTag and the Pause button's state, which
 * Sent reads after each block. Whether the Abort button is hidden doubles as the "sending" state
 * that guards closing.
 */
#include "Drivers/Print/uspoolfile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/Spooler.h"
#include "Platform/ToolWindow.h"

namespace zk350 {
namespace {

const char kDocumentName[] = "Vestrel";

// Counts in units of 1048576 bytes: 1572864 gives "1.50 Mb".
QString Megabytes(int64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + " Mb";
}

// Plain text keeps Qt from reading a file or printer name that contains markup as rich text.
QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    return label;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Handles what is pending and returns without waiting. Slots run inside this call, so the window's
// state may have changed when it comes back.
void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The print file, open for reading; refused unless it is a regular file with data.
class TSpoolInput {
public:
    // Closes the descriptor for every failed check in Open too, which is why Fail does not.
    ~TSpoolInput() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open(const std::string& path, std::string& error) {
        // Non-blocking, so a pipe without a writer cannot hang the window.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return Fail(path + ": " + std::strerror(errno), error);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return Fail(path + ": " + std::strerror(errno), error);
        if (!S_ISREG(st.st_mode)) return Fail(path + ": not a regular file", error);
        // Besides having nothing to print, a size of 0 would make the percentage in Sent divide by
        // zero.
        if (st.st_size == 0) return Fail(path + ": the file is empty", error);
        // The file is known to be regular now, so the descriptor goes back to ordinary blocking
        // reads.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return Fail(path + ": " + std::strerror(errno), error);
        size_ = st.st_size;
        return true;
    }
    // Bytes read (0 at the end of the file), or -1 with errno.
    ssize_t Read(uint8_t* buffer, size_t count) {
        // A signal may interrupt the read before any data came; that is no error and the read is
        // repeated. Fewer bytes than asked for are passed on as they are.
        ssize_t n;
        do n = ::read(fd_, buffer, count);
        while (n < 0 && errno == EINTR);
        return n;
    }
    int64_t Size() const { return size_; }

private:
    bool Fail(std::string text, std::string& error) {
        error = std::move(text);
        return false;
    }
    int fd_ = -1;
    int64_t size_ = 0;
};

}  // namespace

std::string SystemErrorText(int code) { return std::strerror(code); }

// Any result other than Retry counts as giving up.
bool ConfirmSpoolContinue() {
    return ShowMessage("There was a problem with the current print job.\nDo you wish to continue?",
                       {}, MsgButtons::AbortRetry, MsgIcon::Warning) != MsgResult::Retry;
}

// Checks the file, finds the printer, opens the document, then reads and writes until the file
// ends. Only a read of 0 bytes marks the transfer complete; each other way out of the loop leads
// to Abort on the sink and a false result.
bool SendSpoolFile(const std::string& fileName, int32_t queueIndex, TSpoolProgress& progress) {
    // The file is checked first: a file that cannot be sent is named as the
    // reason, whatever the state of the print server, and leaves no job behind.
    TSpoolInput input;
    std::string error;
    if (!input.Open(fileName, error)) {
        ShowMessage("Unable to Print!\n\n" + error);
        return false;
    }
    std::string printer;
    try {
        printer = PrinterNameAt(queueIndex);  // -1: the default destination
    } catch (const std::exception& e) {
        ShowMessage(std::string("Unable to Print!\n\n") + e.what());
        return false;
    }
    SelectPrinter(printer);
    progress.Begin(printer, BaseName(fileName));
    std::unique_ptr<TSpoolSink> sink = CreateSpoolSink();
    if (!sink->Open(printer, kDocumentName, {})) {
        ShowMessage("Unable to Print!\n\n" + sink->ErrorText());
        return false;
    }

    // Taken when the file was opened and used for display only; the loop runs to the real end of
    // the file.
    const int64_t size = input.Size();
    progress.Sending(size);
    std::vector<uint8_t> buffer(kSpoolBlockSize);
    int64_t sent = 0;
    bool complete = false;
    // A file of 40000 bytes goes out as blocks of 16384, 16384 and 7232 bytes.
    for (;;) {
        const ssize_t n = input.Read(buffer.data(), buffer.size());
        if (n < 0) {
            ShowMessage("Unable to Print!\n\n" + fileName + ": " + SystemErrorText(errno));
            break;
        }
        if (n == 0) {
            complete = true;
            break;
        }
        // An Abort confirmed during this call does not skip the block: it takes effect when Sent
        // is asked after the write.
        progress.Poll();
        bool delivered = false;
        for (;;) {  // Retry sends the same block again
            if (sink->Write(buffer.data(), static_cast<size_t>(n))) {
                delivered = true;
                progress.Written(true);
                break;
            }
            // Shows the warning picture and stops the animation before the question appears; the
            // next successful write undoes both.
            progress.Written(false);
            if (ConfirmSpoolContinue()) {
                ShowMessage("Printing Error:" + sink->ErrorText());
                break;
            }
        }
        if (!delivered) break;
        sent += n;
        // May stay in this call for as long as the user keeps Pause pressed.
        if (!progress.Sent(sent, size)) break;
    }

    // Ends the sending state before the job is closed or aborted.
    progress.End();
    if (!complete) {
        sink->Abort();  // an unfinished transfer must not print
        return false;
    }
    // The job counts as printed only if the queue also accepts its end, even when every block was
    // written.
    if (!sink->Close()) {
        ShowMessage("Printing Error:" + sink->ErrorText());
        return false;
    }
    return true;
}

bool SpoolFileToPrinter(const std::string& fileName, int32_t queueIndex) {
    // A host without a widget application gets the transfer without a window.
    if (!EnsureQtApplication()) {
        TSpoolProgress quiet;
        return SendSpoolFile(fileName, queueIndex, quiet);
    }
    Tfspoolfile window;
    window.FileName = fileName;
    window.QueueIndex = queueIndex;
    window.Success = false;
    // Runs its own event loop until the window closes, so Success is final when it returns. It was
    // preset to false for a window that closes without a finished transfer.
    window.exec();
    return window.Success;
}

Tfspoolfile::Tfspoolfile(QWidget* parent) : QDialog(parent) {
    setObjectName("fspoolfile");
    setWindowTitle("Spooling Print File");
    setWindowFlags(ToolWindowType() | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);

    Label3 = PlainLabel({}, "Label3", this);
    Label5 = PlainLabel({}, "Label5", this);
    Label7 = PlainLabel({}, "Label7", this);
    Label9 = PlainLabel({}, "Label9", this);

    gifani = new QProgressBar(this);
    gifani->setObjectName("gifani");
    gifani->setTextVisible(false);
    gifani->setMaximumHeight(12);
    SetAnimation(false);

    imageError = new QLabel(this);
    imageError->setObjectName("imageError");
    imageError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    imageError->setToolTip("Crop area is larger than print meadia.");
    imageError->hide();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    dabort = new QPushButton("Abort", this);
    dabort->setObjectName("dabort");
    // Without this, Enter in the dialog could press the button.
    dabort->setAutoDefault(false);
    dabort->hide();
    dpause = new QPushButton("Pause", this);
    dpause->setObjectName("dpause");
    dpause->setCheckable(true);
    dpause->setAutoDefault(false);
    ShowHeldDownWhenChecked(dpause);
    connect(dabort, &QPushButton::clicked, this, &Tfspoolfile::dabortClick);
    connect(dpause, &QPushButton::clicked, this, &Tfspoolfile::dpauseClick);

    auto* grid = new QGridLayout;
    grid->addWidget(PlainLabel("Filename", nullptr, this), 0, 0);
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(PlainLabel("File size", nullptr, this), 1, 0);
    grid->addWidget(Label7, 1, 1);
    grid->addWidget(PlainLabel("Data sent", nullptr, this), 2, 0);
    grid->addWidget(Label9, 2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(Label3, 1);
    top->addWidget(imageError);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(gifani, 1);
    buttons->addWidget(dpause);
    buttons->addWidget(dabort);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    // Where no one sees the window its size need not follow the texts, and
    // such a platform takes no size hints (Qt warns at every change).
    if (IsHeadless()) layout->setSizeConstraint(QLayout::SetNoConstraint);
}

// A range of 0 to 0 is Qt's busy indicator, so the bar's maximum itself holds the state that
// SetAnimation sets.
bool Tfspoolfile::AnimationRunning() const { return gifani->maximum() == 0; }

void Tfspoolfile::SetAnimation(bool running) {
    if (running)
        gifani->setRange(0, 0);  // a busy bar moves by itself
    else
        gifani->setRange(0, 1);
}

// isHidden reports the button's own flag, so the answer does not depend on whether the window
// itself is on screen.
bool Tfspoolfile::Sending() const { return !dabort->isHidden(); }

void Tfspoolfile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starts after the window has been drawn once, outside the paint itself.
    if (Tag == 2) QTimer::singleShot(0, this, &Tfspoolfile::FormPaint);
}

void Tfspoolfile::FormPaint() {
    if (Tag != 2) return;
    // Cleared before events are processed, so that a further showing or a second queued call
    // cannot start another transfer.
    Tag = 0;
    ProcessMessages();
    // Nothing may be thrown through the event loop: a failure ends the transfer.
    try {
        Success = SendFile(FileName, QueueIndex);
    } catch (const std::exception& e) {
        ShowMessage(std::string("Unable to Print!\n\n") + e.what());
        Success = false;
    }
    // An exception can skip End and leave the button shown; closeEvent would then refuse the close
    // below.
    dabort->hide();
    close();
}

// The window's side of a transfer: labels, animation, progress, Pause and Abort.
class Tfspoolfile::Progress final : public TSpoolProgress {
public:
    explicit Progress(Tfspoolfile& f) : f_(f) {}
    void Begin(const std::string& printer, const std::string& fileName) override {
        f_.Label3->setText(QString::fromStdString(printer));
        f_.Label5->setText(QString::fromStdString(fileName));
        // Painted at once, because opening the document comes next and no events are handled
        // meanwhile.
        f_.repaint();
        ProcessMessages();
    }
    void Sending(int64_t size) override {
        f_.Label7->setText(Megabytes(size));
        f_.SetAnimation(true);
        // From here on Sending() is true, and Esc or closing the window leads to the abort
        // question.
        f_.dabort->show();
    }
    void Poll() override { ProcessMessages(); }
    void Written(bool ok) override {
        f_.SetAnimation(ok && !f_.dpause->isChecked());
        f_.imageError->setVisible(!ok);
    }
    bool Sent(int64_t sent, int64_t size) override {
        f_.Label9->setText(Megabytes(sent));
        // 16384 of 40000 bytes gives 40. The cap at 100 covers a file that has grown since its
        // size was taken.
        f_.ProgressBar1->setValue(static_cast<int>(std::min<int64_t>(sent * 100 / size, 100)));
        ProcessMessages();
        // Sleeps until an event arrives instead of spinning. Releasing Pause or confirming Abort
        // ends the wait.
        while (f_.dpause->isChecked() && f_.AbortTag != 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return f_.AbortTag != 1;
    }
    void End() override {
        f_.dabort->hide();
        f_.SetAnimation(false);
    }

private:
    Tfspoolfile& f_;
};

bool Tfspoolfile::SendFile(const std::string& fileName, int32_t queueIndex) {
    dabort->hide();
    // Clears an abort left from an earlier transfer, which would stop this one after its first
    // block.
    AbortTag = 0;
    Progress progress(*this);
    return SendSpoolFile(fileName, queueIndex, progress);
}

// Runs nested in the transfer's event processing, so no block is sent until the question is
// answered. It stops nothing itself: AbortTag makes the next Sent return false, and SendSpoolFile
// then discards the job. Any answer other than No aborts.
void Tfspoolfile::dabortClick() {
    SetAnimation(false);
    if (ShowMessage("Abort Printing?", {}, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::No) {
        dpause->setChecked(false);
        AbortTag = 1;
    } else {
        SetAnimation(!dpause->isChecked());
    }
}

// The button has already toggled when clicked arrives, so isChecked is the new state.
void Tfspoolfile::dpauseClick() { SetAnimation(!dpause->isChecked()); }

void Tfspoolfile::reject() {
    // Esc while sending asks to abort, as closing does.
    if (Sending()) {
        dabortClick();
        return;
    }
    QDialog::reject();
}

void Tfspoolfile::closeEvent(QCloseEvent* event) {
    if (Sending()) {
        ShowMessage("canclose");
        // The window must outlive the transfer running beneath this call. After a confirmed Abort,
        // FormPaint closes it once SendFile has returned.
        event->ignore();
        dabortClick();
        return;
    }
    dpause->setChecked(false);
    QDialog::closeEvent(event);
}

}  // namespace zk350
