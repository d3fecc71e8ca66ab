// The prime factors of 2^n - 1 for n = 1 ... 32, the table behind every order test: an
// element g of a cyclic group of order N = 2^n - 1 generates the group exactly when
// g^(N/p) != 1 for each prime p dividing N. Field initialisation reads rows 1 ... 8, the
// primitivity test the row of a binary polynomial's degree.
//
// Row n lists 1, then the distinct primes of 2^n - 1 in increasing order, then 2^n - 1
// itself unless it is prime (a Mersenne prime already ends the row). Row 1 is {1, 1}:
// 2^1 - 1 = 1 has no prime factor. So every row ends with 2^n - 1, and its count includes
// the leading 1. The factorisations are the classical ones of the Cunningham tables
// (2^n - 1, n <= 32); the tests recompute every row by trial division.
#pragma once

#include <cstdint>

namespace rux {

inline constexpr int32_t kPrimeFactorRows = 32;
// The widest rows (n = 24, 28, 30) have six distinct primes, plus 1 and 2^n - 1.
inline constexpr int32_t kPrimeFactorWidth = 8;

struct PrimeFactorRow {
    int32_t count;
    uint32_t entries[kPrimeFactorWidth];
};

inline constexpr PrimeFactorRow PrimeFactorTable[kPrimeFactorRows] = {
    {2, {1, 1}},                                                  // 1
    {2, {1, 3}},                                                  // 2
    {2, {1, 7}},                                                  // 3
    {4, {1, 3, 5, 15}},                                           // 4
    {2, {1, 31}},                                                 // 5
    {4, {1, 3, 7, 63}},                                           // 6: 3^2 * 7
    {2, {1, 127}},                                                // 7
    {5, {1, 3, 5, 17, 255}},                                      // 8
    {4, {1, 7, 73, 511}},                                         // 9
    {5, {1, 3, 11, 31, 1023}},                                    // 10
    {4, {1, 23, 89, 2047}},                                       // 11
    {6, {1, 3, 5, 7, 13, 4095}},                                  // 12: 3^2 * 5 * 7 * 13
    {2, {1, 8191}},                                               // 13
    {5, {1, 3, 43, 127, 16383}},                                  // 14
    {5, {1, 7, 31, 151, 32767}},                                  // 15
    {6, {1, 3, 5, 17, 257, 65535}},                               // 16
    {2, {1, 131071}},                                             // 17
    {6, {1, 3, 7, 19, 73, 262143}},                               // 18: 3^3 * 7 * 19 * 73
    {2, {1, 524287}},                                             // 19
    {7, {1, 3, 5, 11, 31, 41, 1048575}},                          // 20: 3 * 5^2 * 11 * 31 * 41
    {5, {1, 7, 127, 337, 2097151}},                               // 21: 7^2 * 127 * 337
    {6, {1, 3, 23, 89, 683, 4194303}},                            // 22
    {4, {1, 47, 178481, 8388607}},                                // 23
    {8, {1, 3, 5, 7, 13, 17, 241, 16777215}},                     // 24: 3^2 * 5 * 7 * ...
    {5, {1, 31, 601, 1801, 33554431}},                            // 25
    {5, {1, 3, 2731, 8191, 67108863}},                            // 26
    {5, {1, 7, 73, 262657, 134217727}},                           // 27
    {8, {1, 3, 5, 29, 43, 113, 127, 268435455}},                  // 28
    {5, {1, 233, 1103, 2089, 536870911}},                         // 29
    {8, {1, 3, 7, 11, 31, 151, 331, 1073741823}},                 // 30: 3^2 * 7 * ...
    {2, {1, 2147483647}},                                         // 31
    {7, {1, 3, 5, 17, 257, 65537, 4294967295u}},                  // 32
};

// The entries of row n, or null for n outside 1 ... 32.
constexpr const uint32_t* primeFactorList(int32_t n) noexcept {
    return (n >= 1 && n <= kPrimeFactorRows) ? PrimeFactorTable[n - 1].entries : nullptr;
}

// The count of row n, the leading 1 included, or 0 for n outside 1 ... 32.
constexpr int32_t primeFactorCount(int32_t n) noexcept {
    return (n >= 1 && n <= kPrimeFactorRows) ? PrimeFactorTable[n - 1].count : 0;
}

}  // namespace rux
