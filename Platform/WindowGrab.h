#pragma once
// Pictures of windows for a reviewer: when the environment variable
// ZK350_GRAB_FOLDER names a folder, a grab saves the window as
// <folder>/<name>.png; without it nothing is written.

#include <QString>

class QWidget;

namespace zk350 {

inline constexpr const char* kGrabFolderVariable = "ZK350_GRAB_FOLDER";

// The folder pictures go to, with a trailing '/'; empty when none is asked for.
QString GrabFolder();

// Saves the window's picture when a folder is asked for; the name keeps only
// letters, digits, '-', '_' and '.', so it cannot leave the folder. Returns the
// file written, or an empty text.
QString GrabWindowOnRequest(QWidget* window, const QString& name);

}  // namespace zk350
