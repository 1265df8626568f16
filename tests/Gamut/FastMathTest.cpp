/*
 * Runs the AVX2 exponential and logarithm over edge values and random inputs, four at a time, and
 * measures the results against the standard library in steps between adjacent doubles. NaNs and
 * signs are checked apart from the step count, which means nothing for them. The worst count of
 * each function is judged once, after the loop.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Drivers/Gamut/FastMathAvx2.h"

namespace zk350 {
namespace {

// The attribute enables AVX2 and FMA for this function alone, so call it only after the processor
// check in the test.
__attribute__((target("avx2,fma"), flatten)) void ExpAndLogOf4(const double* x, double* exps, double* logs) {
    const fastmath::Vec4 v = _mm256_loadu_pd(x);
    _mm256_storeu_pd(exps, fastmath::Exp(v).v);
    _mm256_storeu_pd(logs, fastmath::Log(v).v);
}

// Steps between two doubles of the same sign in the order of their values.
int64_t UlpsApart(double a, double b) {
    // Read as integers, doubles of one sign sort by magnitude: 1.0 and the next double up differ
    // by 1.
    const int64_t ia = std::bit_cast<int64_t>(a), ib = std::bit_cast<int64_t>(b);
    return ia > ib ? ia - ib : ib - ia;
}

// The vector exponential and logarithm against the library's: within two
// ulp everywhere, and the same infinities, zeros and NaNs.
TEST(FastMath, VectorExpAndLogAgreeWithTheLibrary) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX2";
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // exp is finite at 709.7 and overflows at 709.79; it is the smallest subnormal at -745.0 and
    // zero at -745.2.
    std::vector<double> xs = {0.0,    -0.0,   1.0,    -1.0,   0.5,     2.0,     kInf,   -kInf,
                              std::numeric_limits<double>::quiet_NaN(), 1e-320, 0x1p-1022, 0x1p-1074,
                              -745.2, -745.0, -708.5, 709.7,  709.79,  710.0,   1e300,  -1e300,
                              std::numeric_limits<double>::max(),      std::nextafter(1.0, 2.0),
                              std::nextafter(1.0, 0.0), 0.70710678118654752, 1.4142135623730951};
    std::mt19937_64 rng(97);
    std::uniform_real_distribution<double> wide(-750, 750), near(-1, 1), exponent(-1070, 1020);
    for (int i = 0; i < 20000; ++i) {
        xs.push_back(wide(rng));
        xs.push_back(near(rng));
        // Uniform exponents spread the inputs over many magnitudes, subnormals below 2^-1022
        // included, which wide would hardly ever reach.
        xs.push_back(std::exp2(exponent(rng)));
    }
    while (xs.size() % 4) xs.push_back(1);
    int64_t worstExp = 0, worstLog = 0;
    // The 25 listed and 60000 random inputs are padded with three ones to 60028, so the last load
    // of four stays inside the vector.
    for (size_t i = 0; i < xs.size(); i += 4) {
        double exps[4], logs[4];
        ExpAndLogOf4(&xs[i], exps, logs);
        for (int k = 0; k < 4; ++k) {
            const double x = xs[i + k];
            const double e = std::exp(x), l = std::log(x);
            if (std::isnan(e)) {
                EXPECT_TRUE(std::isnan(exps[k])) << "exp " << x;
            } else {
                EXPECT_EQ(std::signbit(exps[k]), std::signbit(e)) << "exp " << x;
                worstExp = std::max(worstExp, UlpsApart(exps[k], e));
            }
            if (std::isnan(l)) {
                EXPECT_TRUE(std::isnan(logs[k])) << "log " << x;
            } else if (std::signbit(logs[k]) != std::signbit(l)) {
                ADD_FAILURE() << "log " << x << ": " << logs[k] << " against " << l;
            } else {
                worstLog = std::max(worstLog, UlpsApart(logs[k], l));
            }
        }
    }
    EXPECT_LE(worstExp, 2);
    EXPECT_LE(worstLog, 2);
}

}  // namespace
}  // namespace zk350
