/* Decodes a word with errors (places unknown) and erasures (places known) by both decoders
 * and prints where each corrected it: the changed bytes and the erasures, ascending. One
 * erased byte is left right; it is reported all the same. RS(15, 7) over GF(2^4): 8 parity
 * bytes, 2 errors + 4 erasures (2 * 2 + 4 = 8) within reach. Exit status 0 when both
 * decoders restore the word and report the expected positions. */
#include <string.h>

#include "job_blocks.h"

enum { N = 15, K = 7 };

int main(void) {
    RuxsGFContext_8u* field = makeField(4, 0x13); /* x^4 + x + 1 */
    RuxsRSEncodeContext_8u* encoder = makeEncoder(field, N, K, 2);
    RuxsRSDecodeContext_8u* decoder = makeDecoder(field, N, K, 2);

    const uint8_t message[K] = {1, 2, 3, 4, 5, 6, 7};
    uint8_t sent[N];
    uint8_t buffer[6 * N]; /* more than either decoder's query asks for RS(15, 7) */
    CHECK(ruxsRSEncode_8u(message, sent, encoder, buffer));

    uint8_t received[N];
    memcpy(received, sent, N);
    received[2] ^= 9;  /* errors */
    received[11] ^= 3;
    const int32_t erasures[4] = {14, 0, 5, 9};
    received[0] = 0;   /* erased bytes 0, 5 and 14 changed, 9 left right */
    received[5] ^= 1;
    received[14] ^= 7;
    const int32_t expected[6] = {0, 2, 5, 9, 11, 14};

    int good = 1;
    for (int euclid = 0; euclid <= 1; ++euclid) {
        uint8_t word[N];
        memcpy(word, received, N);
        int32_t positions[N - K];
        int32_t count = 0;
        CHECK(euclid ? ruxsRSDecodeEEPositions_8u(erasures, 4, word, positions, &count, decoder, buffer)
                     : ruxsRSDecodeBMPositions_8u(erasures, 4, word, positions, &count, decoder, buffer));
        printf("%s: %d errata at", euclid ? "extended Euclid" : "Berlekamp-Massey", (int)count);
        for (int32_t i = 0; i < count; ++i) printf(" %d", (int)positions[i]);
        printf("\n");
        good = good && memcmp(word, sent, N) == 0 && count == 6 &&
               memcmp(positions, expected, sizeof expected) == 0;
    }
    printf("%s\n", good ? "both restored the word" : "UNEXPECTED RESULT");
    free(decoder);
    free(encoder);
    free(field);
    return good ? 0 : 1;
}
