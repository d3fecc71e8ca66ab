// The library's own choice of Reed-Solomon kernels, as the benchmarks report it: the
// codec's header (rs_isa.h) compiled with the build's RUXDI_SIMD setting
// (ruxdi_kernel_choice in CMake), so the answer here is the one every codec call of this
// build's library computes on this machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "rs/kernels/rs_isa.h"

namespace ruxbench {

inline const char* kernelName(rux::RsIsa isa) { return rux::rsIsaName(isa); }

// How the build comes to its kernels, for a heading such as "kernels chosen at run time:
// avx2".
inline const char* kernelChoiceHow() {
    if (RUXDI_RS_ISA >= 0) return "forced by RUXDI_SIMD";
    return rux::kRsIsaAtRunTime ? "chosen at run time" : "portable (no record of CPU features here)";
}

// Nanoseconds per rux::rsKernelIsa() call, the median of `reps` timed batches. The
// compiler barrier after each call keeps it from reusing an earlier answer, as it cannot
// across the separate calls of the codec.
inline double kernelChoiceNanoseconds(int reps = 15, int batch = 1 << 16) {
    std::vector<double> ns;
    for (int r = 0; r < reps; ++r) {
        int sum = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i) {
            sum += static_cast<int>(rux::rsKernelIsa());
            asm volatile("" : "+r"(sum) : : "memory");
        }
        const auto t1 = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

}  // namespace ruxbench
