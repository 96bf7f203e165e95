/*
 * Tells callers which x86 vector instruction sets they may use at run time, so that they can fall
 * back to plainer code. One of three variants is compiled: MSVC's own compiler decodes CPUID by
 * hand and keeps each answer in a function-local static, GCC and Clang on x86 ask the compiler's
 * built-in check, and other targets answer no.
 */
#include "CpuFeatures.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kestrik {

#if defined(_MSC_VER) && !defined(__clang__)

namespace {

// reg indexes the order __cpuid stores its results in, EAX, EBX, ECX, EDX: Detect(26, 1, 3) tests
// bit 26 of EDX from leaf 1.
bool Detect(int bit, int leaf, int reg)
{
    int regs[4];
    __cpuid(regs, leaf);
    return (regs[reg] & (1 << bit)) != 0;
}

} // namespace

bool CpuHasSse2()
{
    static const bool has = Detect(26, 1, 3);
    return has;
}

bool CpuHasSsse3()
{
    static const bool has = Detect(9, 1, 2);
    return has;
}

bool CpuHasAvx2()
{
    static const bool has = [] {
        int regs[4];
        __cpuid(regs, 0);
        // Leaf 0 gives the highest basic leaf in EAX; without leaf 7 its feature bits would be
        // meaningless.
        if (regs[0] < 7) {
            return false;
        }
        __cpuid(regs, 1);
        // Bit 27 (OSXSAVE) must be tested first, because _xgetbv faults without it. Mask 6
        // requires both the XMM and the YMM state.
        const bool osSavesYmm = (regs[2] & (1 << 27)) != 0 && (_xgetbv(0) & 6) == 6;
        if (!osSavesYmm || (regs[2] & (1 << 28)) == 0) {
            return false;
        }
        __cpuidex(regs, 7, 0);
        return (regs[1] & (1 << 5)) != 0;
    }();
    return has;
}

bool CpuHasAvx512Vbmi()
{
    static const bool has = [] {
        int regs[4];
        __cpuid(regs, 0);
        if (regs[0] < 7) {
            return false;
        }
        __cpuid(regs, 1);
        // The operating system saves the vector registers' upper halves, the
        // 512-bit upper halves, the upper sixteen registers and the masks.
        if ((regs[2] & (1 << 27)) == 0 || (_xgetbv(0) & 0xE6) != 0xE6) {
            return false;
        }
        __cpuidex(regs, 7, 0);
        const bool foundation = (regs[1] & (1 << 16)) != 0;
        const bool bytesAndWords = (regs[1] & (1 << 30)) != 0;
        // This bit is in ECX, the two above in EBX.
        const bool permutes = (regs[2] & (1 << 1)) != 0;
        return foundation && bytesAndWords && permutes;
    }();
    return has;
}

#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))

bool CpuHasSse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}

bool CpuHasSsse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// The compiler's run-time check covers the operating system's support of the
// 512-bit state as well.
bool CpuHasAvx512Vbmi()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0
        && __builtin_cpu_supports("avx512vbmi") != 0;
}

#else

bool CpuHasSse2() { return false; }
bool CpuHasSsse3() { return false; }
bool CpuHasAvx2() { return false; }
bool CpuHasAvx512Vbmi() { return false; }

#endif

} // namespace kestrik
