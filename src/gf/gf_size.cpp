// Size of a field context: the header plus the exponent and logarithm tables.
#include "gf/gf_context.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFGetSize_8u(int32_t m, int32_t* size) {
    RUX_RETURN_IF(size == nullptr, ruxStatusNullPointer);
    RUX_RETURN_IF(m < 1 || m > 8, ruxStatusOutOfRange);
    *size = rux::gfContextSize(m);
    return ruxStatusOk;
}
