/* The public header on its own, compiled as C (C99 and C11) with strict warnings: it must
 * bring everything it uses, survive a second inclusion, and declare functions whose
 * addresses fit pointers of the documented type and calling convention. */
#include "ruxdi.h"
#include "ruxdi.h"

int ruxdiHeaderAlone(void);

int ruxdiHeaderAlone(void) {
    const RuxLibraryVersion* (RUXDI_CALL *version)(void) = ruxdiGetLibVersion;
    RuxStatus (RUXDI_CALL *mul)(uint8_t, uint8_t, uint8_t*, const RuxsGFContext_8u*) = ruxsGFMul_8u;
    RuxStatus (RUXDI_CALL *decode)(const int32_t*, int32_t, uint8_t*,
                                   const RuxsRSDecodeContext_8u*, uint8_t*) = ruxsRSDecodeBM_8u;
    RuxStatus statuses[] = {ruxStatusOk,           ruxStatusNoMemory,      ruxStatusBadArgument,
                            ruxStatusDecodeFailure, ruxStatusOutOfRange,   ruxStatusNullPointer,
                            ruxStatusDivideByZero,  ruxStatusCapacityTooSmall,
                            ruxStatusContextMismatch, ruxStatusNegativeShift};
    RuxsPolyGF_8u* poly = 0;
    RuxsRSEncodeContext_8u* encoder = 0;
    int sum = 0;
    unsigned i;
    for (i = 0; i < sizeof statuses / sizeof statuses[0]; ++i) sum += statuses[i];
    return sum + (version != 0) + (mul != 0) + (decode != 0) + (poly == 0) + (encoder == 0);
}
