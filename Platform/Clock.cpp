/*
 * Gives milliseconds from the steady clock or from the innermost living ScopedClock; nested clocks
 * must end in reverse order, as each restores its predecessor.
 */
#include "Platform/Clock.h"

#include <chrono>

namespace zk350 {
namespace {
ScopedClock* g_clock = nullptr;
}

int64_t TickMs() {
    if (g_clock) return g_clock->Now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ScopedClock::ScopedClock(int64_t startMs) : now_(startMs), previous_(g_clock) { g_clock = this; }
ScopedClock::~ScopedClock() { g_clock = previous_; }

}  // namespace zk350
