// Per-call copies of a field's tables laid out so that a product needs no test and no
// reduction: the logarithm of 0 is a mark 2(q - 1) beyond every real logarithm, and the
// exponent table runs over 0 ... 4(q - 1) with alpha^(i mod (q - 1)) below 2(q - 1) and 0
// from there on. A sum of two logarithms then indexes the product directly, 0 included.
// Built on the stack by each codec call from the context's own tables, at a cost that
// follows the field's size, so every product equals the table rule of the field context
// (zero factor 0, otherwise logarithms added and reduced once).
#pragma once

#include <cstdint>
#include <cstring>

#include "gf/gf_context.h"
#include "rs/kernels/rs_isa.h"

namespace rux {

// What multiplying by x needs of a field: its degree m and the low m bits of its field
// polynomial. Products with a constant then follow from shifts and additions alone, so
// the division kernels build their tables without the logarithm tables.
struct RsFieldPoly {
    int32_t m;
    uint8_t low;   // field polynomial without its x^m term
    uint8_t mask;  // q - 1: the bits of an element
};

inline RsFieldPoly rsFieldPoly(const RuxsGFContext_8u* f) noexcept {
    return {f->m, static_cast<uint8_t>(f->fieldPoly & (f->q - 1)), static_cast<uint8_t>(f->q - 1)};
}

// a * x for an element a.
inline uint8_t rsTimesX(uint8_t a, RsFieldPoly fp) noexcept {
    const unsigned v = a;
    const unsigned top = (v >> (fp.m - 1)) & 1u;
    return static_cast<uint8_t>(((v << 1) & unsigned{fp.mask}) ^ (top != 0 ? unsigned{fp.low} : 0u));
}

struct RsFastField {
    int32_t m;     // degree of the field
    int32_t q1;    // q - 1, the order of alpha
    int32_t zero;  // the logarithm mark of 0: 2(q - 1)
    uint16_t log[256];
    uint8_t exp[4 * 256];
    int32_t logBit[8];  // the logarithm of 2^b for b < m, the mark of 0 above
    RsFieldPoly poly;   // the field polynomial, for products with x
    RsIsa isa;          // the kernels this call runs (rs_isa.h), chosen once per call

    // c * 2^b, 0 for b >= m.
    uint8_t mulBit(uint8_t c, int32_t b) const noexcept { return exp[log[c] + logBit[b]]; }

    // a * b.
    uint8_t mul(uint8_t a, uint8_t b) const noexcept { return exp[log[a] + log[b]]; }
    // a * alpha^e for 0 <= e <= 2(q - 1) + ... (e a logarithm or a reduced exponent).
    uint8_t mulExp(uint8_t a, int32_t e) const noexcept { return exp[log[a] + e]; }
    // alpha^e for 0 <= e < 2(q - 1).
    uint8_t pow(int32_t e) const noexcept { return exp[e]; }
    // e + step reduced into 0 ... q - 2 again, for 0 <= e, step < q - 1.
    int32_t advance(int32_t e, int32_t step) const noexcept {
        const int32_t x = e + step;
        return x >= q1 ? x - q1 : x;
    }
};

inline void rsFastFieldInit(RsFastField& ff, const RuxsGFContext_8u* f, RsIsa isa) noexcept {
    const int32_t q = f->q;
    const int32_t q1 = q - 1;
    const auto zero = static_cast<uint16_t>(2 * q1);
    ff.m = f->m;
    ff.q1 = q1;
    ff.zero = 2 * q1;
    // The work is proportional to q: the field's q logarithms, and 4(q - 1) + 1 exponent
    // entries, which is all that sums of two logarithms (the zero mark included) reach.
    // Copied whole, a loop the compiler widens many entries at a time; the context's mark
    // for the logarithm of 0 is then replaced by this layout's. Only the q entries of the
    // field's elements are filled: every logarithm looked up is that of a field element
    // (the codec refuses a word with any other byte on entry, and every later value is a
    // sum or product of elements), so the rest of the table is never read.
    if (q == 16) {
        // GF(16) in copies of fixed sizes, which take a few moves: the context's 16
        // exponents end with alpha^15 = 1 = alpha^0, so the second copy starts one place
        // early, and the zeros from 2(q - 1) on are written last.
        for (int32_t a = 0; a < 16; ++a) ff.log[a] = f->logTable[a];
        ff.log[0] = zero;
        std::memcpy(ff.exp, f->expTable, 16);
        std::memcpy(ff.exp + 15, f->expTable, 16);
        std::memset(ff.exp + 30, 0, 31);
    } else {
        for (int32_t a = 0; a < q; ++a) ff.log[a] = f->logTable[a];
        ff.log[0] = zero;
        std::memcpy(ff.exp, f->expTable, static_cast<size_t>(q1));
        std::memcpy(ff.exp + q1, f->expTable, static_cast<size_t>(q1));
        std::memset(ff.exp + 2 * q1, 0, static_cast<size_t>(2 * q1 + 1));
    }
    for (int32_t b = 0; b < 8; ++b) ff.logBit[b] = 2 * q1;
    for (int32_t b = 0; b < f->m; ++b) ff.logBit[b] = ff.log[1u << b];
    ff.poly = rsFieldPoly(f);
    ff.isa = isa;
}

}  // namespace rux
