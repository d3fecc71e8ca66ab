// Polynomial product, quotient with remainder, and remainder over GF(2^8).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"

namespace {

using ruxbench::Field;

// Must outlive each Poly, whose block is initialised with this context; static storage ensures
// that.
const Field& field8() {
    static const Field f(8, 0x11D);
    return f;
}

// A polynomial block of maximum degree d over GF(2^8), filled with degree d and
// pseudo-random coefficients (leading one non-zero).
class Poly {
public:
    // A negative fillDegree leaves the block as its initialisation made it, which is how the
    // result operands are created.
    Poly(int32_t d, int32_t fillDegree, uint32_t seed) {
        int32_t size = 0;
        if (ruxsPolyGFGetSize_8u(d, &size) != ruxStatusOk) ruxbench::die("ruxsPolyGFGetSize_8u");
        storage_.resize((static_cast<size_t>(size) + 7) / 8);
        // p_ points into the heap block of storage_, so storage_ must not be resized after this.
        p_ = reinterpret_cast<RuxsPolyGF_8u*>(storage_.data());
        if (ruxsPolyGFInit_8u(field8().ctx(), d, p_) != ruxStatusOk)
            ruxbench::die("ruxsPolyGFInit_8u");
        if (fillDegree < 0) return;
        // Degree d means d + 1 coefficients, the leading one last.
        std::vector<uint8_t> c(static_cast<size_t>(fillDegree) + 1);
        for (auto& b : c) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        // A zero leading coefficient would lower the real degree, and the item counts below assume
        // the degree asked for.
        if (c.back() == 0) c.back() = 1;
        if (ruxsPolyGFSetCoeffs_8u(c.data(), fillDegree, p_) != ruxStatusOk)
            ruxbench::die("ruxsPolyGFSetCoeffs_8u");
    }
    RuxsPolyGF_8u* get() { return p_; }

private:
    std::vector<uint64_t> storage_;
    RuxsPolyGF_8u* p_ = nullptr;
};

// Arguments: degree of a, degree of b.
void BM_PolyMul(benchmark::State& state) {
    const auto da = static_cast<int32_t>(state.range(0));
    const auto db = static_cast<int32_t>(state.range(1));
    // The product has degree da + db, so r needs that room: 254 and 254 give 508. Different seeds
    // keep the factors from being equal.
    Poly a(da, da, 1), b(db, db, 2), r(da + db, -1, 0);
    for (auto _ : state) {
        if (ruxsPolyGFMul_8u(a.get(), b.get(), r.get()) != ruxStatusOk) {
            state.SkipWithError("ruxsPolyGFMul_8u failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    // One item is one coefficient product of the schoolbook method: degrees 16 and 16 give 17 * 17
    // = 289 per iteration.
    state.SetItemsProcessed(state.iterations() * (da + 1) * (db + 1));
}
BENCHMARK(BM_PolyMul)->Args({16, 16})->Args({32, 32})->Args({128, 32})->Args({254, 254});

// Arguments: degree of the dividend, degree of the divisor.
void BM_PolyDiv(benchmark::State& state) {
    const auto da = static_cast<int32_t>(state.range(0));
    const auto db = static_cast<int32_t>(state.range(1));
    // The quotient has degree da - db, for example 254 - 32 = 222. The remainder's degree stays
    // below db, so room for db is enough.
    Poly a(da, da, 3), b(db, db, 4), q(da - db, -1, 0), r(db, -1, 0);
    for (auto _ : state) {
        if (ruxsPolyGFDiv_8u(a.get(), b.get(), q.get(), r.get()) != ruxStatusOk) {
            state.SkipWithError("ruxsPolyGFDiv_8u failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    // Each of the da - db + 1 quotient coefficients is counted with the db + 1 divisor
    // coefficients: 223 * 33 = 7359 items for 254 by 32.
    state.SetItemsProcessed(state.iterations() * (da - db + 1) * (db + 1));
}
// The dividend's degree must not be below the divisor's, because da - db sizes the quotient block.
BENCHMARK(BM_PolyDiv)->Args({254, 32})->Args({63, 16})->Args({254, 127});

void BM_PolyMod(benchmark::State& state) {
    const auto da = static_cast<int32_t>(state.range(0));
    const auto db = static_cast<int32_t>(state.range(1));
    Poly a(da, da, 5), b(db, db, 6), r(db, -1, 0);
    for (auto _ : state) {
        if (ruxsPolyGFMod_8u(a.get(), b.get(), r.get()) != ruxStatusOk) {
            state.SkipWithError("ruxsPolyGFMod_8u failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    // The same count as in BM_PolyDiv, so the item rates of both compare directly, although no
    // quotient is stored here.
    state.SetItemsProcessed(state.iterations() * (da - db + 1) * (db + 1));
}
BENCHMARK(BM_PolyMod)->Args({254, 32})->Args({63, 16});

}  // namespace
