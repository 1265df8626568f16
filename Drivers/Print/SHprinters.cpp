#include "Drivers/Print/SHprinters.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "Platform/Shell.h"
#include "Platform/Spooler.h"

namespace zk350 {
namespace {

// The list's own spelling is what goes into the address, so only a name that
// matched an installed printer ever reaches the desktop.
bool OpenPrinterPage(const std::string& printerName, const char* query) {
    const std::string name = FindPrinterNoCase(printerName);
    if (name.empty()) return false;
    QByteArray address = "http://localhost:" + QByteArray::number(ippPort()) + "/printers/" +
                         QUrl::toPercentEncoding(QString::fromStdString(name));
    if (query) address += query;
    return OpenUrl(QUrl::fromEncoded(address, QUrl::StrictMode));
}

}  // namespace

bool ShowPrinterQueue(const std::string& printerName) {
    return OpenPrinterPage(printerName, nullptr);
}

bool ShowPrinterProperties(const std::string& printerName) {
    return OpenPrinterPage(printerName, "?op=set-printer-options");
}

}  // namespace zk350
