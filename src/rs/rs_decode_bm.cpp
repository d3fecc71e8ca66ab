// Berlekamp-Massey decoding: the locator is found by Massey's shift-register synthesis in
// its errors-and-erasures form, started from the erasure locator, and the evaluator is
// S * Lambda mod x^(n-k+1). The rest (load, syndromes, root search, correction, store)
// is the shared decoder frame.
//
// Work buffer, 4n - 3k + 3 bytes, coefficient arrays back to back:
//   R  (n bytes)          the received word
//   S  (n - k + 1 bytes)  the syndromes; after the root search, the error indices
//   T  (n - k + 1 bytes)  the evaluator Omega
//   L  (n - k + 1 bytes)  the locator Lambda; after the root search, its derivative
#include <bit>
#include <cstdint>

#include "rs/rs_decode_frame.h"

namespace rux {

namespace {

int32_t bmSyndromeCapacity(int32_t d, int32_t /*e*/) noexcept { return d + 1; }

// Lays out T (the zero polynomial) and Lambda (the constant 1) after S, multiplies the
// erasure factors into Lambda and runs the synthesis. The synthesis cannot fail.
bool bmLocate(RsDecodeWork& w) noexcept {
    const int32_t cap = w.ctx->n - w.ctx->k + 1;
    int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, cap, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, cap, 1);
    // Lambda starts as the erasure locator (the constant 1 without erasures).
    if (w.e > 0) w.locator.degree = rsErasureLocator_8u(w.locator.coeffs, w.erasures, w.e, w.ctx->n, *w.fast);
    // Massey's synthesis (rs/kernels/rs_kernels.h): Lambda the errata locator, T Omega.
    const bool changed = rsMassey(w.syndromes.coeffs, w.syndromes.degree, w.ctx->n - w.ctx->k, w.locator.coeffs,
                                  &w.locator.degree, w.evaluator.coeffs, &w.evaluator.degree, *w.fast);
    w.rootsKnown = w.e > 0 && !changed;
    return true;
}

// The locator's roots: a locator the synthesis left as the erasure locator has the
// erasures' places for its roots, which need no search; any other is searched.
int32_t bmRoots(RsDecodeWork& w, uint8_t* indices) noexcept {
    if (w.rootsKnown) return rsErasureIndices(indices, w.erasures, w.e, w.ctx->n);
    return rsFindErrorPositions_8u(indices, &w.locator, *w.fast);
}

// The erasures are roots of the locator like the errors: the found indices are all.
int32_t bmErrata(RsDecodeWork& /*w*/, int32_t found) noexcept { return found; }

// A single error at X = alpha^j, the syndromes s_1 ... s_d all non-zero: the synthesis
// ends with Lambda = 1 + X x and Omega = S Lambda mod x^(d+1) = 1 + (s_1 + X) x, written
// up to x^d; the derivative then leaves X in Lambda's first two places.
void bmSingle(const RsDecodeWork& w, int32_t d, uint8_t x) noexcept {
    uint8_t* t = w.buffer + w.next;
    uint8_t* lambda = t + d + 1;
    t[0] = 1;
    t[1] = static_cast<uint8_t>(w.syndromes.coeffs[1] ^ x);
    for (int32_t i = 2; i <= d; ++i) t[i] = 0;
    lambda[0] = x;
    lambda[1] = x;
}

// Two errors, no erasures, the locator lambda[0 ... 2] and omega[0 ... 2] = S Lambda mod
// x^3 (rsTwoErrors): the synthesis ends with that locator and a register of length 2, and
// writes Omega up to x^2 and zeros above, up to x^min(2 + deg S, d).
bool bmTwo(RsDecodeWork& w, int32_t d, const uint8_t* lambda, const uint8_t* omega) noexcept {
    const int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 1);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 1);
    uint8_t* t = w.evaluator.coeffs;
    t[1] = omega[1];
    t[2] = omega[2];
    int32_t top = 2 + w.syndromes.degree;
    if (top > d) top = d;
    for (int32_t i = 3; i <= top; ++i) t[i] = 0;
    w.evaluator.degree = omega[2] != 0 ? 2 : (omega[1] != 0 ? 1 : 0);
    w.locator.coeffs[1] = lambda[1];
    w.locator.coeffs[2] = lambda[2];
    w.locator.degree = 2;
    return true;
}

// Erasures and at most one error (rsTryErasures): T Omega up to x^min(deg Psi + deg S,
// d), zero above deg Psi; Lambda the errata locator Psi; the indices, which the erasure
// places give without a search and the root search finds in the same order, decreasing,
// from the marks of the errata positions.
void bmKnown(RsDecodeWork& w, int32_t d, const RsKnownErrata& k) noexcept {
    const int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 1);
    int32_t top = k.psiDeg + w.syndromes.degree;
    if (top > d) top = d;
    for (int32_t i = 0; i <= top; ++i) w.evaluator.coeffs[i] = i <= k.psiDeg ? k.omega[i] : uint8_t{0};
    w.evaluator.degree = k.omegaDeg;
    for (int32_t i = 0; i <= k.psiDeg; ++i) w.locator.coeffs[i] = k.psi[i];
    w.locator.degree = k.psiDeg;
    uint8_t* indices = w.syndromes.coeffs;
    int32_t c = 0;
    for (uint32_t bits = k.marked; bits != 0; bits &= bits - 1)
        indices[c++] = static_cast<uint8_t>(w.ctx->n - 1 - std::countr_zero(bits));
}

struct BerlekampMasseySteps {
    static int32_t syndromeCapacity(int32_t d, int32_t e) noexcept { return bmSyndromeCapacity(d, e); }
    static bool locate(RsDecodeWork& w) noexcept { return bmLocate(w); }
    static int32_t roots(RsDecodeWork& w, uint8_t* indices) noexcept { return bmRoots(w, indices); }
    static int32_t errata(RsDecodeWork& w, int32_t found) noexcept { return bmErrata(w, found); }
    static void single(const RsDecodeWork& w, int32_t d, uint8_t x) noexcept { bmSingle(w, d, x); }
    static bool two(RsDecodeWork& w, int32_t d, const uint8_t* lambda, const uint8_t* omega,
                    const uint8_t* /*s*/) noexcept {
        return bmTwo(w, d, lambda, omega);
    }
    static void known(RsDecodeWork& w, int32_t d, const RsKnownErrata& k) noexcept { bmKnown(w, d, k); }
};

}  // namespace

}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeBM_8u(const int32_t* erasures, int32_t erasureCount,
                                                 uint8_t* codeword,
                                                 const RuxsRSDecodeContext_8u* ctx,
                                                 uint8_t* buffer) {
    return rux::rsDecodeFrame_8u<rux::BerlekampMasseySteps>(erasures, erasureCount, codeword, nullptr,
                                 nullptr, ctx, buffer);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeBMPositions_8u(const int32_t* erasures,
                                                          int32_t erasureCount, uint8_t* codeword,
                                                          int32_t* positions, int32_t* corrected,
                                                          const RuxsRSDecodeContext_8u* ctx,
                                                          uint8_t* buffer) {
    return rux::rsDecodeFrame_8u<rux::BerlekampMasseySteps, true>(erasures, erasureCount, codeword,
                                 positions, corrected, ctx, buffer);
}
