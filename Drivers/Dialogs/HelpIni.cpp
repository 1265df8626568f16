/*
 * Reads help topics from an ini file in two ways: ReadHelpTopic takes the keys of a section,
 * ReadHelpText the text block below them. Both pass a lambda to ForEachLine, which hands over one
 * line at a time without its line end; the lambda keeps its own stage and returns false once it
 * has enough. The file is opened anew on each call and nothing is cached, so a path given to
 * SetHelpFileName counts from the next read. An unreadable file makes ReadHelpText throw, while
 * ReadHelpTopic returns an empty topic.
 */
#include "Drivers/Dialogs/HelpIni.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/Paths.h"

namespace zk350 {
namespace {

std::string g_helpFileName;

void DropByteOrderMark(std::string& line) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}

bool IsSectionHeader(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

// Reads a file line by line with bounded lines; `take` returns false to stop.
template <typename Take>
void ForEachLine(const std::string& path, Take take) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the fstat
    // check then turns such a file away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("Cannot open file " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Cannot read file " + path + ": not a regular file");
    }
    std::string line;
    bool first = true;  // a byte-order mark before the first line is no part of it
    bool cut = false;   // the rest of an overlong line is skipped
    char buf[65536];
    bool go = true;
    while (go) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may change errno.
            const int err = errno;
            ::close(fd);
            throw std::runtime_error("Cannot read file " + path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n && go; ++i) {
            const char c = buf[i];
            if (c == '\n') {
                if (first) DropByteOrderMark(line);
                first = false;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                go = take(line);
                // Cleared only after `take` returns, so `take` may alter the line in place, as
                // ReadHelpText does when it shortens one.
                line.clear();
                cut = false;
            } else if (!cut) {
                // One byte over the limit is kept: a line of exactly 4096 bytes still has room for
                // its CR, and a longer one arrives as 4097 bytes, which tells ReadHelpText to
                // shorten it.
                if (line.size() < kMaxHelpLineLength + 1) {
                    line += c;
                } else {
                    cut = true;
                }
            }
        }
    }
    ::close(fd);
    // Still true here only when the file holds no line feed at all, so its single line has not
    // been checked for the mark yet.
    if (first) DropByteOrderMark(line);
    // The last line may lack a line feed. A file that ends with one leaves nothing here, so no
    // empty extra line is reported.
    if (go && !line.empty()) {
        if (line.back() == '\r') line.pop_back();
        take(line);
    }
}

std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool SameText(const std::string& a, const std::string& b) {
    // Sizes are compared first, since strncasecmp over the length of `a` alone would accept a
    // longer `b` that merely begins with it.
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

std::string HelpFileName() {
    return g_helpFileName.empty() ? HostFolder() + "helpfile.ini" : g_helpFileName;
}

void SetHelpFileName(std::string path) { g_helpFileName = std::move(path); }

std::string ModuleHelpFileName() {
    const std::string name = "Quarnel_ZK350.ini";
    const std::string data = GetDataDir();
    if (!FindFileNoCase(data, name).empty()) return ResolveNoCase(data, name);
    return ResolveNoCase(HostFolder(), name);
}

std::vector<std::string> ReadHelpText(const std::string& header) {
    std::vector<std::string> lines;
    enum class Stage { Header, Open, Block } stage = Stage::Header;
    size_t bytes = 0;
    ForEachLine(HelpFileName(), [&](std::string& line) {
        if (line.size() > kMaxHelpLineLength) line.resize(kMaxHelpLineLength);
        switch (stage) {
            case Stage::Header:
                // The line is compared as it stands, blanks included, whereas ReadHelpTopic trims
                // the name inside the brackets.
                if (line.size() == header.size() &&
                    ::strncasecmp(line.c_str(), header.c_str(), header.size()) == 0)
                    stage = Stage::Open;
                return true;
            case Stage::Open:
                if (line == "{") {
                    stage = Stage::Block;
                    return true;
                }
                // Lines between the header and the "{", such as Title= and Key=, are passed over.
                return !IsSectionHeader(line);
            case Stage::Block:
                // A text line may begin with '[': only a lone "}" ends the block.
                if (line == "}") return false;
                // The 1 stands for the line end, so empty lines use up the allowance too. The line
                // that would cross the limit is left out whole.
                bytes += line.size() + 1;
                if (bytes > kMaxHelpTextBytes) return false;
                lines.push_back(line);
                return lines.size() < kMaxHelpLines;
        }
        return false;
    });
    return lines;
}

HelpTopic ReadHelpTopic(const std::string& topic) {
    // The ini rules of the private-profile calls (names trimmed and compared
    // without case, the first section and the first key win, one pair of
    // enclosing quotes dropped), read here so the byte-order mark goes as it
    // does for the text.
    HelpTopic t;
    // Separate flags rather than a test for empty values: an empty first "Title=" still wins over
    // a later one.
    bool title = false, key = false, pdf = false;
    enum class Stage { Before, In } stage = Stage::Before;
    const std::string wanted = Trimmed(topic);
    try {
        ForEachLine(HelpFileName(), [&](std::string& line) {
            const std::string s = Trimmed(line);
            if (!s.empty() && s[0] == '[') {
                // Any next header ends the search, so a second section of the same name is never
                // read. Braces mean nothing here: a text line beginning with '[' ends the section
                // as well, so the keys belong above the block.
                if (stage == Stage::In) return false;
                const size_t close = s.find(']');
                // For "[Ink]" the bracket closes at index 4, and the 3 characters from index 1 are
                // the name. With no ']' the rest of the line is the name.
                stage = SameText(Trimmed(s.substr(1, close == std::string::npos ? std::string::npos
                                                                                 : close - 1)),
                                 wanted)
                            ? Stage::In
                            : Stage::Before;
                return true;
            }
            const size_t eq = s.find('=');
            // Skips comments, lines without '=' and lines with no name before it.
            if (stage != Stage::In || s.empty() || s[0] == ';' || eq == std::string::npos || eq == 0)
                return true;
            const std::string name = Trimmed(s.substr(0, eq));
            std::string value = Trimmed(s.substr(eq + 1));
            // The size test keeps a value that is a single quote mark from being taken as a pair.
            // Blanks inside the quotes survive, because trimming came first.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (!title && SameText(name, "Title")) t.title = value, title = true;
            if (!key && SameText(name, "Key")) t.key = value, key = true;
            if (!pdf && SameText(name, "PDF")) t.pdf = value, pdf = true;
            return true;
        });
    } catch (const std::exception&) {
        return {};  // a help ini that cannot be read holds no topic
    }
    return t;
}

}  // namespace zk350
