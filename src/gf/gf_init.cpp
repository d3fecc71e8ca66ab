// Field initialisation: a binary, monic, irreducible field polynomial of degree m becomes
// a field context with a primitive element alpha and the tables of its powers and
// logarithms.
#include "gf/gf_init.h"

#include "gf/gf_context.h"
#include "poly/poly_object.h"

namespace {

// alpha = x (the byte 2) when the field polynomial is primitive; otherwise the smallest
// element that passes the order test. Over an irreducible polynomial of degree m >= 2
// one always does; for m = 1 none does (1 always fails) and the search ends at q = 2,
// the same alpha as BinaryField's.
uint32_t choosePrimitive(bool polyIsPrimitive, int32_t fieldPoly, int32_t m) noexcept {
    const uint32_t q = uint32_t{1} << m;
    if (polyIsPrimitive) return 2;
    for (uint32_t a = 1; a < q; ++a)
        if (rux::gfIsPrimitiveElement(a, fieldPoly, m) == 1) return a;
    return q;
}

// E[j] = alpha^j and L[alpha^j] = j by repeated multiplication by alpha. For m >= 2 the
// loop reaches alpha^(q-1) = 1 at j = q - 1 and overwrites L[1], which is set back to 0;
// L[0] is never reached and gets the mark 0xFF. For m = 1 (alpha = 2 reduces to 0) the
// end result is E = {1, 1}, L = {0xFF, 0}, as in BinaryField.
void fillTables(uint8_t* E, uint8_t* L, uint32_t alpha, int32_t fieldPoly, int32_t m) noexcept {
    const int32_t q = int32_t{1} << m;
    uint32_t x = 1;
    for (int32_t j = 0; j < q; ++j) {
        L[x] = static_cast<uint8_t>(j);
        E[j] = static_cast<uint8_t>(x);
        x = rux::gfMulModPoly(x, alpha, fieldPoly, m);
    }
    L[0] = 0xFF;
    L[1] = 0;
    E[q - 1] = 1;
}

}  // namespace

// Checks: pointers; m; the leading coefficient, then the others from the top down; then
// the irreducibility test and the primitivity test on a polynomial header laid over the
// caller's array (only read), whose failure statuses pass through unchanged. The block is
// written only after all of them.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFInit_8u(int32_t m, const uint8_t* coeffs,
                                              RuxsGFContext_8u* ctx) {
    RUX_RETURN_IF(ctx == nullptr || coeffs == nullptr, ruxStatusNullPointer);
    RUX_RETURN_IF(m < 1 || m > 8, ruxStatusOutOfRange);
    RUX_RETURN_IF(coeffs[m] != 1, ruxStatusBadArgument);
    for (int32_t i = m - 1; i >= 0; --i) RUX_RETURN_IF(coeffs[i] > 1, ruxStatusBadArgument);

    RuxsPolyGF_8u fieldPolynomial;
    rux::polyLayOver(&fieldPolynomial, &rux::BinaryField, const_cast<uint8_t*>(coeffs), m + 1);
    fieldPolynomial.degree = m;

    int32_t irreducible = 0;
    RUX_FORWARD_IF_ERROR(ruxsPolyGFIrreducible_8u(&fieldPolynomial, &irreducible));
    RUX_RETURN_IF(irreducible != 1, ruxStatusBadArgument);
    int32_t primitive = 0;
    RUX_FORWARD_IF_ERROR(ruxsPolyGFPrimitive_8u(&fieldPolynomial, 1, &primitive));

    const int32_t fieldPoly = rux::gfPolyToBits(coeffs, m);
    const uint32_t alpha = choosePrimitive(primitive == 1, fieldPoly, m);
    const int32_t q = int32_t{1} << m;
    uint8_t* exp = reinterpret_cast<uint8_t*>(ctx) + sizeof(RuxsGFContext_8u);
    uint8_t* log = exp + q;
    ctx->tag = rux::kTagField;
    ctx->m = m;
    ctx->q = q;
    ctx->fieldPoly = fieldPoly;
    ctx->primitive = static_cast<uint8_t>(alpha);
    ctx->expTable = exp;
    ctx->logTable = log;
    fillTables(exp, log, alpha, fieldPoly, m);
    return ruxStatusOk;
}
