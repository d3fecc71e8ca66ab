// The NEON lane type: 16 lanes in one 128-bit Advanced SIMD register (the interface is
// rs_lanes.h). The nibble lookups are vqtbl1q_u8, which gives 0 for an index of 16 or
// more where pshufb looks at the index's top bit only; the kernels' indices are nibbles,
// so both give the same lanes. NEON has no movemask: zeroLanes weighs each lane's
// comparison result by its bit and adds up each half.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#define RUX_NEON_OP __attribute__((always_inline)) static inline

namespace rux {
namespace {

struct RsLanesNeon {
    using V = uint8x16_t;
    using Mask = uint32_t;
    static constexpr int32_t kWidth = 16;

    // NEON loads and stores take any address; the aligned ones are the same instructions.
    RUX_NEON_OP V load(const uint8_t* p) noexcept { return vld1q_u8(p); }
    RUX_NEON_OP V loadu(const uint8_t* p) noexcept { return vld1q_u8(p); }
    RUX_NEON_OP void store(uint8_t* p, V a) noexcept { vst1q_u8(p, a); }
    RUX_NEON_OP void storeu(uint8_t* p, V a) noexcept { vst1q_u8(p, a); }
    RUX_NEON_OP V zero() noexcept { return vdupq_n_u8(0); }
    RUX_NEON_OP V set1(uint8_t c) noexcept { return vdupq_n_u8(c); }
    RUX_NEON_OP V bxor(V a, V b) noexcept { return veorq_u8(a, b); }
    RUX_NEON_OP V band(V a, V b) noexcept { return vandq_u8(a, b); }
    RUX_NEON_OP V bor(V a, V b) noexcept { return vorrq_u8(a, b); }
    RUX_NEON_OP V shl1(V a) noexcept { return vshlq_n_u8(a, 1); }
    RUX_NEON_OP V lowNibbles(V a) noexcept { return vandq_u8(a, vdupq_n_u8(0x0F)); }
    RUX_NEON_OP V highNibbles(V a) noexcept { return vshrq_n_u8(a, 4); }
    RUX_NEON_OP V eq(V a, V b) noexcept { return vceqq_u8(a, b); }
    RUX_NEON_OP V ifTop(V a, V b) noexcept { return vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(a)), b); }
    RUX_NEON_OP V addIfTop(V acc, V a, V b) noexcept { return veorq_u8(acc, ifTop(a, b)); }
    RUX_NEON_OP Mask zeroLanes(V a) noexcept {
        const V weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const V bits = vandq_u8(vceqzq_u8(a), weights);
        return static_cast<Mask>(vaddv_u8(vget_low_u8(bits))) |
               (static_cast<Mask>(vaddv_u8(vget_high_u8(bits))) << 8);
    }
    RUX_NEON_OP bool allZero(V a) noexcept { return vmaxvq_u8(a) == 0; }
    RUX_NEON_OP V table(const uint8_t* p) noexcept { return vld1q_u8(p); }
    RUX_NEON_OP V spread(V t) noexcept { return t; }
    RUX_NEON_OP V lookup(V t, V idx) noexcept { return vqtbl1q_u8(t, idx); }
    template <int K>
    RUX_NEON_OP V alignDown(V lo, V hi) noexcept { return vextq_u8(lo, hi, K); }
    template <int I>
    RUX_NEON_OP uint32_t word32(V a) noexcept { return vgetq_lane_u32(vreinterpretq_u32_u8(a), I); }
};

}  // namespace
}  // namespace rux

#undef RUX_NEON_OP
