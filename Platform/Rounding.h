#pragma once
// Rounding a real to a whole number: to nearest, halves to the even
// neighbour. A value that has no whole number in range (not a number, an
// infinity, beyond 32 bits) is a failure, never an undefined conversion.

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace zk350 {

class ERoundError : public std::range_error {
public:
    using std::range_error::range_error;
};

// The nearest whole number, halves to even; nullopt when there is none in
// the 32-bit range.
inline std::optional<int32_t> TryRoundHalfEven(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Halves to even regardless of the rounding mode in force.
    double r = std::floor(value);
    const double diff = value - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

// As TryRoundHalfEven; throws ERoundError when there is no such number.
inline int32_t RoundHalfEven(double value) {
    if (const auto r = TryRoundHalfEven(value)) return *r;
    throw ERoundError("Invalid floating point operation");
}

}  // namespace zk350
