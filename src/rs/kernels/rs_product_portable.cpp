// The low part of a product of two polynomials, portable version: each coefficient one sum
// of products, over only the factors' coefficients that reach the low part.
#include "rs/kernels/rs_kernels.h"

namespace rux {

void rsMulLow_portable(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                       const RsFastField& ff, uint8_t* out) noexcept {
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t top = dp + e < limit ? dp + e : limit;
    // Coefficients of either factor above x^top take no part in the low part: with a
    // short product (a few erasures, a small code) the loops run over the degrees used,
    // not over the factors' whole lengths.
    const int32_t pTop = dp < top ? dp : top;
    const int32_t gTop = e < top ? e : top;
    // From the top down: coefficient k reads p[0 ... k] only, which the coefficients
    // written before it (all above k) have left as they were, so out may be p.
    for (int32_t k = top; k >= 0; --k) {
        const int32_t lo = k > gTop ? k - gTop : 0;
        const int32_t hi = k < pTop ? k : pTop;
        uint32_t a = 0;
        for (int32_t i = lo; i <= hi; ++i) a ^= exp[static_cast<uint32_t>(log[p[i]]) + log[g[k - i]]];
        out[k] = static_cast<uint8_t>(a);
    }
}

}  // namespace rux
