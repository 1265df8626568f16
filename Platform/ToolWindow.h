#pragma once
// The window type of the module's small tool windows (help popup, progress,
// status and spool windows). Qt raises a tool window as it shows it, and the
// platforms without a screen cannot raise a window (Qt warns at every show):
// there, where no one sees a window's type, it is a plain window.

#include <Qt>

#include "Platform/QtApplication.h"

namespace zk350 {

inline Qt::WindowType ToolWindowType() { return IsHeadless() ? Qt::Window : Qt::Tool; }

}  // namespace zk350
