// The AVX-512 kernels (AVX-512BW and VL): every kernel body over RsLanesAvx512.
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
#include "rs/kernels/rs_lanes_avx512.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsAvx512 = RsKernelsOver<RsLanesAvx512>::table("avx512");
}  // namespace rux
#endif
