// What the processor offers, asked once.
#pragma once

namespace zk350 {

#if defined(__x86_64__)
inline bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

}  // namespace zk350
