// Root search of a locator, portable version. Instead of a Horner evaluation per point
// (a chain of dependent lookups), each non-zero term lam[i] x^i is kept as its logarithm
// at the current point alpha^j and advanced by i per point, so the terms are independent
// and each costs one addition, one reduction and one lookup. A locator of degree 1 has its
// one root in closed form.
#include <cstring>

#include "rs/kernels/rs_gf16_planes.h"
#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// The eight bytes of w, each below 16, as the eight nibbles of the result, byte k in
// nibble k.
inline uint64_t packNibbles(uint64_t w) noexcept {
    w = (w | (w >> 4)) & 0x00FF00FF00FF00FFu;
    w = (w | (w >> 8)) & 0x0000FFFF0000FFFFu;
    return (w | (w >> 16)) & 0xFFFFFFFFu;
}

// Fields of at most 16 elements: the locator is evaluated at all q - 1 points at once, one
// 4-bit lane of a 64-bit word per point (lane l holds the value at alpha^(l+1)), by
// Horner's rule with lane-wise products: v x = the sum of x 2^b over the bits b set in v,
// the words x 2^b following from one another by products with x.
int32_t rootSearchInNibbles(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                            uint8_t* indices) noexcept {
    constexpr uint64_t kOnes = 0x1111111111111111u;
    const int32_t q1 = ff.q1;
    const int32_t m = ff.m;
    uint64_t x[4];
    if (m == 4) {
        // alpha^1 ... alpha^16 read as two words, each byte's element moved into its nibble
        // (lane 15, alpha^16, lies above the lanes looked at).
        uint64_t lo, hi;
        std::memcpy(&lo, ff.exp + 1, 8);
        std::memcpy(&hi, ff.exp + 9, 8);
        x[0] = packNibbles(lo) | (packNibbles(hi) << 32);
    } else {
        x[0] = 0;
        for (int32_t l = 0; l < q1; ++l) x[0] |= uint64_t{ff.pow(l + 1)} << (4 * l);
    }
    const uint64_t keep = kOnes * (ff.poly.mask & 0xEu);
    for (int32_t b = 1; b < m; ++b)
        x[b] = ((x[b - 1] << 1) & keep) ^ (((x[b - 1] >> (m - 1)) & kOnes) * ff.poly.low);
    uint64_t v = kOnes * lam[degree];
    for (int32_t i = degree - 1; i >= 0; --i) {
        uint64_t acc = kOnes * lam[i];
        for (int32_t b = 0; b < m; ++b) acc ^= (((v >> b) & kOnes) * 0xFu) & x[b];
        v = acc;
    }
    const uint64_t lanes = (uint64_t{1} << (4 * q1)) - 1;
    uint64_t zero = ~(v | (v >> 1) | (v >> 2) | (v >> 3)) & kOnes & lanes;
    int32_t found = 0;
    while (zero != 0 && found < degree) {
        // The lowest set bit, from 32-bit halves (no run-time helper on 32-bit targets).
        const auto low = static_cast<uint32_t>(zero);
        const int32_t bit = low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(zero >> 32));
        const int32_t j = bit / 4 + 1;
        zero &= zero - 1;
        // A root alpha^j is the inverse of the locator value alpha^(q-1-j).
        indices[found++] = static_cast<uint8_t>(q1 - j);
    }
    return found;
}

}  // namespace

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
    if (ff.m <= 4) {
        // GF(16) with plane tables: the locator's bit planes at every point at once.
        const RsPlaneTables* planes = degree < 15 ? rsPlanesOf(ff.poly) : nullptr;
        if (planes != nullptr) return rsRootsByPlanes(lam, degree, *planes, ff.poly, indices);
        return rootSearchInNibbles(lam, degree, ff, indices);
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
