#include "Drivers/Dialogs/HelpIni.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/IniFile.h"
#include "Platform/Paths.h"

namespace zk350 {
namespace {

std::string g_helpFileName;

bool IsSectionHeader(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

// Reads a file line by line with bounded lines; `take` returns false to stop.
template <typename Take>
void ForEachLine(const std::string& path, Take take) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("Cannot open file " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Cannot read file " + path + ": not a regular file");
    }
    std::string line;
    bool cut = false;  // the rest of an overlong line is skipped
    char buf[65536];
    bool go = true;
    while (go) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw std::runtime_error("Cannot read file " + path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n && go; ++i) {
            const char c = buf[i];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                go = take(line);
                line.clear();
                cut = false;
            } else if (!cut) {
                if (line.size() < kMaxHelpLineLength + 1) {
                    line += c;
                } else {
                    cut = true;
                }
            }
        }
    }
    ::close(fd);
    if (go && !line.empty()) {
        if (line.back() == '\r') line.pop_back();
        take(line);
    }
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
    bool first = true;
    size_t bytes = 0;
    ForEachLine(HelpFileName(), [&](std::string& line) {
        if (first) {
            first = false;
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        }
        if (line.size() > kMaxHelpLineLength) line.resize(kMaxHelpLineLength);
        switch (stage) {
            case Stage::Header:
                if (line.size() == header.size() &&
                    ::strncasecmp(line.c_str(), header.c_str(), header.size()) == 0)
                    stage = Stage::Open;
                return true;
            case Stage::Open:
                if (line == "{") {
                    stage = Stage::Block;
                    return true;
                }
                return !IsSectionHeader(line);
            case Stage::Block:
                if (line == "}" || IsSectionHeader(line)) return false;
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
    const std::string file = HelpFileName();
    return {GetPrivateProfileString(topic, "Title", "", file),
            GetPrivateProfileString(topic, "Key", "", file),
            GetPrivateProfileString(topic, "PDF", "", file)};
}

}  // namespace zk350
