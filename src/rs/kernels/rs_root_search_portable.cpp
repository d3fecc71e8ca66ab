// Root search of a locator, portable version. Instead of a Horner evaluation per point
// (a chain of dependent lookups), each non-zero term lam[i] x^i is kept as its logarithm
// at the current point alpha^j and advanced by i per point, so the terms are independent
// and each costs one addition, one reduction and one lookup. A locator of degree 1 has its
// one root in closed form.
#include "rs/kernels/rs_kernels.h"

namespace rux {

int32_t rsRootSearch_portable(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                              uint8_t* indices) noexcept {
    const int32_t q1 = ff.q1;
    if (degree == 1) {
        // lam[0] + lam[1] x vanishes at lam[0] / lam[1] = alpha^j, 1 <= j <= q - 1; with
        // lam[0] = 0 only at 0, which is not searched.
        if (lam[0] == 0) return 0;
        int32_t j = ff.log[lam[0]] - ff.log[lam[1]];
        if (j <= 0) j += q1;
        indices[0] = static_cast<uint8_t>(q1 - j);
        return 1;
    }
    int32_t logTerm[256];
    int32_t step[256];
    int32_t terms = 0;
    for (int32_t i = 1; i <= degree; ++i) {
        if (lam[i] == 0) continue;
        logTerm[terms] = ff.log[lam[i]];
        step[terms] = i % q1;
        ++terms;
    }
    const uint8_t constant = lam[0];
    int32_t found = 0;
    for (int32_t j = 1; j <= q1 && found < degree; ++j) {
        uint8_t v = constant;
        for (int32_t t = 0; t < terms; ++t) {
            const int32_t x = ff.advance(logTerm[t], step[t]);
            logTerm[t] = x;
            v = static_cast<uint8_t>(v ^ ff.pow(x));
        }
        // A root alpha^j is the inverse of the locator value alpha^(q-1-j).
        if (v == 0) indices[found++] = static_cast<uint8_t>(q1 - j);
    }
    return found;
}

}  // namespace rux
