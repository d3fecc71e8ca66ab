// Extended-Euclid decoding: the syndrome polynomial is multiplied by the erasure locator
// Gamma and reduced mod x^(n-k+1); Euclid's algorithm on x^(n-k+1) and that product,
// stopped at the first remainder of degree <= floor((e + n - k) / 2), gives the error
// locator (the last auxiliary) and the evaluator (that remainder). The errata locator is
// the error locator times Gamma. The rest is the shared decoder frame.
//
// Work buffer, 5n - 4k + e + 5 bytes for e erasures (6n - 5k + 5 at most), coefficient
// arrays back to back:
//   R  (n bytes)              the received word
//   S  (n - k + e + 1 bytes)  syndromes, modified syndromes, a remainder slot; at the end
//                             the correction indices
//   W  (n - k + 1 bytes)      Omega: a remainder slot, then the evaluator
//   L  (n - k + 1 bytes)      Lambda: each quotient, then the locator, the errata
//                             locator and its derivative
//   M  (n - k + 2 bytes)      x^(n-k+1), then a remainder slot
#include <cstdint>

#include "rs/rs_decode_frame.h"

namespace rux {

namespace {

// dst = src's coefficients 0 ... deg src, the degree lowered; a copy onto itself only
// normalises.
void copyInto(RuxsPolyGF_8u* dst, const uint8_t* src, int32_t degree) noexcept {
    if (dst->coeffs != src)
        for (int32_t i = 0; i <= degree; ++i) dst->coeffs[i] = src[i];
    dst->degree = lowerDegree(dst->coeffs, degree);
}

// Logarithms (the call's tables, the zero mark for 0) of c[0 ... degree] into lg.
void logsOf(uint16_t* lg, const uint8_t* c, int32_t degree, const RsFastField& ff) noexcept {
    for (int32_t i = 0; i <= degree; ++i) lg[i] = ff.log[c[i]];
}

// One division step: the remainder of a by b (deg a > deg b >= 1, b normalised, lb its
// coefficients' logarithms) is formed in rem, the quotient in q, and the remainder's
// logarithms in lr for the step in which it divides. A quotient of degree 1, the common
// case, is found first and the remainder then in one pass, rem[i] = a[i] + q1 b[i-1] +
// q0 b[i]: the same values as the shift register of deg b coefficients, which serves the
// longer quotients.
void divideStep(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, const uint16_t* lb,
                RuxsPolyGF_8u* rem, uint16_t* lr, uint8_t* q, const RsFastField& ff) noexcept {
    const int32_t da = a->degree;
    const int32_t db = b->degree;
    const uint8_t* ac = a->coeffs;
    uint8_t* r = rem->coeffs;
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t divisor = ff.q1 - lb[db];  // 1 / lead as an exponent

    if (da == db + 1) {
        const uint8_t c1 = ff.mulExp(ac[da], divisor);
        const uint32_t l1 = log[c1];
        const uint8_t c0 = ff.mulExp(static_cast<uint8_t>(ac[db] ^ exp[lb[db - 1] + l1]), divisor);
        const uint32_t l0 = log[c0];
        q[1] = c1;
        q[0] = c0;
        uint8_t v = static_cast<uint8_t>(ac[0] ^ exp[lb[0] + l0]);
        r[0] = v;
        lr[0] = log[v];
        for (int32_t i = 1; i < db; ++i) {
            v = static_cast<uint8_t>(ac[i] ^ exp[lb[i - 1] + l1] ^ exp[lb[i] + l0]);
            r[i] = v;
            lr[i] = log[v];
        }
        rem->degree = lowerDegree(r, db - 1);
        return;
    }

    for (int32_t i = 0; i < db; ++i) r[i] = ac[da - db + 1 + i];
    for (int32_t j = da; j >= db; --j) {
        const uint8_t c = ff.mulExp(r[db - 1], divisor);
        q[j - db] = c;
        const int32_t lc = log[c];
        for (int32_t i = db - 1; i >= 1; --i)
            r[i] = static_cast<uint8_t>(r[i - 1] ^ exp[lb[i] + lc]);
        r[0] = static_cast<uint8_t>(ac[j - db] ^ exp[lb[0] + lc]);
    }
    rem->degree = lowerDegree(r, db - 1);
    logsOf(lr, r, rem->degree, ff);
}

// next = q * cur + prev, with deg q = qDeg, deg prev <= deg cur and lc cur's
// coefficients' logarithms; next's logarithms go into ln for the step in which it is
// the factor. With a quotient of degree 1 one pass forms each coefficient.
void nextAuxiliary(RuxsPolyGF_8u* next, uint16_t* ln, const RsFastField& ff, const uint8_t* q,
                   int32_t qDeg, const RuxsPolyGF_8u* cur, const uint16_t* lc,
                   const RuxsPolyGF_8u* prev) noexcept {
    uint8_t* nc = next->coeffs;
    const uint8_t* pc = prev->coeffs;
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t curDeg = cur->degree;
    const int32_t prevDeg = prev->degree;
    const int32_t top = qDeg + curDeg;

    if (qDeg == 1) {
        const uint32_t l0 = log[q[0]];
        const uint32_t l1 = log[q[1]];
        // prev's coefficients up to its degree, then zeros.
        auto below = static_cast<uint32_t>(ff.zero);  // log cur[i - 1]
        for (int32_t i = 0; i <= curDeg; ++i) {
            const uint8_t p = i <= prevDeg ? pc[i] : uint8_t{0};
            const auto v = static_cast<uint8_t>(p ^ exp[lc[i] + l0] ^ exp[below + l1]);
            nc[i] = v;
            ln[i] = log[v];
            below = lc[i];
        }
        const auto v = exp[below + l1];
        nc[top] = v;
        ln[top] = log[v];
        next->degree = lowerDegree(nc, top);
        return;
    }

    for (int32_t i = 0; i <= top; ++i) nc[i] = 0;
    for (int32_t i = 0; i <= qDeg; ++i) {
        const int32_t lq = log[q[i]];
        for (int32_t j = 0; j <= curDeg; ++j)
            nc[i + j] = static_cast<uint8_t>(nc[i + j] ^ exp[lq + lc[j]]);
    }
    for (int32_t i = 0; i <= prevDeg; ++i) nc[i] = static_cast<uint8_t>(nc[i] ^ pc[i]);
    next->degree = lowerDegree(nc, top);
    logsOf(ln, nc, next->degree, ff);
}

}  // namespace

// Euclid's algorithm on r_prev = M = x^(n-k+1) and r_cur = S, while deg r_cur > delta.
// The three remainder slots S, Omega and M are reused in turn (the new remainder goes
// into the one holding neither of the last two, first Omega's), the quotients into
// Lambda's storage; the auxiliaries t_i (t_prev = 0, t_cur = 1 at the start) live in
// local storage. At the end Omega = r_cur and Lambda = t_cur, neither scaled, so that
// t_cur * S = r_cur mod x^(n-k+1). The logarithms of the divisor r_cur and of the factor
// t_cur are kept beside them, each taken when that polynomial was formed.
//
// Bounds: every quotient has degree deg r_prev - deg r_cur <= n - k, every remainder
// degree below n - k, and deg t_cur = n - k + 1 - deg r_prev <= n - k - delta, so each
// fits its region; deg t_prev <= deg t_cur throughout (t_prev = 0 and t_cur = 1 at the
// start, and each quotient has degree at least 1).
void rsExtendedEuclid_8u(RuxsPolyGF_8u* lambda, RuxsPolyGF_8u* omega, RuxsPolyGF_8u* s,
                         RuxsPolyGF_8u* m, int32_t delta, const RsFastField& ff) noexcept {
    // The auxiliaries over the syndromes' field, in the decoder's own storage.
    LocalPoly aux[3];
    for (LocalPoly& a : aux) polyLayLocal(a, s->field);
    aux[0].storage[0] = 0;
    aux[1].storage[0] = 1;
    int32_t tPrev = 0, tCur = 1, tNext = 2;
    uint16_t auxLog[3][kRsMaxLength + 2];
    auxLog[1][0] = 0;  // log 1

    RuxsPolyGF_8u* slot[3] = {m, s, omega};
    int32_t rPrev = 0, rCur = 1, rNext = 2;
    uint16_t slotLog[3][kRsMaxLength + 2];
    if (s->degree > delta) logsOf(slotLog[rCur], s->coeffs, s->degree, ff);

    while (slot[rCur]->degree > delta) {
        const int32_t qDeg = slot[rPrev]->degree - slot[rCur]->degree;
        divideStep(slot[rPrev], slot[rCur], slotLog[rCur], slot[rNext], slotLog[rNext],
                   lambda->coeffs, ff);
        nextAuxiliary(&aux[tNext].header, auxLog[tNext], ff, lambda->coeffs, qDeg,
                      &aux[tCur].header, auxLog[tCur], &aux[tPrev].header);

        const int32_t freedR = rPrev;
        rPrev = rCur;
        rCur = rNext;
        rNext = freedR;
        const int32_t freedT = tPrev;
        tPrev = tCur;
        tCur = tNext;
        tNext = freedT;
    }

    copyInto(omega, slot[rCur]->coeffs, slot[rCur]->degree);
    copyInto(lambda, aux[tCur].storage, aux[tCur].header.degree);
}

namespace {

int32_t eeSyndromeCapacity(int32_t d, int32_t e) noexcept { return d + e + 1; }

// Lays out Omega, Lambda and M = x^(n-k+1) after S, turns S into the modified syndromes
// S * Gamma mod x^(n-k+1) and runs Euclid's algorithm. It cannot fail.
bool eeLocate(RsDecodeWork& w) noexcept {
    const int32_t d = w.ctx->n - w.ctx->k;
    int32_t at = rsLayRegion(&w.evaluator, w.ctx, w.buffer, w.next, d + 1, 0);
    at = rsLayRegion(&w.locator, w.ctx, w.buffer, at, d + 1, 0);
    RuxsPolyGF_8u mod;
    rsLayRegion(&mod, w.ctx, w.buffer, at, d + 2, 0);
    for (int32_t i = 1; i <= d; ++i) mod.coeffs[i] = 0;
    mod.coeffs[d + 1] = 1;
    mod.degree = d + 1;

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

    rsExtendedEuclid_8u(&w.locator, &w.evaluator, s, &mod, (w.e + d) / 2, *w.fast);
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

struct ExtendedEuclidSteps {
    static int32_t syndromeCapacity(int32_t d, int32_t e) noexcept { return eeSyndromeCapacity(d, e); }
    static bool locate(RsDecodeWork& w) noexcept { return eeLocate(w); }
    static int32_t roots(RsDecodeWork& w, uint8_t* indices) noexcept {
        return rsFindErrorPositions_8u(indices, &w.locator, *w.fast);
    }
    static int32_t errata(RsDecodeWork& w, int32_t found) noexcept { return eeErrata(w, found); }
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
