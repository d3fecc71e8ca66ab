// The prime-factor table against factorisations recomputed by trial division, and its
// lookups outside rows 1 ... 32.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gf/prime_factor_table.h"

namespace {

// 1, the distinct primes of 2^n - 1 in increasing order, then 2^n - 1 unless it is prime;
// {1, 1} for n = 1.
std::vector<uint32_t> expectedRow(int n) {
    const uint64_t value = (uint64_t{1} << n) - 1;
    std::vector<uint32_t> row{1};
    uint64_t rest = value;
    for (uint64_t p = 2; p * p <= rest; ++p) {
        if (rest % p != 0) continue;
        row.push_back(static_cast<uint32_t>(p));
        while (rest % p == 0) rest /= p;
    }
    if (rest > 1) row.push_back(static_cast<uint32_t>(rest));
    // 2^n - 1 closes the row unless it is its own prime; for n = 1 it closes {1} too.
    if (row.size() == 1 || row.back() != value) row.push_back(static_cast<uint32_t>(value));
    return row;
}

std::vector<uint32_t> tableRow(int32_t n) {
    const uint32_t* list = rux::primeFactorList(n);
    return std::vector<uint32_t>(list, list + rux::primeFactorCount(n));
}

TEST(PrimeFactorTable, EveryRowMatchesTrialDivision) {
    for (int32_t n = 1; n <= 32; ++n) {
        ASSERT_NE(rux::primeFactorList(n), nullptr) << n;
        EXPECT_EQ(tableRow(n), expectedRow(n)) << "row " << n;
        // The unused tail of a row stays zero.
        const uint32_t* list = rux::primeFactorList(n);
        for (int32_t i = rux::primeFactorCount(n); i < rux::kPrimeFactorWidth; ++i)
            EXPECT_EQ(list[i], 0u) << "row " << n << " slot " << i;
    }
}

// Rows as published with the table: Mersenne primes have two entries, squares count once.
TEST(PrimeFactorTable, DocumentedRows) {
    const struct {
        int32_t n;
        std::vector<uint32_t> row;
    } cases[] = {
        {1, {1, 1}},
        {2, {1, 3}},
        {4, {1, 3, 5, 15}},
        {6, {1, 3, 7, 63}},
        {8, {1, 3, 5, 17, 255}},
        {11, {1, 23, 89, 2047}},
        {20, {1, 3, 5, 11, 31, 41, 1048575}},
        {21, {1, 7, 127, 337, 2097151}},
        {31, {1, 2147483647}},
        {32, {1, 3, 5, 17, 257, 65537, 4294967295u}},
    };
    for (const auto& c : cases) EXPECT_EQ(tableRow(c.n), c.row) << "row " << c.n;
}

TEST(PrimeFactorTable, NoRowOutsideOneToThirtyTwo) {
    for (int32_t n : {0, 33, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(rux::primeFactorCount(n), 0) << n;
        EXPECT_EQ(rux::primeFactorList(n), nullptr) << n;
    }
}

// The lookups are constant expressions: the order tests can rely on them at compile time.
static_assert(rux::primeFactorCount(8) == 5 && rux::primeFactorList(8)[3] == 17);

}  // namespace
