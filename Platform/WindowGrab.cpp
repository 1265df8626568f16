/*
 * Reads the target folder from the environment and renders a widget into a PNG there; a missing
 * window, an unset folder or a failed save all come back as an empty string.
 */
#include "Platform/WindowGrab.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace zk350 {

QString GrabFolder() {
    const char* env = std::getenv(kGrabFolderVariable);
    if (!env || !*env) return {};
    QString folder = QString::fromLocal8Bit(env);
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString GrabWindowOnRequest(QWidget* window, const QString& name) {
    const QString folder = GrabFolder();
    if (!window || folder.isEmpty()) return {};
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == '-' || c == '_' || c == '.'
                    ? c
                    : QChar('_');
    while (safe.startsWith('.')) safe.remove(0, 1);
    // Reached by an empty name or one of dots alone: "..." loses every character above.
    if (safe.isEmpty()) safe = "window";
    if (!QDir().mkpath(folder)) return {};
    window->ensurePolished();
    const QString file = folder + safe + ".png";
    return window->grab().save(file, "PNG") ? file : QString();
}

}  // namespace zk350
