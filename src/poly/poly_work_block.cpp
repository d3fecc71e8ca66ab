// The one place in ruxdi that calls the core library's allocator.
#include "poly/poly_work_block.h"

#include "ruxcore.h"

namespace rux {

void releaseBlock(void* block) noexcept {
    if (block != nullptr) ruxFree(block);
}

RuxsPolyGF_8u* acquireWorkPoly(int64_t maxDegree) noexcept {
    if (maxDegree < 0 || maxDegree > kPolyMaxDegree) return nullptr;
    const int32_t d = static_cast<int32_t>(maxDegree);
    int32_t size = 0;
    if (ruxsPolyGFGetSize_8u(d, &size) != ruxStatusOk) return nullptr;
    auto* block = static_cast<RuxsPolyGF_8u*>(ruxMalloc(size));
    if (block == nullptr) return nullptr;
    // Cannot fail: BinaryField carries the field tag and d is a valid maximal degree.
    (void)ruxsPolyGFInit_8u(&BinaryField, d, block);
    return block;
}

}  // namespace rux
