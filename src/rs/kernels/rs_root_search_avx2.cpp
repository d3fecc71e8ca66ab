// Root search of a locator, AVX2 version: 32 points at a time in RsLanes32 (the body is
// rs_root_search_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx2")))
#include "rs/kernels/rs_root_search_simd.h"

namespace rux {

int32_t rsRootSearch_avx2(const uint8_t* lam, int32_t degree, const RsFastField& ff, uint8_t* indices) noexcept {
    return rootSearchSimd<RsLanes32>(lam, degree, ff, indices);
}

}  // namespace rux
#endif
