// Reference Reed-Solomon codec from libfec (Debian libfec-dev), an independent
// implementation used only by the tests. When libfec is not available for the build (no
// i686 package) or refuses a code, LibfecCode::ok() is false and callers skip.
#pragma once

#include <cstdint>
#include <vector>

#include "gf/gf_context.h"

namespace reftest {

// True when the test support was built with libfec.
bool libfecAvailable();

// One code in libfec's terms: symbol size m, field polynomial, first consecutive root
// fcr (as a power of x), primitive step 1, nroots = n - k, and pad = 2^m - 1 - n for a
// shortened code. libfec generates its field from x, so it can stand in only for fields
// whose primitive element is 2.
class LibfecCode {
public:
    // The code RS(n, k) over field with first root `root` (an element, as the library
    // takes it): fcr = log_alpha(root).
    LibfecCode(const RuxsGFContext_8u* field, int n, int k, uint8_t root);
    ~LibfecCode();
    LibfecCode(const LibfecCode&) = delete;
    LibfecCode& operator=(const LibfecCode&) = delete;

    bool ok() const { return handle_ != nullptr; }
    int n() const { return n_; }
    int k() const { return k_; }

    // The systematic codeword of msg (k bytes): msg followed by libfec's parity.
    std::vector<uint8_t> encode(const std::vector<uint8_t>& msg) const;

    // Decodes word (n bytes, byte 0 the highest power) in place with the given erasure
    // positions (0 ... n - 1). Returns libfec's result: the number of corrected symbols,
    // or -1 when it finds the word uncorrectable. When located is given it receives the
    // positions libfec reports for the symbols it corrected (the roots of its errata
    // locator, erasures included, in its own order; none for a word whose syndromes are
    // all zero), as many as the result.
    int decode(std::vector<uint8_t>& word, const std::vector<int32_t>& erasures,
               std::vector<int32_t>* located = nullptr) const;

private:
    void* handle_ = nullptr;
    int n_;
    int k_;
};

}  // namespace reftest
