/*
 * Document paths and web addresses are turned into a QUrl and meet in OpenUrl, which hands them to
 * the innermost live ScopedUrlOpener or else to the desktop.
 */
#include "Platform/Shell.h"

#include <QDesktopServices>

#include "Platform/QtApplication.h"

namespace zk350 {
namespace {
ScopedUrlOpener* g_opener = nullptr;
}

bool OpenUrl(const QUrl& url) {
    // Comes before the validity check, so an opener also records invalid addresses.
    if (g_opener) return g_opener->Open(url);
    if (!url.isValid()) return false;
    EnsureQtApplication();
    return QDesktopServices::openUrl(url);
}

bool OpenDocument(const std::string& path) {
    if (path.empty()) return false;
    return OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool OpenWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    return OpenUrl(url);
}

// Openers nest through previous_, so they must end in reverse order.
ScopedUrlOpener::ScopedUrlOpener(Hook hook) : hook_(std::move(hook)), previous_(g_opener) {
    g_opener = this;
}

ScopedUrlOpener::~ScopedUrlOpener() { g_opener = previous_; }

bool ScopedUrlOpener::Open(const QUrl& url) {
    urls_.push_back(url);
    return hook_ ? hook_(url) : true;
}

}  // namespace zk350
