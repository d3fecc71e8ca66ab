// GF(16) with a primitive field polynomial, in which x itself generates the field:
// polynomials with coefficients in the field evaluated at every power of x at once from
// their bit planes and constant tables, one nibble of a 64-bit word per point. The
// syndromes of a short word and the root search of a short locator use them.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_fast_field.h"

namespace rux {

// Sixteen elements of a field with at most 16 elements, one per nibble, times x at once:
// each nibble shifted up, the field polynomial's low bits added where x^(m-1) left.
inline uint64_t timesXNibbles(uint64_t v, RsFieldPoly fp) noexcept {
    constexpr uint64_t kOnes = 0x1111111111111111u;
    const uint64_t top = (v >> (fp.m - 1)) & kOnes;
    return ((v << 1) & (kOnes * (fp.mask & 0xEu))) ^ (top * fp.low);
}

// The syndromes of a word over GF(16) with a primitive field polynomial, in which x
// itself generates the field: every element is x^e, and R(x^e) = sum over the four bit
// planes t of x^t P_t(x^e), P_t the binary polynomial of bit t of every coefficient. The
// value of a binary polynomial of degree below 15 at every x^e at once, one nibble per
// e, comes from two constant tables indexed by its low 8 and high 7 bits; the field
// polynomial's products with x then combine the planes. The whole evaluation costs a few
// dozen operations for every root together, where Horner's rule costs one product per
// coefficient and root.
struct RsPlaneTables {
    uint64_t lo[256];   // nibble e: sum over the set bits j of v of x^(e j)
    uint64_t hi[128];   // nibble e: sum over the set bits j of v of x^(e (j + 8))
    uint8_t logX[16];   // e with x^e = v, for v != 0
};

constexpr RsPlaneTables rsMakePlaneTables(unsigned poly) noexcept {
    RsPlaneTables t{};
    uint8_t pow[15] = {};
    unsigned v = 1;
    for (int32_t e = 0; e < 15; ++e) {
        pow[e] = static_cast<uint8_t>(v);
        t.logX[v] = static_cast<uint8_t>(e);
        v <<= 1;
        if ((v & 16u) != 0) v ^= poly;
    }
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (int32_t e = 0; e < 15; ++e) {
            unsigned lo = 0, hi = 0;
            for (int32_t j = 0; j < 8; ++j) {
                if (((bits >> j) & 1u) == 0) continue;
                lo ^= pow[(e * j) % 15];
                if (j < 7) hi ^= pow[(e * (j + 8)) % 15];
            }
            t.lo[bits] |= uint64_t{lo} << (4 * e);
            if (bits < 128) t.hi[bits] |= uint64_t{hi} << (4 * e);
        }
    }
    return t;
}

// The two primitive polynomials of degree 4 (the third irreducible one, x^4 + x^3 + x^2 +
// x + 1, has x of order 5 and takes Horner's rule).
inline constexpr RsPlaneTables kRsPlanes13 = rsMakePlaneTables(0x13);
inline constexpr RsPlaneTables kRsPlanes19 = rsMakePlaneTables(0x19);

// Bit t of each of the eight bytes of w, byte j's bit as bit j of the result.
inline uint32_t rsGatherBits(uint64_t w, int32_t t) noexcept {
    return static_cast<uint32_t>((((w >> t) & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
}

// Nibble e of the result: R(x^e) for e = 0 ... 14, R = rc[0 ... deg] (deg < 15, every
// coefficient below 16).
inline uint64_t rsWordAtPowersOfX(const uint8_t* rc, int32_t deg, const RsPlaneTables& tab, RsFieldPoly fp) noexcept {
    uint8_t word[16] = {};
    std::memcpy(word, rc, static_cast<size_t>(deg + 1));
    uint64_t w0, w1;
    std::memcpy(&w0, word, 8);
    std::memcpy(&w1, word + 8, 8);
    uint64_t acc = 0;
    for (int32_t t = 3; t >= 0; --t)
        acc = timesXNibbles(acc, fp) ^ tab.lo[rsGatherBits(w0, t)] ^ tab.hi[rsGatherBits(w1, t) & 127u];
    return acc;
}

// The plane tables of a field that has them (GF(16) with a primitive field polynomial, x
// its primitive element), else null.
inline const RsPlaneTables* rsPlanesOf(RsFieldPoly fp) noexcept {
    if (fp.m != 4) return nullptr;
    if (fp.low == 0x3) return &kRsPlanes13;
    return fp.low == 0x9 ? &kRsPlanes19 : nullptr;
}

// Nibble e: P(x^e) for e = 0 ... 14, P = c[0 ... deg] (deg < 15, every coefficient below
// 16). A polynomial of degree below 8, such as the locator of a short code, is one word,
// and its high table is not looked at.
inline uint64_t rsPolyAtPowersOfX(const uint8_t* c, int32_t deg, const RsPlaneTables& tab, RsFieldPoly fp) noexcept {
    if (deg >= 8) return rsWordAtPowersOfX(c, deg, tab, fp);
    uint64_t w = 0;
    for (int32_t k = deg; k >= 0; --k) w = (w << 8) | c[k];
    uint64_t acc = 0;
    for (int32_t t = 3; t >= 0; --t) acc = timesXNibbles(acc, fp) ^ tab.lo[rsGatherBits(w, t)];
    return acc;
}

// The nibbles of v that are zero, each as the low bit of its nibble, for nibbles 0 ... 14.
inline uint64_t rsZeroNibbles(uint64_t v) noexcept {
    return ~(v | (v >> 1) | (v >> 2) | (v >> 3)) & 0x0111111111111111u;
}

// The roots of a locator lam[0 ... deg] (deg < 15) over a field with plane tables, as
// the root search gives them: the locator at every x^e at once, a root alpha^j (alpha = x)
// the index 15 - j, so that the indices fall as e runs over 1 ... 14 and then 0, at most
// deg of them; returns how many were found.
inline int32_t rsRootsByPlanes(const uint8_t* lam, int32_t deg, const RsPlaneTables& tab, RsFieldPoly fp,
                               uint8_t* indices) noexcept {
    const uint64_t zero = rsZeroNibbles(rsPolyAtPowersOfX(lam, deg, tab, fp));
    int32_t found = 0;
    for (uint64_t bits = zero & ~uint64_t{1}; bits != 0 && found < deg; bits &= bits - 1) {
        // The lowest set bit, from 32-bit halves (no run-time helper on 32-bit targets).
        const auto low = static_cast<uint32_t>(bits);
        const int32_t bit = low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(bits >> 32));
        indices[found++] = static_cast<uint8_t>(15 - bit / 4);
    }
    if ((zero & 1u) != 0 && found < deg) indices[found++] = 0;
    return found;
}

}  // namespace rux
