/* The C side of the Python benchmark: RSCodec's work on a whole buffer done through the C API
 * in one call (chunks of k message bytes, the last one shorter and zero-padded in front,
 * each stored as message then parity), so that Python's call costs nothing per chunk. */
#include <ruxdi.h>

#include <stdint.h>
#include <string.h>

/* Encodes len bytes of data into out (len + nsym per chunk); 0 or the first failing status. */
int32_t rs_encode_all(const uint8_t* data, int64_t len, uint8_t* out, const RuxsRSEncodeContext_8u* enc,
                      int32_t n, int32_t k, uint8_t* buffer) {
    uint8_t msg[255], word[255];
    int64_t o = 0;
    for (int64_t at = 0; at < len; at += k) {
        const int32_t l = (int32_t)(len - at < k ? len - at : k), pad = k - l;
        memset(msg, 0, (size_t)pad);
        memcpy(msg + pad, data + at, (size_t)l);
        const RuxStatus s = ruxsRSEncode_8u(msg, word, enc, buffer);
        if (s != ruxStatusOk) return s;
        memcpy(out + o, word + pad, (size_t)(n - pad));
        o += n - pad;
    }
    return 0;
}

/* Decodes len bytes of encoded data (Berlekamp-Massey), the messages to message and the
 * corrected chunks to out, with the errata positions of each chunk when positions is set
 * (as RSCodec.decode reports them); 0 or the first failing status. */
int32_t rs_decode_all(const uint8_t* data, int64_t len, uint8_t* message, uint8_t* out,
                      const RuxsRSDecodeContext_8u* dec, int32_t n, int32_t k, uint8_t* buffer,
                      int32_t positions) {
    uint8_t word[255];
    int32_t pos[255], count = 0;
    int64_t m = 0;
    for (int64_t at = 0; at < len; at += n) {
        const int32_t l = (int32_t)(len - at < n ? len - at : n), pad = n - l;
        memset(word, 0, (size_t)pad);
        memcpy(word + pad, data + at, (size_t)l);
        const RuxStatus s = positions ? ruxsRSDecodeBMPositions_8u(NULL, 0, word, pos, &count, dec, buffer)
                                      : ruxsRSDecodeBM_8u(NULL, 0, word, dec, buffer);
        if (s != ruxStatusOk) return s;
        memcpy(out + at, word + pad, (size_t)l);
        memcpy(message + m, word + pad, (size_t)(k - pad));
        m += k - pad;
    }
    return 0;
}
