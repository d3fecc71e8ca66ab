// The low part of a product of two polynomials, portable version: both factors'
// logarithms once, then each coefficient one sum of products.
#include "rs/kernels/rs_kernels.h"

namespace rux {

void rsMulLow_portable(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                       const RsFastField& ff, uint8_t* out) noexcept {
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    // The logarithms are taken before any coefficient is written, so out may be p.
    uint16_t lp[kRsMaxCheck + 2];
    uint16_t lg[kRsMaxCheck + 2];
    for (int32_t i = 0; i <= dp; ++i) lp[i] = log[p[i]];
    for (int32_t i = 0; i <= e; ++i) lg[i] = log[g[i]];
    const int32_t top = dp + e < limit ? dp + e : limit;
    for (int32_t k = 0; k <= top; ++k) {
        const int32_t lo = k > e ? k - e : 0;
        const int32_t hi = k < dp ? k : dp;
        const uint16_t* gk = lg + k;
        uint32_t a0 = 0, a1 = 0;
        int32_t i = lo;
        for (; i < hi; i += 2) {
            a0 ^= exp[static_cast<uint32_t>(lp[i]) + gk[-i]];
            a1 ^= exp[static_cast<uint32_t>(lp[i + 1]) + gk[-i - 1]];
        }
        if (i == hi) a0 ^= exp[static_cast<uint32_t>(lp[i]) + gk[-i]];
        out[k] = static_cast<uint8_t>(a0 ^ a1);
    }
}

}  // namespace rux
