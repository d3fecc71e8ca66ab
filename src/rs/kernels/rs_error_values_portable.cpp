// Forney's error values, portable version: for each index j, X^-1 = alpha^-j, and
// e_j = X^c * Omega(X^-1) / D(X^-1) with c = 2 - b. Both polynomials are summed term by
// term from their coefficients' logarithms, looked up once for all indices; the
// derivative's odd terms are zero and skipped.
#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// Coefficients of a polynomial over GF(2^m), m <= 8.
constexpr int32_t kMaxCoefficients = 256;

// c[0] + c[1] x + ... at x = alpha^step (0 <= step < q - 1), from the coefficients'
// logarithms logC[0 ... degree]; a term advances by `step` per power.
uint8_t sumTerms(const int32_t* logC, int32_t degree, int32_t step, const RsFastField& ff) noexcept {
    uint8_t v = ff.exp[logC[0]];
    for (int32_t s = 1, e = step; s <= degree; ++s, e = ff.advance(e, step))
        v = static_cast<uint8_t>(v ^ ff.exp[logC[s] + e]);
    return v;
}

}  // namespace

int32_t rsErrorValues_portable(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                               int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                               const RsFastField& ff, uint8_t* values) noexcept {
    const int32_t q1 = ff.q1;
    const RsForney forney(ff, c);
    // D(x) = E(x^2), E's coefficients the even ones of D.
    const int32_t eDeg = dDeg / 2;
    int32_t logE[kMaxCoefficients / 2];
    int32_t logO[kMaxCoefficients];
    for (int32_t k = 0; k <= eDeg; ++k) logE[k] = ff.log[derivative[2 * k]];
    for (int32_t s = 0; s <= oDeg; ++s) logO[s] = ff.log[evaluator[s]];
    for (int32_t t = 0; t < count; ++t) {
        const int32_t j = indices[t];
        // X^-1 = alpha^(q-1-j), X^-2 = alpha^(2(q-1-j)), both reduced.
        const int32_t step = j == 0 ? 0 : q1 - j;
        const uint8_t delta = sumTerms(logE, eDeg, ff.advance(step, step), ff);
        if (delta == 0) return -1;
        const uint8_t omega = sumTerms(logO, oDeg, step, ff);
        values[t] = forney.value(j, omega, delta);
    }
    return 0;
}

}  // namespace rux
