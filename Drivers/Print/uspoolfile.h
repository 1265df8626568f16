#pragma once
// The print-file spool window: sends a finished print file unchanged to a
// print queue as a raw document, in blocks, with Pause and Abort.

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zk350 {

constexpr size_t kSpoolBlockSize = 16384;

// The system's message for an error number.
std::string SystemErrorText(int code);

// Asks whether to go on after a refused block: true for Abort, false for Retry.
bool ConfirmSpoolContinue();

// What a transfer tells whoever shows it, and asks: Sent returns false to stop
// (the user aborted). Without a window nothing is shown and nothing stops it.
class TSpoolProgress {
public:
    virtual ~TSpoolProgress() = default;
    virtual void Begin(const std::string& /*printer*/, const std::string& /*fileName*/) {}
    virtual void Sending(int64_t /*size*/) {}  // the document is open
    virtual void Poll() {}                     // before each block
    virtual void Written(bool /*ok*/) {}       // each write of a block
    virtual bool Sent(int64_t /*sent*/, int64_t /*size*/) { return true; }
    virtual void End() {}
};

// Sends the file in blocks as a raw document to the queue (-1 = the default
// printer); true when every byte reached the queue and the queue took the job.
// Failures are shown as message boxes.
bool SendSpoolFile(const std::string& fileName, int32_t queueIndex, TSpoolProgress& progress);

// Shows the spool window for the file and the queue and sends it; a host
// without a widget application gets the transfer without the window.
bool SpoolFileToPrinter(const std::string& fileName, int32_t queueIndex);

class Tfspoolfile : public QDialog {
    Q_OBJECT
public:
    explicit Tfspoolfile(QWidget* parent = nullptr);

    bool SendFile(const std::string& fileName, int32_t queueIndex);

    // True while the busy animation runs.
    bool AnimationRunning() const;

    std::string FileName;
    int32_t QueueIndex = -1;
    bool Success = false;
    int Tag = 2;  // 2: the first showing starts the transfer

    QPushButton* dabort = nullptr;
    QPushButton* dpause = nullptr;
    QProgressBar* gifani = nullptr;
    QLabel* imageError = nullptr;
    QLabel* Label3 = nullptr;  // printer
    QLabel* Label5 = nullptr;  // file name
    QLabel* Label7 = nullptr;  // file size
    QLabel* Label9 = nullptr;  // data sent
    QProgressBar* ProgressBar1 = nullptr;

public slots:
    void dabortClick();
    void dpauseClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Progress;
    void FormPaint();
    bool Sending() const;
    void SetAnimation(bool running);

    int AbortTag = 0;  // 1: the user confirmed Abort
};

}  // namespace zk350
