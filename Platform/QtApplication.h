#pragma once

class QAbstractButton;

namespace zk350 {

// Makes a QApplication on the calling thread when the host has none. With no
// display (neither DISPLAY nor WAYLAND_DISPLAY) the offscreen platform is used,
// so the module's windows work in a headless host too.
void EnsureQtApplication();

// True when windows cannot be seen by anyone (the offscreen or minimal platform).
bool IsHeadless();

// Makes a toggle button read as held down, in every style, while it is checked.
void ShowHeldDownWhenChecked(QAbstractButton* button);

}  // namespace zk350
