/* Protects a message with RS(255, 223) over GF(2^8): 32 parity bytes, enough to repair 16
 * bytes damaged at unknown places. Damages 16 bytes and decodes. Exit status 0 when the
 * message came back intact. */
#include <string.h>

#include "job_blocks.h"

enum { N = 255, K = 223 };

int main(void) {
    RuxsGFContext_8u* field = makeField(8, 0x11D); /* x^8 + x^4 + x^3 + x^2 + 1 */
    RuxsRSEncodeContext_8u* encoder = makeEncoder(field, N, K, 2);
    RuxsRSDecodeContext_8u* decoder = makeDecoder(field, N, K, 2);

    uint8_t message[K] = {0};
    const char text[] = "A message worth keeping, padded with zeros to the 223 bytes of a codeword.";
    memcpy(message, text, sizeof text);

    int32_t size = 0;
    CHECK(ruxsRSEncodeGetBufferSize_8u(encoder, &size));
    uint8_t* buffer = blockOf(size);
    uint8_t codeword[N];
    CHECK(ruxsRSEncode_8u(message, codeword, encoder, buffer));
    free(buffer);
    printf("protected %d message bytes with %d parity bytes\n", K, N - K);

    for (int i = 0; i < 16; ++i) codeword[i * 15] ^= 0xA5; /* 16 errors, data and parity */
    CHECK(ruxsRSDecodeBMGetBufferSize_8u(decoder, &size));
    buffer = blockOf(size);
    CHECK(ruxsRSDecodeBM_8u(NULL, 0, codeword, decoder, buffer));
    free(buffer);

    const int intact = memcmp(codeword, message, K) == 0;
    printf("16 damaged bytes decoded: \"%s\" %s\n", (const char*)codeword, intact ? "intact" : "DIFFERS");
    free(decoder);
    free(encoder);
    free(field);
    return intact ? 0 : 1;
}
