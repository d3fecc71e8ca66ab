// Layout of a polynomial block and the degree-lowering rule.
#pragma once

#include <cstdint>

#include "gf/gf_context.h"

struct RuxsPolyGF_8u {
    uint32_t tag;        // kTagPoly once initialised
    int32_t capacity;    // coefficient bytes: largest degree + 1, at least 1
    int32_t degree;      // 0 ... capacity - 1
    const RuxsGFContext_8u* field;  // not owned
    uint8_t* coeffs;     // coeffs[i] = coefficient of x^i; normally right after the header
};

namespace rux {

// Header size: the coefficient storage of an initialised block starts here.
inline constexpr int32_t kPolyHeaderSize = static_cast<int32_t>(sizeof(RuxsPolyGF_8u));

// Largest maximum degree whose block size fits a signed 32-bit integer.
inline constexpr int32_t kPolyMaxDegree = INT32_MAX - kPolyHeaderSize - 1;

// Size of a polynomial block of maximum degree d, 0 <= d <= kPolyMaxDegree.
inline constexpr int32_t polySize(int32_t d) noexcept { return kPolyHeaderSize + d + 1; }

// Degree d lowered past zero leading coefficients, not below 0.
inline int32_t lowerDegree(const uint8_t* coeffs, int32_t d) noexcept {
    while (d > 0 && coeffs[d] == 0) --d;
    return d;
}

// Lays a header over storage of the caller's: as ruxsPolyGFInit_8u does, but coeffs may
// point anywhere. Used by field initialisation and the decoders.
inline void polyLayOver(RuxsPolyGF_8u* p, const RuxsGFContext_8u* field, uint8_t* storage,
                        int32_t capacity) noexcept {
    p->tag = kTagPoly;
    p->capacity = capacity;
    p->degree = 0;
    p->field = field;
    p->coeffs = storage;
}

// True for the zero polynomial: stored degree 0 and coefficient 0 equal to 0.
inline bool polyIsZero(const RuxsPolyGF_8u* p) noexcept { return p->degree == 0 && p->coeffs[0] == 0; }

// Coefficients of a polynomial kept in a function's own storage: any degree up to 255.
inline constexpr int32_t kLocalPolyCapacity = 256;

// A polynomial in a function's own storage (no allocation): a header laid over its own
// coefficient array with polyLayLocal. Not to be copied once laid, since the header
// points into the record.
struct LocalPoly {
    RuxsPolyGF_8u header;
    uint8_t storage[kLocalPolyCapacity];
};

// Lays p's header over its own storage over the given field, degree 0.
inline void polyLayLocal(LocalPoly& p, const RuxsGFContext_8u* field) noexcept {
    polyLayOver(&p.header, field, p.storage, kLocalPolyCapacity);
}

}  // namespace rux
