// The SSSE3 lane type: 16 lanes in one 128-bit register (the interface is rs_lanes.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

// Wraps 128-bit byte operations as static inline functions for kernels written over a lane type. A
// table product runs from table and spread through lookup, indexed by the results of lowNibbles
// and highNibbles.
#define RUX_SSSE3_OP __attribute__((target("ssse3"), always_inline)) static inline

namespace rux {
namespace {

struct RsLanesSsse3 {
    using V = __m128i;
    using Mask = uint32_t;
    static constexpr int32_t kWidth = 16;

    RUX_SSSE3_OP V load(const uint8_t* p) noexcept { return _mm_load_si128(reinterpret_cast<const V*>(p)); }
    RUX_SSSE3_OP V loadu(const uint8_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    RUX_SSSE3_OP void store(uint8_t* p, V a) noexcept { _mm_store_si128(reinterpret_cast<V*>(p), a); }
    RUX_SSSE3_OP void storeu(uint8_t* p, V a) noexcept { _mm_storeu_si128(reinterpret_cast<V*>(p), a); }
    RUX_SSSE3_OP V zero() noexcept { return _mm_setzero_si128(); }
    RUX_SSSE3_OP V set1(uint8_t c) noexcept { return _mm_set1_epi8(static_cast<char>(c)); }
    RUX_SSSE3_OP V bxor(V a, V b) noexcept { return _mm_xor_si128(a, b); }
    RUX_SSSE3_OP V band(V a, V b) noexcept { return _mm_and_si128(a, b); }
    RUX_SSSE3_OP V bor(V a, V b) noexcept { return _mm_or_si128(a, b); }
    // There is no 8-bit shift; adding a byte to itself drops the carry, so 0x81 gives 0x02.
    RUX_SSSE3_OP V shl1(V a) noexcept { return _mm_add_epi8(a, a); }
    RUX_SSSE3_OP V lowNibbles(V a) noexcept { return _mm_and_si128(a, _mm_set1_epi8(0x0F)); }
    // The 16-bit shift drags bits across bytes: 0xCDAB becomes 0x0CDA, and the mask cuts the low
    // byte 0xDA to 0x0A.
    RUX_SSSE3_OP V highNibbles(V a) noexcept { return _mm_and_si128(_mm_srli_epi16(a, 4), _mm_set1_epi8(0x0F)); }
    RUX_SSSE3_OP V eq(V a, V b) noexcept { return _mm_cmpeq_epi8(a, b); }
    // As signed bytes, 0x80 to 0xFF are below zero, so the comparison gives 0xFF exactly where the
    // top bit is set.
    RUX_SSSE3_OP V ifTop(V a, V b) noexcept { return _mm_and_si128(_mm_cmpgt_epi8(zero(), a), b); }
    RUX_SSSE3_OP V addIfTop(V acc, V a, V b) noexcept { return bxor(acc, ifTop(a, b)); }
    RUX_SSSE3_OP Mask zeroLanes(V a) noexcept { return static_cast<Mask>(_mm_movemask_epi8(eq(a, zero()))); }
    RUX_SSSE3_OP bool allZero(V a) noexcept { return zeroLanes(a) == 0xFFFFu; }
    // Goes through the aligned load, so p must be 16-byte aligned.
    RUX_SSSE3_OP V table(const uint8_t* p) noexcept { return load(p); }
    RUX_SSSE3_OP V spread(V t) noexcept { return t; }
    RUX_SSSE3_OP V lookup(V t, V idx) noexcept { return _mm_shuffle_epi8(t, idx); }
    // Lane j is lo[j + K] while j + K < 16, then hi[j + K - 16]; the intrinsic takes the upper
    // half first.
    template <int K>
    RUX_SSSE3_OP V alignDown(V lo, V hi) noexcept { return _mm_alignr_epi8(hi, lo, K); }
    template <int I>
    RUX_SSSE3_OP uint32_t word32(V a) noexcept {
        if constexpr (I == 0) {
            return static_cast<uint32_t>(_mm_cvtsi128_si32(a));
        } else {
            return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(a, 4 * I)));
        }
    }
};

}  // namespace
}  // namespace rux

#undef RUX_SSSE3_OP
