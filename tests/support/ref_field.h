// Independent reference arithmetic for the tests: bit-serial multiplication modulo a field
// polynomial, and a field context filled from it without the library's own initialisation.
#pragma once

#include <cstdint>
#include <vector>

#include "gf/gf_context.h"

namespace reftest {

// a * b modulo the field polynomial poly (bit pattern with bit m set), bit by bit.
uint8_t refMul(uint8_t a, uint8_t b, int poly, int m);

// Multiplicative order of a != 0, by repeated multiplication.
int refOrder(uint8_t a, int poly, int m);

// The smallest generator of the multiplicative group (2 for m = 1, as the library does).
uint8_t refPrimitive(int poly, int m);

// A field context built by the reference arithmetic in caller-owned storage. The object
// owns its storage and must not be moved after construction; use through ctx().
class RefField {
public:
    RefField(int poly, int m);
    RefField(const RefField&) = delete;
    RefField& operator=(const RefField&) = delete;
    const RuxsGFContext_8u* ctx() const {
        return reinterpret_cast<const RuxsGFContext_8u*>(storage_.data());
    }
    int m() const { return m_; }
    int q() const { return 1 << m_; }
    int poly() const { return poly_; }

private:
    int poly_;
    int m_;
    std::vector<uint64_t> storage_;  // 8-byte aligned block
};

}  // namespace reftest
