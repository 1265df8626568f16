#pragma once
// GMA window files (.gmw) and GMA files (.gma): ini text with a section
// "GMA WINDOWS" (PROFILENAME, the profile's file name without folder, and
// COUNT) and sections GMW_0 .. GMW_COUNT-1, one GMA set each.

#include <string>
#include <vector>

#include "zk350/plugin.h"

namespace zk350 {

inline constexpr const char* kGmwSection = "GMA WINDOWS";
inline constexpr const char* kGmwProfileKey = "PROFILENAME";
inline constexpr const char* kGmwCountKey = "COUNT";
// A damaged file cannot make windows without end.
constexpr int kMaxGmaWindows = 100;

// "GMW_" followed by n.
std::string GmwSectionName(int n);

// The file-name part of a path ('/' and '\\' both separate folders).
std::string FileNamePart(const std::string& path);

// The stored PROFILENAME names the profile (letter case ignored) whose path
// is `profileFileName`.
bool SameProfileName(const std::string& stored, const std::string& profileFileName);

// Writes the sets as GMW_0.. (in this order) and then "GMA WINDOWS" with the
// profile's file name and the count. The file is built beside the old one and
// replaces it in one step; a write that fails throws and leaves the old file.
void WriteGMAWindowFile(const std::string& fileName, const std::vector<TGMASettings>& sets,
                        const std::string& profileFileName);

struct TGmaFileHeader {
    std::string ProfileName;
    int Count = 0;  // 0 for a missing, non-numeric or out-of-range COUNT
};

// The header of a .gmw or .gma file; throws when the file cannot be read.
TGmaFileHeader ReadGMAFileHeader(const std::string& fileName);

// The sets GMW_0 .. GMW_count-1 of the file, each over `base` (a missing
// section gives the reader's defaults). Throws naming the file and section
// when one is damaged; nothing is returned then.
std::vector<TGMASettings> ReadGMAWindowSets(const std::string& fileName, int count,
                                            const TGMASettings& base);

// The .gma writer: the set's description becomes the file's name without
// folder (at most 40 characters), then "GMA WINDOWS" (COUNT 1) and GMW_0 go
// into the file, whose other lines stay. Throws when the file cannot be written.
void WriteGMAFile(const std::string& fileName, TGMASettings& set, const std::string& profileFileName);

// The .gma reader as the soft-proof window runs it: with no GMA data a
// warning and false; for another profile an error box and then the set is
// read anyway; a damaged file is shown and `set` stays as it was. True when
// `set` was read.
bool ReadGMAFile(const std::string& fileName, TGMASettings& set, const std::string& profileFileName);

// The warning and error texts of the readers.
inline constexpr const char* kNoGmaWindowsText = "This file does not contain any GMA Windows";
inline constexpr const char* kNoGmaDataText = "This file does not contain any GMA Data";
std::string OtherProfileWindowsText(const std::string& stored, const std::string& profileFileName);
std::string OtherProfileGmaText(const std::string& stored, const std::string& profileFileName);

}  // namespace zk350
