/*
 * Finds the command that opens a text file and starts it. A program stored in the registry wins;
 * without one, the desktop's association lists name an entry for plain text, and that entry's Exec
 * line becomes the command. An empty command means no editor was found, and only OpenInTextEditor
 * turns that into a message to the user.
 */
#include "Platform/TextEditor.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"

namespace zk350 {
namespace {

// A variable set to the empty text counts as unset. With HOME=/home/u and no XDG_CONFIG_HOME, the
// fallback "/.config" gives /home/u/.config.
std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return fallback ? std::string(home ? home : "") + fallback : std::string();
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    // Empty parts are dropped, so "a::b" gives a and b, and a closing separator adds nothing.
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) out.push_back(part);
    return out;
}

// The user's folder comes first, and the callers stop at their first match, so the user's files
// take precedence over the system's.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders{Env("XDG_DATA_HOME", "/.local/share")};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& d : SplitList(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ':'))
        folders.push_back(d);
    return folders;
}

// The desktop entry the user's association lists name first for plain text.
std::string PlainTextEntry() {
    // The order of the lists is their rank: user configuration, system configuration, then the
    // data folders.
    std::vector<std::string> lists{Env("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list"};
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    for (const std::string& d : SplitList(configDirs && *configDirs ? configDirs : "/etc/xdg", ':'))
        lists.push_back(d + "/mimeapps.list");
    for (const std::string& d : DataFolders()) {
        lists.push_back(d + "/applications/mimeapps.list");
        lists.push_back(d + "/applications/defaults.list");
    }
    for (const std::string& list : lists) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(list, ec)) continue;
        try {
            const TBigIniFile ini(list);
            // Returns in the first round: "a.desktop;b.desktop;" gives a.desktop. A list without a
            // text/plain value leaves the loop empty and the next list is tried, as it is after an
            // exception.
            for (const std::string& entry :
                 SplitList(ini.ReadString("Default Applications", "text/plain", ""), ';'))
                return entry;
        } catch (...) {
        }
    }
    return {};
}

// Builds the command from the first folder whose entry file can be read and has a non-empty Exec.
// The words edit, --new, %F with the path /tmp/a.txt become edit, --new, /tmp/a.txt.
std::vector<std::string> DesktopCommand(const std::string& entry, const std::string& path) {
    for (const std::string& folder : DataFolders()) {
        const std::string file = folder + "/applications/" + entry;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        try {
            const TBigIniFile ini(file);
            const std::vector<std::string> words =
                SplitArguments(ini.ReadString("Desktop Entry", "Exec", ""));
            if (words.empty()) continue;
            std::vector<std::string> command;
            bool placed = false;
            for (const std::string& w : words) {
                if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
                    command.push_back(path);
                    placed = true;
                } else if (w.size() == 2 && w[0] == '%') {
                    continue;  // other field codes carry nothing here
                } else {
                    command.push_back(w);
                }
            }
            // An Exec line without a file code still has to receive the file, so the path goes
            // last.
            if (!placed) command.push_back(path);
            return command;
        } catch (...) {
        }
    }
    return {};
}

}  // namespace

// The stored text is taken whole as the program, with no splitting into arguments. A failed
// registry read is treated like a missing value and falls through to the association.
std::vector<std::string> TextEditorCommand(const std::string& path) {
    try {
        if (const auto program = Registry::ReadString(kTextEditorKey, kTextEditorValue);
            program && !program->empty())
            return {*program, path};
    } catch (...) {
    }
    const std::string entry = PlainTextEntry();
    if (entry.empty()) return {};
    return DesktopCommand(entry, path);
}

bool OpenInTextEditor(const std::string& path) {
    const std::vector<std::string> command = TextEditorCommand(path);
    if (command.empty()) {
        ShowMessage("No text editor is set for " + path +
                        ".\rStore the editor's program as the text value TextEditor under "
                        "\\software\\Vestrel, or choose a program for plain text on the desktop.",
                    "", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // The command isn't empty here, so front() is valid; the remaining words may be none.
    StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
    return true;
}

}  // namespace zk350
