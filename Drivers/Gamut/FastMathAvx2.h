#pragma once
// The vector lane of FastMath.h: four doubles in an AVX2 register, with an
// exponential and a logarithm of our own (within about one ulp of the
// library's, same results for 0, negatives, infinities and NaN).
//
// Everything here is compiled for AVX2 and FMA; call it only from functions
// with that target (flattened, so that it is inlined), and only after
// __builtin_cpu_supports said yes.

#include <immintrin.h>

#include <cstdint>

#include "Drivers/Gamut/FastMath.h"

#define ZK350_AVX2 __attribute__((target("avx2,fma")))

namespace zk350::fastmath {

struct Mask4 {
    __m256d m;
};

struct Vec4 {
    __m256d v;
    ZK350_AVX2 Vec4() : v(_mm256_setzero_pd()) {}
    ZK350_AVX2 Vec4(__m256d x) : v(x) {}
    ZK350_AVX2 Vec4(double x) : v(_mm256_set1_pd(x)) {}
};

// 64-bit integer lanes, for taking doubles apart.
struct Int4 {
    __m256i i;
};

ZK350_AVX2 inline Vec4 operator+(Vec4 a, Vec4 b) { return _mm256_add_pd(a.v, b.v); }
ZK350_AVX2 inline Vec4 operator-(Vec4 a, Vec4 b) { return _mm256_sub_pd(a.v, b.v); }
ZK350_AVX2 inline Vec4 operator*(Vec4 a, Vec4 b) { return _mm256_mul_pd(a.v, b.v); }
ZK350_AVX2 inline Vec4 operator/(Vec4 a, Vec4 b) { return _mm256_div_pd(a.v, b.v); }
ZK350_AVX2 inline Vec4 operator-(Vec4 a) { return _mm256_xor_pd(a.v, _mm256_set1_pd(-0.0)); }

// Ordered comparisons: false wherever a NaN takes part, as for double.
ZK350_AVX2 inline Mask4 operator<(Vec4 a, Vec4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
ZK350_AVX2 inline Mask4 operator<=(Vec4 a, Vec4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
ZK350_AVX2 inline Mask4 operator>(Vec4 a, Vec4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
ZK350_AVX2 inline Mask4 operator>=(Vec4 a, Vec4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ)}; }
ZK350_AVX2 inline Mask4 operator==(Vec4 a, Vec4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
ZK350_AVX2 inline Mask4 operator&(Mask4 a, Mask4 b) { return {_mm256_and_pd(a.m, b.m)}; }
ZK350_AVX2 inline Mask4 operator|(Mask4 a, Mask4 b) { return {_mm256_or_pd(a.m, b.m)}; }

ZK350_AVX2 inline Vec4 Select(Mask4 condition, Vec4 ifTrue, Vec4 ifFalse) {
    return _mm256_blendv_pd(ifFalse.v, ifTrue.v, condition.m);
}
ZK350_AVX2 inline Vec4 Abs(Vec4 x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v); }
ZK350_AVX2 inline Vec4 Sqrt(Vec4 x) { return _mm256_sqrt_pd(x.v); }
// As std::max (a < b ? b : a) and std::min (b < a ? b : a), NaN in a kept.
ZK350_AVX2 inline Vec4 Max(Vec4 a, Vec4 b) { return _mm256_max_pd(b.v, a.v); }
ZK350_AVX2 inline Vec4 Min(Vec4 a, Vec4 b) { return _mm256_min_pd(b.v, a.v); }

ZK350_AVX2 inline Int4 Bits(Vec4 x) { return {_mm256_castpd_si256(x.v)}; }
ZK350_AVX2 inline Vec4 FromBits(Int4 x) { return _mm256_castsi256_pd(x.i); }
ZK350_AVX2 inline Int4 operator+(Int4 a, int64_t b) { return {_mm256_add_epi64(a.i, _mm256_set1_epi64x(b))}; }
ZK350_AVX2 inline Int4 operator&(Int4 a, int64_t b) { return {_mm256_and_si256(a.i, _mm256_set1_epi64x(b))}; }
ZK350_AVX2 inline Int4 operator|(Int4 a, int64_t b) { return {_mm256_or_si256(a.i, _mm256_set1_epi64x(b))}; }
ZK350_AVX2 inline Int4 ShiftRight(Int4 a, int n) { return {_mm256_srli_epi64(a.i, n)}; }
ZK350_AVX2 inline Int4 ShiftLeft(Int4 a, int n) { return {_mm256_slli_epi64(a.i, n)}; }

ZK350_AVX2 inline Vec4 MulAdd(Vec4 a, Vec4 b, Vec4 c) { return _mm256_fmadd_pd(a.v, b.v, c.v); }

namespace detail {
// Adding 1.5 x 2^52 rounds a double below 2^51 in magnitude to an integer
// (to even) and leaves that integer in the low bits of the sum.
constexpr double kRoundingShift = 6755399441055744.0;
constexpr int64_t kExponentBias = 1023;
constexpr int64_t kMantissaMask = 0x000fffffffffffff;
constexpr int64_t kIntegerShiftBits = 0x4330000000000000;  // bits of 2^52

// 2^k for integral k in [-1022, 1023].
ZK350_AVX2 inline Vec4 PowerOfTwo(Vec4 k) {
    return FromBits(ShiftLeft(Bits(k + (kRoundingShift + kExponentBias)), 52));
}
}  // namespace detail

// e^x: x = k ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor series to
// r^13 (truncation below 1e-17), 2^k applied in two halves so that results
// that underflow into subnormals or overflow come out as the library's.
ZK350_AVX2 inline Vec4 Exp(Vec4 x) {
    using namespace detail;
    constexpr double kLog2e = 1.4426950408889634074;
    constexpr double kLn2High = 6.93147180369123816490e-01;  // 32 bits: k ln2High is exact
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    x = Min(Max(x, -746.0), 710.0);  // beyond these e^x is 0 or infinite; NaN stays
    const Vec4 k = MulAdd(x, kLog2e, kRoundingShift) - kRoundingShift;
    const Vec4 r = MulAdd(k, -kLn2Low, MulAdd(k, -kLn2High, x));
    // Estrin's scheme keeps the dependency chain short.
    const Vec4 r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720,
                     c7 = 1.0 / 5040, c8 = 1.0 / 40320, c9 = 1.0 / 362880, c10 = 1.0 / 3628800,
                     c11 = 1.0 / 39916800, c12 = 1.0 / 479001600, c13 = 1.0 / 6227020800;
    const Vec4 p01 = MulAdd(r, 1.0, 1.0), p23 = MulAdd(r, c3, c2), p45 = MulAdd(r, c5, c4),
               p67 = MulAdd(r, c7, c6), p89 = MulAdd(r, c9, c8), p1011 = MulAdd(r, c11, c10),
               p1213 = MulAdd(r, c13, c12);
    const Vec4 p03 = MulAdd(r2, p23, p01), p47 = MulAdd(r2, p67, p45), p811 = MulAdd(r2, p1011, p89);
    const Vec4 p07 = MulAdd(r4, p47, p03), p813 = MulAdd(r4, p1213, p811);
    const Vec4 p = MulAdd(r8, p813, p07);
    const Vec4 kHalf = MulAdd(k, 0.5, kRoundingShift) - kRoundingShift;
    return (p * PowerOfTwo(kHalf)) * PowerOfTwo(k - kHalf);
}

// log x: x = 2^k m with sqrt(2)/2 <= m < sqrt(2), f = m - 1, s = f / (2 + f),
// log(1 + f) = f - f^2/2 + s (f^2/2 + R(s^2)) with the classic minimax R.
// 0 gives -infinity, negatives and NaN give NaN, +infinity stays.
ZK350_AVX2 inline Vec4 Log(Vec4 x) {
    using namespace detail;
    constexpr double kLn2High = 6.93147180369123816490e-01, kLn2Low = 1.90821492927058770002e-10;
    constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01,
                     Lg3 = 2.857142874366239149e-01, Lg4 = 2.222219843214978396e-01,
                     Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                     Lg7 = 1.479819860511658591e-01;
    constexpr int64_t kSqrtHalfHigh = 0x3fe6a09e00000000;  // high word of sqrt(2)/2
    // Subnormals are scaled into the normal range first.
    const Mask4 subnormal = x < 0x1p-1022;
    const Vec4 scaled = Select(subnormal, x * 0x1p52, x);
    // Moving the exponent's boundary to sqrt(2)/2 splits off k and m at once.
    const Int4 shifted = Bits(scaled) + (0x3ff0000000000000 - kSqrtHalfHigh);
    const Vec4 biasedExponent = FromBits(ShiftRight(shifted, 52) | kIntegerShiftBits) - 0x1p52;
    const Vec4 k = biasedExponent - Select(subnormal, double(kExponentBias + 52), double(kExponentBias));
    const Vec4 f = FromBits((shifted & kMantissaMask) + kSqrtHalfHigh) - 1.0;
    const Vec4 hfsq = 0.5 * f * f;
    const Vec4 s = f / (2.0 + f);
    const Vec4 z = s * s, w = z * z;
    const Vec4 t1 = w * MulAdd(w, MulAdd(w, Lg6, Lg4), Lg2);
    const Vec4 t2 = z * MulAdd(w, MulAdd(w, MulAdd(w, Lg7, Lg5), Lg3), Lg1);
    const Vec4 R = t2 + t1;
    const Vec4 log = MulAdd(k, kLn2High, ((MulAdd(s, hfsq + R, k * kLn2Low) - hfsq) + f));
    constexpr double kInf = __builtin_inf();
    Vec4 result = Select(x == 0.0, -kInf, log);
    result = Select(x == kInf, kInf, result);
    return Select(x >= 0.0, result, __builtin_nan(""));
}

}  // namespace zk350::fastmath

#undef ZK350_AVX2
