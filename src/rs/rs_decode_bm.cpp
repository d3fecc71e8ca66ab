// Berlekamp-Massey decoding: the locator is found by Massey's shift-register synthesis in
// its errors-and-erasures form, started from the erasure locator, and the evaluator is
// S * Lambda mod x^(n-k+1). The rest (load, syndromes, root search, correction, store)
// is the shared decoder frame.
//
// Work buffer, 4n - 3k + 3 bytes, coefficient arrays back to back:
//   R  (n bytes)          the received word
//   S  (n - k + 1 bytes)  the syndromes; after the root search, the error indices
//   T  (n - k + 1 bytes)  scratch during the iteration, then the evaluator Omega
//   L  (n - k + 1 bytes)  the locator Lambda; after the root search, its derivative
#include <cstdint>

#include "rs/rs_decode_frame.h"

namespace rux {

namespace {

// A polynomial kept in the decoder's local storage: room for any degree up to 255.
struct LocalPoly {
    uint8_t c[256];
    int32_t degree;
};

// Syndrome s_j of S = 1 + s_1 x + ... + s_(n-k) x^(n-k); S may be stored with its degree
// lowered, and the coefficients above it count as 0.
inline uint8_t syndrome(const RuxsPolyGF_8u* s, int32_t j) noexcept {
    return j <= s->degree ? s->coeffs[j] : uint8_t{0};
}

}  // namespace

// Massey's synthesis over the syndromes s_(e+1) ... s_(n-k), where e = deg Lambda on
// entry (the erasure locator, or the constant 1 without erasures). On exit Lambda is the
// errata locator and T the evaluator Omega = S * Lambda mod x^(n-k+1).
//
// B is the correction polynomial premultiplied by x, so the update is Lambda + Delta * B
// and a length change sets B = Lambda / Delta: no division by an earlier discrepancy.
// Massey's length rule in the errors-and-erasures form changes the length L when
// 2L < K + e and makes it K + e - L.
//
// Bounds, which keep every write inside its region whatever the word: L starts at e and
// only grows, to at most K <= n - k; deg Lambda <= L throughout; before the shift of step
// K, deg B <= K + e - L <= K <= n - k, so T = Delta * B + Lambda fits T's n - k + 1 bytes
// and Lambda (a copy of T) fits its own; after the last shift deg B <= n - k + 1 <= 255.
void rsBerlekampMassey_8u(RuxsPolyGF_8u* lambda, RuxsPolyGF_8u* t, const RuxsPolyGF_8u* s,
                          const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept {
    const int32_t d = ctx->n - ctx->k;
    uint8_t* lam = lambda->coeffs;
    uint8_t* tc = t->coeffs;

    // B = x * Lambda.
    LocalPoly b;
    b.c[0] = 0;
    for (int32_t i = 0; i <= lambda->degree; ++i) b.c[i + 1] = lam[i];
    b.degree = lowerDegree(b.c, lambda->degree + 1);

    const int32_t e = lambda->degree;
    int32_t length = e;
    for (int32_t step = e + 1; step <= d; ++step) {
        // Discrepancy of Lambda against the syndromes ending at s_step, S[0] = 1
        // included. deg Lambda <= L < step, so every index step - i is at least 1.
        uint8_t delta = 0;
        for (int32_t i = 0; i <= lambda->degree; ++i)
            delta = static_cast<uint8_t>(delta ^ ff.mul(lam[i], syndrome(s, step - i)));

        if (delta != 0) {
            // T = Delta * B + Lambda.
            const int32_t logDelta = ff.log[delta];
            for (int32_t i = 0; i <= b.degree; ++i) tc[i] = ff.mulExp(b.c[i], logDelta);
            const int32_t tDeg = lowerDegree(tc, b.degree);
            const int32_t common = tDeg < lambda->degree ? tDeg : lambda->degree;
            for (int32_t i = 0; i <= common; ++i) tc[i] = static_cast<uint8_t>(tc[i] ^ lam[i]);
            for (int32_t i = common + 1; i <= lambda->degree; ++i) tc[i] = lam[i];
            t->degree = lowerDegree(tc, tDeg > lambda->degree ? tDeg : lambda->degree);

            if (2 * length < step + e) {
                // Lambda / Delta: a product with alpha^(q - 1 - log Delta), the inverse.
                const int32_t logInverse = ff.q1 - logDelta;
                for (int32_t i = 0; i <= lambda->degree; ++i) b.c[i] = ff.mulExp(lam[i], logInverse);
                b.degree = lowerDegree(b.c, lambda->degree);
                length = step + e - length;
            }

            for (int32_t i = 0; i <= t->degree; ++i) lam[i] = tc[i];
            lambda->degree = t->degree;
        }

        // B = x * B, whether or not Lambda changed.
        for (int32_t i = b.degree; i >= 0; --i) b.c[i + 1] = b.c[i];
        b.c[0] = 0;
        b.degree = lowerDegree(b.c, b.degree + 1);
    }

    // Omega = S * Lambda mod x^(d+1).
    int32_t top = lambda->degree + s->degree;
    if (top > d) top = d;
    for (int32_t i = 0; i <= top; ++i) tc[i] = 0;
    for (int32_t i = 0; i <= s->degree && i <= top; ++i) {
        const int32_t logSi = ff.log[s->coeffs[i]];
        for (int32_t j = 0; j <= lambda->degree && i + j <= top; ++j)
            tc[i + j] = static_cast<uint8_t>(tc[i + j] ^ ff.mulExp(lam[j], logSi));
    }
    t->degree = lowerDegree(tc, top);
}

namespace {

int32_t bmSyndromeCapacity(int32_t d, int32_t /*e*/) noexcept { return d + 1; }

// Lays out T (the zero polynomial) and Lambda (the constant 1) after S, multiplies the
// erasure factors into Lambda and runs the synthesis. The synthesis cannot fail.
bool bmLocate(RsDecodeWork& w) noexcept {
    const int32_t cap = w.ctx->n - w.ctx->k + 1;
    int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, cap, 0);
    rsLayRegion(&w.locator, w.ctx, w.buffer, at, cap, 1);
    if (w.e > 0) rsMulErasureLocator_8u(&w.locator, w.erasures, w.e, w.ctx, *w.fast);
    rsBerlekampMassey_8u(&w.locator, &w.evaluator, &w.syndromes, w.ctx, *w.fast);
    return true;
}

// The erasures are roots of the locator like the errors: the found indices are all.
int32_t bmErrata(RsDecodeWork& /*w*/, int32_t found) noexcept { return found; }

struct BerlekampMasseySteps {
    static int32_t syndromeCapacity(int32_t d, int32_t e) noexcept { return bmSyndromeCapacity(d, e); }
    static bool locate(RsDecodeWork& w) noexcept { return bmLocate(w); }
    static int32_t errata(RsDecodeWork& w, int32_t found) noexcept { return bmErrata(w, found); }
};

}  // namespace

}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeBM_8u(const int32_t* erasures, int32_t erasureCount,
                                                 uint8_t* codeword,
                                                 const RuxsRSDecodeContext_8u* ctx,
                                                 uint8_t* buffer) {
    return rux::rsDecodeFrame_8u<rux::BerlekampMasseySteps>(erasures, erasureCount, codeword,
                                 ctx, buffer);
}
