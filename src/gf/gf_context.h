// Layout of a field context and the table rules for element products and quotients that
// every module uses.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/frame.h"

struct RuxsGFContext_8u {
    uint32_t tag;        // kTagField once initialised
    int32_t m;           // degree over GF(2), 1 ... 8
    int32_t q;           // number of elements, 2^m
    int32_t fieldPoly;   // bit i = coefficient of x^i, bit m set
    uint8_t primitive;   // the primitive element alpha
    const uint8_t* expTable;  // q entries in this block: expTable[i] = alpha^i
    const uint8_t* logTable;  // q entries after expTable: logTable[alpha^i] = i, [0] = 0xFF
};

namespace rux {

// Size of a field context of 2^m elements: the header plus the two tables.
inline constexpr int32_t gfContextSize(int32_t m) noexcept {
    return static_cast<int32_t>(sizeof(RuxsGFContext_8u)) + 2 * (int32_t{1} << m);
}

// The built-in context of GF(2): constant data, never written.
extern const RuxsGFContext_8u BinaryField;

// a * b by the tables: one conditional reduction suffices since each log is <= q - 2.
inline uint8_t gfMul(const RuxsGFContext_8u* f, uint8_t a, uint8_t b) noexcept {
    if (a == 0 || b == 0) return 0;
    int32_t s = f->logTable[a] + f->logTable[b];
    if (s > f->q - 1) s -= f->q - 1;
    return f->expTable[s];
}

// a / b for b != 0; equal logs give expTable[q - 1] = 1.
inline uint8_t gfDiv(const RuxsGFContext_8u* f, uint8_t a, uint8_t b) noexcept {
    if (a == 0) return 0;
    int32_t s = f->logTable[a] - f->logTable[b] + (f->q - 1);
    if (s > f->q - 1) s -= f->q - 1;
    return f->expTable[s];
}

// 1 / a for a != 0.
inline uint8_t gfInv(const RuxsGFContext_8u* f, uint8_t a) noexcept {
    return f->expTable[f->q - 1 - f->logTable[a]];
}

// True when every byte of v[0 ... count-1] is an element of the field. For m = 8 every
// byte is, and the loop is skipped.
inline bool gfAllElements(const RuxsGFContext_8u* f, const uint8_t* v, int32_t count) noexcept {
    if (f->m >= 8) return true;
    const uint8_t mask = static_cast<uint8_t>(0xFFu << f->m);
    // Eight bytes at a time; a tail of fewer than eight in a word of at least eight is
    // read as the last eight bytes, some of them read twice.
    if (count >= 8) {
        uint64_t high = 0;
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t w;
            std::memcpy(&w, v + i, 8);
            high |= w;
        }
        if (i < count) {
            uint64_t w;
            std::memcpy(&w, v + count - 8, 8);
            high |= w;
        }
        return (high & (0x0101010101010101u * mask)) == 0;
    }
    uint8_t high = 0;
    for (int32_t i = 0; i < count; ++i) high = static_cast<uint8_t>(high | (v[i] & mask));
    return high == 0;
}

}  // namespace rux
