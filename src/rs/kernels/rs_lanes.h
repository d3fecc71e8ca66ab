// Vectors of field elements, one per byte lane, for the SIMD kernel bodies: RsLanes16 (SSSE3,
// 16 lanes in one 128-bit register) and RsLanes32 (AVX2, 32 lanes in one 256-bit
// register). Both offer the same static operations, so each stage's SIMD body is written
// once as a template over the lane type (rs_<stage>_simd.h) and instantiated by one small
// file per instruction set. Another instruction set adds its lane type here.
//
// Products with a constant c use its two nibble tables (16 bytes each: lo[v] = c v,
// hi[v] = c 16v for v < 16), which pshufb looks up within each 128-bit half; `table` puts
// a 16-byte table into every half. Products of two vectors lane by lane use the lanes' own
// multiples x 2^b, b = 0 ... 7, of one factor (rsLanesMul).
//
// Included by the SIMD kernel files only. Everything here has internal linkage and its own
// target attribute, so no function compiled for one instruction set can stand in for
// another's at link time.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define RUX_LANES16 __attribute__((target("ssse3"), always_inline)) static inline
#define RUX_LANES32 __attribute__((target("avx2"), always_inline)) static inline

namespace rux {
namespace {

struct RsLanes16 {
    using V = __m128i;
    static constexpr int32_t kWidth = 16;
    static constexpr size_t kBytes = 16;  // for arrays of one vector

    // p aligned to 16 bytes.
    RUX_LANES16 V load(const uint8_t* p) noexcept { return _mm_load_si128(reinterpret_cast<const V*>(p)); }
    RUX_LANES16 V loadu(const uint8_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    RUX_LANES16 void store(uint8_t* p, V a) noexcept { _mm_store_si128(reinterpret_cast<V*>(p), a); }
    RUX_LANES16 void storeu(uint8_t* p, V a) noexcept { _mm_storeu_si128(reinterpret_cast<V*>(p), a); }
    RUX_LANES16 V zero() noexcept { return _mm_setzero_si128(); }
    RUX_LANES16 V set1(uint8_t c) noexcept { return _mm_set1_epi8(static_cast<char>(c)); }
    RUX_LANES16 V bxor(V a, V b) noexcept { return _mm_xor_si128(a, b); }
    RUX_LANES16 V band(V a, V b) noexcept { return _mm_and_si128(a, b); }
    // Every lane shifted up one bit (bit 7 drops out).
    RUX_LANES16 V shl1(V a) noexcept { return _mm_add_epi8(a, a); }
    // All ones in the lanes where a and b are equal.
    RUX_LANES16 V eq(V a, V b) noexcept { return _mm_cmpeq_epi8(a, b); }
    // Bit l set where lane l's top bit is set.
    RUX_LANES16 uint32_t movemask(V a) noexcept { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
    // Bit l set where lane l is zero.
    RUX_LANES16 uint32_t zeroLanes(V a) noexcept { return movemask(eq(a, zero())); }
    // b in the lanes whose top bit is set in a, zero in the others.
    RUX_LANES16 V ifTop(V a, V b) noexcept { return _mm_and_si128(_mm_cmpgt_epi8(zero(), a), b); }
    // The 16-byte table at p (aligned to 16 bytes) in every 128-bit half.
    RUX_LANES16 V table(const uint8_t* p) noexcept { return load(p); }
    // c v for every lane v, with the nibble tables lo and hi of the constant c.
    RUX_LANES16 V mulTable(V v, V lo, V hi) noexcept {
        const V nibble = _mm_set1_epi8(0x0F);
        return _mm_xor_si128(_mm_shuffle_epi8(lo, _mm_and_si128(v, nibble)),
                             _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(v, 4), nibble)));
    }
    // acc + b in the lanes whose top bit is set in a, acc in the others.
    RUX_LANES16 V addIfTop(V acc, V a, V b) noexcept { return bxor(acc, ifTop(a, b)); }
};

struct RsLanes32 {
    using V = __m256i;
    static constexpr int32_t kWidth = 32;
    static constexpr size_t kBytes = 32;

    // p aligned to 32 bytes.
    RUX_LANES32 V load(const uint8_t* p) noexcept { return _mm256_load_si256(reinterpret_cast<const V*>(p)); }
    RUX_LANES32 V loadu(const uint8_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    RUX_LANES32 void store(uint8_t* p, V a) noexcept { _mm256_store_si256(reinterpret_cast<V*>(p), a); }
    RUX_LANES32 void storeu(uint8_t* p, V a) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), a); }
    RUX_LANES32 V zero() noexcept { return _mm256_setzero_si256(); }
    RUX_LANES32 V set1(uint8_t c) noexcept { return _mm256_set1_epi8(static_cast<char>(c)); }
    RUX_LANES32 V bxor(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    RUX_LANES32 V band(V a, V b) noexcept { return _mm256_and_si256(a, b); }
    RUX_LANES32 V shl1(V a) noexcept { return _mm256_add_epi8(a, a); }
    RUX_LANES32 V eq(V a, V b) noexcept { return _mm256_cmpeq_epi8(a, b); }
    RUX_LANES32 uint32_t movemask(V a) noexcept { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
    RUX_LANES32 uint32_t zeroLanes(V a) noexcept { return movemask(eq(a, zero())); }
    RUX_LANES32 V ifTop(V a, V b) noexcept { return _mm256_blendv_epi8(zero(), b, a); }
    RUX_LANES32 V table(const uint8_t* p) noexcept {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    RUX_LANES32 V mulTable(V v, V lo, V hi) noexcept {
        const V nibble = _mm256_set1_epi8(0x0F);
        return _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(v, nibble)),
                                _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
    }
    // acc + b in the lanes whose top bit is set in a, acc in the others.
    RUX_LANES32 V addIfTop(V acc, V a, V b) noexcept { return _mm256_blendv_epi8(acc, bxor(acc, b), a); }
};

// The operations built from the lane type's own, for the kernel bodies (compiled with
// their RUX_KERNEL_TARGET).
#ifdef RUX_KERNEL_TARGET

// a x in every lane for a field of degree m: each lane shifted up, the field polynomial's
// low bits added where the top bit x^(m-1) was set; top = x^(m-1), mask = the bits of an
// element, low = the field polynomial without x^m, in every lane.
template <typename L>
RUX_KERNEL_TARGET inline typename L::V rsLanesTimesX(typename L::V a, typename L::V top, typename L::V mask,
                                                     typename L::V low) noexcept {
    return L::bxor(L::band(L::shl1(a), mask), L::band(L::eq(L::band(a, top), top), low));
}

// v x lane by lane for the lanes' own points x, px[b] = x 2^b: the sum of px[b] over the
// bits b set in v, from the top bit down. Bits of v at or above m must be zero for a field
// of degree m; then px[b] for those b are never used.
template <typename L>
RUX_KERNEL_TARGET inline typename L::V rsLanesMul(typename L::V v, const typename L::V* px) noexcept {
    typename L::V acc = L::ifTop(v, px[7]);
    for (int32_t b = 6; b >= 0; --b) {
        v = L::shl1(v);
        acc = L::addIfTop(acc, v, px[b]);
    }
    return acc;
}

#endif

}  // namespace
}  // namespace rux

#undef RUX_LANES16
#undef RUX_LANES32
