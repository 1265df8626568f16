#pragma once
// Editing a picture in another program: the picture is written to
// "~temp.bmp" in the private temporary folder, the editor is started on it,
// and the session tells when the picture is back (the file changed, or the
// editor it started has ended) and reads it back.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <cstdint>
#include <string>

namespace zk350 {

// The store value naming the editor: a program and its arguments, where
// "%1" stands for the picture's file (added at the end when no argument
// holds it). Unset, the desktop's program for pictures opens the file.
inline constexpr const char* kBitmapEditorValue = "BitmapEditor";

// Files read back larger than this are refused.
inline constexpr int64_t kMaxEditedFileBytes = int64_t{512} << 20;

class TPictureEditSession {
public:
    TPictureEditSession() = default;
    ~TPictureEditSession();
    TPictureEditSession(const TPictureEditSession&) = delete;
    TPictureEditSession& operator=(const TPictureEditSession&) = delete;

    static std::string FileName();  // TempFolder() + "~temp.bmp"

    // Writes the picture (through a new file renamed into place, so a link
    // planted under the name is replaced, never followed). Throws with the
    // reason when it cannot be written.
    void WritePicture(const QImage& picture);
    // Starts the editor on the file. Throws when it cannot be started.
    void StartEditor(QObject* owner);

    bool Started() const { return started_; }
    // The editor the session started is still running.
    bool EditorRunning() const { return process_ && process_->state() != QProcess::NotRunning; }
    // The picture is back: the file's time or size changed since it was
    // written, or the editor the session started has ended.
    bool PictureBack() const;
    // The file as a 24-bit picture; null with `why` set when it cannot be
    // read (missing, not a plain file, too large, not a picture).
    QImage ReadBack(std::string& why) const;

private:
    std::string file_;
    int64_t size_ = -1;
    int64_t modified_ = 0;  // nanoseconds
    bool started_ = false;
    bool ownProcess_ = false;
    QPointer<QProcess> process_;
};

}  // namespace zk350
