// Long division by a monic divisor, portable version: the division rows built from the
// field polynomial, and a division that adds each feedback symbol's row to the word eight
// bytes at a time.
#include <cstring>

#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// Eight elements times x at once: each byte shifted up, the field polynomial's low bits
// added to the bytes whose top bit (x^(m-1)) left.
uint64_t timesX8(uint64_t v, RsFieldPoly fp) noexcept {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    const uint64_t top = (v >> (fp.m - 1)) & kOnes;
    return ((v << 1) & (kOnes * (fp.mask & 0xFEu))) ^ (top * fp.low);
}

// The division for divisors of degree d <= 8, whose remainder fits one 64-bit word
// (coefficient of x^(d-1) in the low byte): the 32 multiples of the divisor's tail are
// words built in registers, and a step is a shift and two lookups.
void remainderInOneWord(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head, int32_t count,
                        uint8_t* rem) noexcept {
    uint64_t tail = 0;
    for (int32_t s = 0; s < d; ++s) tail |= uint64_t{g[d - 1 - s]} << (8 * s);
    uint64_t basis[8];
    basis[0] = tail;
    for (int32_t b = 1; b < 8; ++b) basis[b] = b < fp.m ? timesX8(basis[b - 1], fp) : 0;
    uint64_t lo[16], hi[16];
    lo[0] = hi[0] = 0;
    for (int32_t v = 1; v < 16; ++v) {
        const int32_t low = __builtin_ctz(static_cast<unsigned>(v));
        lo[v] = lo[v & (v - 1)] ^ basis[low];
        hi[v] = hi[v & (v - 1)] ^ basis[low + 4];
    }
    uint64_t r = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t fb = (static_cast<uint32_t>(r) ^ head[i]) & 0xFFu;
        r = (r >> 8) ^ lo[fb & 15u] ^ hi[fb >> 4];
    }
    for (int32_t s = 0; s < d; ++s) rem[s] = static_cast<uint8_t>(r >> (8 * s));
}

}  // namespace

void rsBuildDivisionRows(RsDivisionRows& rows, const uint8_t* g, int32_t d, RsFieldPoly fp) noexcept {
    const int32_t stride = (d + 7) & ~7;
    rows.d = d;
    rows.stride = stride;
    // The rows of the basis elements 1, 2, 4, ..., 2^(m-1): row(2^b)[s] = 2^b * g[d-1-s],
    // each the one before times x. Bits at or above m are not elements' bits; their rows
    // stay zero.
    uint8_t* basis[8];
    for (int32_t b = 0; b < 8; ++b) {
        basis[b] = (b < 4 ? rows.lo + (1 << b) * stride : rows.hi + (1 << (b - 4)) * stride);
        std::memset(basis[b], 0, static_cast<size_t>(stride));
    }
    for (int32_t s = 0; s < d; ++s) basis[0][s] = g[d - 1 - s];
    for (int32_t b = 1; b < fp.m; ++b) {
        for (int32_t i = 0; i < stride; i += 8) {
            uint64_t v;
            std::memcpy(&v, basis[b - 1] + i, 8);
            v = timesX8(v, fp);
            std::memcpy(basis[b] + i, &v, 8);
        }
    }
    // Every other row is the sum of the basis rows of its set bits, eight bytes at a time;
    // the high table has rows only when the field has more than four bits.
    std::memset(rows.lo, 0, static_cast<size_t>(stride));
    std::memset(rows.hi, 0, static_cast<size_t>(stride));
    auto combine = [stride](uint8_t* t) noexcept {
        for (int32_t v = 3; v < 16; ++v) {
            const int32_t low = v & -v;
            if (low == v) continue;
            uint8_t* dst = t + v * stride;
            const uint8_t* a = t + (v - low) * stride;
            const uint8_t* b = t + low * stride;
            for (int32_t i = 0; i < stride; i += 8) {
                uint64_t x, y;
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                x ^= y;
                std::memcpy(dst + i, &x, 8);
            }
        }
    };
    combine(rows.lo);
    if (fp.m > 4) {
        combine(rows.hi);
    } else {
        std::memset(rows.hi + stride, 0, static_cast<size_t>(15 * stride));
    }
}

void rsDivide_portable(const uint8_t* head, int32_t headLen, int32_t len,
                       const RsDivisionRows& rows, uint8_t* rem) noexcept {
    const int32_t d = rows.d;
    const int32_t stride = rows.stride;
    const int32_t span = (d + 7) & ~7;  // bytes of a row that can be non-zero, in words
    // The word and room for the last row to reach past its end.
    uint8_t w[255 + kRsRowMax];
    std::memcpy(w, head, static_cast<size_t>(headLen));
    std::memset(w + headLen, 0, static_cast<size_t>(len - headLen + span));
    // Step t removes the term of x^(len-1-t): feedback w[t] times x^(len-1-t-d) g is added,
    // which leaves w[t] itself (g is monic) and changes the next d coefficients.
    for (int32_t t = 0; t < len - d; ++t) {
        const uint8_t fb = w[t];
        if (fb == 0) continue;
        const uint8_t* a = rows.lo + (fb & 15) * stride;
        const uint8_t* b = rows.hi + (fb >> 4) * stride;
        uint8_t* p = w + t + 1;
        for (int32_t i = 0; i < span; i += 8) {
            uint64_t x, y, z;
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, a + i, 8);
            std::memcpy(&z, b + i, 8);
            x ^= y ^ z;
            std::memcpy(p + i, &x, 8);
        }
    }
    std::memcpy(rem, w + len - d, static_cast<size_t>(d));
}

void rsRemainder_portable(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                          int32_t count, uint8_t* rem) noexcept {
    if (d <= 8) return remainderInOneWord(g, d, fp, head, count, rem);
    RsDivisionRows rows;
    rsBuildDivisionRows(rows, g, d, fp);
    rsDivide_portable(head, count, count + d, rows, rem);
}

}  // namespace rux
