// What the processor offers, asked once.
#pragma once

namespace zk350 {

#if defined(__x86_64__) || defined(__i386__)
inline bool HasAvx2() {
    static const bool has = [] {
        // The static runs this once even when several threads arrive together. The init call comes
        // first because __builtin_cpu_supports reads what it fills in.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// FMA has a processor flag of its own, so AVX2 alone does not prove it.
inline bool HasAvx2Fma() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return has;
}

inline bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

}  // namespace zk350
