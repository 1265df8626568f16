#include "Platform/WholeFile.h"

#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zk350 {

void WriteWholeFile(const std::string& path, std::string_view bytes, const std::string& what) {
    const std::string cannot = "Cannot write " + what + path + ": ";
    QSaveFile file(QString::fromStdString(path));
    // Unbuffered, so a short write shows here and not in a flush that the
    // commit would let pass.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(cannot + file.errorString().toStdString());
    errno = 0;
    const qint64 wrote = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    const int writeErrno = errno;
    if (wrote != static_cast<qint64>(bytes.size()) || !file.flush()) {
        // A write cut short sets no error of the file, only errno.
        const std::string why = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                : writeErrno != 0 ? std::string(std::strerror(writeErrno))
                                                  : std::string("the write was cut short");
        file.cancelWriting();
        throw std::runtime_error(cannot + why);
    }
    if (!file.commit())
        throw std::runtime_error(cannot + file.errorString().toStdString());
}

}  // namespace zk350
