// The public header on its own, compiled as C++ (C++11 ... C++20) with strict warnings: C
// linkage, a second inclusion, function pointers of the documented type and calling
// convention, and the status values usable in constant expressions.
#include "ruxdi.h"
#include "ruxdi.h"

namespace {

static_assert(ruxStatusOk == 0, "success is zero");
static_assert(ruxStatusNullPointer < 0 && ruxStatusContextMismatch < 0, "failures are negative");
static_assert(sizeof(RuxStatus) == 4, "statuses are 32-bit");

extern "C" {
typedef RuxStatus(RUXDI_CALL* PowFn)(uint8_t, int32_t, uint8_t*, const RuxsGFContext_8u*);
}

}  // namespace

int ruxdiHeaderAlone();

int ruxdiHeaderAlone() {
    PowFn pow = ruxsGFPow_8u;
    const RuxLibraryVersion* (RUXDI_CALL * version)(void) = ruxdiGetLibVersion;
    RuxsGFContext_8u* field = nullptr;
    return (pow != nullptr) + (version != nullptr) + (field == nullptr);
}
