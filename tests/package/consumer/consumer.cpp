// Uses the installed library from C++: a field of 16 elements, a short Reed-Solomon code
// corrected by the extended-Euclid decoder with errors and erasures, then the same through
// the installed C++ header ruxdi.hpp. Exit status 0 on success.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ruxdi.h"
#include "ruxdi.hpp"

namespace {

bool ok(RuxStatus s) { return s == ruxStatusOk; }

// 8-byte aligned storage for a block of the given size.
std::vector<uint64_t> block(int32_t bytes) {
    return std::vector<uint64_t>(static_cast<size_t>(bytes + 7) / 8);
}

template <typename T>
T* as(std::vector<uint64_t>& storage) {
    return reinterpret_cast<T*>(storage.data());
}

int fail(const char* what) {
    std::fprintf(stderr, "consumer_cpp: failed: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    const uint8_t poly13[5] = {1, 1, 0, 0, 1};  // x^4 + x + 1
    int32_t size = 0;
    if (!ok(ruxsGFGetSize_8u(4, &size))) return fail("field size");
    auto fieldStore = block(size);
    auto* field = as<RuxsGFContext_8u>(fieldStore);
    if (!ok(ruxsGFInit_8u(4, poly13, field))) return fail("field init");

    // RS(15, 7): 8 parity symbols, so 2 errors and 4 erasures are within capacity.
    if (!ok(ruxsRSEncodeGetSize_8u(15, 7, &size))) return fail("encoder size");
    auto encStore = block(size);
    auto* enc = as<RuxsRSEncodeContext_8u>(encStore);
    if (!ok(ruxsRSEncodeInit_8u(15, 7, field, 2, enc))) return fail("encoder init");
    if (!ok(ruxsRSEncodeGetBufferSize_8u(enc, &size))) return fail("encoder buffer size");
    std::vector<uint8_t> encBuffer(static_cast<size_t>(size));
    const uint8_t message[7] = {1, 2, 3, 4, 5, 6, 7};
    uint8_t sent[15] = {};
    if (!ok(ruxsRSEncode_8u(message, sent, enc, encBuffer.data()))) return fail("encode");

    if (!ok(ruxsRSDecodeGetSize_8u(15, 7, &size))) return fail("decoder size");
    auto decStore = block(size);
    auto* dec = as<RuxsRSDecodeContext_8u>(decStore);
    if (!ok(ruxsRSDecodeInit_8u(15, 7, field, 2, dec))) return fail("decoder init");
    if (!ok(ruxsRSDecodeEEGetBufferSize_8u(dec, &size))) return fail("decoder buffer size");
    std::vector<uint8_t> decBuffer(static_cast<size_t>(size));

    uint8_t received[15];
    std::memcpy(received, sent, sizeof sent);
    const int32_t erasures[4] = {0, 5, 9, 14};
    for (int32_t p : erasures) received[p] = 0;
    received[2] ^= 0x9;
    received[11] ^= 0x3;
    if (!ok(ruxsRSDecodeEE_8u(erasures, 4, received, dec, decBuffer.data()))) return fail("decode");
    if (std::memcmp(received, sent, sizeof sent) != 0) return fail("decoded word differs");

    const ruxdi::Codec codec(ruxdi::Field(4, 0x13), 15, 7, 2);
    const std::vector<uint8_t> encoded = codec.encode(message, sizeof message);
    if (encoded.size() != 15 || std::memcmp(encoded.data(), sent, sizeof sent) != 0) return fail("ruxdi.hpp encode");
    std::vector<uint8_t> damaged = encoded;
    damaged[2] ^= 0x9;
    const ruxdi::Codec::Decoded decoded = codec.decode(damaged.data(), damaged.size());
    if (decoded.message != std::vector<uint8_t>(message, message + 7) || decoded.positions != std::vector<size_t>{2})
        return fail("ruxdi.hpp decode");

    std::printf("consumer_cpp: %s: ok\n", ruxdiGetLibVersion()->fileName);
    return 0;
}
