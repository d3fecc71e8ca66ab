// The AVX2 kernels: every kernel body over RsLanesAvx2.
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx2")))
#include "rs/kernels/rs_lanes_avx2.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsAvx2 = RsKernelsOver<RsLanesAvx2>::table("avx2");
}  // namespace rux
#endif
