/*
 * Hands a picture to an outside program as a BMP file and takes the edited result back.
 * WritePicture must come first, because it sets the path and records the size and time that
 * PictureBack later compares with; StartEditor then launches the program, and PictureBack can be
 * polled until ReadBack is worth calling. Failures to write or start are thrown, while ReadBack
 * reports its failures through a null image and a reason.
 */
#include "Drivers/Dialogs/PictureEditSession.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/Bitmap.h"
#include "Platform/Paths.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/Shell.h"

namespace zk350 {
namespace {

// Uses lstat, so a link put in place of the file is measured itself and shows up as a change. The
// outputs stay untouched on failure.
bool FileState(const std::string& path, int64_t& size, int64_t& modified) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

TPictureEditSession::~TPictureEditSession() {
    // An editor still open keeps running with the user's work; it is freed
    // when it ends.
    if (process_ && process_->state() != QProcess::NotRunning) {
        QProcess* p = process_;
        // Destroying a QProcess kills its program, so it must not remain a child of an owner that
        // may go away soon. If the owner was destroyed first, the QPointer is already null and
        // nothing is left to move.
        p->setParent(QCoreApplication::instance());
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    }
}

std::string TPictureEditSession::FileName() { return TempFolder() + "~temp.bmp"; }

void TPictureEditSession::WritePicture(const QImage& picture) {
    file_ = FileName();
    const QString target = QString::fromStdString(file_);
    QTemporaryFile temp(target + ".XXXXXX");
    temp.setAutoRemove(true);
    if (!temp.open()) throw std::runtime_error("Unable to write " + file_ + ": " + temp.errorString().toStdString());
    QImageWriter writer(&temp, "BMP");
    // The flush belongs to the check, since buffered data may fail to reach the disk only at that
    // point.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)) || !temp.flush())
        throw std::runtime_error("Unable to write " + file_ + ": " + writer.errorString().toStdString());
    temp.close();
    // rename() replaces whatever has the name, a planted link included.
    if (std::rename(temp.fileName().toLocal8Bit().constData(), file_.c_str()) != 0)
        throw std::runtime_error("Unable to write " + file_ + ": " + std::strerror(errno));
    temp.setAutoRemove(false);
    // The state is taken after the rename, so that the session's own writing does not count as an
    // edit.
    if (!FileState(file_, size_, modified_))
        throw std::runtime_error("Unable to write " + file_ + ": " + std::strerror(errno));
}

void TPictureEditSession::StartEditor(QObject* owner) {
    const std::string editor =
        Registry::ReadString(kFolderSettingsKey, kBitmapEditorValue).value_or(std::string());
    std::vector<std::string> args = SplitArguments(editor);
    if (args.empty()) {
        // No process is held on this path, so only a change of the file can tell PictureBack that
        // the user has finished.
        if (!OpenDocument(file_))
            throw std::runtime_error("No program could be started to edit " + file_);
        started_ = true;
        return;
    }
    const std::string program = args.front();
    args.erase(args.begin());
    bool named = false;
    QStringList arguments;
    for (const std::string& a : args) {
        // Only an argument that is exactly "%1" is replaced. A setting of "paint -n" therefore
        // runs paint with -n and then the file.
        if (a == "%1") {
            arguments << QString::fromStdString(file_);
            named = true;
        } else {
            arguments << QString::fromStdString(a);
        }
    }
    if (!named) arguments << QString::fromStdString(file_);
    auto* process = new QProcess(owner);
    process->setProgram(QString::fromStdString(program));
    process->setArguments(arguments);
    process->start();
    // Blocks the caller for up to five seconds. On failure the members are still unset, so the
    // session does not count as started.
    if (!process->waitForStarted(5000)) {
        const std::string why = process->errorString().toStdString();
        delete process;
        throw std::runtime_error("Unable to start " + program + ": " + why);
    }
    process_ = process;
    ownProcess_ = true;
    started_ = true;
}

bool TPictureEditSession::PictureBack() const {
    if (!started_) return false;
    int64_t size = -1, modified = 0;
    const bool exists = FileState(file_, size, modified);
    // A file that has disappeared counts as back too; ReadBack then supplies the reason.
    if (!exists || size != size_ || modified != modified_) return true;
    return ownProcess_ && (!process_ || process_->state() == QProcess::NotRunning);
}

QImage TPictureEditSession::ReadBack(std::string& why) const {
    struct stat st{};
    if (::lstat(file_.c_str(), &st) != 0) {
        why = file_ + ": " + std::strerror(errno);
        return {};
    }
    // Because of lstat, this turns away symbolic links as well as folders and pipes.
    if (!S_ISREG(st.st_mode)) {
        why = file_ + " is not a plain file.";
        return {};
    }
    if (st.st_size > kMaxEditedFileBytes) {
        why = file_ + " is too large.";
        return {};
    }
    QImageReader reader(QString::fromStdString(file_));
    // The editor may have saved another image format under the .bmp name, so the content decides
    // and not the extension.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The size is asked for before decoding, so an oversized picture is refused before memory is
    // spent on its pixels.
    if (size.width() > kMaxBitmapSide || size.height() > kMaxBitmapSide) {
        why = file_ + ": the picture is too large.";
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        why = file_ + ": " + reader.errorString().toStdString();
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace zk350
