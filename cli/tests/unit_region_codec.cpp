// The region codec against the library's per-codeword encoder applied to columns gathered
// here from the format's definition, and its decoding against the region it was made from:
// every column within the code's reach comes back as sent, every other keeps its received
// bytes, and the counts are those of the bytes that differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "documented_rotation.h"
#include "platform/errors.h"
#include "format/format.h"
#include "coding/region_codec.h"

using namespace ruxrs;

namespace {

// n slices of s bytes in one block, addressed by codeword position and column.
struct Region {
    Region(int n_, int k_, uint32_t s_)
        : n(n_), k(k_), s(s_), bytes(static_cast<size_t>(n_) * s_), rho(static_cast<size_t>(n_)) {
        const uint32_t r = doc::rotation(s);
        for (int i = 0; i < n; ++i)
            rho[static_cast<size_t>(i)] = static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(i)} * r % s);
        point();
    }
    Region(const Region& o) : n(o.n), k(o.k), s(o.s), bytes(o.bytes), rho(o.rho) { point(); }
    Region& operator=(const Region&) = delete;

    uint8_t& at(int i, uint32_t c) {
        return bytes[static_cast<size_t>(i) * s + (c + rho[static_cast<size_t>(i)]) % s];
    }
    uint8_t at(int i, uint32_t c) const {
        return bytes[static_cast<size_t>(i) * s + (c + rho[static_cast<size_t>(i)]) % s];
    }
    uint8_t* slice(int i) { return bytes.data() + static_cast<size_t>(i) * s; }
    uint8_t* const* slices() { return ptrs.data(); }

    int n, k;
    uint32_t s;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> rho;
    std::vector<uint8_t*> ptrs;

private:
    void point() {
        ptrs.clear();
        for (int i = 0; i < n; ++i) ptrs.push_back(slice(i));
    }
};

// The library's own contexts, for the per-codeword oracle.
struct Reference {
    Reference(int n, int k) : field(kFieldPoly), code(field, n, k, kRoot), scratch(code.makeScratch()) {}
    Field field;
    Code code;
    Scratch scratch;
};

Region encodedRegion(int n, int k, uint32_t s, std::mt19937& rng, WorkerPool& pool) {
    Region r(n, k, s);
    for (size_t b = 0; b < static_cast<size_t>(k) * s; ++b) r.bytes[b] = static_cast<uint8_t>(rng());
    RegionCodec(n, k).encode(r.slices(), s, pool);
    return r;
}

TEST(RegionCodec, EncodeIsThePerCodewordEncoderOnEveryRotatedColumn) {
    struct Case { int n, k; uint32_t s; };
    std::mt19937 rng(11);
    WorkerPool pool(4);
    for (const Case& c : {Case{255, 223, 1}, Case{255, 223, 2}, Case{255, 223, 61},
                          Case{10, 9, 1}, Case{10, 9, 7}, Case{10, 9, 4099}, Case{20, 10, 15},
                          Case{255, 223, 3001}, Case{255, 223, 65536}}) {
        SCOPED_TRACE("RS(" + std::to_string(c.n) + "," + std::to_string(c.k) + ") s=" +
                     std::to_string(c.s));
        Region r(c.n, c.k, c.s);
        for (auto& b : r.bytes) b = static_cast<uint8_t>(rng());  // parity slices too
        const std::vector<uint8_t> data(r.bytes.begin(),
                                        r.bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c.k) * c.s));
        RegionCodec(c.n, c.k).encode(r.slices(), c.s, pool);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), r.bytes.begin()));

        Reference ref(c.n, c.k);
        std::vector<uint8_t> message(static_cast<size_t>(c.k)), word(static_cast<size_t>(c.n));
        uint32_t wrong = 0;
        for (uint32_t col = 0; col < c.s; ++col) {
            for (int i = 0; i < c.k; ++i) message[static_cast<size_t>(i)] = r.at(i, col);
            ASSERT_EQ(ruxsRSEncode_8u(message.data(), word.data(), ref.code.encoderContext(),
                                      ref.scratch.work.data()),
                      ruxStatusOk);
            for (int i = c.k; i < c.n; ++i) wrong += r.at(i, col) != word[static_cast<size_t>(i)];
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Damage applied to an encoded region: slices listed as erased (random bytes, or left as
// they are), then `errors` symbols of each column changed at random unlisted positions,
// `overErrors` instead in every `overEvery`-th column.
struct Damage {
    const char* name;
    int n, k;
    uint32_t s;
    int erasedDamaged, erasedIntact, errors;
    uint32_t overEvery;  // 0: none
    int overErrors;
};

struct Outcome {
    std::vector<uint8_t> bytes;
    RegionDecodeResult result;
};

TEST(RegionCodec, DecodeRepairsWithinReachAndLeavesOtherColumnsAsReceived) {
    const Damage table[] = {
        {"clean", 255, 223, 3001, 0, 0, 0, 0, 0},
        {"n-k erasures", 255, 223, 3001, 32, 0, 0, 0, 0},
        {"few erasures", 255, 223, 2049, 5, 0, 0, 0, 0},
        {"t errors", 255, 223, 1500, 0, 0, 16, 0, 0},
        {"erasures and errors, e+2t = n-k", 255, 223, 1500, 10, 0, 11, 0, 0},
        {"erased slices intact, with errors", 255, 223, 1100, 0, 8, 12, 0, 0},
        {"erasure decoding fails, errors only repairs", 255, 223, 1100, 0, 2, 16, 0, 0},
        {"more than n-k erased, few errors", 255, 223, 1200, 6, 34, 4, 0, 0},
        {"errors beyond reach in some columns", 255, 223, 1300, 0, 0, 3, 7, 20},
        {"erasures and errors beyond reach", 255, 223, 1300, 10, 0, 2, 5, 12},
        {"one slice", 255, 223, 1, 32, 0, 0, 0, 0},
        {"two bytes a slice", 255, 223, 2, 0, 0, 16, 0, 0},
        {"small odd slices", 255, 223, 61, 4, 2, 13, 0, 0},
        {"RS(10,9) erasure", 10, 9, 7, 1, 0, 0, 0, 0},
        {"RS(10,9) an error is beyond reach", 10, 9, 33, 0, 0, 0, 1, 1},
        {"RS(20,10) mixed", 20, 10, 777, 4, 0, 3, 0, 0},
    };
    std::mt19937 rng(5);
    WorkerPool pool4(4), pool1(1);
    for (const Damage& c : table) {
        SCOPED_TRACE(c.name);
        const Region original = encodedRegion(c.n, c.k, c.s, rng, pool4);
        Region received(original);
        std::vector<int> rows(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; ++i) rows[static_cast<size_t>(i)] = i;
        std::shuffle(rows.begin(), rows.end(), rng);
        const auto listed = static_cast<size_t>(c.erasedDamaged + c.erasedIntact);
        const std::vector<int> erased(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(listed));
        for (int a = 0; a < c.erasedDamaged; ++a)
            for (uint32_t j = 0; j < c.s; ++j)
                received.slice(erased[static_cast<size_t>(a)])[j] = static_cast<uint8_t>(rng());
        std::vector<bool> beyond(c.s, false);
        for (uint32_t col = 0; col < c.s; ++col) {
            beyond[col] = c.overEvery != 0 && col % c.overEvery == 0;
            const int count = beyond[col] ? c.overErrors : c.errors;
            std::vector<int> others(rows.begin() + static_cast<std::ptrdiff_t>(listed), rows.end());
            std::shuffle(others.begin(), others.end(), rng);
            for (int t = 0; t < count; ++t)
                received.at(others[static_cast<size_t>(t)], col) ^=
                    static_cast<uint8_t>(1 + rng() % 255);
        }

        // What the decoding must come to: the original where within reach, else as received.
        Region expected(received);
        RegionDecodeResult want;
        want.columns = c.s;
        want.sliceChanged.assign(static_cast<size_t>(c.n), false);
        for (uint32_t col = 0; col < c.s; ++col) {
            if (beyond[col]) {
                ++want.columnsUnrepaired;
                continue;
            }
            bool changed = false;
            for (int i = 0; i < c.n; ++i) {
                uint8_t& e = expected.at(i, col);
                const uint8_t o = original.at(i, col);
                if (e == o) continue;
                e = o;
                changed = true;
                ++want.symbolsCorrected;
                want.sliceChanged[static_cast<size_t>(i)] = true;
            }
            want.columnsCorrected += changed;
        }
        want.sliceUnrepaired.assign(static_cast<size_t>(c.n), want.columnsUnrepaired != 0);

        const RegionCodec codec(c.n, c.k);
        std::vector<Outcome> outcomes;
        for (auto [kind, pool] : {std::pair{DecoderKind::BerlekampMassey, &pool4},
                                  std::pair{DecoderKind::ExtendedEuclid, &pool1}}) {
            Region r(received);
            RegionDecodeResult got = codec.decode(r.slices(), c.s, erased, kind, *pool);
            EXPECT_TRUE(r.bytes == expected.bytes);
            EXPECT_EQ(got.columns, want.columns);
            EXPECT_EQ(got.columnsCorrected, want.columnsCorrected);
            EXPECT_EQ(got.symbolsCorrected, want.symbolsCorrected);
            EXPECT_EQ(got.columnsUnrepaired, want.columnsUnrepaired);
            EXPECT_EQ(got.sliceChanged, want.sliceChanged);
            EXPECT_EQ(got.sliceUnrepaired, want.sliceUnrepaired);
            outcomes.push_back({std::move(r.bytes), std::move(got)});
        }
        // The two decoders agree, whatever the oracle says.
        EXPECT_TRUE(outcomes[0].bytes == outcomes[1].bytes);
        EXPECT_EQ(outcomes[0].result.symbolsCorrected, outcomes[1].result.symbolsCorrected);
        EXPECT_EQ(outcomes[0].result.columnsUnrepaired, outcomes[1].result.columnsUnrepaired);
    }
}

TEST(RegionCodec, RefusesAnErasureListOutOfRangeOrRepeated) {
    std::mt19937 rng(3);
    WorkerPool pool(2);
    Region r = encodedRegion(20, 10, 50, rng, pool);
    const std::vector<uint8_t> before = r.bytes;
    const RegionCodec codec(20, 10);
    for (const std::vector<int>& list : {std::vector<int>{3, 3}, std::vector<int>{20},
                                         std::vector<int>{-1, 2}}) {
        EXPECT_THROW(codec.decode(r.slices(), 50, list, DecoderKind::BerlekampMassey, pool),
                     ToolError);
        EXPECT_TRUE(r.bytes == before);
    }
}

}  // namespace

namespace {

// Damage by sectors: every column whose erased symbols (those in damaged sectors) are
// within reach comes back as sent, whatever other columns erase; every other keeps its
// received bytes. The oracle is the region as encoded and the per-column count of erasures.
TEST(RegionCodec, SectorDamageRebuildsEveryColumnWithinReach) {
    std::mt19937 rng(31);
    WorkerPool pool(3);
    for (const uint32_t s : {700u, 5000u, 60188u}) {
        SCOPED_TRACE("s=" + std::to_string(s));
        const int n = 40, k = 32;
        const Region sent = encodedRegion(n, k, s, rng, pool);
        Region got = sent;
        DamageMap damage(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const uint32_t phase = rng() % kSectorBytes;
            for (uint32_t m = 0; m < sectorsOf(s, phase); ++m) {
                if (rng() % 5 != 0) continue;  // a fifth of the sectors: some columns beyond reach
                const ByteRange r{sectorStart(m, phase), sectorLength(m, phase, s)};
                damage[static_cast<size_t>(i)].push_back(r);
                for (uint32_t b = r.first; b < r.first + r.count; ++b) got.slice(i)[b] ^= static_cast<uint8_t>(1 + rng() % 255);
            }
        }
        const Region received = got;
        RegionCodec(n, k).decodeOthersIntact(got.slices(), s, damage, DecoderKind::BerlekampMassey, pool);
        uint32_t within = 0, beyond = 0;
        for (uint32_t c = 0; c < s; ++c) {
            int erased = 0;
            for (int i = 0; i < n; ++i) erased += received.at(i, c) != sent.at(i, c) ? 1 : 0;
            const Region& expected = erased <= n - k ? sent : received;
            (erased <= n - k ? within : beyond) += 1;
            for (int i = 0; i < n; ++i) ASSERT_EQ(got.at(i, c), expected.at(i, c)) << "column " << c << " slice " << i;
        }
        EXPECT_GT(within, 0u);
        EXPECT_GT(beyond, 0u);
    }
}

}  // namespace

namespace {

// The reach of a damage map: bands with n - k erased slices are within it, a single column
// with one more is not, wherever the rotations put it.
TEST(RegionCodec, WithinReachCountsTheErasedSlicesOfEveryColumn) {
    const int n = 12, k = 8;
    const uint32_t s = 5000;
    const RegionCodec codec(n, k);
    DamageMap damage(static_cast<size_t>(n));
    EXPECT_TRUE(codec.withinReach(damage, s));
    for (int i = 0; i < n - k; ++i) damage[static_cast<size_t>(i)].push_back({0, s});  // whole slices
    EXPECT_TRUE(codec.withinReach(damage, s));
    for (const uint32_t c : {0u, 1234u, s - 1}) {
        SCOPED_TRACE("column " + std::to_string(c));
        DamageMap more = damage;
        const int i = n - 1;  // its byte of column c: (c + rho_i) mod s
        more[static_cast<size_t>(i)].push_back({(c + doc::rotationOfSlice(s, i)) % s, 1});
        EXPECT_FALSE(codec.withinReach(more, s));
    }
    EXPECT_THROW(codec.withinReach(DamageMap(static_cast<size_t>(n - 1)), s), ToolError);
}

}  // namespace
