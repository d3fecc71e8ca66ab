/* Shards a file's bytes (the file named on the command line, by default this program
 * itself) into 10 data shards, adds 4 parity shards with RS(14, 10) over GF(2^8), loses 4
 * shards (two of data, two of parity), rebuilds them and puts the file's bytes back
 * together. Exit status 0 when every rebuilt shard and the file's bytes equal the
 * originals. */
#include <string.h>

#include "job_blocks.h"

enum { N = 14, K = 10 };

/* The whole file in memory; *size receives its length. */
static uint8_t* readFile(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    if (f == NULL) return NULL;
    size_t cap = 1 << 16, len = 0, got;
    uint8_t* bytes = malloc(cap);
    while (bytes != NULL && (got = fread(bytes + len, 1, cap - len, f)) > 0) {
        len += got;
        if (len == cap) bytes = realloc(bytes, cap *= 2);
    }
    fclose(f);
    *size = len;
    return bytes;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : argv[0];
    size_t fileSize = 0;
    uint8_t* file = readFile(path, &fileSize);
    if (file == NULL || fileSize == 0) {
        fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    RuxsGFContext_8u* field = makeField(8, 0x11D);
    RuxsRSEncodeContext_8u* encoder = makeEncoder(field, N, K, 1);
    RuxsRSDecodeContext_8u* decoder = makeDecoder(field, N, K, 1);

    /* Shard i holds bytes i * len ... (i + 1) * len - 1 of the file, the last padded with 0. */
    const size_t len = (fileSize + K - 1) / K;
    uint8_t* stripe = calloc(N, len);
    uint8_t* original = malloc(N * len);
    uint8_t* shards[N];
    if (stripe == NULL || original == NULL) return 1;
    memcpy(stripe, file, fileSize);
    for (int i = 0; i < N; ++i) shards[i] = stripe + (size_t)i * len;

    int32_t size = 0;
    CHECK(ruxsRSEncodeShardsGetBufferSize_8u(encoder, &size));
    uint8_t* buffer = blockOf(size);
    CHECK(ruxsRSEncodeShards_8u((const uint8_t* const*)shards, shards + K, (int32_t)len, encoder, buffer));
    free(buffer);
    memcpy(original, stripe, N * len);
    printf("%s: %lu bytes in %d data shards of %lu bytes, %d parity shards\n", path,
           (unsigned long)fileSize, K, (unsigned long)len, N - K);

    const int32_t lost[4] = {1, 7, 10, 13};
    for (int i = 0; i < 4; ++i) memset(shards[lost[i]], 0xEE, len);
    int32_t badCount = 0, firstBad = 0;
    CHECK(ruxsRSRebuildShardsGetBufferSize_8u(decoder, &size));
    buffer = blockOf(size);
    CHECK(ruxsRSRebuildShards_8u(lost, 4, shards, (int32_t)len, &badCount, &firstBad, decoder, buffer));
    free(buffer);

    const int good = memcmp(stripe, original, N * len) == 0 && memcmp(stripe, file, fileSize) == 0;
    printf("lost shards 1, 7, 10, 13; rebuilt: %s\n", good ? "every byte equal" : "DIFFERS");
    free(original);
    free(stripe);
    free(file);
    free(decoder);
    free(encoder);
    free(field);
    return good ? 0 : 1;
}
