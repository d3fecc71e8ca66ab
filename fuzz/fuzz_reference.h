// Independent arithmetic for the fuzz oracles: bit-serial products in GF(2^m), binary
// polynomials held as bit patterns (bit i = coefficient of x^i, degree <= 32), the
// irreducible field polynomials of every degree 1 ... 8, and the multiplicative order of
// x modulo a binary polynomial. Nothing here uses the library's tables.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzzsupport {

// a * b modulo the field polynomial poly (bit m set), bit by bit.
inline uint8_t refMul(uint8_t a, uint8_t b, int poly, int m) {
    unsigned r = 0;
    unsigned x = a;
    for (int i = 0; i < m; ++i) {
        if (b & (1u << i)) r ^= x;
        x <<= 1;
        if (x & (1u << m)) x ^= static_cast<unsigned>(poly);
    }
    return static_cast<uint8_t>(r);
}

inline int bitDegree(uint64_t f) { return f == 0 ? -1 : 63 - __builtin_clzll(f); }

// a mod f for binary polynomials, f != 0.
inline uint64_t binMod(uint64_t a, uint64_t f) {
    const int df = bitDegree(f);
    for (int da = bitDegree(a); da >= df; da = bitDegree(a)) a ^= f << (da - df);
    return a;
}

// a * b mod f, with deg a, deg b < deg f <= 32.
inline uint64_t binMulMod(uint64_t a, uint64_t b, uint64_t f) {
    const int df = bitDegree(f);
    uint64_t r = 0;
    for (int i = bitDegree(b); i >= 0; --i) {
        r <<= 1;
        if ((r >> df) & 1u) r ^= f;
        if ((b >> i) & 1u) r ^= a;
    }
    return r;
}

// x^e mod f, deg f >= 1.
inline uint64_t binPowX(uint64_t e, uint64_t f) {
    uint64_t result = binMod(1, f);
    uint64_t base = binMod(2, f);
    while (e != 0) {
        if (e & 1u) result = binMulMod(result, base, f);
        base = binMulMod(base, base, f);
        e >>= 1;
    }
    return result;
}

// The irreducible binary polynomials of degree 1 ... 16, by a sieve over products.
inline const std::vector<uint32_t>& smallIrreducibles() {
    static const std::vector<uint32_t>* list = [] {
        auto* v = new std::vector<uint32_t>;
        for (uint32_t f = 2; f < (1u << 17); ++f) {
            const int d = bitDegree(f);
            bool irreducible = true;
            for (uint32_t g : *v) {
                if (2 * bitDegree(g) > d) break;
                if (binMod(f, g) == 0) {
                    irreducible = false;
                    break;
                }
            }
            if (irreducible) v->push_back(f);
        }
        return v;
    }();
    return *list;
}

// Irreducibility over GF(2) of a binary polynomial of degree 1 ... 32, by trial division.
inline bool binIrreducible(uint64_t f) {
    const int d = bitDegree(f);
    if (d < 1) return false;
    for (uint32_t g : smallIrreducibles()) {
        if (2 * bitDegree(g) > d) break;
        if (binMod(f, g) == 0) return false;
    }
    return true;
}

// True when x has multiplicative order exactly 2^d - 1 modulo f (deg f = d, 1 ... 32):
// x^(2^d - 1) = 1 and x^((2^d - 1) / p) != 1 for every prime p dividing 2^d - 1, the
// primes found by trial division.
inline bool binOrderOfXIsFull(uint64_t f) {
    const int d = bitDegree(f);
    const uint64_t e = (uint64_t{1} << d) - 1;
    if (binPowX(e, f) != 1) return false;
    uint64_t rest = e;
    for (uint64_t p = 2; p * p <= rest; ++p) {
        if (rest % p != 0) continue;
        while (rest % p == 0) rest /= p;
        if (binPowX(e / p, f) == 1) return false;
    }
    if (rest > 1 && binPowX(e / rest, f) == 1) return false;
    return true;
}

inline int gcdInt(int a, int b) {
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The irreducible field polynomials of degree m, 1 <= m <= 8, as bit patterns.
inline std::vector<int> fieldPolynomials(int m) {
    std::vector<int> out;
    for (uint32_t f : smallIrreducibles())
        if (bitDegree(f) == m) out.push_back(static_cast<int>(f));
    return out;
}

// The smallest generator of the multiplicative group of GF(2^m) built on poly; 2 for
// m = 1, as the library chooses.
inline uint8_t refPrimitive(int poly, int m) {
    if (m == 1) return 2;
    const int n = (1 << m) - 1;
    for (int a = 2; a <= n; ++a) {
        uint8_t x = static_cast<uint8_t>(a);
        int order = 1;
        while (x != 1) {
            x = refMul(x, static_cast<uint8_t>(a), poly, m);
            ++order;
        }
        if (order == n) return static_cast<uint8_t>(a);
    }
    return 0;
}

}  // namespace fuzzsupport
