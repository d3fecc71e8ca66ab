// Forney's error values, SSSE3 version: 16 indices at a time in RsLanes16 (the body is
// rs_error_values_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("ssse3")))
#include "rs/kernels/rs_error_values_simd.h"

namespace rux {

int32_t rsErrorValues_ssse3(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                            int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                            const RsFastField& ff, uint8_t* values) noexcept {
    return errorValuesSimd<RsLanes16>(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
}

}  // namespace rux
#endif
