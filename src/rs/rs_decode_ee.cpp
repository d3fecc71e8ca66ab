// Extended-Euclid decoding: the syndrome polynomial is multiplied by the erasure locator
// Gamma and reduced mod x^(n-k+1); Euclid's algorithm on x^(n-k+1) and that product,
// stopped at the first remainder of degree <= floor((e + n - k) / 2), gives the error
// locator (the last auxiliary) and the evaluator (that remainder). The errata locator is
// the error locator times Gamma. The rest is the shared decoder frame.
//
// Work buffer, 5n - 4k + e + 5 bytes for e erasures (6n - 5k + 5 at most), coefficient
// arrays back to back:
//   R  (n bytes)              the received word
//   S  (n - k + e + 1 bytes)  syndromes, modified syndromes; at the end the correction
//                             indices
//   W  (n - k + 1 bytes)      Omega, the evaluator
//   L  (n - k + 1 bytes)      Lambda: the locator, the errata locator and its derivative
//   M  (n - k + 2 bytes)      not written: Euclid's remainders and auxiliaries are kept in
//                             the kernel's own storage (rs/kernels/rs_kernels.h)
#include <cstdint>

#include "rs/rs_decode_frame.h"

namespace rux {

namespace {

int32_t eeSyndromeCapacity(int32_t d, int32_t e) noexcept { return d + e + 1; }

// Lays out Omega and Lambda after S, turns S into the modified syndromes S * Gamma mod
// x^(n-k+1) and runs Euclid's algorithm. It cannot fail.
bool eeLocate(RsDecodeWork& w) noexcept {
    const int32_t d = w.ctx->n - w.ctx->k;
    const int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 0);

    RuxsPolyGF_8u* s = &w.syndromes;
    if (w.e > 0) {
        // The modified syndromes S * Gamma mod x^(n-k+1): the product's higher powers are
        // not formed. Gamma[1 ... e] is kept in S's storage above them (coefficients
        // n-k+1 ... n-k+e, which nothing else uses) for the errata locator.
        uint8_t gamma[kRsMaxLength + 1];
        rsErasureLocator_8u(gamma, w.erasures, w.e, w.ctx->n, *w.fast);
        rsMulErasureLocator_8u(s, gamma, w.e, d, *w.fast);
        for (int32_t i = s->degree + 1; i <= d; ++i) s->coeffs[i] = 0;
        s->degree = lowerDegree(s->coeffs, d);
        for (int32_t i = 1; i <= w.e; ++i) s->coeffs[d + i] = gamma[i];
    }

    // Euclid's algorithm on x^(n-k+1) and S, stopped at the first remainder of degree
    // <= delta (rs/kernels/rs_kernels.h): Lambda the last auxiliary, Omega that remainder.
    w.locator.degree = rsEuclid(s->coeffs, s->degree, d, (w.e + d) / 2, *w.fast, w.locator.coeffs,
                                w.evaluator.coeffs, &w.evaluator.degree);
    return true;
}

// Appends the erasure indices after the found ones and multiplies the erasure factors
// into the locator, giving the errata locator of degree found + e. The erasure positions
// are checked, so each index n - 1 - p lies in 0 ... n - 1. Room: found = deg Lambda <=
// n - k - delta, so found + e <= ceil((n - k + e) / 2) <= n - k, inside both S (n - k +
// e + 1 bytes) and Lambda (n - k + 1 bytes).
int32_t eeErrata(RsDecodeWork& w, int32_t found) noexcept {
    if (w.e == 0) return found;
    const int32_t d = w.ctx->n - w.ctx->k;
    uint8_t* indices = w.syndromes.coeffs;
    for (int32_t i = 0; i < w.e; ++i)
        indices[found + i] = static_cast<uint8_t>(w.ctx->n - 1 - w.erasures[i]);
    // Gamma as eeLocate left it above the modified syndromes; the indices end below n-k.
    uint8_t gamma[kRsMaxLength + 1];
    gamma[0] = 1;
    for (int32_t i = 1; i <= w.e; ++i) gamma[i] = w.syndromes.coeffs[d + i];
    rsMulErasureLocator_8u(&w.locator, gamma, w.e, d, *w.fast);
    return found + w.e;
}

// A single error at X = alpha^j, the syndromes s_1 ... s_d all non-zero (deg S = d): the
// first division of x^(d+1) by S already leaves a remainder of degree <= 1 <= delta, with
// the auxiliary t = q = k (1 + X x), k = 1 / (s_d X) from q's leading coefficient 1 / s_d,
// and the remainder k Omega, Omega = 1 + (s_1 + X) x, written up to its degree; the
// derivative then leaves k X in Lambda's first two places.
void eeSingle(const RsDecodeWork& w, int32_t d, uint8_t x) noexcept {
    const RuxsGFContext_8u* f = w.ctx->field;
    uint8_t* omega = w.buffer + w.next;
    uint8_t* lambda = omega + d + 1;
    const uint8_t k = gfInv(f, gfMul(f, w.syndromes.coeffs[d], x));
    const auto o1 = static_cast<uint8_t>(w.syndromes.coeffs[1] ^ x);
    omega[0] = k;
    if (o1 != 0) omega[1] = gfMul(f, k, o1);
    lambda[0] = gfMul(f, k, x);
    lambda[1] = lambda[0];
}

// Two errors, no erasures, the locator lambda[0 ... 2] and omega[0 ... 2] = S Lambda mod
// x^3 (rsTwoErrors) from the syndromes s[0 ... d - 1] = s_1 ... s_d (the frame's copy).
// Lambda S = Omega mod x^(d+1) with deg Lambda + deg Omega <= 4 < d + 1 makes Lambda and
// Omega multiples mu t_i, mu r_i of one of the search's auxiliaries and remainders, mu
// constant as Lambda and Omega are coprime (the error values are non-zero); deg t_i = 2,
// the quotients' degrees summing to 2, leaves two cases. With deg S = d and r_1 =
// x^(d+1) mod S of degree d - 1 > delta: two steps with quotients of degree 1, the second
// remainder of degree <= 2 <= delta ends the search. With deg S = d - 1: one step with a
// quotient of degree 2 ends it. Either way the search stops at t = c Lambda, r = c Omega,
// and t's leading coefficient is the product of the quotients' leading coefficients,
// 1 / lead r_(i-1) (the divisor of the last step: r_1, of leading coefficient (s_(d-2) s_d
// + s_(d-1)^2) / s_d^2, or S), so c = 1 / (lead r_(i-1) Lambda_2), an exponent in the
// logarithm domain for every product. With other degrees it declines before writing
// anything.
bool eeTwo(RsDecodeWork& w, int32_t d, const uint8_t* lambda, const uint8_t* omega, const uint8_t* s) noexcept {
    const RsFastField& ff = *w.fast;
    const uint16_t* log = ff.log;
    const uint8_t sd = s[d - 1];
    const uint8_t sd1 = s[d - 2];
    // The exponent of c in 0 ... q - 2, each logarithm taken off with one correction.
    const int32_t q1 = ff.q1;
    const auto less = [q1](int32_t x, int32_t l) { return x >= l ? x - l : x - l + q1; };
    int32_t scale = 0;
    if (sd != 0) {
        const int32_t top = log[sd];
        const auto lead = static_cast<uint8_t>(ff.mulExp(s[d - 3], top) ^ ff.mul(sd1, sd1));
        if (lead == 0) return false;
        scale = less(ff.advance(top, top), log[lead]);
    } else {
        if (sd1 == 0) return false;
        scale = less(0, log[sd1]);
    }
    scale = less(scale, log[lambda[2]]);

    const int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 0);
    uint8_t* r = w.evaluator.coeffs;
    const uint8_t c = ff.pow(scale);
    r[0] = c;
    const int32_t deg = omega[2] != 0 ? 2 : (omega[1] != 0 ? 1 : 0);
    for (int32_t i = 1; i <= deg; ++i) r[i] = ff.mulExp(omega[i], scale);
    w.evaluator.degree = deg;
    w.locator.coeffs[0] = c;
    w.locator.coeffs[1] = ff.mulExp(lambda[1], scale);
    w.locator.coeffs[2] = ff.mulExp(lambda[2], scale);
    w.locator.degree = 2;
    return true;
}

// Erasures and at most one error (rsTryErasures): S the modified syndromes P up to x^d
// with Gamma's coefficients above them. Without the error P is already below Euclid's
// bound: Omega = P, the auxiliary 1, and the errata locator Gamma. With it one division
// step of x^(d+1) by P (degree d, deg Omega <= e + 1 < d) ends the search: Psi P =
// Omega + X P_d x^(d+1), so the quotient is c (1 + X x) and the remainder c Omega, c =
// 1 / (X P_d); the root search finds the error's index first, the erasures' indices
// follow in list order, and the errata locator is c Psi.
void eeKnown(RsDecodeWork& w, int32_t d, const RsKnownErrata& k) noexcept {
    const RsFastField& ff = *w.fast;
    const int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 0);
    const int32_t e = w.e;
    uint8_t* sc = w.syndromes.coeffs;
    for (int32_t i = 0; i <= d; ++i) sc[i] = k.product[i];
    for (int32_t i = 1; i <= e; ++i) sc[d + i] = k.gamma[i];
    int32_t scale = 0;  // the exponent of c
    if (k.error >= 0) {
        scale = ff.q1 - ff.advance(k.error, ff.log[k.product[d]]);
        if (scale == ff.q1) scale = 0;
    }
    for (int32_t i = 0; i <= k.omegaDeg; ++i) w.evaluator.coeffs[i] = ff.mulExp(k.omega[i], scale);
    w.evaluator.degree = k.omegaDeg;
    for (int32_t i = 0; i <= k.psiDeg; ++i) w.locator.coeffs[i] = ff.mulExp(k.psi[i], scale);
    w.locator.degree = k.psiDeg;
    int32_t c = 0;
    if (k.error >= 0) sc[c++] = static_cast<uint8_t>(k.error);
    for (int32_t i = 0; i < e; ++i) sc[c++] = static_cast<uint8_t>(w.ctx->n - 1 - w.erasures[i]);
}

struct ExtendedEuclidSteps {
    static int32_t syndromeCapacity(int32_t d, int32_t e) noexcept { return eeSyndromeCapacity(d, e); }
    static bool locate(RsDecodeWork& w) noexcept { return eeLocate(w); }
    static int32_t roots(RsDecodeWork& w, uint8_t* indices) noexcept {
        return rsFindErrorPositions_8u(indices, &w.locator, *w.fast);
    }
    static int32_t errata(RsDecodeWork& w, int32_t found) noexcept { return eeErrata(w, found); }
    static void single(const RsDecodeWork& w, int32_t d, uint8_t x) noexcept { eeSingle(w, d, x); }
    static bool two(RsDecodeWork& w, int32_t d, const uint8_t* lambda, const uint8_t* omega,
                    const uint8_t* s) noexcept {
        return eeTwo(w, d, lambda, omega, s);
    }
    static void known(RsDecodeWork& w, int32_t d, const RsKnownErrata& k) noexcept { eeKnown(w, d, k); }
};

}  // namespace

}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeEE_8u(const int32_t* erasures, int32_t erasureCount,
                                                 uint8_t* codeword,
                                                 const RuxsRSDecodeContext_8u* ctx,
                                                 uint8_t* buffer) {
    return rux::rsDecodeFrame_8u<rux::ExtendedEuclidSteps>(erasures, erasureCount, codeword, nullptr,
                                 nullptr, ctx, buffer);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeEEPositions_8u(const int32_t* erasures,
                                                          int32_t erasureCount, uint8_t* codeword,
                                                          int32_t* positions, int32_t* corrected,
                                                          const RuxsRSDecodeContext_8u* ctx,
                                                          uint8_t* buffer) {
    return rux::rsDecodeFrame_8u<rux::ExtendedEuclidSteps, true>(erasures, erasureCount, codeword,
                                 positions, corrected, ctx, buffer);
}
