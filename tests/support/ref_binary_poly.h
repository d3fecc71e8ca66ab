// Reference arithmetic on binary polynomials held as bit masks (bit i the coefficient of
// x^i, degree at most 63), for the irreducibility, primitivity and field tests. It shares
// no code or method with the library: irreducibility by trial division, the order of x
// against a factorisation found by trial division.
#pragma once

#include <cstdint>
#include <vector>

namespace reftest {

// Degree of f != 0.
int binDegree(uint64_t f);

// a mod b, b != 0.
uint64_t binMod(uint64_t a, uint64_t b);

// a * b, of degree at most 63.
uint64_t binMul(uint64_t a, uint64_t b);

// a * b mod f for a, b of degree below deg f.
uint64_t binMulMod(uint64_t a, uint64_t b, uint64_t f);

// x^e mod f, deg f >= 1.
uint64_t binPowXMod(uint64_t e, uint64_t f);

// f of degree >= 1 has no factor of degree 1 ... deg f / 2.
bool binIrreducible(uint64_t f);

// f is irreducible and x has order 2^deg f - 1 modulo f.
bool binPrimitive(uint64_t f);

// Coefficient bytes 0 ... deg f of f (one 0 byte for f = 0).
std::vector<uint8_t> binCoeffs(uint64_t f);

}  // namespace reftest
