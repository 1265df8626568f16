// What the profile manager knows about the profile folder, apart from its
// window: the properties of each profile (kept per file while they stay the
// same), the filter lists, the tree by printer, media, ink, ink set and output
// mode, the compiled state, the compiler, importing and the cached pictures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zk350 {

// Lower case, then upper case for the first character and every one that
// follows a blank, '"', '\'', '(', '-' or '.'.
std::string ProperCase(const std::string& Text);

// The five properties the tree and the filters use, in tree order.
inline constexpr int kProfileFilterCount = 5;

struct TProfileProperties {
    bool Read = false;  // a readable profile file
    std::string Category;
    // Printer, media, ink, ink set, output mode, as the tree shows them.
    std::array<std::string, kProfileFilterCount> Values;
    bool Generic = true;
    std::string Description;

    // A "CLR" profile with all five values: the only kind that is listed.
    bool Listable() const;
};

// Profiles larger than this are not read: a folder of downloads may hold anything.
inline constexpr int64_t kMaxCatalogProfileBytes = 16 << 20;

// Reads a profile's properties; anything but a readable regular file of at
// most kMaxCatalogProfileBytes gives Read false.
TProfileProperties ReadProfileProperties(const std::string& Path);

// The properties of the profile folder's files, read again only when a file's
// size or time changes.
class TProfileCatalog {
public:
    // The "*.icc" files of the profile folder (any case), as full paths.
    std::vector<std::string> ProfileFiles() const;
    const TProfileProperties& Properties(const std::string& Path);
    // Files read from disk so far (not answered from what was kept).
    int Reads() const { return reads_; }

private:
    struct Entry {
        int64_t size = -1;
        int64_t time = 0;
        TProfileProperties properties;
    };
    std::map<std::string, Entry> entries_;
    int reads_ = 0;
};

// The first entry of each filter list, which lets every value pass.
extern const std::array<const char*, kProfileFilterCount> kAllFilterEntries;

// The five filter lists, each headed by its "All ..." entry.
struct TProfileFilters {
    std::array<std::vector<std::string>, kProfileFilterCount> Entries;

    TProfileFilters() { Reset(); }
    void Reset();
    // Adds a listable profile's values not yet there (compared without case).
    void AddFilterValues(const TProfileProperties& Profile);
};

// Whether a listable profile passes the chosen entries (empty or an "All"
// entry passes everything; others compare exactly).
bool PassesFilters(const TProfileProperties& Profile,
                   const std::array<std::string, kProfileFilterCount>& Chosen);

// A profile leaf's data.
struct Tpdata {
    std::string FileName;
    bool Generic = true;
};

struct TProfileTreeNode {
    std::string Text;
    int Level = 0;  // 0..4 the five properties, 5 a profile
    int Parent = -1;
    std::vector<int> Children;
    int Data = -1;  // index into Profiles for a leaf
};

// The tree by the five properties, with a leaf per profile.
class TProfileTree {
public:
    std::vector<TProfileTreeNode> Nodes;
    std::vector<int> Roots;
    std::vector<Tpdata> Profiles;

    void FreeObjectList();
    // The node of that level and parent with exactly that text, else a new last child.
    int FindOrAddTreeNode(const std::string& Text, int Level, int Parent);
    void AddProfileNode(const std::string& Path, const TProfileProperties& Profile);
    // The leaves' node indices in tree order.
    std::vector<int> LeavesInOrder() const;
};

// The lookup-table file the profile names, and whether it exists.
bool ProfileIsCompiled(const std::string& ProfilePath);

// The profile compiler of the installation: "CompileProfile" or
// "CompileProfile.exe" (any case) in the host folder; empty when there is none.
// The profile folder is never searched: imported files land there.
std::string FindProfileCompiler();

// Importing a profile file into the profile folder.
struct TImportResult {
    bool Imported = false;  // the profile is in place (a copy, or already the target)
    bool Cancelled = false;
    std::string Target;
    std::string Reason;  // why it failed
};

// Copies Source to Folder + its name (an existing file of that name in any
// case is the target). An existing target is asked about (ConfirmReplace) and
// kept as target + ".bak"; a file that is the target itself is left as it is.
// The copy goes through a temporary file: a failure leaves the old target.
TImportResult ImportProfile(const std::string& Source, const std::string& Folder,
                            const std::function<bool(const std::string& Target)>& ConfirmReplace);

// Deletes the folder's "*.~fa" files, then its "*.PrvBmp" files (any case).
void FlushCachedData(const std::string& Folder);

// The store value holding the address of the profile web page.
inline constexpr const char* kProfileWebAddressValue = "ProfileWebAddress";
std::string ProfileWebAddress();

}  // namespace zk350
