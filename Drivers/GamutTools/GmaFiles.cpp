/*
 * Stores GMA sets as ini text and reads them back. Both writers put the profile's bare file name
 * and a set count beside the numbered set sections. ReadGMAFileHeader and ReadGMAWindowSets throw
 * on trouble and leave the profile comparison to their caller, while ReadGMAFile does its own
 * checks, shows them in message boxes and answers with a bool.
 */
#include "Drivers/GamutTools/GmaFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Changes only the ASCII letters a to z. Other bytes, such as those of UTF-8 characters, stay as
// they are, so the result does not depend on the locale.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string GmwSectionName(int n) { return "GMW_" + std::to_string(n); }

// "C:\P\a.icc" gives "a.icc"; a path that ends in a separator gives an empty string.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the second argument is cut to its file name. The stored one is compared whole, because the
// writers saved it without a folder.
bool SameProfileName(const std::string& stored, const std::string& profileFileName) {
    return Upper(stored) == Upper(FileNamePart(profileFileName));
}

std::string OtherProfileWindowsText(const std::string& stored, const std::string& profileFileName) {
    return "These GMA Windows where created for a different profile!\r\r" + stored + "\r" +
           FileNamePart(profileFileName);
}

std::string OtherProfileGmaText(const std::string& stored, const std::string& profileFileName) {
    return "This GMA file was created for a different profile!\r\r" + stored + "\r" +
           FileNamePart(profileFileName);
}

void WriteGMAWindowFile(const std::string& fileName, const std::vector<TGMASettings>& sets,
                        const std::string& profileFileName) {
    if (fileName.empty()) throw std::runtime_error("No file name for the GMA windows");
    std::error_code ec;
    // The error_code form answers false for a path that does not exist yet, so a first save goes
    // on to the write instead of throwing here.
    if (std::filesystem::is_directory(fileName, ec))
        throw std::runtime_error("Cannot write " + fileName + ": it is a folder");
    // Built as a new file beside the old one, which it then replaces.
    const std::string fresh = fileName + ".~new";
    // A leftover from an interrupted write must go first: the ini file keeps lines it already
    // holds, so old sections above the new count would survive.
    std::filesystem::remove(fresh, ec);
    try {
        TBigIniFile ini(fresh);
        for (size_t n = 0; n < sets.size(); ++n)
            WriteGMASection(sets[n], GmwSectionName(static_cast<int>(n)), ini);
        ini.WriteString(kGmwSection, kGmwProfileKey, FileNamePart(profileFileName));
        // An empty list is still written, as a file with COUNT 0 and no set sections.
        ini.WriteInteger(kGmwSection, kGmwCountKey, static_cast<int32_t>(sets.size()));
        ini.UpdateFile();
    } catch (...) {
        // The error_code form does not throw, so the exception from the write is the one the
        // caller gets.
        std::filesystem::remove(fresh, ec);
        throw;
    }
    // Both names lie in the same folder and so normally on one file system, where rename swaps the
    // file in a single step.
    if (std::rename(fresh.c_str(), fileName.c_str()) != 0) {
        // The text is taken before the remove below, which may change errno.
        const std::string reason = std::strerror(errno);
        std::filesystem::remove(fresh, ec);
        throw std::runtime_error("Cannot write " + fileName + ": " + reason);
    }
}

TGmaFileHeader ReadGMAFileHeader(const std::string& fileName) {
    const TBigIniFile ini(fileName);
    TGmaFileHeader h;
    h.ProfileName = ini.ReadString(kGmwSection, kGmwProfileKey, "");
    h.Count = ini.ReadInteger(kGmwSection, kGmwCountKey, 0);
    return h;
}

std::vector<TGMASettings> ReadGMAWindowSets(const std::string& fileName, int count,
                                            const TGMASettings& base) {
    const TBigIniFile ini(fileName);
    std::vector<TGMASettings> sets;
    // A negative count cast to size_t would become a huge number and make reserve throw; here it
    // simply gives an empty result.
    sets.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int n = 0; n < count; ++n) {
        // Each set starts from a new copy of base, so values of one section do not carry over into
        // the next.
        TGMASettings set = base;
        try {
            LoadGMASection(set, GmwSectionName(n), ini);
        } catch (const std::exception& e) {
            throw std::runtime_error("Section " + GmwSectionName(n) + " of " + fileName +
                                     " is damaged: " + e.what());
        }
        sets.push_back(set);
    }
    return sets;
}

void WriteGMAFile(const std::string& fileName, TGMASettings& set, const std::string& profileFileName) {
    if (fileName.empty()) throw std::runtime_error("No file name for the GMA file");
    // The new description goes into a copy. The caller's set receives it only after UpdateFile has
    // returned, so a write that throws leaves the set unchanged.
    TGMASettings named = set;
    WriteShortString(named.Desc, FileNamePart(fileName).substr(0, 40));
    TBigIniFile ini(fileName);
    ini.WriteString(kGmwSection, kGmwProfileKey, FileNamePart(profileFileName));
    ini.WriteInteger(kGmwSection, kGmwCountKey, 1);
    WriteGMASection(named, GmwSectionName(0), ini);
    ini.UpdateFile();
    set = named;
}

bool ReadGMAFile(const std::string& fileName, TGMASettings& set, const std::string& profileFileName) {
    try {
        const TBigIniFile ini(fileName);
        const std::string stored = ini.ReadString(kGmwSection, kGmwProfileKey, "");
        const int count = ini.ReadInteger(kGmwSection, kGmwCountKey, 0);
        // A missing COUNT was read as 0 above, so it ends here as well.
        if (count <= 0) {
            ShowMessage(kNoGmaDataText, "", MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        if (!SameProfileName(stored, profileFileName))
            ShowMessage(OtherProfileGmaText(stored, profileFileName), "", MsgButtons::Ok, MsgIcon::Error);
        try {
            // Only GMW_0 is read, whatever the count, so a file with several sets yields its first
            // one.
            LoadGMASection(set, GmwSectionName(0), ini);
        } catch (const std::exception& e) {
            // Caught again by the outer handler, which shows this text with section and file name
            // in a single box and returns false.
            throw std::runtime_error("Section " + GmwSectionName(0) + " of " + fileName +
                                     " is damaged: " + e.what());
        }
        return true;
    } catch (const std::exception& e) {
        ShowMessage(e.what(), "", MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
}

}  // namespace zk350
