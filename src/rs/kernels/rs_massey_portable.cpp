// Massey's shift-register synthesis for the key equation, portable version: every
// product in the logarithm domain of the call's tables.
#include <cstring>

#include "rs/kernels/rs_kernels.h"

namespace rux {

// Massey's synthesis over the syndromes s_(e+1) ... s_d, d = n - k, where e = deg Lambda
// on entry (the erasure locator, or the constant 1 without erasures). On exit Lambda is
// the errata locator and T (omega) the evaluator Omega = S * Lambda mod x^(d+1).
//
// B is the correction polynomial premultiplied by x, so the update is Lambda + Delta * B
// and a length change sets B = Lambda / Delta: no division by an earlier discrepancy.
// Massey's length rule in the errors-and-erasures form changes the length L when
// 2L < K + e and makes it K + e - L.
//
// Everything is multiplied in the logarithm domain of the call's tables (the zero mark
// makes a zero factor read 0 without a test). Lambda's logarithms are looked up once per
// change of Lambda and serve both the next discrepancy and, at a length change, as B:
// B is held as the logarithms of the Lambda it was taken from plus one exponent for the
// factor 1 / Delta, so B is never rewritten, and multiplying it by x moves its start
// down one place. Lambda is updated in a local copy, written back up to its degree at the
// end; T is written only by the evaluator.
//
// Bounds, which keep every write inside its region whatever the word: L starts at e and
// only grows, to at most K <= n - k; deg Lambda <= L throughout; before the shift of step
// K, deg B <= K + e - L <= K <= n - k, so Lambda + Delta * B fits n - k + 1 bytes;
// after the last shift deg B <= n - k + 1, and B's start has moved down at most n - k + 1
// places from where its logarithms were written.
namespace {

// The synthesis for n - k <= kShortMassey, the same steps in the element domain: with a
// locator of a few coefficients, looking its logarithms up again for each product costs
// less than keeping them in stores. B is held as the Lambda it was taken from (base),
// the exponent of the factor 1 / Delta and its power of x.
constexpr int32_t kShortMassey = 8;

bool masseyShort(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda, int32_t* lambdaDeg,
                 uint8_t* omega, int32_t* omegaDeg, const RsFastField& ff) noexcept {
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t q1 = ff.q1;
    // The logarithms of S[0 ... d], the zero mark above its stored degree.
    uint16_t logS[kShortMassey + 1];
    for (int32_t j = 0; j <= d; ++j) logS[j] = j <= sDeg ? log[s[j]] : static_cast<uint16_t>(ff.zero);
    // deg Lambda <= L <= d and deg B <= d + 1 (the bounds of rsMassey_portable); the
    // coefficients above the degrees are 0. Copies between these arrays are whole.
    uint8_t lam[kShortMassey + 2] = {};
    int32_t lamDeg = *lambdaDeg;
    if (lamDeg == 0) {
        lam[0] = lambda[0];
    } else {
        for (int32_t i = 0; i <= lamDeg; ++i) lam[i] = lambda[i];
    }
    uint8_t base[kShortMassey + 2];
    std::memcpy(base, lam, sizeof lam);
    int32_t baseDeg = lamDeg;
    int32_t shift = 1;  // B = alpha^bExp x^shift base
    int32_t bExp = 0;
    const int32_t e = lamDeg;
    int32_t length = e;
    int32_t changes = 0;
    for (int32_t step = e + 1; step <= d; ++step) {
        uint32_t delta = 0;
        for (int32_t i = 0; i <= lamDeg; ++i) delta ^= exp[log[lam[i]] + logS[step - i]];
        if (delta != 0) {
            const int32_t logDelta = log[delta];
            int32_t r = bExp + logDelta;
            if (r >= q1) r -= q1;
            const bool lengthChange = 2 * length < step + e;
            uint8_t old[kShortMassey + 2];
            if (lengthChange) std::memcpy(old, lam, sizeof lam);
            const int32_t bDeg = shift + baseDeg;
            for (int32_t j = shift; j <= bDeg; ++j)
                lam[j] = static_cast<uint8_t>(lam[j] ^ exp[r + log[base[j - shift]]]);
            int32_t newDeg = bDeg > lamDeg ? bDeg : lamDeg;
            while (newDeg > 0 && lam[newDeg] == 0) --newDeg;
            ++changes;
            if (lengthChange) {
                std::memcpy(base, old, sizeof old);
                baseDeg = lamDeg;
                shift = 0;
                bExp = logDelta == 0 ? 0 : q1 - logDelta;
                length = step + e - length;
            }
            lamDeg = newDeg;
        }
        ++shift;
    }
    for (int32_t i = 0; i <= lamDeg; ++i) lambda[i] = lam[i];
    *lambdaDeg = lamDeg;
    // Omega = S * Lambda mod x^(d+1), its coefficients above L zero (rsMassey_portable).
    int32_t top = lamDeg + sDeg;
    if (top > d) top = d;
    const int32_t last = top < length ? top : length;
    for (int32_t p = 0; p <= last; ++p) {
        const int32_t terms = p < lamDeg ? p : lamDeg;
        uint32_t a = 0;
        for (int32_t i = 0; i <= terms; ++i) a ^= exp[log[lam[i]] + logS[p - i]];
        omega[p] = static_cast<uint8_t>(a);
    }
    for (int32_t p = last + 1; p <= top; ++p) omega[p] = 0;
    int32_t w = top;
    while (w > 0 && omega[w] == 0) --w;
    *omegaDeg = w;
    return changes != 0;
}

}  // namespace

bool rsMassey_portable(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda, int32_t* lambdaDeg,
                       uint8_t* omega, int32_t* omegaDeg, const RsFastField& ff) noexcept {
    if (d <= kShortMassey) return masseyShort(s, sDeg, d, lambda, lambdaDeg, omega, omegaDeg, ff);
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t q1 = ff.q1;
    const auto zero = static_cast<uint16_t>(ff.zero);
    int32_t lamDeg = *lambdaDeg;
    // Lambda is updated in a local copy, which holds every coefficient written.
    uint8_t lam[kRsMaxCheck + 2];
    for (int32_t i = 0; i <= lamDeg; ++i) lam[i] = lambda[i];
    uint8_t* tc = omega;

    // The syndromes' logarithms s_0 ... s_d; those above S's stored degree are 0.
    uint16_t logS[kRsMaxCheck + 1];
    for (int32_t j = 0; j <= sDeg; ++j) logS[j] = log[s[j]];
    for (int32_t j = sDeg + 1; j <= d; ++j) logS[j] = zero;

    // Two stores of logarithms, written from d + 1 on: one holds Lambda's, the other B's
    // (B's start moving down from there). At a length change B takes over Lambda's
    // logarithms and Lambda's new ones go into the other store.
    uint16_t store[2][2 * kRsMaxCheck + 4];
    int32_t cur = 0;
    uint16_t* la = store[cur] + d + 1;
    for (int32_t i = 0; i <= lamDeg; ++i) la[i] = log[lam[i]];
    // B = x * Lambda, sharing Lambda's logarithms until the first change of Lambda, which
    // is always a length change (L = e < K).
    uint16_t* lb = la - 1;
    lb[0] = zero;
    int32_t bDeg = lamDeg + 1;
    int32_t bExp = 0;  // B's coefficient i is alpha^bExp * alpha^lb[i]

    const int32_t e = lamDeg;
    int32_t length = e;
    int32_t changes = 0;
    for (int32_t step = e + 1; step <= d; ++step) {
        // Discrepancy of Lambda against the syndromes ending at s_step, S[0] = 1
        // included. deg Lambda <= L < step, so every index step - i is at least 1.
        // Two sums, so that the lookups of consecutive terms do not wait on each other.
        uint32_t d0 = 0, d1 = 0;
        const uint16_t* sk = logS + step;
        int32_t i = 0;
        for (; i < lamDeg; i += 2) {
            d0 ^= exp[static_cast<uint32_t>(la[i]) + sk[-i]];
            d1 ^= exp[static_cast<uint32_t>(la[i + 1]) + sk[-i - 1]];
        }
        if (i == lamDeg) d0 ^= exp[static_cast<uint32_t>(la[i]) + sk[-i]];
        const auto delta = static_cast<uint8_t>(d0 ^ d1);

        if (delta != 0) {
            // Lambda = Lambda + Delta * B; B's constant term is 0 (its factor x). Each
            // changed coefficient's logarithm is taken as it is formed, into Lambda's
            // store, or at a length change into the other one, which then holds B's
            // logarithms: written from the top down, each place is written after the
            // last read of B there (B's start lies at least one place below).
            const int32_t logDelta = log[delta];
            int32_t r = bExp + logDelta;
            if (r >= q1) r -= q1;
            const bool lengthChange = 2 * length < step + e;
            uint16_t* dst = lengthChange ? store[cur ^ 1] + d + 1 : la;
            const int32_t common = bDeg < lamDeg ? bDeg : lamDeg;
            const uint8_t* er = exp + r;
            for (int32_t j = bDeg; j > common; --j) {
                const uint8_t v = er[lb[j]];
                lam[j] = v;
                dst[j] = log[v];
            }
            for (int32_t j = common; j >= 1; --j) {
                const auto v = static_cast<uint8_t>(lam[j] ^ er[lb[j]]);
                lam[j] = v;
                dst[j] = log[v];
            }
            if (lengthChange) {
                // The coefficients B does not reach keep their logarithms.
                dst[0] = la[0];
                for (int32_t j = bDeg + 1; j <= lamDeg; ++j) dst[j] = la[j];
            }
            int32_t newDeg = bDeg > lamDeg ? bDeg : lamDeg;
            while (newDeg > 0 && lam[newDeg] == 0) --newDeg;
            ++changes;

            if (lengthChange) {
                // B = the previous Lambda / Delta: its logarithms as they are, and the
                // exponent of 1 / Delta, alpha^(q - 1 - log Delta).
                lb = la;
                bDeg = lamDeg;
                bExp = logDelta == 0 ? 0 : q1 - logDelta;
                cur ^= 1;
                la = dst;
                length = step + e - length;
            }
            lamDeg = newDeg;
        }

        // B = x * B, whether or not Lambda changed.
        --lb;
        lb[0] = zero;
        ++bDeg;
    }
    for (int32_t i = 0; i <= lamDeg; ++i) lambda[i] = lam[i];
    *lambdaDeg = lamDeg;

    // Omega = S * Lambda mod x^(d+1), one coefficient at a time. Coefficient p above the
    // length L is the discrepancy of the final Lambda at step p (every term has i <= deg
    // Lambda < p), and Massey's synthesis leaves Lambda generating s_(L+1) ... s_d: those
    // discrepancies are 0, so only coefficients 0 ... L are summed.
    int32_t top = lamDeg + sDeg;
    if (top > d) top = d;
    const int32_t last = top < length ? top : length;
    for (int32_t p = 0; p <= last; ++p) {
        const int32_t terms = p < lamDeg ? p : lamDeg;
        const uint16_t* sp = logS + p;
        uint32_t a0 = 0, a1 = 0;
        int32_t i = 0;
        for (; i < terms; i += 2) {
            a0 ^= exp[static_cast<uint32_t>(la[i]) + sp[-i]];
            a1 ^= exp[static_cast<uint32_t>(la[i + 1]) + sp[-i - 1]];
        }
        if (i == terms) a0 ^= exp[static_cast<uint32_t>(la[i]) + sp[-i]];
        tc[p] = static_cast<uint8_t>(a0 ^ a1);
    }
    for (int32_t p = last + 1; p <= top; ++p) tc[p] = 0;
    int32_t w = top;
    while (w > 0 && tc[w] == 0) --w;
    *omegaDeg = w;
    return changes != 0;
}

}  // namespace rux
