// Shard multiply-accumulate, AVX2 version (the body is rs_shard_dot_simd.h).
#include "rs/kernels/rs_shard_dot.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx2")))
#include "rs/kernels/rs_shard_dot_simd.h"

namespace rux {

RUX_KERNEL_TARGET void rsShardDot_avx2(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept {
    rsShardDotSimd<ShardVec32>(job, offset, count, mask);
}

}  // namespace rux
#endif
