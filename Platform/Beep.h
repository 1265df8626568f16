#pragma once
// The system beep. While a ScopedBeepRecorder is alive, beeps are recorded
// instead of sounded, so tests can count them.

#include <cstdint>
#include <vector>

namespace zk350 {

// 0 is the default sound; the tools use 0x00FFFFFF (the simple beep).
void MessageBeep(uint32_t type);

class ScopedBeepRecorder {
public:
    ScopedBeepRecorder();
    ~ScopedBeepRecorder();
    ScopedBeepRecorder(const ScopedBeepRecorder&) = delete;
    ScopedBeepRecorder& operator=(const ScopedBeepRecorder&) = delete;

    int Count() const { return static_cast<int>(types_.size()); }
    const std::vector<uint32_t>& Types() const { return types_; }
    void Record(uint32_t type) { types_.push_back(type); }

private:
    std::vector<uint32_t> types_;
    ScopedBeepRecorder* previous_;
};

}  // namespace zk350
