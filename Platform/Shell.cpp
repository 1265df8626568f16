#include "Platform/Shell.h"

#include <QDesktopServices>

#include "Platform/QtApplication.h"

namespace zk350 {
namespace {
ScopedUrlOpener* g_opener = nullptr;
}

bool OpenUrl(const QUrl& url) {
    if (g_opener) return g_opener->Open(url);
    if (!url.isValid()) return false;
    EnsureQtApplication();
    return QDesktopServices::openUrl(url);
}

ScopedUrlOpener::ScopedUrlOpener(Hook hook) : hook_(std::move(hook)), previous_(g_opener) {
    g_opener = this;
}

ScopedUrlOpener::~ScopedUrlOpener() { g_opener = previous_; }

bool ScopedUrlOpener::Open(const QUrl& url) {
    urls_.push_back(url);
    return hook_ ? hook_(url) : true;
}

}  // namespace zk350
