// The profile compiler: writes the lookup-table file a profile names, made
// from the ink model of the sample profile.
//   CompileProfile PROFILE
// The table is the profile's key CIECAM97LUT of "Lookup Tables" (a bare name
// lies beside the profile), else the profile's name with ".LUT". It is written
// to a temporary file and renamed into place, so a failure leaves the old one.
// Exit 0 when written, 1 with the reason on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/IniFile.h"
#include "Platform/Paths.h"
#include "tools/make_profile/SampleProfile.h"

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The table's path; only a file beside the profile is written, whatever the
// profile names.
std::string TableOf(const std::string& profile) {
    struct stat st {};
    if (::stat(profile.c_str(), &st) != 0) throw std::runtime_error(profile + ": no such profile");
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(profile + ": not a profile file");
    const zk350::TBigIniFile ini(profile);
    const std::string folder = FolderOf(profile);
    std::string name = ini.ReadString("Lookup Tables", "CIECAM97LUT", "");
    if (name.empty()) {
        name = profile.substr(folder.size());
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        name += ".LUT";
    } else if (zk350::HasFolderPart(name)) {
        if (FolderOf(name) != folder)
            throw std::runtime_error(profile + ": the lookup table " + name +
                                     " is not in the profile's folder");
        name = name.substr(folder.size());
    }
    if (name.empty() || name == "." || name == "..")
        throw std::runtime_error(profile + ": no lookup-table name");
    const std::string table = zk350::ResolveNoCase(folder, name);
    if (::lstat(table.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw std::runtime_error(table + ": not a file");
    return table;
}

void WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error(path + ": " + std::strerror(code));
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error(path + ": " + std::strerror(code));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROFILE\n", argv[0]);
        return 1;
    }
    try {
        WriteReplacing(TableOf(argv[1]), zk350::sample::SampleLutImage());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
