// Bit-serial arithmetic modulo a field polynomial, used only while a field context is
// built: afterwards every product is a table lookup. Elements and field polynomials are
// bit patterns, bit i the coefficient of x^i; m is the field's degree, 1 ... 8 here
// (the routines hold for m up to 31).
#pragma once

#include <cstdint>

#include "gf/prime_factor_table.h"

namespace rux {

// Sum of coefficients[i] * 2^i for i = 0 ... d, formed from the top down; 0 for d outside
// 0 ... 31.
constexpr int32_t gfPolyToBits(const uint8_t* coefficients, int32_t d) noexcept {
    if (d < 0 || d > 31) return 0;
    uint32_t value = 0;
    for (int32_t i = d; i >= 0; --i) value = 2 * value + coefficients[i];
    return static_cast<int32_t>(value);
}

// a * b modulo fieldPoly (bit m set), by shift and add over the bits of b from the top:
// r <- r*x, reduced when bit m appears, then r <- r + a where b's bit is set. Bits of a
// and b at or above bit m take no part.
constexpr uint32_t gfMulModPoly(uint32_t a, uint32_t b, int32_t fieldPoly, int32_t m) noexcept {
    if (a == 0 || b == 0) return 0;
    const uint32_t top = uint32_t{1} << m;
    const uint32_t poly = static_cast<uint32_t>(fieldPoly);
    a &= top - 1;
    b &= top - 1;
    uint32_t r = 0;
    for (int32_t i = m - 1; i >= 0; --i) {
        r <<= 1;
        if ((r & top) != 0) r ^= poly;
        if (((b >> i) & 1u) != 0) r ^= a;
    }
    return r;
}

// Number of leading zero bits of w, 32 for w = 0, by halving the searched width.
constexpr int32_t countLeadingZeros32(uint32_t w) noexcept {
    if (w == 0) return 32;
    int32_t n = 0;
    if ((w & 0xFFFF0000u) == 0) { n += 16; w <<= 16; }
    if ((w & 0xFF000000u) == 0) { n += 8; w <<= 8; }
    if ((w & 0xF0000000u) == 0) { n += 4; w <<= 4; }
    if ((w & 0xC0000000u) == 0) { n += 2; w <<= 2; }
    if ((w & 0x80000000u) == 0) { n += 1; }
    return n;
}

// a^e modulo fieldPoly by left-to-right square and multiply; 0 for a = 0 (also for
// e = 0), else 1 for e = 0.
constexpr uint32_t gfPowModPoly(uint32_t a, uint32_t e, int32_t fieldPoly, int32_t m) noexcept {
    if (a == 0) return 0;
    if (e == 0) return 1;
    const int32_t h = 31 - countLeadingZeros32(e);
    uint32_t r = a;
    for (int32_t i = h - 1; i >= 0; --i) {
        r = gfMulModPoly(r, r, fieldPoly, m);
        if (((e >> i) & 1u) != 0) r = gfMulModPoly(r, a, fieldPoly, m);
    }
    return r;
}

// 1 when a^(N/p) != 1 for every entry p after the leading 1 of row m of the prime-factor
// table, N = 2^m - 1; else 0. Over an irreducible field polynomial that means a generates
// the multiplicative group. The row's last entry N (where N is not prime) tests a^1 = 1,
// so the element 1 always fails, for m = 1 too.
constexpr int32_t gfIsPrimitiveElement(uint32_t a, int32_t fieldPoly, int32_t m) noexcept {
    const uint32_t n = (uint32_t{1} << m) - 1;
    const uint32_t* row = primeFactorList(m);
    const int32_t count = primeFactorCount(m);
    for (int32_t k = 1; k < count; ++k)
        if (gfPowModPoly(a, n / row[k], fieldPoly, m) == 1) return 0;
    return 1;
}

}  // namespace rux
