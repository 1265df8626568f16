#pragma once
// Module-wide records, saved and put back whole, so a case that changes one
// (a GMA set, the viewing conditions, the paper white, a gamut grid, the
// halftoning tables and screens...) leaves the next case the state it found.
// The test main holds one around every case; a case may hold its own for a
// narrower span.

#include <cstddef>
#include <memory>

namespace zk350::test {

class ScopedModuleRecords {
public:
    ScopedModuleRecords();
    ~ScopedModuleRecords();
    ScopedModuleRecords(const ScopedModuleRecords&) = delete;
    ScopedModuleRecords& operator=(const ScopedModuleRecords&) = delete;

private:
    struct Colour;
    struct Halftoning;
    struct Settings;
    std::unique_ptr<Colour> colour_;
    std::unique_ptr<Halftoning> halftoning_;
    std::unique_ptr<Settings> settings_;
    size_t gmaWindowCount_;  // thumbnails of the GMA window list at the start
};

}  // namespace zk350::test
