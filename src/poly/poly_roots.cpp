// Nonzero roots by trial: every element 1 ... q-1 in increasing order, each evaluated by
// Horner's rule from the stored degree d, stopping once d roots are known. The element 0
// is never tried; a repeated root is reported once.
#include "poly/poly_kernels.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFRoots_8u(const RuxsPolyGF_8u* poly, uint8_t* roots,
                                                   int32_t* rootCount) {
    RUX_RETURN_IF(poly == nullptr || roots == nullptr || rootCount == nullptr,
                  ruxStatusNullPointer);
    RUX_CHECK_TAG(poly, rux::kTagPoly);
    const RuxsGFContext_8u* f = poly->field;
    RUX_RETURN_IF(!rux::polyAllElements(f, poly), ruxStatusOutOfRange);

    const int32_t d = poly->degree;
    int32_t found = 0;
    for (int32_t j = 1; j < f->q && found < d; ++j) {
        const uint8_t x = static_cast<uint8_t>(j);
        if (rux::polyHorner(f, poly->coeffs, d, x) == 0) roots[found++] = x;
    }
    *rootCount = found;
    return ruxStatusOk;
}
