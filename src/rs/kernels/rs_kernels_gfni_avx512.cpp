// The GFNI kernels of AVX-512's width: every kernel body over RsLanesGfniAvx512.
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,gfni")))
#include "rs/kernels/rs_lanes_gfni.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsGfniAvx512 = RsKernelsOver<RsLanesGfniAvx512>::table("gfni_avx512");
}  // namespace rux
#endif
