/*
 * Reads the search properties of colour profiles, caches them, and builds the filter lists and the
 * tree from which a profile is picked; it also imports profile files. TProfileCatalog supplies
 * paths and properties, Listable decides which profiles take part in filtering, and TProfileTree
 * groups them by their filter values. One index order runs through the keys, the values, the "All"
 * entries and the tree levels, so these must change together. ImportProfile works separately,
 * replacing a file only after the new copy has been written in full.
 */
#include "Drivers/Dialogs/ProfileCatalog.h"

#include <QFile>
#include <QSaveFile>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/FileSearch.h"
#include "Platform/IniFile.h"
#include "Platform/Paths.h"
#include "Platform/Registry.h"

namespace zk350 {
namespace {

constexpr const char* kSearch = "Search Info";
// The position of a key is also its index in Values, and ReadProfileProperties treats index 3 in a
// special way, so the order is fixed.
constexpr const char* kKeys[kProfileFilterCount] = {"PRN_Catagory", "MEDIA_Catagory",
                                                    "INK_Catagory", "INK_Set",
                                                    "Output_Catagory"};

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool StatRegular(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Accepts both kinds of slash, so "a\b/c.icc" gives "c.icc".
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrorText(int code) { return std::strerror(code); }

// Copies the whole file through a temporary one beside the target; the
// target is replaced only by the rename at the end, done by Finish.
class TFileCopy {
public:
    explicit TFileCopy(const std::string& target) : out_(QFile::decodeName(target.c_str())) {}

    // The copy, written but not yet in place; false with the reason.
    bool Write(const std::string& source, std::string& reason) {
        // Opened without waiting, so a pipe named like a profile cannot hold the window.
        const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return reason = source + ": " + ErrorText(errno), false;
        struct stat st {};
        // The check is made on the open descriptor, so it concerns the very file that is read
        // below, even if the name is given to another one meanwhile.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return reason = source + ": not a file", false;
        }
        if (!out_.open(QIODevice::WriteOnly)) {
            ::close(fd);
            return reason = out_.fileName().toStdString() + ": " + out_.errorString().toStdString(),
                   false;
        }
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal can interrupt the read before any data arrives; that is no error, and the
            // read is repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = source + ": " + ErrorText(errno);
                break;
            }
            if (n == 0) break;
            if (out_.write(buffer, n) != n) {
                reason = out_.fileName().toStdString() + ": " + out_.errorString().toStdString();
                break;
            }
        }
        ::close(fd);
        // The reason doubles as the failure mark of the loop, so callers have to pass it in empty.
        if (!reason.empty()) {
            out_.cancelWriting();
            return false;
        }
        return true;
    }

    // Until this succeeds the target is unchanged; a copy destroyed without it discards its
    // temporary file.
    bool Finish(std::string& reason) {
        if (out_.commit()) return true;
        reason = out_.fileName().toStdString() + ": " + out_.errorString().toStdString();
        return false;
    }

private:
    QSaveFile out_;
};

}  // namespace

// Raises the first letter and each one after a blank, quote, bracket, hyphen or point, and lowers
// the rest: "glossy (MATTE) 8-color" becomes "Glossy (Matte) 8-Color". The unsigned cast is needed
// because toupper and tolower are undefined for negative values other than EOF.
std::string ProperCase(const std::string& Text) {
    std::string s = Text;
    bool upper = true;
    for (char& c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        upper = c == ' ' || c == '"' || c == '\'' || c == '(' || c == '-' || c == '.';
    }
    return s;
}

// The category is compared exactly as it stands in the file, and a single empty value is enough to
// keep a profile out of the lists.
bool TProfileProperties::Listable() const {
    if (!Read || Category != "CLR") return false;
    for (const std::string& v : Values)
        if (v.empty()) return false;
    return true;
}

TProfileProperties ReadProfileProperties(const std::string& Path) {
    TProfileProperties p;
    struct stat st {};
    if (!StatRegular(Path, st) || st.st_size > kMaxCatalogProfileBytes) return p;
    try {
        const TBigIniFile ini(Path);
        p.Category = ini.ReadString(kSearch, "Profile_Catagory", "");
        for (int i = 0; i < kProfileFilterCount; ++i) {
            const std::string v = ini.ReadString(kSearch, kKeys[i], "");
            std::string& out = p.Values[static_cast<size_t>(i)];
            out = ProperCase(v);
            if (i == 3)  // the ink set in upper case
                for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        p.Generic = ini.ReadBool(kSearch, "Generic_Profile", true);
        std::string base = NameOf(Path);
        // Only the last extension goes, so "Gloss.v2.icc" gives "Gloss.v2" as the description when
        // the profile has none of its own.
        if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
        p.Description = ini.ReadString("Profile Info", "Profile_Desc", base);
        p.Read = true;
    } catch (const std::exception&) {
        // A fresh object is returned so that values read before the failure do not get out.
        return TProfileProperties{};
    }
    return p;
}

std::vector<std::string> TProfileCatalog::ProfileFiles() const {
    const std::string folder = GetProfileDir();
    std::vector<std::string> files = FindFilesNoCase(folder, {"*.icc"});
    // The folder is joined without a separator, so GetProfileDir has to return it with a trailing
    // slash.
    for (std::string& f : files) f = folder + f;
    return files;
}

// A profile is read again only when its size or its time in nanoseconds differs from the cached
// entry. A path that cannot be examined has size -1 and is tried anew on each call. The returned
// reference points into the cache, and a later call for the same path may overwrite what it shows.
const TProfileProperties& TProfileCatalog::Properties(const std::string& Path) {
    struct stat st {};
    int64_t size = -1, time = 0;
    if (::stat(Path.c_str(), &st) == 0) {
        size = st.st_size;
        time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    Entry& e = entries_[Path];
    if (e.size != size || e.time != time || size < 0) {
        e.size = size;
        e.time = time;
        e.properties = ReadProfileProperties(Path);
        ++reads_;
    }
    return e.properties;
}

const std::array<const char*, kProfileFilterCount> kAllFilterEntries = {
    "All Printers", "All Media", "All Inks", "All InkSets", "All Resolutions"};

// Has to run before AddFilterValues, so that the "All" entry comes first in each list.
void TProfileFilters::Reset() {
    for (int i = 0; i < kProfileFilterCount; ++i)
        Entries[static_cast<size_t>(i)] = {kAllFilterEntries[static_cast<size_t>(i)]};
}

void TProfileFilters::AddFilterValues(const TProfileProperties& Profile) {
    if (!Profile.Listable()) return;
    for (size_t i = 0; i < Entries.size(); ++i) {
        std::vector<std::string>& list = Entries[i];
        const std::string& v = Profile.Values[i];
        bool found = false;
        // Values differing only in letter case share one entry, and the spelling met first is
        // kept.
        for (const std::string& e : list) found = found || SameNoCase(e, v);
        if (!found) list.push_back(v);
    }
}

// An empty choice and the "All" entry both let every value through. The other comparisons are
// exact, which suits values that ReadProfileProperties has already brought to one letter case.
bool PassesFilters(const TProfileProperties& Profile,
                   const std::array<std::string, kProfileFilterCount>& Chosen) {
    if (!Profile.Listable()) return false;
    for (size_t i = 0; i < Chosen.size(); ++i)
        if (!Chosen[i].empty() && Chosen[i] != kAllFilterEntries[i] && Chosen[i] != Profile.Values[i])
            return false;
    return true;
}

// The three lists refer to one another by index, so they can only be emptied together.
void TProfileTree::FreeObjectList() {
    Nodes.clear();
    Roots.clear();
    Profiles.clear();
}

int TProfileTree::FindOrAddTreeNode(const std::string& Text, int Level, int Parent) {
    std::vector<int>& siblings = Parent < 0 ? Roots : Nodes[static_cast<size_t>(Parent)].Children;
    for (int n : siblings) {
        const TProfileTreeNode& node = Nodes[static_cast<size_t>(n)];
        // The test on Data keeps a profile leaf from being taken for a group of the same name.
        if (node.Level == Level && node.Data < 0 && node.Text == Text) return n;
    }
    const int index = static_cast<int>(Nodes.size());
    Nodes.push_back(TProfileTreeNode{Text, Level, Parent, {}, -1});
    // The vector may have moved: look the siblings up again.
    (Parent < 0 ? Roots : Nodes[static_cast<size_t>(Parent)].Children).push_back(index);
    return index;
}

// The caller checks Listable; nothing is filtered here. In an empty tree the first profile creates
// groups 0 to 4 and leaf 5 with Data 0. A second one that differs only in the last value reuses
// groups 0 to 3 and adds group 6 and leaf 7 with Data 1. Data is taken from the size of Profiles
// before the entry is appended, so it is that entry's index.
void TProfileTree::AddProfileNode(const std::string& Path, const TProfileProperties& Profile) {
    int parent = -1;
    for (int level = 0; level < kProfileFilterCount; ++level)
        parent = FindOrAddTreeNode(Profile.Values[static_cast<size_t>(level)], level, parent);
    const int index = static_cast<int>(Nodes.size());
    Nodes.push_back(TProfileTreeNode{Profile.Description, 5, parent, {},
                                     static_cast<int>(Profiles.size())});
    Nodes[static_cast<size_t>(parent)].Children.push_back(index);
    Profiles.push_back(Tpdata{Path, Profile.Generic});
}

std::vector<int> TProfileTree::LeavesInOrder() const {
    std::vector<int> leaves;
    // Roots and children are pushed in reverse, so the first one is popped first and the leaves
    // come out from top to bottom as in the tree.
    std::vector<int> stack(Roots.rbegin(), Roots.rend());
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const TProfileTreeNode& node = Nodes[static_cast<size_t>(n)];
        if (node.Data >= 0) leaves.push_back(n);
        stack.insert(stack.end(), node.Children.rbegin(), node.Children.rend());
    }
    return leaves;
}

// An exception while the table's path is worked out counts as not compiled.
bool ProfileIsCompiled(const std::string& ProfilePath) {
    try {
        struct stat st {};
        return StatRegular(LookupTableOf(ProfilePath), st);
    } catch (const std::exception&) {
        return false;
    }
}

// Returns an empty string when neither name is found in the host folder.
std::string FindProfileCompiler() {
    const std::string folder = HostFolder();
    const std::vector<std::string> found =
        FindFilesNoCase(folder, {"CompileProfile", "CompileProfile.exe"});
    return found.empty() ? std::string() : folder + found.front();
}

TImportResult ImportProfile(const std::string& Source, const std::string& Folder,
                            const std::function<bool(const std::string& Target)>& ConfirmReplace) {
    TImportResult r;
    r.Target = ResolveNoCase(WithTrailingSlash(Folder), NameOf(Source));
    struct stat src {}, dst {};
    // With lstat even a link that leads nowhere counts as an existing target and needs
    // confirmation.
    const bool targetExists = ::lstat(r.Target.c_str(), &dst) == 0;
    // The chosen file is the target itself: nothing to copy.
    if (targetExists && ::stat(Source.c_str(), &src) == 0 && ::stat(r.Target.c_str(), &dst) == 0 &&
        src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) {
        r.Imported = true;
        return r;
    }
    if (targetExists && !ConfirmReplace(r.Target)) {
        r.Cancelled = true;
        return r;
    }
    TFileCopy copy(r.Target);
    // The copy is written before the old file is touched, so an unreadable source or a full disk
    // leaves the target as it was, with the cause in Reason.
    if (!copy.Write(Source, r.Reason)) return r;
    const std::string backup = r.Target + ".bak";
    // The old file is kept as a backup, replacing an earlier one of that name.
    if (targetExists && std::rename(r.Target.c_str(), backup.c_str()) != 0) {
        r.Reason = backup + ": " + ErrorText(errno);
        return r;
    }
    if (!copy.Finish(r.Reason)) {
        // Puts the old profile back under its name when the new one could not be moved into place.
        if (targetExists) std::rename(backup.c_str(), r.Target.c_str());
        return r;
    }
    r.Imported = true;
    return r;
}

// A file that cannot be deleted is passed over without a report.
void FlushCachedData(const std::string& Folder) {
    const std::string folder = WithTrailingSlash(Folder);
    for (const char* pattern : {"*.~fa", "*.PrvBmp"})
        for (const std::string& name : FindFilesNoCase(folder, {pattern}))
            ::unlink((folder + name).c_str());
}

std::string ProfileWebAddress() {
    return Registry::ReadString(kFolderSettingsKey, kProfileWebAddressValue).value_or(std::string());
}

}  // namespace zk350
