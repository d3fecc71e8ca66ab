// Layouts of the Reed-Solomon encoder and decoder contexts and the sizes derived from them.
// Every size is taken from the structs with sizeof, so a 32-bit build reports the compact
// figures (encoder n - k + 41, decoder n - k + 20) and a 64-bit build the naturally
// aligned ones (n - k + 65, n - k + 32) of the same field order.
#pragma once

#include <cstdint>
#include <cstring>

#include "gf/gf_context.h"
#include "poly/poly_object.h"

// Encoder: header, then the generator polynomial object (its own header, then its
// n - k + 1 coefficient bytes) directly after it in the same block.
struct RuxsRSEncodeContext_8u {
    uint32_t tag;                   // kTagEncoder once initialised
    int32_t n;                      // codeword length, 2 ... 2^m - 1
    int32_t k;                      // message length, 1 ... n - 1
    const RuxsGFContext_8u* field;  // not owned
    RuxsPolyGF_8u* generator;       // the polynomial object right after this header
};

// Decoder: header, then the n - k roots r * alpha^i directly after it.
struct RuxsRSDecodeContext_8u {
    uint32_t tag;                   // kTagDecoder once initialised
    int32_t n;                      // codeword length, 2 ... 2^m - 1
    int32_t k;                      // message length, 1 ... n - 1
    const RuxsGFContext_8u* field;  // not owned
    uint8_t* roots;                 // n - k roots in this block, right after the header
};

namespace rux {

// Largest code length any field allows; the size queries know no field, so this is
// their only bound on n.
inline constexpr int32_t kRsMaxLength = 255;

// Header sizes; the generator object and the root list start right after them. Both are
// multiples of the pointer alignment, so the generator's header is aligned.
inline constexpr int32_t kRsEncoderHeaderSize =
    static_cast<int32_t>(sizeof(RuxsRSEncodeContext_8u));
inline constexpr int32_t kRsDecoderHeaderSize =
    static_cast<int32_t>(sizeof(RuxsRSDecodeContext_8u));
static_assert(kRsEncoderHeaderSize % alignof(RuxsPolyGF_8u) == 0,
              "generator object must start aligned after the encoder header");

// True when (n, k) is a code shape the size queries accept: 2 <= n <= 255, 1 <= k < n.
inline constexpr bool rsShapeInRange(int32_t n, int32_t k) noexcept {
    return n >= 2 && n <= kRsMaxLength && k >= 1 && k < n;
}

// The checks both context initialisations run, in their order: null field or block; the
// field's tag; n < 2 or n >= q; k < 1 or k >= n; a root element that is 0 or not in the
// field. The block's old content is not looked at.
inline RuxStatus rsCheckContextInit(int32_t n, int32_t k, const RuxsGFContext_8u* field,
                                    uint8_t root, const void* block) noexcept {
    RUX_RETURN_IF(field == nullptr || block == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(field, kTagField);
    RUX_RETURN_IF(n < 2 || n >= field->q, ruxStatusOutOfRange);
    RUX_RETURN_IF(k < 1 || k >= n, ruxStatusOutOfRange);
    RUX_RETURN_IF(root == 0 || root >= field->q, ruxStatusBadArgument);
    return ruxStatusOk;
}

// Block sizes for a shape in range.
inline constexpr int32_t rsEncoderSize(int32_t n, int32_t k) noexcept {
    return kRsEncoderHeaderSize + polySize(n - k);
}
inline constexpr int32_t rsDecoderSize(int32_t n, int32_t k) noexcept {
    return kRsDecoderHeaderSize + (n - k);
}

// A context size query: null size pointer, then the shape; stores blockSize(n, k).
inline RuxStatus rsContextSize(int32_t n, int32_t k, int32_t* size,
                               int32_t (*blockSize)(int32_t, int32_t) noexcept) noexcept {
    RUX_RETURN_IF(size == nullptr, ruxStatusNullPointer);
    RUX_RETURN_IF(!rsShapeInRange(n, k), ruxStatusOutOfRange);
    *size = blockSize(n, k);
    return ruxStatusOk;
}

// Work-buffer sizes: encoder n + (n - k); Berlekamp-Massey decoder n + 3(n - k + 1);
// extended-Euclid decoder n + 5(n - k + 1). These are byte counts of coefficient arrays
// and the same on every platform.
inline constexpr int32_t rsEncodeBufferSize(int32_t n, int32_t k) noexcept { return 2 * n - k; }
inline constexpr int32_t rsDecodeBMBufferSize(int32_t n, int32_t k) noexcept {
    return 4 * n - 3 * k + 3;
}
inline constexpr int32_t rsDecodeEEBufferSize(int32_t n, int32_t k) noexcept {
    return 6 * n - 5 * k + 5;
}

// The generator object inside an encoder block, and the root list inside a decoder
// block, at their fixed places after the headers.
inline RuxsPolyGF_8u* rsGeneratorSlot(RuxsRSEncodeContext_8u* ctx) noexcept {
    return reinterpret_cast<RuxsPolyGF_8u*>(reinterpret_cast<uint8_t*>(ctx) + kRsEncoderHeaderSize);
}
inline uint8_t* rsRootSlot(RuxsRSDecodeContext_8u* ctx) noexcept {
    return reinterpret_cast<uint8_t*>(ctx) + kRsDecoderHeaderSize;
}

// Codeword byte order is highest power first while the arithmetic indexes coefficient i at
// x^i, so words are reversed on the way in and out.
inline void rsCopyReversed(uint8_t* dst, const uint8_t* src, int32_t len) noexcept {
    // Eight bytes at a time, byte-swapped; the rest one by one only in a word shorter than
    // eight.
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + len - 8 - i, 8);
        w = __builtin_bswap64(w);
        std::memcpy(dst + i, &w, 8);
    }
    // A tail of fewer than eight bytes in a word of at least eight: the last eight bytes of
    // dst, the first eight of src reversed, written over bytes that already hold them.
    if (i < len && len >= 8) {
        uint64_t w;
        std::memcpy(&w, src, 8);
        w = __builtin_bswap64(w);
        std::memcpy(dst + len - 8, &w, 8);
        return;
    }
    for (; i < len; ++i) dst[i] = src[len - 1 - i];
}

// The eight bytes at lo and the eight at hi exchanged, each reversed; both read before
// either is written, so the two may overlap (a middle of 8 ... 16 bytes reversed whole).
inline void rsSwapEnds8(uint8_t* lo, uint8_t* hi) noexcept {
    uint64_t a, b;
    std::memcpy(&a, lo, 8);
    std::memcpy(&b, hi, 8);
    a = __builtin_bswap64(a);
    b = __builtin_bswap64(b);
    std::memcpy(lo, &b, 8);
    std::memcpy(hi, &a, 8);
}
inline void rsReverseInPlace(uint8_t* v, int32_t len) noexcept {
    // Eight bytes from each end at a time while they do not overlap; a middle of 8 ... 15
    // bytes left then in one more overlapping exchange, a shorter one by byte swaps.
    int32_t i = 0, j = len;
    for (; j - i >= 16; i += 8, j -= 8) rsSwapEnds8(v + i, v + j - 8);
    if (j - i >= 8) {
        rsSwapEnds8(v + i, v + j - 8);
        return;
    }
    for (--j; i < j; ++i, --j) {
        const uint8_t t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
}

// Builds g(x) = (x + r)(x + r*alpha)...(x + r*alpha^(factors-1)) in gen, which holds the
// zero polynomial of capacity factors + 1 over the field it records. factors >= 1, r != 0.
void rsBuildGenerator_8u(RuxsPolyGF_8u* gen, uint8_t r, int32_t factors) noexcept;

}  // namespace rux
