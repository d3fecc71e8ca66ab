// The polynomial object: sizing, initialisation, storing the caller's coefficients or
// degree, reporting its parts, and copying.
#include <cstring>

#include "poly/poly_object.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFGetSize_8u(int32_t d, int32_t* size) {
    RUX_RETURN_IF(size == nullptr, ruxStatusNullPointer);
    RUX_RETURN_IF(d < 0 || d > rux::kPolyMaxDegree, ruxStatusBadArgument);
    *size = rux::polySize(d);
    return ruxStatusOk;
}

// The maximum degree is checked before the field's tag, so a bad degree is reported
// whatever the field block holds.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFInit_8u(const RuxsGFContext_8u* field, int32_t d,
                                                  RuxsPolyGF_8u* poly) {
    RUX_RETURN_IF(field == nullptr || poly == nullptr, ruxStatusNullPointer);
    RUX_RETURN_IF(d < 0 || d > rux::kPolyMaxDegree, ruxStatusBadArgument);
    RUX_CHECK_TAG(field, rux::kTagField);
    uint8_t* storage = reinterpret_cast<uint8_t*>(poly) + rux::kPolyHeaderSize;
    rux::polyLayOver(poly, field, storage, d + 1);
    storage[0] = 0;
    return ruxStatusOk;
}
