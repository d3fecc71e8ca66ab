// Element operations and field initialisation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"

namespace {

using ruxbench::Field;

// 4096 operand pairs over GF(2^8); nonzero where an operation refuses zero.
struct Operands {
    // The product of a fixed seed, so each run times the same operand pairs.
    std::vector<uint8_t> a, b;
    explicit Operands(bool nonzero) : a(4096), b(4096) {
        uint32_t x = 12345;
        for (size_t i = 0; i < a.size(); ++i) {
            // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after
            // short periods, so the bytes come from bits 16 to 31.
            x = x * 1103515245u + 12345u;
            a[i] = static_cast<uint8_t>(x >> 16);
            b[i] = static_cast<uint8_t>(x >> 24);
            if (nonzero) {
                // A zero here would make the division, the inverse or the logarithm return an
                // error status, which stops the benchmark; 1 takes its place.
                a[i] = a[i] == 0 ? 1 : a[i];
                b[i] = b[i] == 0 ? 1 : b[i];
            }
        }
    }
};

// Built on the first call and shared by the element benchmarks; a failed set-up ends the program
// inside the constructor.
const Field& field8() {
    static const Field f(8, 0x11D);
    return f;
}

// Times one pass over the operand pairs per iteration. Operations with fewer operands come wrapped
// in a lambda of this signature that ignores b.
template <typename Op>
void runBinary(benchmark::State& state, bool nonzero, Op op) {
    const Operands ops(nonzero);
    const RuxsGFContext_8u* ctx = field8().ctx();
    uint8_t sink = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < ops.a.size(); ++i) {
            uint8_t r = 0;
            // The status test lies inside the timed loop, so its cost is part of each figure.
            if (op(ops.a[i], ops.b[i], &r, ctx) != ruxStatusOk) {
                state.SkipWithError("element operation failed");
                return;
            }
            // Folding each result into sink keeps the compiler from dropping calls whose result is
            // otherwise unused.
            sink = static_cast<uint8_t>(sink ^ r);
        }
        benchmark::DoNotOptimize(sink);
    }
    // One item is one element operation, 4096 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ops.a.size()));
}

void BM_GFAdd(benchmark::State& s) { runBinary(s, false, ruxsGFAdd_8u); }
void BM_GFMul(benchmark::State& s) { runBinary(s, false, ruxsGFMul_8u); }
void BM_GFDiv(benchmark::State& s) { runBinary(s, true, ruxsGFDiv_8u); }
void BM_GFInv(benchmark::State& s) {
    runBinary(s, true, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) {
        return ruxsGFInv_8u(a, r, c);
    });
}
void BM_GFPow(benchmark::State& s) {
    runBinary(s, false, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) {
        // Spreads b over exponents from -9000 (b = 0) to 255 * 77 - 9000 = 10635, so both signs
        // and values far beyond the group order 255 occur.
        return ruxsGFPow_8u(a, int32_t{b} * 77 - 9000, r, c);
    });
}
void BM_GFExpAlpha(benchmark::State& s) {
    runBinary(s, false, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) {
        return ruxsGFExpAlpha_8u(a, r, c);
    });
}
void BM_GFLogAlpha(benchmark::State& s) {
    runBinary(s, true, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) {
        return ruxsGFLogAlpha_8u(a, r, c);
    });
}
BENCHMARK(BM_GFAdd);
BENCHMARK(BM_GFMul);
BENCHMARK(BM_GFDiv);
BENCHMARK(BM_GFInv);
BENCHMARK(BM_GFPow);
BENCHMARK(BM_GFExpAlpha);
BENCHMARK(BM_GFLogAlpha);

// Field initialisation from a polynomial given as a bit pattern: the irreducibility and
// primitivity tests, the primitive-element search when x is not primitive, the tables.
void runInit(benchmark::State& state, int32_t m, int32_t poly) {
    int32_t size = 0;
    if (ruxsGFGetSize_8u(m, &size) != ruxStatusOk) {
        state.SkipWithError("ruxsGFGetSize_8u failed");
        return;
    }
    // Whole 64-bit words give the context 8-byte alignment; a size of 9 bytes rounds up to 2
    // words.
    std::vector<uint64_t> storage((static_cast<size_t>(size) + 7) / 8);
    auto* ctx = reinterpret_cast<RuxsGFContext_8u*>(storage.data());
    uint8_t coeffs[9] = {};
    // Lowest power first: 0x11D becomes 1 0 1 1 1 0 0 0 1. Degree 8 fills all nine slots, so m
    // must not exceed 8.
    for (int32_t i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((poly >> i) & 1);
    // Each iteration initialises the same storage again, which keeps allocation out of the time.
    for (auto _ : state) {
        if (ruxsGFInit_8u(m, coeffs, ctx) != ruxStatusOk) {
            state.SkipWithError("ruxsGFInit_8u failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GFInit(benchmark::State& s) {
    const auto m = static_cast<int32_t>(s.range(0));
    runInit(s, m, ruxbench::primitivePoly(m));
}
BENCHMARK(BM_GFInit)->DenseRange(1, 8);

// Irreducible but not primitive: x^8 + x^4 + x^3 + x + 1 (alpha = 3) and
// x^4 + x^3 + x^2 + x + 1 (alpha = 3).
void BM_GFInitNonPrimitive(benchmark::State& s) {
    runInit(s, static_cast<int32_t>(s.range(0)), static_cast<int32_t>(s.range(1)));
}
BENCHMARK(BM_GFInitNonPrimitive)->Args({8, 0x11B})->Args({4, 0x1F});

}  // namespace
