// The bands of columns with one erasure list, against the list computed column by column
// straight from the rule: column c takes byte (c + rho_i) mod s of slice i, erased when that
// byte lies in one of the slice's damaged ranges.
#include <gtest/gtest.h>

#include <random>

#include "coding/erasure_bands.h"
#include "format/format.h"

using namespace ruxrs;

namespace {

std::vector<int32_t> erasedInColumn(const DamageMap& damage, uint32_t s, const std::vector<uint32_t>& rho,
                                    uint32_t c) {
    std::vector<int32_t> list;
    for (size_t i = 0; i < damage.size(); ++i) {
        const uint32_t byte = static_cast<uint32_t>((uint64_t{c} + rho[i]) % s);
        for (const ByteRange& r : damage[i])
            if (byte >= r.first && byte < r.first + r.count) list.push_back(static_cast<int32_t>(i));
    }
    return list;
}

// Random sector-aligned damage at a random phase, now and then a whole slice.
DamageMap randomDamage(size_t n, uint32_t s, std::mt19937& rng) {
    DamageMap map(n);
    for (size_t i = 0; i < n; ++i) {
        if (rng() % 3 != 0) continue;
        if (rng() % 8 == 0) {
            map[i].push_back({0, s});
            continue;
        }
        const uint32_t phase = rng() % kSectorBytes;
        for (uint32_t m = 0; m < sectorsOf(s, phase); ++m)
            if (rng() % 4 == 0) map[i].push_back({sectorStart(m, phase), sectorLength(m, phase, s)});
    }
    return map;
}

TEST(ErasureBands, EveryColumnHasTheSlicesWhoseDamageHoldsItsByte) {
    std::mt19937 rng(1);
    for (uint32_t s : {1u, 7u, 511u, 512u, 1000u, 4097u, 60188u}) {
        for (int trial = 0; trial < 4; ++trial) {
            const size_t n = 2 + rng() % 40;
            const uint32_t step = rotationStep(s);
            std::vector<uint32_t> rho(n);
            for (size_t i = 0; i < n; ++i) rho[i] = rotationOf(s, step, static_cast<int>(i));
            const DamageMap damage = randomDamage(n, s, rng);
            const std::vector<Band> bands = erasureBands(damage, s, rho);
            uint32_t c = 0;
            for (size_t b = 0; b < bands.size(); ++b) {
                ASSERT_EQ(bands[b].first, c) << "s " << s;
                ASSERT_GT(bands[b].count, 0u);
                if (b > 0) {
                    EXPECT_NE(bands[b].erased, bands[b - 1].erased) << "adjacent bands not merged";
                }
                for (uint32_t j = 0; j < bands[b].count; ++j, ++c)
                    ASSERT_EQ(bands[b].erased, erasedInColumn(damage, s, rho, c)) << "s " << s << " column " << c;
            }
            EXPECT_EQ(c, s);
        }
    }
}

TEST(ErasureBands, NoDamageIsOneBandWithoutErasures) {
    const std::vector<Band> bands = erasureBands(DamageMap(5), 100, std::vector<uint32_t>(5, 3));
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0], (Band{0, 100, {}}));
    const std::vector<Band> whole = erasureBands(wholeSlices({4, 1}, 5, 100), 100, {0, 50, 0, 17, 99});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], (Band{0, 100, {1, 4}}));
}

}  // namespace
