// The cost of choosing the kernels at run time. Every codec call asks rux::rsKernelIsa()
// once; KernelChoice times that call alone, and KernelChoice/vsCleanDecodeBM/RS(255,223)
// times it in turns with clean RS(255,223) decodes (Berlekamp-Massey) in the same
// iterations, reporting both per call and the choice as a share of one decode:
//
//   choice_ns       nanoseconds per rsKernelIsa() call
//   decode_ns       nanoseconds per clean decode
//   choice_pct      100 * choice_ns / decode_ns
//
// The label names the kernels the choice picked on this machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kernel_choice.h"

namespace {

using namespace ruxbench;
using Clock = std::chrono::steady_clock;

std::string choiceLabel() {
    return std::string("kernels ").append(kernelChoiceHow()).append(": ").append(
        kernelName(rux::rsKernelIsa()));
}

void KernelChoice(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(rux::rsKernelIsa());
        benchmark::ClobberMemory();
    }
    state.SetLabel(choiceLabel());
}
BENCHMARK(KernelChoice);

void KernelChoiceVsCleanDecode(benchmark::State& state) {
    // Batches of about the same duration, so that the clock's own cost stays far below
    // either measurement.
    constexpr int kChoices = 4096;
    constexpr int32_t kWords = 64;
    const CodeSpec& code = findCode("255,223");
    const Codec codec(code);
    const auto samples = makeSamples(codec, findWorkload(code, "clean"), kWords, 3);
    std::vector<uint8_t> word(static_cast<size_t>(code.n));
    std::vector<uint8_t> buf(static_cast<size_t>(codec.bmBufferSize()));
    Clock::duration choiceTime{}, decodeTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kChoices; ++i) {
            benchmark::DoNotOptimize(rux::rsKernelIsa());
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (const Sample& s : samples) {
            std::memcpy(word.data(), s.received.data(), word.size());
            if (ruxsRSDecodeBM_8u(nullptr, 0, word.data(), codec.decoder(), buf.data()) !=
                ruxStatusOk) {
                state.SkipWithError("clean decode failed");
                return;
            }
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        choiceTime += t1 - t0;
        decodeTime += t2 - t1;
    }
    const auto iters = static_cast<double>(state.iterations());
    const double choiceNs =
        std::chrono::duration<double, std::nano>(choiceTime).count() / (iters * kChoices);
    const double decodeNs =
        std::chrono::duration<double, std::nano>(decodeTime).count() / (iters * kWords);
    state.counters["choice_ns"] = choiceNs;
    state.counters["decode_ns"] = decodeNs;
    state.counters["choice_pct"] = 100.0 * choiceNs / decodeNs;
    state.SetLabel(choiceLabel());
}
BENCHMARK(KernelChoiceVsCleanDecode)->Name("KernelChoice/vsCleanDecodeBM/RS(255,223)");

}  // namespace
