/* What the C jobs share: stopping on a refused call, and the library's blocks made the
 * way the header asks (size query, pointer-aligned memory, init). */
#ifndef JOB_BLOCKS_H
#define JOB_BLOCKS_H

#include <stdio.h>
#include <stdlib.h>

#include "ruxdi.h"

/* Stops the program with exit status 1 when a call does not return ruxStatusOk. */
#define CHECK(call)                                                                \
    do {                                                                           \
        RuxStatus status_ = (call);                                                \
        if (status_ != ruxStatusOk) {                                              \
            fprintf(stderr, "%s failed with status %d\n", #call, (int)status_);    \
            exit(1);                                                               \
        }                                                                          \
    } while (0)

/* size bytes from malloc, which aligns for pointers as every block needs. */
static inline void* blockOf(int32_t size) {
    void* p = malloc((size_t)size);
    if (p == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    return p;
}

/* GF(2^m) from a polynomial given by its bits (bit i the coefficient of x^i). */
static inline RuxsGFContext_8u* makeField(int32_t m, unsigned polynomial) {
    uint8_t coeffs[9] = {0};
    for (int32_t i = 0; i <= m && i < 9; ++i) coeffs[i] = (uint8_t)((polynomial >> i) & 1u);
    int32_t size = 0;
    CHECK(ruxsGFGetSize_8u(m, &size));
    RuxsGFContext_8u* field = blockOf(size);
    CHECK(ruxsGFInit_8u(m, coeffs, field));
    return field;
}

static inline RuxsRSEncodeContext_8u* makeEncoder(const RuxsGFContext_8u* field, int32_t n, int32_t k,
                                                  uint8_t root) {
    int32_t size = 0;
    CHECK(ruxsRSEncodeGetSize_8u(n, k, &size));
    RuxsRSEncodeContext_8u* encoder = blockOf(size);
    CHECK(ruxsRSEncodeInit_8u(n, k, field, root, encoder));
    return encoder;
}

static inline RuxsRSDecodeContext_8u* makeDecoder(const RuxsGFContext_8u* field, int32_t n, int32_t k,
                                                  uint8_t root) {
    int32_t size = 0;
    CHECK(ruxsRSDecodeGetSize_8u(n, k, &size));
    RuxsRSDecodeContext_8u* decoder = blockOf(size);
    CHECK(ruxsRSDecodeInit_8u(n, k, field, root, decoder));
    return decoder;
}

#endif /* JOB_BLOCKS_H */
