/*
 * Carry-less arithmetic in which addition is XOR, built up from degree and remainder to products,
 * powers of x and the two tests. The order test in binPrimitive counts on binIrreducible having
 * passed, since only then do the nonzero residues form a group of 2^d - 1 elements.
 */
#include "support/ref_binary_poly.h"

#include <cstddef>

namespace reftest {

int binDegree(uint64_t f) {
    int d = 63;
    while (d > 0 && ((f >> d) & 1u) == 0) --d;
    return d;
}

uint64_t binMod(uint64_t a, uint64_t b) {
    const int db = binDegree(b);
    // Clears bits from the top down: 10011 mod 111 goes to 01111, then to 00001.
    for (int i = 63; i >= db; --i)
        if (((a >> i) & 1u) != 0) a ^= b << (i - db);
    return a;
}

uint64_t binMul(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (; b != 0; b >>= 1, a <<= 1)
        if ((b & 1u) != 0) r ^= a;
    return r;
}

uint64_t binMulMod(uint64_t a, uint64_t b, uint64_t f) {
    const int d = binDegree(f);
    uint64_t r = 0;
    for (; b != 0; b >>= 1) {
        if ((b & 1u) != 0) r ^= a;
        a <<= 1;
        // With a below degree d beforehand, the shift reaches degree d at most, so one XOR reduces
        // it.
        if (((a >> d) & 1u) != 0) a ^= f;
    }
    return r;
}

uint64_t binPowXMod(uint64_t e, uint64_t f) {
    uint64_t r = binMod(1, f);
    uint64_t base = binMod(2, f);
    for (; e != 0; e >>= 1) {
        if ((e & 1u) != 0) r = binMulMod(r, base, f);
        base = binMulMod(base, base, f);
    }
    return r;
}

bool binIrreducible(uint64_t f) {
    const int d = binDegree(f);
    if (d < 1) return false;
    // For d = 4 the bound is 8, so g runs over 2 ... 7, degrees 1 and 2.
    const uint64_t lastDivisor = uint64_t{2} << (d / 2);  // every polynomial of degree <= d/2
    for (uint64_t g = 2; g < lastDivisor; ++g)
        if (binMod(f, g) == 0) return false;
    return true;
}

bool binPrimitive(uint64_t f) {
    if (!binIrreducible(f)) return false;
    const int d = binDegree(f);
    const uint64_t n = (uint64_t{1} << d) - 1;
    if (binPowXMod(n, f) != 1) return false;
    uint64_t rest = n;
    // For n = 15, p = 3 tests x^5 and leaves rest = 5, a prime that the last line tests with x^3.
    for (uint64_t p = 2; p * p <= rest; ++p) {
        if (rest % p != 0) continue;
        while (rest % p == 0) rest /= p;
        if (binPowXMod(n / p, f) == 1) return false;
    }
    return rest == 1 || binPowXMod(n / rest, f) != 1;
}

std::vector<uint8_t> binCoeffs(uint64_t f) {
    const int d = binDegree(f);
    std::vector<uint8_t> c(static_cast<std::size_t>(d) + 1);
    for (int i = 0; i <= d; ++i) c[static_cast<std::size_t>(i)] = static_cast<uint8_t>((f >> i) & 1u);
    return c;
}

}  // namespace reftest
