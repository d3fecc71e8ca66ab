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
    // Degrees in locals: the coefficient stores below cannot then make the compiler reload
    // them, and the headers get their final values at the end.
    int32_t lamDeg = lambda->degree;
    int32_t tDegree = t->degree;

    // The syndromes' logarithms s_0 ... s_d (those above S's stored degree are 0), so that
    // each product of the discrepancy is one addition and one lookup.
    const int32_t sDeg = s->degree;
    int32_t logS[kRsMaxLength + 1];
    for (int32_t j = 0; j <= d; ++j) logS[j] = ff.log[syndrome(s, j)];

    // B = x * Lambda. B lives at bc = store + base; multiplying it by x moves base down
    // one place instead of moving its coefficients (at most d times, so base stays >= 0).
    uint8_t store[2 * kRsMaxLength + 2];
    int32_t base = d + 1;
    uint8_t* bc = store + base;
    bc[0] = 0;
    for (int32_t i = 0; i <= lamDeg; ++i) bc[i + 1] = lam[i];
    int32_t bDeg = lowerDegree(bc, lamDeg + 1);

    const int32_t e = lamDeg;
    int32_t length = e;
    for (int32_t step = e + 1; step <= d; ++step) {
        // Discrepancy of Lambda against the syndromes ending at s_step, S[0] = 1
        // included. deg Lambda <= L < step, so every index step - i is at least 1.
        uint8_t delta = 0;
        for (int32_t i = 0; i <= lamDeg; ++i)
            delta = static_cast<uint8_t>(delta ^ ff.exp[ff.log[lam[i]] + logS[step - i]]);

        if (delta != 0) {
            // T = Delta * B + Lambda.
            const int32_t logDelta = ff.log[delta];
            for (int32_t i = 0; i <= bDeg; ++i) tc[i] = ff.mulExp(bc[i], logDelta);
            const int32_t tDeg = lowerDegree(tc, bDeg);
            const int32_t common = tDeg < lamDeg ? tDeg : lamDeg;
            for (int32_t i = 0; i <= common; ++i) tc[i] = static_cast<uint8_t>(tc[i] ^ lam[i]);
            for (int32_t i = common + 1; i <= lamDeg; ++i) tc[i] = lam[i];
            tDegree = lowerDegree(tc, tDeg > lamDeg ? tDeg : lamDeg);

            if (2 * length < step + e) {
                // Lambda / Delta: a product with alpha^(q - 1 - log Delta), the inverse.
                const int32_t logInverse = ff.q1 - logDelta;
                for (int32_t i = 0; i <= lamDeg; ++i) bc[i] = ff.mulExp(lam[i], logInverse);
                bDeg = lowerDegree(bc, lamDeg);
                length = step + e - length;
            }

            for (int32_t i = 0; i <= tDegree; ++i) lam[i] = tc[i];
            lamDeg = tDegree;
        }

        // B = x * B, whether or not Lambda changed.
        --base;
        bc = store + base;
        bc[0] = 0;
        bDeg = lowerDegree(bc, bDeg + 1);
    }
    lambda->degree = lamDeg;

    // Omega = S * Lambda mod x^(d+1).
    int32_t top = lamDeg + sDeg;
    if (top > d) top = d;
    for (int32_t i = 0; i <= top; ++i) tc[i] = 0;
    int32_t logLam[kRsMaxLength + 1];
    for (int32_t j = 0; j <= lamDeg; ++j) logLam[j] = ff.log[lam[j]];
    for (int32_t i = 0; i <= sDeg && i <= top; ++i) {
        const int32_t logSi = logS[i];
        for (int32_t j = 0; j <= lamDeg && i + j <= top; ++j)
            tc[i + j] = static_cast<uint8_t>(tc[i + j] ^ ff.exp[logLam[j] + logSi]);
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
