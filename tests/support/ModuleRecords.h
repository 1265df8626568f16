#pragma once
// Module-wide records, saved and put back whole, so a case that changes one
// (a GMA set, the viewing conditions, the paper white, a gamut grid, the
// halftoning tables...) leaves the next case the state it found. The test
// main holds them around every case; a case may hold its own for a narrower
// span.

#include <memory>

namespace zk350::test {

class ScopedColourRecords {
public:
    ScopedColourRecords();
    ~ScopedColourRecords();
    ScopedColourRecords(const ScopedColourRecords&) = delete;
    ScopedColourRecords& operator=(const ScopedColourRecords&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// The halftoning state of the print engine (level tables, noise, screens
// and screen position), saved and put back the same way.
class ScopedHalftoneState {
public:
    ScopedHalftoneState();
    ~ScopedHalftoneState();
    ScopedHalftoneState(const ScopedHalftoneState&) = delete;
    ScopedHalftoneState& operator=(const ScopedHalftoneState&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace zk350::test
