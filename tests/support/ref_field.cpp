/*
 * Fills a field context from bit-serial products: refMul serves refOrder, refOrder serves
 * refPrimitive, and the constructor walks the powers of the generator found. The context, q exp
 * bytes and q log bytes share one block, so the table pointers point into storage_. The polynomial
 * must be irreducible, or no generator exists.
 */
#include "support/ref_field.h"

#include <cstring>

namespace reftest {

uint8_t refMul(uint8_t a, uint8_t b, int poly, int m) {
    unsigned r = 0;
    unsigned x = a;
    for (int i = 0; i < m; ++i) {
        if (b & (1u << i)) r ^= x;
        x <<= 1;
        // Keeps x below 2^m: with poly 0x13 and m = 4, 8 doubles to 16 and reduces to 3.
        if (x & (1u << m)) x ^= static_cast<unsigned>(poly);
    }
    return static_cast<uint8_t>(r);
}

int refOrder(uint8_t a, int poly, int m) {
    uint8_t x = a;
    int order = 1;
    while (x != 1) {
        x = refMul(x, a, poly, m);
        ++order;
        if (order > 256) return 0;  // not in the group (a = 0 or reducible poly)
    }
    return order;
}

uint8_t refPrimitive(int poly, int m) {
    const int n = (1 << m) - 1;
    if (m == 1) return 2;
    for (int a = 2; a <= n; ++a)
        if (refOrder(static_cast<uint8_t>(a), poly, m) == n) return static_cast<uint8_t>(a);
    return 0;
}

RefField::RefField(int poly, int m) : poly_(poly), m_(m) {
    const int q = 1 << m;
    const size_t bytes = sizeof(RuxsGFContext_8u) + 2 * static_cast<size_t>(q);
    storage_.assign((bytes + 7) / 8, 0);
    auto* c = reinterpret_cast<RuxsGFContext_8u*>(storage_.data());
    auto* exp = reinterpret_cast<uint8_t*>(c + 1);
    auto* log = exp + q;
    c->tag = rux::kTagField;
    c->m = m;
    c->q = q;
    c->fieldPoly = poly;
    c->primitive = refPrimitive(poly, m);
    c->expTable = exp;
    c->logTable = log;
    std::memset(log, 0, static_cast<size_t>(q));
    uint8_t x = 1;
    for (int j = 0; j < q - 1; ++j) {
        exp[j] = x;
        log[x] = static_cast<uint8_t>(j);
        x = (m == 1) ? 1 : refMul(x, c->primitive, poly, m);
    }
    // Closes the cycle, as the generator to the power q - 1 is 1.
    exp[q - 1] = 1;
    // Zero has no logarithm; real ones stop at q - 2, at most 254.
    log[0] = 0xFF;
    log[1] = 0;
}

}  // namespace reftest
