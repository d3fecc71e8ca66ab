// The benchmark peer: Debian's libfec general-purpose Reed-Solomon codec for 8-bit
// symbols, set up for the same code as a ruxbench::Codec (same field polynomial, first
// root alpha^fcr, consecutive roots, shortened by padding).
//
// Both codecs lay a codeword out the same way (message first, byte 0 the coefficient of
// the highest power, then the parity), so the same arrays and the same erasure positions
// serve both. libfec writes the found positions back into the erasure array, which
// therefore needs room for n - k entries and is refilled before every call.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <fec.h>
}

#include "bench_support.h"

namespace ruxbench {

class LibfecCodec {
public:
    explicit LibfecCodec(const Codec& ours)
        : n_(ours.code().n), k_(ours.code().k), pad_((1 << ours.code().m) - 1 - ours.code().n) {
        rs_ = init_rs_char(ours.code().m, ours.code().poly, ours.firstRootLog(), 1, n_ - k_,
                           pad_);
        if (rs_ == nullptr) die("libfec init_rs_char failed for " + ours.code().name);
    }
    ~LibfecCodec() { free_rs_char(rs_); }
    LibfecCodec(const LibfecCodec&) = delete;
    LibfecCodec& operator=(const LibfecCodec&) = delete;

    int32_t n() const { return n_; }
    int32_t k() const { return k_; }

    // codeword[0 ... k-1] must hold the message; writes the parity after it.
    void encode(uint8_t* codeword) const { encode_rs_char(rs_, codeword, codeword + k_); }

    // Decodes in place; `scratch` (n - k ints) receives the erasure positions first.
    // Returns the number of corrected symbols, or -1.
    int decode(uint8_t* word, const int32_t* erasures, int32_t count, int* scratch) const {
        for (int32_t i = 0; i < count; ++i) scratch[i] = erasures[i];
        return decode_rs_char(rs_, word, count > 0 ? scratch : nullptr, count);
    }

private:
    int32_t n_, k_, pad_;
    void* rs_ = nullptr;
};

}  // namespace ruxbench
