// Root search of a locator, SSSE3 version: 16 points at a time in RsLanes16 (the body is
// rs_root_search_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("ssse3")))
#include "rs/kernels/rs_root_search_simd.h"

namespace rux {

int32_t rsRootSearch_ssse3(const uint8_t* lam, int32_t degree, const RsFastField& ff, uint8_t* indices) noexcept {
    return rootSearchSimd<RsLanes16>(lam, degree, ff, indices);
}

}  // namespace rux
#endif
