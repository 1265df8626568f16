#pragma once

class QAbstractButton;

namespace zk350 {

// Makes a QApplication on the calling thread when the host has no Qt
// application. With no display (neither DISPLAY nor WAYLAND_DISPLAY) the
// offscreen platform is used, so the module's windows work in a headless host
// too. Returns true when windows can be built: a QApplication runs. A host
// whose application is a QCoreApplication (or a QGuiApplication) gets none.
bool EnsureQtApplication();

// True when windows cannot be seen by anyone: no widget application, or the
// offscreen or minimal platform.
bool IsHeadless();

// Makes a toggle button read as held down, in every style, while it is checked.
void ShowHeldDownWhenChecked(QAbstractButton* button);

}  // namespace zk350
