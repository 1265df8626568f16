#pragma once
// Opening a text file (Monitors.ini, a profile) in a text editor: the program
// named by the store value TextEditor under \software\Vestrel (a program,
// never a command line), else the desktop's program for plain text; the path
// is always one argument of its own. Nothing waits for the editor.

#include <string>
#include <vector>

namespace zk350 {

inline constexpr const char* kTextEditorKey = "\\software\\Vestrel";
inline constexpr const char* kTextEditorValue = "TextEditor";

// The program and arguments that would open the file; empty when no editor
// is set and the desktop names none for plain text.
std::vector<std::string> TextEditorCommand(const std::string& path);

// Starts the editor on the file. With no editor, a message says how to set
// one; a start that fails is not reported. False when nothing was started.
bool OpenInTextEditor(const std::string& path);

}  // namespace zk350
