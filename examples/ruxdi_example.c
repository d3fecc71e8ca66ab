/*
 * A walk through the library's typical use, with the public header only:
 *
 *   1. build the field GF(2^8) from x^8 + x^4 + x^3 + x^2 + 1;
 *   2. build an RS(255, 223) encoder with root element 2 and encode a message;
 *   3. damage the codeword: some bytes changed at places the receiver does not know
 *      (errors), some at places it does know (erasures);
 *   4. build the matching decoder and decode the damaged word with both decoders,
 *      Berlekamp-Massey and extended Euclid;
 *   5. report whether each restored the codeword that was sent.
 *
 * The code corrects nu errors and e erasures whenever 2 nu + e <= n - k = 32; this example
 * uses 10 errors and 8 erasures (2 * 10 + 8 = 28). Exit status 0 when both decoders
 * restored the sent codeword.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ruxdi.h"

enum { N = 255, K = 223, ERRORS = 10, ERASURES = 8 };

static const char* statusName(RuxStatus s) {
    switch (s) {
        case ruxStatusOk: return "ruxStatusOk";
        case ruxStatusNoMemory: return "ruxStatusNoMemory";
        case ruxStatusBadArgument: return "ruxStatusBadArgument";
        case ruxStatusDecodeFailure: return "ruxStatusDecodeFailure";
        case ruxStatusOutOfRange: return "ruxStatusOutOfRange";
        case ruxStatusNullPointer: return "ruxStatusNullPointer";
        case ruxStatusDivideByZero: return "ruxStatusDivideByZero";
        case ruxStatusCapacityTooSmall: return "ruxStatusCapacityTooSmall";
        case ruxStatusContextMismatch: return "ruxStatusContextMismatch";
        case ruxStatusNegativeShift: return "ruxStatusNegativeShift";
        default: return "unknown status";
    }
}

/* Reports a failed call and tells main to stop. */
static int failed(const char* what, RuxStatus s) {
    if (s == ruxStatusOk) return 0;
    printf("%s failed: %s (%d)\n", what, statusName(s), (int)s);
    return 1;
}

/* Allocates a block or buffer of the size its size function reported. */
static void* allocate(int32_t size) { return malloc((size_t)size); }

/* Counts the positions where two words differ. */
static int differences(const uint8_t* a, const uint8_t* b, int n) {
    int d = 0;
    for (int i = 0; i < n; ++i) d += a[i] != b[i];
    return d;
}

/* Decodes a copy of the received word with one decoder and compares it with the sent
 * codeword. Returns 1 when the sent codeword came back. */
static int decodeWith(const char* name, int useBM, const int32_t* erasures, int32_t count,
                      const uint8_t* received, const uint8_t* sent,
                      const RuxsRSDecodeContext_8u* decoder) {
    uint8_t word[N];
    int32_t size = 0;
    RuxStatus s = useBM ? ruxsRSDecodeBMGetBufferSize_8u(decoder, &size)
                        : ruxsRSDecodeEEGetBufferSize_8u(decoder, &size);
    if (failed("work-buffer size query", s)) return 0;
    uint8_t* buffer = allocate(size);
    if (buffer == NULL) return 0;

    memcpy(word, received, N);
    s = useBM ? ruxsRSDecodeBM_8u(erasures, count, word, decoder, buffer)
              : ruxsRSDecodeEE_8u(erasures, count, word, decoder, buffer);
    free(buffer);

    int changed = differences(word, received, N);
    int left = differences(word, sent, N);
    printf("%s (work buffer %d bytes): %s; changed %d bytes, %d still differ from the sent "
           "codeword; message \"%.24s...\"\n",
           name, (int)size, statusName(s), changed, left, (const char*)word);
    return s == ruxStatusOk && left == 0;
}

int main(void) {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    printf("ruxdi %s (%s)\n\n", v->versionText, v->fileName);

    /* 1. The field: coefficient i is that of x^i in x^8 + x^4 + x^3 + x^2 + 1. */
    static const uint8_t fieldPoly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    int32_t size = 0;
    if (failed("ruxsGFGetSize_8u", ruxsGFGetSize_8u(8, &size))) return 1;
    RuxsGFContext_8u* field = allocate(size);
    if (field == NULL) return 1;
    if (failed("ruxsGFInit_8u", ruxsGFInit_8u(8, fieldPoly, field))) return 1;
    uint8_t alpha = 0;
    if (failed("ruxsGFExpAlpha_8u", ruxsGFExpAlpha_8u(1, &alpha, field))) return 1;
    printf("Field GF(2^8) from x^8 + x^4 + x^3 + x^2 + 1: %d-byte context, primitive "
           "element %u\n",
           (int)size, alpha);

    /* 2. The encoder and the message. Root element 2 gives the roots 2, 2a, ..., 2a^31. */
    const uint8_t rootElement = 2;
    if (failed("ruxsRSEncodeGetSize_8u", ruxsRSEncodeGetSize_8u(N, K, &size))) return 1;
    RuxsRSEncodeContext_8u* encoder = allocate(size);
    if (encoder == NULL) return 1;
    if (failed("ruxsRSEncodeInit_8u", ruxsRSEncodeInit_8u(N, K, field, rootElement, encoder)))
        return 1;
    printf("RS(%d, %d) encoder with root element %u: %d-byte context\n", N, K, rootElement,
           (int)size);

    uint8_t message[K];
    static const char text[] = "Reed-Solomon codes add n - k parity symbols to a message. ";
    for (int i = 0; i < K; ++i) message[i] = (uint8_t)text[i % (int)(sizeof text - 1)];

    if (failed("ruxsRSEncodeGetBufferSize_8u", ruxsRSEncodeGetBufferSize_8u(encoder, &size)))
        return 1;
    uint8_t* encodeBuffer = allocate(size);
    if (encodeBuffer == NULL) return 1;
    uint8_t sent[N];
    if (failed("ruxsRSEncode_8u", ruxsRSEncode_8u(message, sent, encoder, encodeBuffer)))
        return 1;
    free(encodeBuffer);
    printf("Encoded %d message bytes (\"%.40s...\") into %d codeword bytes; parity starts "
           "%02X %02X %02X %02X\n\n",
           K, (const char*)message, N, sent[K], sent[K + 1], sent[K + 2], sent[K + 3]);

    /* 3. Damage: errors at places unknown to the receiver, erasures at known places (an
     * erased byte is set to 0 here, as a receiver might do; its value does not matter). */
    static const int errorAt[ERRORS] = {0, 17, 42, 77, 100, 128, 180, 222, 230, 254};
    static const int32_t erasures[ERASURES] = {5, 33, 61, 99, 150, 201, 224, 250};
    uint8_t received[N];
    memcpy(received, sent, N);
    printf("Errors (%d, positions unknown to the decoder):\n", ERRORS);
    for (int i = 0; i < ERRORS; ++i) {
        int p = errorAt[i];
        received[p] = (uint8_t)(received[p] ^ (uint8_t)(0x5A + 13 * i));
        printf("  position %3d: %02X -> %02X\n", p, sent[p], received[p]);
    }
    printf("Erasures (%d, positions given to the decoder):\n", ERASURES);
    for (int i = 0; i < ERASURES; ++i) {
        int p = (int)erasures[i];
        received[p] = 0;
        printf("  position %3d: %02X -> %02X\n", p, sent[p], received[p]);
    }
    printf("The received word differs from the sent codeword in %d bytes (an erased byte may "
           "happen to hold its sent value);\n2 * %d + %d = %d <= n - k = %d: within the "
           "code's capacity.\n\n",
           differences(received, sent, N), ERRORS, ERASURES, 2 * ERRORS + ERASURES, N - K);

    /* 4. The decoder, then both decoders on the same received word. */
    if (failed("ruxsRSDecodeGetSize_8u", ruxsRSDecodeGetSize_8u(N, K, &size))) return 1;
    RuxsRSDecodeContext_8u* decoder = allocate(size);
    if (decoder == NULL) return 1;
    if (failed("ruxsRSDecodeInit_8u", ruxsRSDecodeInit_8u(N, K, field, rootElement, decoder)))
        return 1;
    printf("RS(%d, %d) decoder: %d-byte context\n", N, K, (int)size);

    int bmOk = decodeWith("Berlekamp-Massey", 1, erasures, ERASURES, received, sent, decoder);
    int eeOk = decodeWith("Extended Euclid ", 0, erasures, ERASURES, received, sent, decoder);

    /* 5. The verdict. */
    printf("\nSent codeword restored: Berlekamp-Massey %s, extended Euclid %s.\n",
           bmOk ? "yes" : "NO", eeOk ? "yes" : "NO");

    free(decoder);
    free(encoder);
    free(field);
    return bmOk && eeOk ? 0 : 1;
}
