// The AVX2 lane type: 32 lanes in one 256-bit register (the interface is rs_lanes.h); its
// narrower lanes are SSSE3's, which every AVX2 processor has.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "rs/kernels/rs_lanes_ssse3.h"

// Maps the byte-lane operations onto AVX2 intrinsics as stateless inline functions that take and
// return whole registers. The target is spelled out here instead of taken from RUX_KERNEL_TARGET,
// because the AVX-512 lanes also include this header for their narrower type. Shuffles and byte
// shifts in AVX2 work within 128-bit halves, so tables are copied into both halves and alignDown
// has to carry lanes across the middle itself.
#define RUX_AVX2_OP __attribute__((target("avx2"), always_inline)) static inline

namespace rux {
namespace {

struct RsLanesAvx2 {
    using V = __m256i;
    using Mask = uint32_t;
    using Narrow = RsLanesSsse3;
    static constexpr int32_t kWidth = 32;

    RUX_AVX2_OP V load(const uint8_t* p) noexcept { return _mm256_load_si256(reinterpret_cast<const V*>(p)); }
    RUX_AVX2_OP V loadu(const uint8_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    RUX_AVX2_OP void store(uint8_t* p, V a) noexcept { _mm256_store_si256(reinterpret_cast<V*>(p), a); }
    RUX_AVX2_OP void storeu(uint8_t* p, V a) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), a); }
    RUX_AVX2_OP V zero() noexcept { return _mm256_setzero_si256(); }
    RUX_AVX2_OP V set1(uint8_t c) noexcept { return _mm256_set1_epi8(static_cast<char>(c)); }
    RUX_AVX2_OP V bxor(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    RUX_AVX2_OP V band(V a, V b) noexcept { return _mm256_and_si256(a, b); }
    RUX_AVX2_OP V bor(V a, V b) noexcept { return _mm256_or_si256(a, b); }
    // AVX2 has no byte shift; adding a lane to itself doubles it modulo 256, so 0x81 becomes 0x02.
    RUX_AVX2_OP V shl1(V a) noexcept { return _mm256_add_epi8(a, a); }
    RUX_AVX2_OP V lowNibbles(V a) noexcept { return _mm256_and_si256(a, _mm256_set1_epi8(0x0F)); }
    // The shift works on 16-bit words and pulls bits of the upper byte into the lower one, which
    // the mask removes: 0xABCD becomes 0x0ABC, then 0x0A0C.
    RUX_AVX2_OP V highNibbles(V a) noexcept {
        return _mm256_and_si256(_mm256_srli_epi16(a, 4), _mm256_set1_epi8(0x0F));
    }
    RUX_AVX2_OP V eq(V a, V b) noexcept { return _mm256_cmpeq_epi8(a, b); }
    // blendv looks only at the top bit of each byte of a, so a needs no comparison first.
    RUX_AVX2_OP V ifTop(V a, V b) noexcept { return _mm256_blendv_epi8(zero(), b, a); }
    RUX_AVX2_OP V addIfTop(V acc, V a, V b) noexcept { return _mm256_blendv_epi8(acc, bxor(acc, b), a); }
    // Lane 31 lands in the sign bit of the int result, hence the cast to an unsigned mask.
    RUX_AVX2_OP Mask zeroLanes(V a) noexcept { return static_cast<Mask>(_mm256_movemask_epi8(eq(a, zero()))); }
    RUX_AVX2_OP bool allZero(V a) noexcept { return _mm256_testz_si256(a, a) != 0; }
    RUX_AVX2_OP V table(const uint8_t* p) noexcept {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    RUX_AVX2_OP V spread(__m128i t) noexcept { return _mm256_broadcastsi128_si256(t); }
    RUX_AVX2_OP V lookup(V t, V idx) noexcept { return _mm256_shuffle_epi8(t, idx); }
    // alignr works within each 128-bit half; the middle (lo's upper half, hi's lower half)
    // supplies what crosses.
    template <int K>
    RUX_AVX2_OP V alignDown(V lo, V hi) noexcept {
        // Selector 0x21 builds the middle. For K = 5 the lower half gets lanes 5 to 20 of lo, the
        // upper half lanes 21 to 31 of lo and then 0 to 4 of hi.
        if constexpr (K < 16) {
            return _mm256_alignr_epi8(_mm256_permute2x128_si256(lo, hi, 0x21), lo, K);
        } else if constexpr (K == 16) {
            return _mm256_permute2x128_si256(lo, hi, 0x21);
        } else {
            // Here the middle is the lower operand. For K = 20 the result is lanes 20 to 31 of lo,
            // then 0 to 19 of hi.
            return _mm256_alignr_epi8(hi, _mm256_permute2x128_si256(lo, hi, 0x21), K - 16);
        }
    }
    template <int I>
    RUX_AVX2_OP uint32_t word32(V a) noexcept {
        if constexpr (I == 0) {
            return static_cast<uint32_t>(_mm256_cvtsi256_si32(a));
        } else {
            return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm256_castsi256_si128(a), 4 * I)));
        }
    }
};

}  // namespace
}  // namespace rux

#undef RUX_AVX2_OP
