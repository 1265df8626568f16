#pragma once
// Opening documents and addresses through the desktop, never through a shell.

#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace zk350 {

// Opens the address with the desktop's handler; false when nothing took it.
bool OpenUrl(const QUrl& url);

// Opens a local file with the desktop's program for its type. The text is
// always a path, never read as an address.
bool OpenDocument(const std::string& path);

// Opens a web page; only http and https addresses are taken, anything else
// (file:, custom schemes that start local handlers) is refused.
bool OpenWebAddress(const std::string& address);

// While alive, OpenUrl hands every address to the hook (or only records it)
// instead of opening it.
class ScopedUrlOpener {
public:
    using Hook = std::function<bool(const QUrl&)>;
    explicit ScopedUrlOpener(Hook hook = {});
    ~ScopedUrlOpener();
    ScopedUrlOpener(const ScopedUrlOpener&) = delete;
    ScopedUrlOpener& operator=(const ScopedUrlOpener&) = delete;

    const std::vector<QUrl>& Urls() const { return urls_; }
    bool Open(const QUrl& url);

private:
    Hook hook_;
    std::vector<QUrl> urls_;
    ScopedUrlOpener* previous_;
};

}  // namespace zk350
