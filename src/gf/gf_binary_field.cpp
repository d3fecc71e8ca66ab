// The built-in context of GF(2), the field of binary polynomials: the field polynomial's
// coefficients and the work polynomials of the irreducibility and primitivity tests live
// in it. Constant data, laid out like any field context, with its tables beside it.
#include "gf/gf_context.h"

namespace {

// GF(2) has one nonzero element: alpha^0 = alpha^1 = 1; 0 has no logarithm (0xFF).
constexpr uint8_t kBinaryExpTable[2] = {1, 1};
constexpr uint8_t kBinaryLogTable[2] = {0xFF, 0};

}  // namespace

namespace rux {

// The primitive element 2 stands for x; it is not an element of GF(2) and nothing reads
// the primitive element of a field with m = 1.
constinit const RuxsGFContext_8u BinaryField = {
    kTagField, 1, 2, 3, 2, kBinaryExpTable, kBinaryLogTable,
};

}  // namespace rux
