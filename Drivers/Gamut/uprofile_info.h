// What the module reads about a profile file without loading it: its search
// record.
#pragma once

#include <cstdint>
#include <string>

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
    // Whether the file could be read, and whether it names its resolution.
    bool Read = false;
    bool HasResolution = false;
};

// Fills every field from the profile file, each missing key giving its
// default (the black-generation values those of CurrentGcr).
void ReadProfileSearchInfo(const std::string& Path, TProfileSearchInfo& Info);

}  // namespace zk350
