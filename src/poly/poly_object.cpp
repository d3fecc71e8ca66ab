// The polynomial object: sizing, initialisation, storing the caller's coefficients or
// degree, reporting its parts, and copying.
#include <cstring>

#include "poly/poly_kernels.h"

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

// The caller's bytes are stored as given: not examined, the degree not lowered. memmove
// because the source may be the polynomial's own storage, reached through GetRef.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFSetCoeffs_8u(const uint8_t* coeffs, int32_t d,
                                                       RuxsPolyGF_8u* poly) {
    RUX_RETURN_IF(coeffs == nullptr || poly == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(poly, rux::kTagPoly);
    RUX_RETURN_IF(d < 0 || d >= poly->capacity, ruxStatusBadArgument);
    std::memmove(poly->coeffs, coeffs, static_cast<size_t>(d) + 1);
    poly->degree = d;
    return ruxStatusOk;
}

// Raising the degree zeroes the coefficients it brings into the value, so the value gains
// no stale bytes; lowering leaves the storage alone.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFSetDegree_8u(int32_t d, RuxsPolyGF_8u* poly) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(poly));
    RUX_RETURN_IF(d < 0 || d >= poly->capacity, ruxStatusBadArgument);
    if (d > poly->degree)
        std::memset(poly->coeffs + poly->degree + 1, 0, static_cast<size_t>(d - poly->degree));
    poly->degree = d;
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFGetRef_8u(uint8_t** coeffs, int32_t* degree,
                                                    const RuxsGFContext_8u** field,
                                                    RuxsPolyGF_8u* poly) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(poly));
    if (degree != nullptr) *degree = poly->degree;
    if (coeffs != nullptr) *coeffs = poly->coeffs;
    if (field != nullptr) *field = poly->field;
    return ruxStatusOk;
}

// The destination receives the source normalised, with the source's field. dst may be
// src, which then only has its degree lowered.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFCopy_8u(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(src, dst));
    const int32_t d = rux::lowerDegree(src->coeffs, src->degree);
    RUX_RETURN_IF(d >= dst->capacity, ruxStatusCapacityTooSmall);
    std::memmove(dst->coeffs, src->coeffs, static_cast<size_t>(d) + 1);
    dst->degree = d;
    dst->field = src->field;
    return ruxStatusOk;
}
