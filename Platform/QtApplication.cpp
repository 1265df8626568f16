#include "Platform/QtApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <exception>
#include <string>

#include "Platform/Paths.h"

namespace zk350 {

namespace {
bool HasWidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }
}  // namespace

bool EnsureQtApplication() {
    if (QCoreApplication::instance()) return HasWidgetApplication();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!platform || !*platform) && (!display || !*display) && (!wayland || !*wayland))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt wants a private runtime folder and warns without one (a host started
    // outside a login session): the user's private temporary folder has one.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        try {
            std::string folder = EnsurePrivateFolder(TempFolder() + "runtime");
            if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        } catch (const std::exception&) {
            // Qt falls back to a folder of its own.
        }
    }
    // Qt keeps references to argc and argv for the life of the application.
    static int argc = 1;
    static char name[] = "Quarnel_ZK350";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
    return true;
}

bool IsHeadless() {
    if (!HasWidgetApplication()) return true;
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void ShowHeldDownWhenChecked(QAbstractButton* button) {
    const QString kind = button->inherits("QToolButton") ? "QToolButton" : "QPushButton";
    button->setStyleSheet(kind +
                          ":checked { background: palette(highlight); color: "
                          "palette(highlighted-text); border: 2px inset palette(dark); "
                          "font-weight: bold; padding: 2px 6px; }");
}

}  // namespace zk350
