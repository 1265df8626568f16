// What the module reads about a profile file without making it the working
// profile for long: its search record and score, the best match in the
// profile folder, its description lines, its diagrams and its user GMA set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zk350/plugin.h"

namespace zk350 {

struct TProfileSearchInfo {
    std::string ProfileCategory;  // texts cut to 20 characters
    bool GenericProfile = true;
    std::string PrinterCategory;
    std::string InkSetName;
    std::string InkCategory;
    std::string MediaCategory;
    std::string OutputCategory = "CUSTOM";
    int32_t XResolution = 1;
    int32_t YResolution = 1;
    float GcrBeginAt = 0;
    float GcrSmoothing = 0;
    float GcrFullAt = 0;
    float GcrEffect = 0;
    int32_t GcrInkLimit = 0;
    int32_t GcrMode = 0;
    int32_t InkSetNumber = 0;
    // Whether the file could be read, whether it holds any section at all (a
    // binary file named like a profile holds none), and whether it names its
    // resolution.
    bool Read = false;
    bool IniText = false;
    bool HasResolution = false;
};

// Fills every field from the profile file, each missing key giving its
// default (the black-generation values those of CurrentGcr).
void ReadProfileSearchInfo(const std::string& Path, TProfileSearchInfo& Info);

// How well a candidate fits what is wanted: -1 (another profile category or
// printer), 0 (another ink-set number), 1 (resolutions 20 dpi or more apart),
// 2 (another ink category), 3 (another media), 4 (another output), 5 (all fit).
int32_t CompareProfileSearchInfo(const TProfileSearchInfo& Wanted,
                                 const TProfileSearchInfo& Candidate);

// The best-scoring "*.icc" of the profile folder (names compared without
// case, in that order; the first wins ties). Files that are not readable ini
// text, or larger than kMaxSearchedProfileBytes, are skipped. Empty when no
// profile scores above -1: a profile of another printer or category is never
// a match.
std::string FindBestMatchingProfile(const TProfileSearchInfo& Wanted);
inline constexpr int64_t kMaxSearchedProfileBytes = 16 << 20;

// The twelve tab-separated description lines of section "Profile Info".
std::vector<std::string> ReadProfileInfoLines(const std::string& Path);

// The profile's gamut as a 150 x 150 picture, or the folder's "NotFound.PrvBMP"
// for a profile without a lookup table; null when neither exists. Loads the
// profile and frees it afterwards.
ZkBitmap* MakeGamutDiagram(const std::string& Path);

// Bitmap := a 150 x 150 picture filled with Color (0x00BBGGRR), the old
// picture laid over it with white see-through, and a black frame; the old one
// is released. A null bitmap stands for a white one.
void FrameDiagram(uint32_t Color, ZkBitmap*& Bitmap);

// The profile's seven tone curves over a grid, 150 x 150. Loads the profile
// and frees it afterwards.
ZkBitmap* MakeToneCurveBitmap(const std::string& Path);

// The user's own GMA set, section GAM_0 of the profile (a bare name lies in
// the host's Profiles folder). Writing keeps every other line of the file and
// replaces it whole only when the new text is complete; a path that names no
// existing regular file is refused (throws), as is a path with ".." in it.
void ReadProfileGMA(const std::string& Path, TGMASettings& Set);
void WriteProfileGMA(const std::string& Path, const TGMASettings& Set);

}  // namespace zk350
