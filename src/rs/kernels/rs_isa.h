// Which version of the Reed-Solomon kernels a codec call runs.
//
// By default the choice is made at run time, once per codec call, from the answer the
// operating system keeps about the processor: on Linux the dynamic loader's record of the
// CPU features it found usable at start-up (glibc's CPU_FEATURE_ACTIVE, which already
// accounts for the vector state the kernel saves), on Windows IsProcessorFeaturePresent,
// which reads the system's shared page. Neither executes CPUID (which traps under a
// hypervisor) and the library keeps nothing between calls. On 64-bit ARM Linux the answer
// is the kernel's hardware capabilities in the auxiliary vector (getauxval(AT_HWCAP),
// HWCAP_ASIMD: Advanced SIMD, which the NEON kernels use), read from the C library's copy.
// A system that gives no such answer gets the portable path.
//
// RUXDI_RS_ISA (set by RUXDI_SIMD in CMake) forces one version instead: 0 the portable
// path, 1 SSSE3, 2 AVX2, 3 AVX-512, 4 GFNI with AVX2, 5 GFNI with AVX-512, 6 NEON -- for
// the tests and for builds aimed at a known CPU.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#  define RUXDI_RS_X86 1
#else
#  define RUXDI_RS_X86 0
#endif
#if defined(__aarch64__)
#  define RUXDI_RS_ARM64 1
#else
#  define RUXDI_RS_ARM64 0
#endif

#if !defined(RUXDI_RS_ISA)
#  define RUXDI_RS_ISA (-1)
#endif

#if RUXDI_RS_X86 && RUXDI_RS_ISA < 0
#  if defined(_WIN32)
#    define RUXDI_RS_ISA_QUERY 2
#  elif defined(__has_include)
#    if __has_include(<sys/platform/x86.h>)
#      define RUXDI_RS_ISA_QUERY 1
#    endif
#  endif
#elif RUXDI_RS_ARM64 && RUXDI_RS_ISA < 0 && defined(__linux__)
#  define RUXDI_RS_ISA_QUERY 3
#endif
#if !defined(RUXDI_RS_ISA_QUERY)
#  define RUXDI_RS_ISA_QUERY 0
#endif

#if RUXDI_RS_ISA_QUERY == 1
// glibc's header spells C's boolean type, which GCC accepts in C++ and clang does not.
#  if defined(__clang__) && defined(__cplusplus)
#    define _Bool bool
#    include <sys/platform/x86.h>
#    undef _Bool
#  else
#    include <sys/platform/x86.h>
#  endif
#elif RUXDI_RS_ISA_QUERY == 2
extern "C" __declspec(dllimport) int __stdcall IsProcessorFeaturePresent(unsigned long feature);
#elif RUXDI_RS_ISA_QUERY == 3
#  include <asm/hwcap.h>
#  include <sys/auxv.h>
#endif

namespace rux {

// The instruction sets with kernels (rs_dispatch.cpp). AVX-512 means AVX-512BW and VL;
// every AVX-512 and GFNI version also runs AVX2 code in its narrower parts. NEON is
// aarch64's Advanced SIMD.
enum class RsIsa : int32_t { Portable = 0, Ssse3 = 1, Avx2 = 2, Avx512 = 3, GfniAvx2 = 4, GfniAvx512 = 5, Neon = 6 };

// The name RUXDI_SIMD gives the version.
inline constexpr const char* rsIsaName(RsIsa isa) noexcept {
    switch (isa) {
        case RsIsa::Portable: return "portable";
        case RsIsa::Ssse3: return "ssse3";
        case RsIsa::Avx2: return "avx2";
        case RsIsa::Avx512: return "avx512";
        case RsIsa::GfniAvx2: return "gfni-avx2";
        case RsIsa::GfniAvx512: return "gfni-avx512";
        case RsIsa::Neon: return "neon";
    }
    return "?";
}

// True when the build chooses at run time.
inline constexpr bool kRsIsaAtRunTime = RUXDI_RS_ISA < 0 && RUXDI_RS_ISA_QUERY != 0;

// The kernels a call runs: the forced version, or the best the processor and its operating
// system support.
inline RsIsa rsKernelIsa() noexcept {
#if !RUXDI_RS_X86 && !RUXDI_RS_ARM64
    return RsIsa::Portable;
#elif RUXDI_RS_ISA >= 0
    return static_cast<RsIsa>(RUXDI_RS_ISA);
#elif RUXDI_RS_ISA_QUERY == 1
    // The loader marks AVX2 and AVX-512 active only when the kernel saves their registers.
    if (CPU_FEATURE_ACTIVE(AVX2)) {
        const bool gfni = CPU_FEATURE_ACTIVE(GFNI);
        if (CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL)) return gfni ? RsIsa::GfniAvx512 : RsIsa::Avx512;
        return gfni ? RsIsa::GfniAvx2 : RsIsa::Avx2;
    }
    if (CPU_FEATURE_ACTIVE(SSSE3)) return RsIsa::Ssse3;
    return RsIsa::Portable;
#elif RUXDI_RS_ISA_QUERY == 2
    // PF_AVX2_INSTRUCTIONS_AVAILABLE (40) and PF_SSSE3_INSTRUCTIONS_AVAILABLE (36); systems
    // that predate them answer no. Windows has no such answer for AVX-512BW or GFNI, so
    // it steps down to AVX2 there.
    if (IsProcessorFeaturePresent(40) != 0) return RsIsa::Avx2;
    if (IsProcessorFeaturePresent(36) != 0) return RsIsa::Ssse3;
    return RsIsa::Portable;
#elif RUXDI_RS_ISA_QUERY == 3
    return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0 ? RsIsa::Neon : RsIsa::Portable;
#else
    return RsIsa::Portable;
#endif
}

}  // namespace rux
