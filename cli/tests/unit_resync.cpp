// Slice hashes against xxHash's own tool and the fingerprint's definition; the slice search
// against where the slices were put and against a hash at every offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "repair/resync.h"
#include "format/slice_hash.h"

using namespace ruxrs;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(std::mt19937& rng, size_t n, unsigned lo = 0) {
    std::uniform_int_distribution<unsigned> byte(lo, 255);
    Bytes b(n);
    for (uint8_t& x : b) x = static_cast<uint8_t>(byte(rng));
    return b;
}

std::string hex(const Hash128& h) {
    std::string s;
    char two[3];
    for (uint8_t x : h) {
        std::snprintf(two, sizeof two, "%02x", x);
        s += two;
    }
    return s;
}

WantedSlice wantedOf(const uint8_t* p, uint32_t len) { return {identify(p, len), len}; }

// F = sum of b_j * B^(w-1-j), term by term.
uint32_t fingerprintBySum(const uint8_t* p, size_t w) {
    uint32_t f = 0, power = 1;
    for (size_t j = w; j-- > 0;) {
        f += static_cast<uint32_t>(p[j]) * power;
        power *= kFingerprintBase;
    }
    return f;
}

TEST(SliceHash, HashesAreXxh128InCanonicalForm) {
    // The values xxhsum -H2 prints for the same bytes.
    Bytes ramp(5000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7 % 251);
    const Bytes zeros(100000, 0);
    const Bytes abc{'a', 'b', 'c'};
    EXPECT_EQ(hex(hashBytes(nullptr, 0)), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(hex(hashBytes(abc.data(), abc.size())), "06b05ab6733a618578af5f94892f3950");
    EXPECT_EQ(hex(hashBytes(ramp.data(), 200)), "5451071ed36ad47079ad90815b45bbd9");
    EXPECT_EQ(hex(hashBytes(ramp.data(), ramp.size())), "5ecbf80121973a82ce29a19460ee1bfc");
    EXPECT_EQ(hex(hashBytes(zeros.data(), zeros.size())), "e1f876364c6fec62315c72a64b7df4d2");

    // The data hash is the hash of the slice hashes laid end to end.
    std::mt19937 rng(7);
    for (size_t count : {0u, 1u, 223u, 1000u}) {
        std::vector<Hash128> hashes;
        Bytes joined;
        for (size_t i = 0; i < count; ++i) {
            const Bytes b = randomBytes(rng, 1 + i % 97);
            hashes.push_back(hashBytes(b.data(), b.size()));
            joined.insert(joined.end(), hashes.back().begin(), hashes.back().end());
        }
        EXPECT_EQ(dataHash(hashes), hashBytes(joined.data(), joined.size())) << count;
    }
}

TEST(SliceHash, RollingFingerprintAgreesWithTheDefinitionAtEveryOffset) {
    std::mt19937 rng(11);
    for (size_t w : {1u, 2u, 7u, 63u, 64u, 65u, 129u, 4096u, 60188u}) {
        const Bytes b = randomBytes(rng, w + 400);
        RollingFingerprint roll(w);
        uint32_t f = roll.start(b.data());
        for (size_t p = 0;; ++p) {
            ASSERT_EQ(f, fingerprintBySum(b.data() + p, w)) << "w " << w << " offset " << p;
            ASSERT_EQ(f, fingerprintOf(b.data() + p, w));
            ASSERT_EQ(identify(b.data() + p, w).fingerprint, f);
            if (p + w == b.size()) break;
            f = roll.roll(b[p], b[p + w]);
        }
    }
}

// Slices cut back to back from random data, found after bytes were inserted or deleted before
// or inside them, with their original offsets as hints.
TEST(FindSlices, MovedSlicesAreFoundAtTheirNewOffsets) {
    struct Edit { uint32_t window; size_t slices, at; int64_t change; };  // change < 0: deletion
    std::mt19937 rng(3);
    for (const Edit& e : {Edit{4096, 40, 5 * 4096 + 17, 1}, Edit{4096, 40, 3 * 4096, 1000},
                          Edit{4096, 40, 100, 1 << 20}, Edit{4096, 40, 7 * 4096 + 5, -1},
                          Edit{4096, 40, 2 * 4096 + 4000, -1000}, Edit{60188, 12, 60188 + 3, 1000},
                          Edit{1, 300, 150, 5}, Edit{7, 300, 1000, -3}}) {
        const uint32_t w = e.window;
        const Bytes original = randomBytes(rng, e.slices * w);
        Bytes edited = original;
        if (e.change > 0) {
            const Bytes extra = randomBytes(rng, static_cast<size_t>(e.change));
            edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(e.at), extra.begin(), extra.end());
        } else {
            edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(e.at),
                         edited.begin() + static_cast<std::ptrdiff_t>(e.at + static_cast<size_t>(-e.change)));
        }
        // One slice well after the edit is damaged by a flipped byte.
        const size_t damaged = e.slices - 2;
        const size_t flip = static_cast<size_t>(static_cast<int64_t>(damaged * w + w / 2) + e.change);
        edited[flip] ^= 0x40;

        std::vector<WantedSlice> wanted;
        std::vector<int64_t> hint;
        for (size_t i = 0; i < e.slices; ++i) {
            wanted.push_back(wantedOf(original.data() + i * w, w));
            hint.push_back(static_cast<int64_t>(i * w));
        }
        const std::vector<int64_t> at = findSlices(edited.data(), edited.size(), w, wanted, hint);
        ASSERT_EQ(at.size(), e.slices);
        // Tiny windows of random data may repeat elsewhere; the check is then that the
        // content is right there and the slices past the edit are at their new offsets.
        const size_t editEnd = e.at + static_cast<size_t>(e.change < 0 ? -e.change : 0);
        for (size_t i = 0; i < e.slices; ++i) {
            const size_t begin = i * w, end = begin + w;
            int64_t expect;
            if (i == damaged)
                expect = -1;
            else if (end <= e.at)
                expect = static_cast<int64_t>(begin);
            else if (begin >= editEnd)
                expect = static_cast<int64_t>(begin) + e.change;
            else
                expect = -1;  // the edit lies within the slice
            if (w >= 4) {
                EXPECT_EQ(at[i], expect) << "window " << w << " edit at " << e.at << " slice " << i;
            } else if (expect >= 0 && at[i] >= 0) {
                EXPECT_EQ(identify(edited.data() + at[i], w), wanted[i].id);
            }
        }
    }
}

// All-zero slices in runs of zeros: each at the offset of a run nearest its hint, the lower of
// two as near, whatever windows the search skipped over.
TEST(FindSlices, ZeroSlicesResolveToTheRunOffsetNearestTheirHint) {
    std::mt19937 rng(5);
    for (uint32_t w : {1000u, 4096u}) {
        // random | zeros (the first run) | random | zeros (the second run) | random
        const int64_t iw = w, first = 5000, firstEnd = first + 20 * iw + 333;
        const int64_t second = firstEnd + 2 * iw, secondEnd = second + 3 * iw + 7;
        Bytes buf = randomBytes(rng, static_cast<size_t>(first), 1);
        buf.resize(static_cast<size_t>(firstEnd), 0);
        Bytes more = randomBytes(rng, static_cast<size_t>(second - firstEnd), 1);
        buf.insert(buf.end(), more.begin(), more.end());
        buf.resize(static_cast<size_t>(secondEnd), 0);
        more = randomBytes(rng, 7000, 1);
        buf.insert(buf.end(), more.begin(), more.end());
        const int64_t size = static_cast<int64_t>(buf.size());

        const Bytes zero(w, 0);
        std::vector<WantedSlice> wanted;
        std::vector<int64_t> hint;
        const int64_t lastOfFirst = firstEnd - iw;
        for (int64_t h : {first, first + 1, first + 1234, first + iw / 2, first + 7 * iw + 3,
                          lastOfFirst, lastOfFirst - 1, lastOfFirst + 1, lastOfFirst + iw / 3,
                          (lastOfFirst + second) / 2, (lastOfFirst + second) / 2 + 1, second - 1,
                          second + 5, secondEnd, size - 1, size + 10, first - 1, first - iw / 2,
                          first - 3 * iw, int64_t{-5}, -(int64_t{1} << 40), int64_t{1} << 50}) {
            wanted.push_back(wantedOf(zero.data(), w));
            hint.push_back(h);
        }
        // A slice that ends half-way into the first run (the search skips the zero windows
        // it covers), one of the random tail, and one of another length.
        wanted.push_back(wantedOf(buf.data() + first - iw / 2, w));
        hint.push_back(0);
        wanted.push_back(wantedOf(buf.data() + size - iw, w));
        hint.push_back(0);
        wanted.push_back(wantedOf(buf.data(), w - 1));
        hint.push_back(0);

        const std::vector<int64_t> at = findSlices(buf.data(), buf.size(), w, wanted, hint);
        std::vector<int64_t> zerosFrom(buf.size() + 1, 0);  // zero bytes from each offset on
        for (size_t q = buf.size(); q-- > 0;) zerosFrom[q] = buf[q] == 0 ? zerosFrom[q + 1] + 1 : 0;
        const size_t zeros = wanted.size() - 3;
        for (size_t i = 0; i < zeros; ++i) {
            int64_t best = -1;
            for (int64_t q = 0; q + iw <= size; ++q) {
                if (zerosFrom[static_cast<size_t>(q)] < iw) continue;
                const auto dist = [&](int64_t x) { return x > hint[i] ? x - hint[i] : hint[i] - x; };
                if (best < 0 || dist(q) < dist(best)) best = q;
            }
            EXPECT_EQ(at[i], best) << "window " << w << " hint " << hint[i];
        }
        EXPECT_EQ(at[zeros], first - iw / 2);
        EXPECT_EQ(at[zeros + 1], size - iw);
        EXPECT_EQ(at[zeros + 2], -1);
    }
}

// Small random cases against the hash of every window: blocks placed (whole, more than once,
// damaged or not at all) among random bytes, looked for with random hints.
TEST(FindSlices, AgreesWithAHashAtEveryOffset) {
    std::mt19937 rng(9);
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t w = std::uniform_int_distribution<uint32_t>(8, 80)(rng);
        std::vector<Bytes> blocks;
        for (int b = 0; b < 6; ++b) blocks.push_back(randomBytes(rng, w));
        blocks.push_back(Bytes(w, 0));
        blocks.push_back(Bytes(w, 0xFF));
        Bytes buf;
        const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int piece = 0; piece < pieces; ++piece) {
            const Bytes gap = randomBytes(rng, std::uniform_int_distribution<size_t>(0, 3 * w)(rng));
            buf.insert(buf.end(), gap.begin(), gap.end());
            Bytes block = blocks[std::uniform_int_distribution<size_t>(0, blocks.size() - 1)(rng)];
            if (rng() % 4 == 0) block[rng() % w] ^= static_cast<uint8_t>(1 + rng() % 255);
            buf.insert(buf.end(), block.begin(), block.end());
        }
        std::vector<WantedSlice> wanted;
        std::vector<int64_t> hint;
        const int64_t size = static_cast<int64_t>(buf.size());
        std::uniform_int_distribution<int64_t> anywhere(-2 * static_cast<int64_t>(w), size + 2 * w);
        for (const Bytes& block : blocks)
            for (int copy = 0; copy < 2; ++copy) {
                wanted.push_back(wantedOf(block.data(), w));
                hint.push_back(anywhere(rng));
            }
        const Bytes absent = randomBytes(rng, w);
        wanted.push_back(wantedOf(absent.data(), w));
        hint.push_back(anywhere(rng));

        const std::vector<int64_t> at = findSlices(buf.data(), buf.size(), w, wanted, hint);
        ASSERT_EQ(at.size(), wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i) {
            int64_t best = -1;
            for (int64_t q = 0; q + w <= size; ++q) {
                if (hashBytes(buf.data() + q, w) != wanted[i].id.hash) continue;
                const auto dist = [&](int64_t x) { return x > hint[i] ? x - hint[i] : hint[i] - x; };
                if (best < 0 || dist(q) < dist(best)) best = q;
            }
            ASSERT_EQ(at[i], best) << "trial " << trial << " window " << w << " wanted " << i
                                   << " hint " << hint[i];
        }
    }
}

TEST(FindSlices, NothingToFindOrNoRoomToFindIt) {
    std::mt19937 rng(13);
    const Bytes buf = randomBytes(rng, 500);
    const std::vector<WantedSlice> one{wantedOf(buf.data() + 10, 100)};
    EXPECT_TRUE(findSlices(buf.data(), buf.size(), 100, {}, {}).empty());
    EXPECT_EQ(findSlices(buf.data(), 99, 100, one, {0}), std::vector<int64_t>{-1});
    EXPECT_EQ(findSlices(buf.data(), 110, 100, one, {0}), std::vector<int64_t>{10});
    EXPECT_EQ(findSlices(buf.data(), 109, 100, one, {0}), std::vector<int64_t>{-1});
    EXPECT_EQ(findSlices(buf.data(), buf.size(), 101, one, {0}), std::vector<int64_t>{-1});
}

// A content whose fingerprint matches everywhere in a run but whose hash never does: the
// search stays linear (it would hash the whole run at every offset otherwise) and still finds
// the slices that are there.
TEST(FindSlices, AFingerprintThatMatchesEverywhereDoesNotStallTheSearch) {
    std::mt19937 rng(17);
    const uint32_t w = 65536;
    Bytes buf(64u << 20, 0);
    const Bytes tail = randomBytes(rng, w);
    std::copy(tail.begin(), tail.end(), buf.end() - w);
    std::vector<WantedSlice> wanted;
    for (int forged = 0; forged < 8; ++forged) {
        WantedSlice f{{{}, 0}, w};  // the fingerprint of zeros, not their hash
        f.id.hash[0] = static_cast<uint8_t>(forged + 1);
        wanted.push_back(f);
    }
    wanted.push_back(wantedOf(tail.data(), w));
    const std::vector<int64_t> at =
        findSlices(buf.data(), buf.size(), w, wanted, std::vector<int64_t>(wanted.size(), 0));
    for (size_t i = 0; i + 1 < wanted.size(); ++i) EXPECT_EQ(at[i], -1);
    EXPECT_EQ(at.back(), static_cast<int64_t>(buf.size() - w));
}

}  // namespace
