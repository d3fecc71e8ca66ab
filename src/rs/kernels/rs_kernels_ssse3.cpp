// The SSSE3 kernels: every kernel body over RsLanesSsse3.
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("ssse3")))
#include "rs/kernels/rs_lanes_ssse3.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsSsse3 = RsKernelsOver<RsLanesSsse3>::table("ssse3");
}  // namespace rux
#endif
