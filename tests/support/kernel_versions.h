// The kernel tables that the differential tests run (rs_kernel_set.h): those of every
// instruction set of this architecture, each with whether this machine's processor and
// system can run it (on x86 CPUID through the compiler's __builtin_cpu_supports, which
// asks XGETBV for the saved register state too; on aarch64 Linux the kernel's HWCAP_ASIMD),
// and those of the emulated lanes, which run everywhere.
#pragma once

#include <ostream>
#include <string>

#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_ARM64 && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace reftest {

struct KernelVersion {
    const char* isa;  // also the test name
    const rux::RsKernelSet* k;
    bool emulated;
};

inline void PrintTo(const KernelVersion& v, std::ostream* os) { *os << v.isa; }

inline const KernelVersion kKernelVersions[] = {
#if RUXDI_RS_X86
    {"ssse3", &rux::kRsKernelsSsse3, false},
    {"avx2", &rux::kRsKernelsAvx2, false},
    {"avx512", &rux::kRsKernelsAvx512, false},
    {"gfni_avx2", &rux::kRsKernelsGfniAvx2, false},
    {"gfni_avx512", &rux::kRsKernelsGfniAvx512, false},
#endif
#if RUXDI_RS_ARM64
    {"neon", &rux::kRsKernelsNeon, false},
#endif
    {"emulated16", &rux::kRsKernelsEmulated16, true},
    {"emulated32", &rux::kRsKernelsEmulated32, true},
    {"emulated64", &rux::kRsKernelsEmulated64, true},
    {"emulated_affine32", &rux::kRsKernelsEmulatedAffine32, true},
    {"emulated_affine64", &rux::kRsKernelsEmulatedAffine64, true},
};

// Empty when this machine runs the version, else what it lacks.
inline std::string kernelVersionMissing(const KernelVersion& v) {
    if (v.emulated) return "";
#if RUXDI_RS_X86
    __builtin_cpu_init();
    const std::string isa = v.isa;
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    const bool gfni = __builtin_cpu_supports("gfni");
    if (isa == "ssse3") return ssse3 ? "" : "SSSE3";
    if (isa == "avx2") return avx2 ? "" : "AVX2";
    if (isa == "avx512") return avx512 ? "" : "AVX-512BW and VL";
    if (isa == "gfni_avx2") return avx2 && gfni ? "" : "GFNI with AVX2";
    if (isa == "gfni_avx512") return avx512 && gfni ? "" : "GFNI with AVX-512BW and VL";
#endif
#if RUXDI_RS_ARM64 && defined(__linux__)
    if (std::string(v.isa) == "neon") return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0 ? "" : "Advanced SIMD";
#endif
    return "its instruction set";
}

}  // namespace reftest
