#pragma once
// Milliseconds of a steady clock, for elapsed times and time limits. A test
// puts a clock of its own in place and moves it by hand.

#include <cstdint>

namespace zk350 {

// Milliseconds since an arbitrary start; never goes back, never wraps.
int64_t TickMs();

// While alive, TickMs gives this clock's time.
class ScopedClock {
public:
    explicit ScopedClock(int64_t startMs = 0);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    int64_t Now() const { return now_; }
    void Advance(int64_t ms) { now_ += ms; }

private:
    int64_t now_;
    ScopedClock* previous_;
};

}  // namespace zk350
