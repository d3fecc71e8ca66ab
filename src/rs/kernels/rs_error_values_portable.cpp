// Forney's error values, portable version: for each index j, X^-1 = alpha^-j, and
// e_j = X^c * Omega(X^-1) / D(X^-1) with c = 2 - b. Both polynomials are summed term by
// term; the derivative's odd terms are zero and skipped.
#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// c[0] + c[s] x + c[2s] x^2 + ... + c[degree s] x^degree at x = alpha^step
// (0 <= step < q - 1), term by term: a term's exponent advances by `step` per power.
uint8_t sumTerms(const uint8_t* c, int32_t degree, int32_t s, int32_t step, const RsFastField& ff) noexcept {
    uint8_t v = c[0];
    for (int32_t k = 1, e = step; k <= degree; ++k, e = ff.advance(e, step))
        v = static_cast<uint8_t>(v ^ ff.mulExp(c[k * s], e));
    return v;
}

}  // namespace

int32_t rsErrorValues_portable(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                               int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                               const RsFastField& ff, uint8_t* values) noexcept {
    const int32_t q1 = ff.q1;
    const RsForney forney(ff, c);
    for (int32_t t = 0; t < count; ++t) {
        const int32_t j = indices[t];
        // X^-1 = alpha^(q-1-j); D(x) = E(x^2), E's coefficients the even ones of D.
        const int32_t step = j == 0 ? 0 : q1 - j;
        const uint8_t delta = sumTerms(derivative, dDeg / 2, 2, ff.advance(step, step), ff);
        if (delta == 0) return -1;
        const uint8_t omega = sumTerms(evaluator, oDeg, 1, step, ff);
        values[t] = forney.value(j, omega, delta);
    }
    return 0;
}

}  // namespace rux
