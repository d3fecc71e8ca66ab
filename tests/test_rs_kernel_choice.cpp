// Which Reed-Solomon kernels the codec calls of this build run on this machine. A build
// that chooses at run time must take the best version that both the processor and its
// operating system support, found here independently of the library: CPUID for the
// instruction sets and XGETBV for whether the operating system saves the vector registers
// that AVX2 uses. A build that forces a version with RUXDI_SIMD must run that version. The
// choice is printed ("kernels chosen at run time: avx2") and recorded as the test's
// property "kernels".
//
// On Linux the choice must also follow the system's record rather than the processor
// alone: run again with the dynamic loader told to treat AVX2 (and then SSSE3) as
// unusable (GLIBC_TUNABLES), the library must step down to SSSE3 (and then the portable
// path), as on a system that does not save the AVX registers.
//
// On 64-bit ARM Linux the independent answer is the kernel's auxiliary vector as
// /proc/self/auxv shows it (AT_HWCAP, HWCAP_ASIMD), which the library reads through the C
// library's copy (getauxval): a run-time build must run NEON exactly when it is set.
// Other processors have the portable path only, which a run-time build runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "rs/kernels/rs_isa.h"

#if RUXDI_RS_X86
#include <cpuid.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

// The build's RUXDI_SIMD setting, as CMake spells it.
#ifndef RUXDI_TEST_SIMD
#error "RUXDI_TEST_SIMD must name the build's RUXDI_SIMD setting"
#endif

namespace {

const char* isaName(rux::RsIsa isa) { return rux::rsIsaName(isa); }

// The best version that the processor offers and the operating system has enabled.
const char* bestSupported() {
#if RUXDI_RS_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return "portable";
    const bool ssse3 = (c & bit_SSSE3) != 0;
    // AVX2 needs the processor's AVX and AVX2 and an operating system that saves the XMM
    // and YMM state on a context switch (XCR0 bits 1 and 2), which it shows by OSXSAVE.
    const bool avxOs = (c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0;
    // AVX-512 needs the opmask and ZMM state saved too (XCR0 bits 5, 6 and 7); the AVX-512
    // and GFNI versions run AVX2 code as well.
    bool avx2 = false, avx512 = false, gfni = false;
    if (avxOs && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0) {
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
        avx2 = (lo & 0x6u) == 0x6u;
        avx512 = avx2 && (b & bit_AVX512BW) != 0 && (b & bit_AVX512VL) != 0 && (lo & 0xE6u) == 0xE6u;
        gfni = avx2 && (c & bit_GFNI) != 0;
    }
#if defined(_WIN32)
    // The system's record (IsProcessorFeaturePresent) has no answer for AVX-512BW or GFNI.
    avx512 = gfni = false;
#endif
    if (avx512) return gfni ? "gfni-avx512" : "avx512";
    if (avx2) return gfni ? "gfni-avx2" : "avx2";
    if (ssse3) return "ssse3";
#elif RUXDI_RS_ARM64 && defined(__linux__)
    // Pairs of words (type, value) up to AT_NULL; AT_HWCAP is 16, HWCAP_ASIMD its bit 1.
    FILE* f = std::fopen("/proc/self/auxv", "rb");
    if (f == nullptr) return "portable";
    uint64_t entry[2] = {};
    bool asimd = false;
    while (std::fread(entry, sizeof entry, 1, f) == 1 && entry[0] != 0) {
        if (entry[0] == 16) asimd = (entry[1] & 2u) != 0;
    }
    std::fclose(f);
    if (asimd) return "neon";
#endif
    return "portable";
}

bool forced() { return std::strcmp(RUXDI_TEST_SIMD, "runtime") != 0; }

// A platform where the library has a system record to choose from: x86 Linux with glibc
// 2.33 or later, x86 Windows, or aarch64 Linux.
constexpr bool kSystemRecord =
#if RUXDI_RS_X86 && defined(_WIN32)
    true;
#elif RUXDI_RS_ARM64 && defined(__linux__)
    true;
#elif RUXDI_RS_X86 && defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    true;
#else
    false;
#endif

// What this build's codec calls run on this machine.
const char* expected() {
    if (forced()) return RUXDI_TEST_SIMD;
    return kSystemRecord ? bestSupported() : "portable";
}

TEST(RsKernelChoice, RunsTheBestVersionTheMachineSupportsOrTheForcedOne) {
    const char* chosen = isaName(rux::rsKernelIsa());
    std::printf("kernels %s: %s (RUXDI_SIMD=%s; processor and system support %s)\n",
                forced() ? "forced by RUXDI_SIMD" : "chosen at run time", chosen,
                RUXDI_TEST_SIMD, bestSupported());
    RecordProperty("kernels", chosen);
    EXPECT_STREQ(chosen, expected());
    // A run-time build on a platform with a system record really asks it.
    EXPECT_EQ(rux::kRsIsaAtRunTime, !forced() && kSystemRecord);
    // The choice is the same on every call.
    for (int i = 0; i < 1000; ++i) ASSERT_STREQ(isaName(rux::rsKernelIsa()), chosen);
}

// Prints the choice alone, for the run under changed loader settings below.
TEST(RsKernelChoice, Report) { std::printf("kernels=%s\n", isaName(rux::rsKernelIsa())); }

#if defined(__linux__) && RUXDI_RS_ISA_QUERY == 1
// This executable's Report test run under GLIBC_TUNABLES=glibc.cpu.hwcaps=`hwcaps`.
std::string choiceUnder(const char* hwcaps) {
    char self[4096] = {};
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return "no /proc/self/exe";
    const std::string cmd = std::string("GLIBC_TUNABLES=glibc.cpu.hwcaps=") + hwcaps + " '" +
                            self + "' --gtest_filter=RsKernelChoice.Report 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "popen failed";
    std::string found = "no report";
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        if (std::strncmp(line, "kernels=", 8) == 0) {
            found = line + 8;
            found.erase(found.find_last_not_of("\r\n") + 1);
        }
    }
    pclose(p);
    return found;
}

TEST(RsKernelChoice, FollowsTheSystemsRecordNotTheProcessorAlone) {
    if (forced()) GTEST_SKIP() << "RUXDI_SIMD=" << RUXDI_TEST_SIMD << " forces one version";
    const std::string best = bestSupported();
    if (best == "portable") GTEST_SKIP() << "the processor has neither SSSE3 nor AVX2";
    if (best != "ssse3") {
        EXPECT_EQ(choiceUnder("-AVX2"), "ssse3");
    }
    EXPECT_EQ(choiceUnder("-AVX2,-SSSE3"), "portable");
}
#elif !RUXDI_RS_X86
TEST(RsKernelChoice, FollowsTheSystemsRecordNotTheProcessorAlone) {
    GTEST_SKIP() << "no loader setting withdraws a feature here: GLIBC_TUNABLES=glibc.cpu.hwcaps "
                    "masks x86 features only, and the aarch64 record is the kernel's HWCAP";
}
#endif

}  // namespace
