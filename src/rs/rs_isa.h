// Which version of the Reed-Solomon kernels the codec runs.
//
// Fixed when the library is built (RUXDI_SIMD in CMake sets RUXDI_RS_ISA): 0 the portable
// path, 1 SSSE3, 2 AVX2; without it the build's target flags decide (-march=... setting
// __AVX2__ or __SSSE3__). Or, with RUXDI_RS_ISA 3, probed from the CPU on every codec call
// into the call's own tables (CPUID and XGETBV; no state survives the call) -- cheap on
// bare metal, but under a hypervisor CPUID traps and can cost more than a whole decode.
#pragma once

#include <cstdint>

#if !defined(RUXDI_RS_ISA)
#  if defined(__AVX2__)
#    define RUXDI_RS_ISA 2
#  elif defined(__SSSE3__)
#    define RUXDI_RS_ISA 1
#  else
#    define RUXDI_RS_ISA 0
#  endif
#endif

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#  define RUXDI_RS_X86 1
#  include <cpuid.h>
#else
#  define RUXDI_RS_X86 0
#endif

namespace rux {

enum class RsIsa : int32_t { Portable = 0, Ssse3 = 1, Avx2 = 2 };

// True when each call probes the CPU.
inline constexpr bool kRsProbe = RUXDI_RS_X86 && RUXDI_RS_ISA == 3;

// The most this build runs: the fixed choice, or AVX2 when probing.
inline constexpr RsIsa kRsIsa = !RUXDI_RS_X86 ? RsIsa::Portable
                                : kRsProbe    ? RsIsa::Avx2
                                              : static_cast<RsIsa>(RUXDI_RS_ISA);

// The best version this CPU and its operating system run: SSSE3 from CPUID leaf 1; AVX2
// from leaf 7 when the system saves the vector registers (OSXSAVE, XCR0 bits 1 and 2).
inline RsIsa rsProbeIsa() noexcept {
#if RUXDI_RS_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return RsIsa::Portable;
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool osxsave = (c & (1u << 27)) != 0;
    const bool avx = (c & (1u << 28)) != 0;
    bool avx2 = false;
    if (osxsave && avx && __get_cpuid_max(0, nullptr) >= 7) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
        __cpuid_count(7, 0, a7, b7, c7, d7);
        avx2 = (lo & 6u) == 6u && (b7 & (1u << 5)) != 0;
    }
    if (avx2) return RsIsa::Avx2;
    if (ssse3) return RsIsa::Ssse3;
#endif
    return RsIsa::Portable;
}

}  // namespace rux
