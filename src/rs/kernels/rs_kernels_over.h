// The kernel table of one lane type L (rs_lanes.h): every kernel body instantiated over
// it, the division and syndromes over its rows of 32 lanes (RsLanesOf<L, 32>). Included by
// the instantiation files only, after they define RUX_KERNEL_TARGET, the one target
// attribute of their instruction set.
#pragma once

#include "rs/kernels/rs_error_values_simd.h"
#include "rs/kernels/rs_euclid_simd.h"
#include "rs/kernels/rs_massey_simd.h"
#include "rs/kernels/rs_product_simd.h"
#include "rs/kernels/rs_kernel_set.h"
#include "rs/kernels/rs_root_search_simd.h"
#include "rs/kernels/rs_shard_dot_simd.h"
#include "rs/kernels/rs_syndromes_simd.h"

namespace rux {
namespace {

// Wraps the kernel body templates for lane type L in plain static functions and gathers their
// addresses in one RsKernelSet, so that callers reach an instruction set through function
// pointers. The wrappers forward their arguments and keep no state; each carries RUX_KERNEL_TARGET
// so that it is compiled for the same instruction set as its body, which can then be inlined into
// it. The two remainder wrappers and the syndromes run over Row, which is L itself at 32 lanes, a
// pair of L at 16 and a narrower type at 64; the others use the full width of L.
template <typename L>
struct RsKernelsOver {
    using Row = RsLanesOf<L, 32>;

    RUX_KERNEL_TARGET static void remainder(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                                            int32_t count, uint8_t* rem) noexcept {
        rsRemainderSimd<Row>(g, d, fp, head, count, rem);
    }
    // Takes the field context f rather than a prepared RsFastField, so the polynomial form is
    // derived with rsFieldPoly on every call.
    RUX_KERNEL_TARGET static bool wordRemainder(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                                                const RuxsGFContext_8u* f, uint8_t* rem) noexcept {
        return rsWordRemainderSimd<Row>(word, n, roots, d, rsFieldPoly(f), f->primitive, rem);
    }
    // Of ff only the polynomial goes on to the body.
    RUX_KERNEL_TARGET static void remainderSyndromes(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                                     const RsFastField& ff, uint8_t* s) noexcept {
        rsRemainderSyndromesSimd<Row>(rem, d, roots, ff.poly, s);
    }
    RUX_KERNEL_TARGET static int32_t rootSearch(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                                                uint8_t* indices) noexcept {
        return rootSearchSimd<L>(lam, degree, ff, indices);
    }
    RUX_KERNEL_TARGET static int32_t errorValues(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                                                 int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                                                 const RsFastField& ff, uint8_t* values) noexcept {
        return errorValuesSimd<L>(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
    }
    RUX_KERNEL_TARGET static void mulLow(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                                         const RsFastField& ff, uint8_t* out) noexcept {
        mulLowSimd<L>(p, dp, g, e, limit, ff, out);
    }
    RUX_KERNEL_TARGET static bool massey(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda,
                                         int32_t* lambdaDeg, uint8_t* omega, int32_t* omegaDeg,
                                         const RsFastField& ff) noexcept {
        return masseySimd<L>(s, sDeg, d, lambda, lambdaDeg, omega, omegaDeg, ff);
    }
    RUX_KERNEL_TARGET static int32_t euclid(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta,
                                            const RsFastField& ff, uint8_t* lambda, uint8_t* omega,
                                            int32_t* omegaDeg) noexcept {
        return euclidSimd<L>(s, sDeg, d, delta, ff, lambda, omega, omegaDeg);
    }
    RUX_KERNEL_TARGET static void shardDot(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept {
        rsShardDotSimd<L>(job, offset, count, mask);
    }

    // Being constexpr, it lets the instantiation files declare their sets constinit: the pointers
    // are in place before any dynamic initialization runs.
    static constexpr RsKernelSet table(const char* name) noexcept {
        // The entries are positional, so their order must follow the members of RsKernelSet. The
        // last one must match what RsConstMul<L> loads: 8x8 bit matrices for affine lanes, nibble
        // tables otherwise. With the wrong builder the products would be computed from bytes of
        // the other format.
        return {name,        &remainder, &wordRemainder, &remainderSyndromes, &rootSearch, &errorValues, &mulLow, &massey, &euclid, &shardDot,
                kRsAffineLanes<L> ? &rsShardMatrices : &rsShardTables};
    }
};

}  // namespace
}  // namespace rux
