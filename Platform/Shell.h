#pragma once
// Opening documents and addresses through the desktop, never through a shell.

#include <QUrl>

#include <functional>
#include <vector>

namespace zk350 {

// Opens the address with the desktop's handler; false when nothing took it.
bool OpenUrl(const QUrl& url);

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
