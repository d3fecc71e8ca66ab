// The decoding stages both decoders share (syndromes, erasure factors, root search,
// derivative, Forney correction); the decoder frame that runs them in order is
// rs_decode_frame.h.
#include "rs/rs_stages.h"

#include <bit>
#include <cstring>

#include "rs/kernels/rs_gf16_planes.h"
#include "rs/kernels/rs_kernels.h"

namespace rux {

uint8_t rsEvaluate_8u(const RuxsPolyGF_8u* p, uint8_t x) noexcept {
    const RuxsGFContext_8u* f = p->field;
    const uint8_t* c = p->coeffs;
    uint8_t v = c[p->degree];
    if (x == 0) return c[0];
    // Multiplying by the fixed point x: its logarithm is looked up once.
    const int32_t lx = f->logTable[x];
    const int32_t q1 = f->q - 1;
    for (int32_t j = p->degree - 1; j >= 0; --j) {
        uint8_t prod = 0;
        if (v != 0) {
            int32_t s = f->logTable[v] + lx;
            if (s > q1) s -= q1;
            prod = f->expTable[s];
        }
        v = static_cast<uint8_t>(c[j] ^ prod);
    }
    return v;
}

void rsSyndromes_8u(RuxsPolyGF_8u* s, const RuxsPolyGF_8u* r, const uint8_t* roots,
                    int32_t count, const RsFastField& ff) noexcept {
    const int32_t q1 = ff.q1;
    const uint8_t* exp = ff.exp;
    // s_i = sum over j of R[j] * x^j: the logarithm of R[j] is looked up once for all the
    // roots, and x^j advances by adding log x, so no step waits on a table lookup of the
    // step before (as Horner's rule would). A zero R[j] has the zero mark and reads 0.
    uint16_t logR[kRsMaxLength + 1];
    const int32_t deg = r->degree;
    for (int32_t j = 0; j <= deg; ++j) logR[j] = ff.log[r->coeffs[j]];
    uint8_t* c = s->coeffs;
    c[0] = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t lx = ff.log[roots[i - 1]];
        int32_t pos = 0;  // log of x^j, reduced
        uint32_t acc = 0;
        for (int32_t j = 0; j <= deg; ++j) {
            acc ^= exp[static_cast<uint32_t>(logR[j]) + static_cast<uint32_t>(pos)];
            pos += lx;
            if (pos >= q1) pos -= q1;
        }
        c[i] = static_cast<uint8_t>(acc);
    }
    c[0] = 1;
    s->degree = lowerDegree(c, count);
}

void rsSyndromesSmallField_8u(RuxsPolyGF_8u* s, const RuxsPolyGF_8u* r, const uint8_t* roots,
                              int32_t count) noexcept {
    const RsFieldPoly fp = rsFieldPoly(r->field);
    uint8_t* c = s->coeffs;
    if (const RsPlaneTables* planes = rsPlanesOf(fp)) {
        const RsPlaneTables& tab = *planes;
        const uint64_t all = rsWordAtPowersOfX(r->coeffs, r->degree, tab, fp);
        for (int32_t i = 0; i < count; ++i)
            c[i + 1] = static_cast<uint8_t>((all >> (4 * tab.logX[roots[i]])) & 15u);
        c[0] = 1;
        s->degree = lowerDegree(c, count);
        return;
    }
    // The product table of a root, times[v] = root * v, comes from the products of every v
    // with 1, x, x^2, x^3 held in one word with a nibble per v: a product is linear in v,
    // so the root's table is the sum of those words selected by its bits. The nibbles are
    // ordered so that the low nibbles of the word's bytes are the products of v = 0 ... 7
    // and the high ones those of v = 8 ... 15; the table's two halves are then the two
    // nibbles of each byte. The tables are built four at a time right before the four
    // roots' evaluations, one root after another, so that the work follows the number of
    // roots; a block's places past the last root take the zero table, which keeps every
    // index below 16.
    constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Fu;
    uint64_t basis[4];
    basis[0] = 0xF7E6D5C4B3A29180u;
    for (int32_t b = 1; b < 4; ++b) basis[b] = b < fp.m ? timesXNibbles(basis[b - 1], fp) : 0;
    const uint8_t* rc = r->coeffs;
    const int32_t deg = r->degree;
    for (int32_t first = 0; first < count; first += 4) {
        alignas(16) uint8_t times[4][kRsSmallFieldSize];
        for (int32_t k = 0; k < 4; ++k) {
            const uint64_t root = first + k < count ? roots[first + k] : 0u;
            const uint64_t t = (basis[0] * (root & 1u)) ^ (basis[1] * ((root >> 1) & 1u)) ^
                               (basis[2] * ((root >> 2) & 1u)) ^ (basis[3] * ((root >> 3) & 1u));
            const uint64_t lo = t & kLowNibbles;
            const uint64_t hi = (t >> 4) & kLowNibbles;
            std::memcpy(times[k], &lo, 8);
            std::memcpy(times[k] + 8, &hi, 8);
        }
        // Horner from R's top coefficient down, the four roots side by side.
        uint32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (int32_t j = deg; j >= 0; --j) {
            const uint32_t x = rc[j];
            a0 = times[0][a0] ^ x;
            a1 = times[1][a1] ^ x;
            a2 = times[2][a2] ^ x;
            a3 = times[3][a3] ^ x;
        }
        // S has room for count + 1 coefficients: the block's last places are written only
        // when they hold a syndrome.
        const int32_t left = count - first;
        c[first + 1] = static_cast<uint8_t>(a0);
        if (left > 1) c[first + 2] = static_cast<uint8_t>(a1);
        if (left > 2) c[first + 3] = static_cast<uint8_t>(a2);
        if (left > 3) c[first + 4] = static_cast<uint8_t>(a3);
    }
    c[0] = 1;
    s->degree = lowerDegree(c, count);
}

bool rsSingleError(const uint8_t* s, int32_t d, const RuxsRSDecodeContext_8u* ctx, int32_t* index,
                   uint8_t* value) noexcept {
    const RuxsGFContext_8u* f = ctx->field;
    const uint8_t* log = f->logTable;
    const int32_t q1 = f->q - 1;
    if (s[1] == 0 || s[2] == 0) return false;
    const int32_t l1 = log[s[1]];
    int32_t expect = log[s[2]];
    int32_t j = expect - l1;
    if (j < 0) j += q1;
    if (j >= ctx->n) return false;
    for (int32_t i = 3; i <= d; ++i) {
        expect += j;
        if (expect >= q1) expect -= q1;
        if (s[i] == 0 || log[s[i]] != expect) return false;
    }
    // s_1 = E alpha^(b j), roots[0] = alpha^b.
    int32_t le = l1 - (log[ctx->roots[0]] * j) % q1;
    if (le < 0) le += q1;
    *index = j;
    *value = f->expTable[le];
    return true;
}

bool rsTwoErrors(const uint8_t* s, int32_t d, int32_t n, const RsFastField& ff, uint8_t* lambda,
                 uint8_t* omega, uint8_t* indices) noexcept {
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const uint8_t det = static_cast<uint8_t>(ff.mul(s[1], s[1]) ^ ff.mul(s[0], s[2]));
    if (det == 0) return false;
    // Cramer's rule over s_2 Lambda_1 + s_1 Lambda_2 = s_3, s_3 Lambda_1 + s_2 Lambda_2 = s_4.
    const int32_t inv = ff.q1 - log[det];
    const uint8_t l1 = ff.mulExp(static_cast<uint8_t>(ff.mul(s[1], s[2]) ^ ff.mul(s[0], s[3])), inv);
    const uint8_t l2 = ff.mulExp(static_cast<uint8_t>(ff.mul(s[2], s[2]) ^ ff.mul(s[1], s[3])), inv);
    // Lambda_1 = 0 is a repeated root X = sqrt(Lambda_2); Lambda_2 = 0 a locator of degree 1.
    if (l1 == 0 || l2 == 0) return false;
    for (int32_t i = 4; i < d; ++i)
        if (s[i] != (ff.mul(l1, s[i - 1]) ^ ff.mul(l2, s[i - 2]))) return false;
    // X^2 Lambda(1/X) = X^2 + Lambda_1 X + Lambda_2: the higher root from the top index
    // down, the other the sum of the two roots, Lambda_1, plus the first.
    const int32_t ll1 = log[l1];
    int32_t j = n - 1;
    while (j >= 0 && (exp[2 * j] ^ exp[ll1 + j]) != l2) --j;
    if (j < 0) return false;
    const int32_t other = log[exp[j] ^ l1];  // non-zero: the product of the roots is Lambda_2
    if (other >= n) return false;            // below j otherwise, which the search passed
    lambda[0] = 1;
    lambda[1] = l1;
    lambda[2] = l2;
    omega[0] = 1;
    omega[1] = static_cast<uint8_t>(s[0] ^ l1);
    omega[2] = static_cast<uint8_t>(s[1] ^ ff.mul(l1, s[0]) ^ l2);
    indices[0] = static_cast<uint8_t>(j);
    indices[1] = static_cast<uint8_t>(other);
    return true;
}

int32_t rsErasureLocator_8u(uint8_t* gamma, const int32_t* erasures, int32_t count, int32_t n,
                            const RsFastField& ff) noexcept {
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t q1 = ff.q1;
    gamma[0] = 1;
    int32_t g = 0;  // degree so far
    int32_t t = 0;
    // Two positions at a time: G * (1 + (X + Y) x + XY x^2), from the top down so that
    // each coefficient reads the old ones below it, whose logarithms are looked up once
    // and carried. Position p stands for X = alpha^(n-1-p), so log X = n - 1 - p. X + Y
    // is 0 (the zero mark) when a position is named twice.
    for (; t + 1 < count; t += 2) {
        const int32_t lx = n - 1 - erasures[t];
        const int32_t ly = n - 1 - erasures[t + 1];
        const uint32_t lu = log[exp[lx] ^ exp[ly]];
        const uint32_t lv = static_cast<uint32_t>(lx + ly >= q1 ? lx + ly - q1 : lx + ly);
        gamma[g + 1] = 0;
        gamma[g + 2] = 0;
        uint32_t above = log[0];  // log G[j - 1]
        for (int32_t j = g + 2; j >= 2; --j) {
            const uint32_t below = log[gamma[j - 2]];
            gamma[j] = static_cast<uint8_t>(gamma[j] ^ exp[lu + above] ^ exp[lv + below]);
            above = below;
        }
        gamma[1] = static_cast<uint8_t>(gamma[1] ^ exp[lu + above]);
        g += 2;
    }
    if (t < count) {
        // G * (1 + X x) for the last position of an odd count.
        const auto lx = static_cast<uint32_t>(n - 1 - erasures[t]);
        gamma[g + 1] = 0;
        for (int32_t j = g + 1; j >= 1; --j)
            gamma[j] = static_cast<uint8_t>(gamma[j] ^ exp[lx + log[gamma[j - 1]]]);
        ++g;
    }
    return g;
}

void rsMulErasureLocator_8u(RuxsPolyGF_8u* p, const uint8_t* gamma, int32_t e, int32_t limit,
                            const RsFastField& ff) noexcept {
    // The product by the version this call runs (rs/kernels/rs_dispatch.cpp), in place.
    const int32_t top = p->degree + e < limit ? p->degree + e : limit;
    rsMulLow(p->coeffs, p->degree, gamma, e, limit, ff, p->coeffs);
    p->degree = lowerDegree(p->coeffs, top);
}

void rsSyndromesOfRemainder_8u(RuxsPolyGF_8u* s, const uint8_t* rem, const RuxsRSDecodeContext_8u* ctx,
                               int32_t count, const RsFastField* ff) noexcept {
    uint8_t* c = s->coeffs;
    c[0] = 1;
    if (rem == nullptr) {
        std::memset(c + 1, 0, static_cast<size_t>(count));
        s->degree = 0;
        return;
    }
    rsRemainderSyndromes(rem, count, ctx->roots, *ff, c + 1);
    s->degree = lowerDegree(c, count);
}

int32_t rsFindErrorPositions_8u(uint8_t* indices, const RuxsPolyGF_8u* locator,
                                const RsFastField& ff) noexcept {
    // A locator of degree 0 has no roots to look for.
    if (locator->degree == 0) return 0;
    // Chien search by the version this call runs (rs/kernels/rs_dispatch.cpp).
    return rsRootSearch(locator->coeffs, locator->degree, ff, indices);
}

int32_t rsErasureIndices(uint8_t* indices, const int32_t* erasures, int32_t count, int32_t n) noexcept {
    uint32_t marked[(kRsMaxLength + 32) / 32] = {};
    for (int32_t i = 0; i < count; ++i) {
        const auto p = static_cast<uint32_t>(erasures[i]);
        const uint32_t bit = 1u << (p % 32);
        if ((marked[p / 32] & bit) != 0) return -1;
        marked[p / 32] |= bit;
    }
    // Read back by ascending position: the indices in decreasing order, as the search
    // finds them.
    int32_t c = 0;
    for (int32_t w = 0; w * 32 < n; ++w)
        for (uint32_t bits = marked[w]; bits != 0; bits &= bits - 1)
            indices[c++] = static_cast<uint8_t>(n - 1 - (w * 32 + std::countr_zero(bits)));
    return c;
}

void rsDeriveLocator_8u(RuxsPolyGF_8u* locator) noexcept {
    uint8_t* c = locator->coeffs;
    const int32_t d = locator->degree;
    if (d == 0) {
        c[0] = 0;
        return;
    }
    // Coefficient i of the derivative is (i + 1) c_(i+1), which in characteristic 2 is
    // c_(i+1) for even i and 0 for odd i.
    for (int32_t i = 0; i < d; ++i) c[i] = (i % 2 == 0) ? c[i + 1] : uint8_t{0};
    locator->degree = lowerDegree(c, d - 1);
}

namespace {

// j * b reduced modulo q - 1 = 2^m - 1 for j, b < q - 1: since 2^m = 1 modulo q - 1, the
// bits above m fold onto the low ones; two folds and one subtraction reduce any product
// below (q - 1)^2, with no division.
inline int32_t rsMulModOrder(int32_t j, int32_t b, const RsFastField& ff) noexcept {
    int32_t x = j * b;
    x = (x & ff.q1) + (x >> ff.m);
    x = (x & ff.q1) + (x >> ff.m);
    return x >= ff.q1 ? x - ff.q1 : x;
}

// True when the error pattern values[t] at coefficient indices[t] has the received word's
// syndromes, E(roots[i]) = s_(i+1) for every root (E(x) = sum of values[t] x^indices[t]),
// so that removing it leaves a codeword. The values are Forney's, from the derivative of
// an errata locator Psi whose roots are exactly the inverses of X_t = alpha^indices[t]
// (count = deg Psi, all simple since the derivative is non-zero at each), and Omega
// satisfies Psi S = Omega mod x^(d+1) with S(0) = 1 (d = n - k). Then the pattern has the
// syndromes exactly when deg Omega <= count:
//   For any values e_t at these X_t, the pattern's syndrome polynomial S_E = 1 + sum of
//   E(roots[i]) x^(i+1) satisfies Psi S_E = Psi + U mod x^(d+1), with U = Psi(0) sum_t
//   e_t X_t^b x prod_(u != t) (1 - X_u x), roots[0] = alpha^b: U has degree <= count,
//   U(0) = 0, and Forney's values are the ones with U(X_t^-1) = Omega(X_t^-1). If deg
//   Omega <= count, Omega - Psi has degree <= count and agrees with U at 0 and at the
//   count distinct points X_t^-1 (Psi vanishes there), so Omega - Psi = U; Psi S = Psi
//   S_E mod x^(d+1), and Psi(0) != 0 makes S_E = S mod x^(d+1). Conversely, S_E = S gives
//   Omega = Psi + U, of degree <= count.
// So the check costs nothing beyond the degree, whatever the number of errata. The
// first syndrome is also summed from the values themselves (count products), which ties
// the values that change R to the received syndromes whatever computed them.
bool rsPatternHasSyndromes(const uint8_t* values, const uint8_t* indices, int32_t count,
                           int32_t evaluatorDegree, const uint8_t* syndromes,
                           const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept {
    if (evaluatorDegree > count) return false;
    // E(roots[0]) = sum of values[t] * alpha^(b * indices[t]).
    const int32_t b = ff.log[ctx->roots[0]];
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    uint8_t s1 = 0;
    for (int32_t t = 0; t < count; ++t)
        s1 = static_cast<uint8_t>(s1 ^ exp[log[values[t]] + rsMulModOrder(indices[t], b, ff)]);
    return s1 == syndromes[0];
}

// The end of the correction, once the values are found: R changed by them when they have
// the received word's syndromes (rsPatternHasSyndromes), returning how many were non-zero,
// otherwise -1 with R as it was (beyond the code's capacity the values found need not
// account for the syndromes, and the corrected word would not be a codeword).
inline int32_t rsApplyPattern(RuxsPolyGF_8u* r, const uint8_t* values, const uint8_t* indices, int32_t count,
                              int32_t evaluatorDegree, const uint8_t* syndromes,
                              const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept {
    if (!rsPatternHasSyndromes(values, indices, count, evaluatorDegree, syndromes, ctx, ff)) return -1;
    uint8_t* rc = r->coeffs;
    int32_t changed = 0;
    for (int32_t t = 0; t < count; ++t) {
        rc[indices[t]] = static_cast<uint8_t>(rc[indices[t]] ^ values[t]);
        changed += (values[t] != 0);
    }
    return changed;
}

}  // namespace

int32_t rsCorrectErrors_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative,
                           const RuxsPolyGF_8u* evaluator, const uint8_t* indices, int32_t count,
                           const uint8_t* syndromes, const RuxsRSDecodeContext_8u* ctx,
                           const RsFastField& ff) noexcept {
    if (count > kRsMaxErrata) return -1;
    const int32_t q1 = ff.q1;
    // roots[0] = alpha^b; the factor X^(2-b) is alpha^(j * c) with c = (2 - b) mod (q - 1).
    const int32_t b = ctx->field->logTable[ctx->roots[0]];
    int32_t c = 2 - b;
    while (c < 0) c += q1;
    // Every value is found (rsErrorValues) before any byte of R changes: when the
    // derivative vanishes at some index (a repeated position, or a word beyond the code's
    // capacity) the word is left exactly as it was.
    uint8_t values[kRsMaxErrata];
    if (rsErrorValues(derivative->coeffs, derivative->degree, evaluator->coeffs, evaluator->degree,
                      indices, count, c, ff, values) < 0)
        return -1;
    return rsApplyPattern(r, values, indices, count, evaluator->degree, syndromes, ctx, ff);
}

int32_t rsCorrectSmallField_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative, const RuxsPolyGF_8u* evaluator,
                               const uint8_t* indices, int32_t count, const uint8_t* syndromes,
                               const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept {
    const RsPlaneTables* planes = rsPlanesOf(ff.poly);
    if (planes == nullptr) return rsCorrectErrors_8u(r, derivative, evaluator, indices, count, syndromes, ctx, ff);
    const int32_t b = ctx->field->logTable[ctx->roots[0]];
    int32_t c = 2 - b;
    while (c < 0) c += ff.q1;
    // Both polynomials at every power of x at once; X^-1 = x^(15 - j) is nibble (15 - j)
    // mod 15 of each. Every value is found before any byte of R changes.
    const uint64_t omegas = rsPolyAtPowersOfX(evaluator->coeffs, evaluator->degree, *planes, ff.poly);
    const uint64_t deltas = rsPolyAtPowersOfX(derivative->coeffs, derivative->degree, *planes, ff.poly);
    const RsForney forney(ff, c);
    uint8_t values[kRsSmallFieldSize];
    for (int32_t t = 0; t < count; ++t) {
        const int32_t j = indices[t];
        const int32_t shift = 4 * (j == 0 ? 0 : 15 - j);
        const auto delta = static_cast<uint8_t>((deltas >> shift) & 15u);
        if (delta == 0) return -1;
        values[t] = forney.value(j, static_cast<uint8_t>((omegas >> shift) & 15u), delta);
    }
    return rsApplyPattern(r, values, indices, count, evaluator->degree, syndromes, ctx, ff);
}

int32_t rsCorrectTwoErrors_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative, const RuxsPolyGF_8u* evaluator,
                              const uint8_t* indices, const uint8_t* syndromes, const RuxsRSDecodeContext_8u* ctx,
                              const RsFastField& ff) noexcept {
    if (derivative->degree != 0 || evaluator->degree > 2)
        return rsCorrectErrors_8u(r, derivative, evaluator, indices, 2, syndromes, ctx, ff);
    const int32_t q1 = ff.q1;
    const int32_t b = ctx->field->logTable[ctx->roots[0]];
    int32_t c = 2 - b;
    while (c < 0) c += q1;
    // D is the constant D[0] (the locator's x coefficient): Forney's values with Omega's
    // three terms at X^-1 = alpha^step, as the error values kernel sums them.
    const uint8_t delta = derivative->coeffs[0];
    if (delta == 0) return -1;
    const uint8_t* o = evaluator->coeffs;
    const int32_t oDeg = evaluator->degree;
    const RsForney forney(ff, c);
    uint8_t values[2];
    for (int32_t t = 0; t < 2; ++t) {
        const int32_t j = indices[t];
        const int32_t step = j == 0 ? 0 : q1 - j;
        uint8_t omega = o[0];
        if (oDeg >= 1) omega = static_cast<uint8_t>(omega ^ ff.mulExp(o[1], step));
        if (oDeg >= 2) omega = static_cast<uint8_t>(omega ^ ff.mulExp(o[2], ff.advance(step, step)));
        values[t] = forney.value(j, omega, delta);
    }
    return rsApplyPattern(r, values, indices, 2, oDeg, syndromes, ctx, ff);
}

}  // namespace rux
