// Field contexts for the fuzz targets, chosen from the input: every irreducible binary
// polynomial of degree m is available, built by the library's own initialisation (which
// the targets check against the reference) in storage the caller owns.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_reference.h"
#include "gf/gf_context.h"
#include "ruxdi.h"

namespace fuzzsupport {

class Field {
public:
    Field(int32_t m, int poly) : m_(m), poly_(poly) {
        int32_t size = 0;
        FUZZ_CHECK(ruxsGFGetSize_8u(m, &size) == ruxStatusOk);
        storage_.assign((static_cast<size_t>(size) + 7) / 8, 0);
        uint8_t coeffs[9] = {};
        for (int32_t i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((poly >> i) & 1);
        FUZZ_CHECK(ruxsGFInit_8u(m, coeffs, ctx()) == ruxStatusOk);
        // Reference tables by bit-serial products, for fast reference arithmetic.
        alpha_ = refPrimitive(poly, m);
        uint8_t x = 1;
        for (int32_t i = 0; i < q() - 1; ++i) {
            exp_[i] = x;
            log_[x] = static_cast<uint8_t>(i);
            x = (m == 1) ? 1 : refMul(x, alpha_, poly, m);
        }
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    RuxsGFContext_8u* ctx() { return reinterpret_cast<RuxsGFContext_8u*>(storage_.data()); }
    int32_t m() const { return m_; }
    int32_t q() const { return int32_t{1} << m_; }
    int poly() const { return poly_; }
    uint8_t alpha() const { return alpha_; }
    uint8_t mul(uint8_t a, uint8_t b) const {
        if (a == 0 || b == 0) return 0;
        return exp_[(log_[a] + log_[b]) % (q() - 1)];
    }
    // alpha^e for e >= 0.
    uint8_t alphaPow(int64_t e) const { return exp_[e % (q() - 1)]; }
    uint8_t log(uint8_t a) const { return log_[a]; }
    uint8_t inv(uint8_t a) const { return exp_[(q() - 1 - log_[a]) % (q() - 1)]; }

private:
    int32_t m_;
    int poly_;
    uint8_t alpha_ = 0;
    uint8_t exp_[256] = {};
    uint8_t log_[256] = {};
    std::vector<uint64_t> storage_;
};

// Picks m in lo ... hi and one of its field polynomials from the input.
inline int pickFieldPoly(Input& in, int32_t m) {
    const std::vector<int> list = fieldPolynomials(m);
    return list[in.byte() % list.size()];
}

}  // namespace fuzzsupport
