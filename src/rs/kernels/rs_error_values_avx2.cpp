// Forney's error values, AVX2 version: 32 indices at a time in RsLanes32 (the body is
// rs_error_values_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx2")))
#include "rs/kernels/rs_error_values_simd.h"

namespace rux {

int32_t rsErrorValues_avx2(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                           int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                           const RsFastField& ff, uint8_t* values) noexcept {
    return errorValuesSimd<RsLanes32>(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
}

}  // namespace rux
#endif
