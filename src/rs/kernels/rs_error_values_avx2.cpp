// Forney's error values, AVX2 version (see rs_correct_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include "rs/kernels/rs_error_values_simd.h"
#include "rs/kernels/rs_lanes_avx2.h"

namespace rux {

int32_t rsErrorValues_avx2(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                            int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                            const RsFastField& ff, uint8_t* values) noexcept {
    return rsErrorValuesSimd<RsLanes32>(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
}

}  // namespace rux
#endif
