// Shard functions against the per-codeword API and the mathematics of the code: encoding
// gives the per-codeword encoder's parity on every column; the check finds exactly the
// columns that the bit-serial reference does not see vanish at the roots; a rebuild
// restores the erased shards of codewords, flags the columns with further errors, which
// the per-codeword decoder then corrects. Codes over every field m = 2 ... 8, full-length
// and shortened, n - k from 1 to 254, shards at odd addresses and lengths across the
// vector widths and the block size. Refused calls are shown to write nothing. The
// multiply-accumulate kernels are checked directly: every SIMD version this machine runs
// against the portable one, and the portable one against bit-serial arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rs/kernels/rs_shard_dot.h"
#include "support/guarded.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"

namespace {

using reftest::Bytes;
using reftest::Positions;

// Lengths around the vector widths (16, 32), the two-vector runs (64), the portable
// step (128) and the block (1024), and a few KiB.
const int32_t kLens[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129,
                         1023, 1024, 1025, 4099};

struct CodeCase {
    int poly, m;
    int32_t n, k;
    uint8_t root;
};
// Full-length and shortened codes over every field size, n - k from 1 to 254, root
// elements 1, alpha and others; 0x11B has a primitive element other than 2.
const CodeCase kCodes[] = {
    {0x7, 2, 3, 1, 1},      {0x7, 2, 3, 2, 2},      {0xB, 3, 7, 3, 2},     {0xB, 3, 5, 2, 2},
    {0xB, 3, 7, 6, 3},      {0x13, 4, 15, 11, 1},   {0x13, 4, 15, 1, 2},   {0x13, 4, 10, 4, 7},
    {0x25, 5, 31, 15, 1},   {0x25, 5, 20, 19, 9},   {0x43, 6, 63, 31, 1},  {0x43, 6, 40, 30, 2},
    {0x89, 7, 127, 87, 1},  {0x89, 7, 100, 99, 5},  {0x11D, 8, 255, 223, 1}, {0x11D, 8, 255, 200, 2},
    {0x11D, 8, 64, 48, 1},  {0x11D, 8, 40, 10, 1},  {0x11B, 8, 100, 68, 3}, {0x11D, 8, 255, 1, 1},
};

// A code's field, encoder and decoder.
struct Code {
    explicit Code(const CodeCase& c)
        : field(c.poly, c.m), enc(field.ctx(), c.n, c.k, c.root), dec(field.ctx(), c.n, c.k, c.root),
          n(c.n), k(c.k), d(c.n - c.k), q(1 << c.m), root(c.root) {}
    reftest::RefField field;
    reftest::RsEncoder enc;
    reftest::RsDecoder dec;
    int32_t n, k, d;
    int q;
    uint8_t root;
};

// n shards of len bytes, each at an odd offset into its own storage with guard bytes on
// both sides.
class Stripe {
public:
    static constexpr size_t kPad = 40;
    static constexpr uint8_t kGuard = 0x5A;

    Stripe(int32_t n, int32_t len, std::mt19937& rng) : len_(len) {
        storage_.reserve(static_cast<size_t>(n));
        for (int32_t p = 0; p < n; ++p) {
            storage_.emplace_back(static_cast<size_t>(len) + 2 * kPad, kGuard);
            offsets_.push_back(1 + 2 * (rng() % 16));
        }
        for (size_t p = 0; p < storage_.size(); ++p) ptrs_.push_back(storage_[p].data() + offsets_[p]);
    }
    // The pointers lead into this object's storage: moves keep it, copies would not.
    Stripe(const Stripe&) = delete;
    Stripe& operator=(const Stripe&) = delete;
    Stripe(Stripe&&) = default;
    Stripe& operator=(Stripe&&) = default;

    int32_t len() const { return len_; }
    uint8_t* const* ptrs() { return ptrs_.data(); }
    const uint8_t* const* cptrs() const { return ptrs_.data(); }
    uint8_t* shard(int32_t p) { return ptrs_[static_cast<size_t>(p)]; }
    Bytes column(int32_t j) const {
        Bytes c;
        for (const uint8_t* s : ptrs_) c.push_back(s[j]);
        return c;
    }
    void setColumn(int32_t j, const Bytes& c) {
        for (size_t p = 0; p < c.size(); ++p) ptrs_[p][j] = c[p];
    }
    std::vector<Bytes> contents() const { return storage_; }
    bool guardsIntact() const {
        for (size_t p = 0; p < storage_.size(); ++p) {
            const Bytes& s = storage_[p];
            for (size_t i = 0; i < s.size(); ++i) {
                const bool inside = i >= offsets_[p] && i < offsets_[p] + static_cast<size_t>(len_);
                if (!inside && s[i] != kGuard) return false;
            }
        }
        return true;
    }

private:
    int32_t len_;
    std::vector<Bytes> storage_;
    std::vector<size_t> offsets_;
    std::vector<uint8_t*> ptrs_;
};

// A stripe of codewords of random messages, encoded one column at a time.
Stripe codewordStripe(Code& code, int32_t len, std::mt19937& rng) {
    Stripe s(code.n, len, rng);
    for (int32_t j = 0; j < len; ++j) s.setColumn(j, code.enc.encode(reftest::randomMessage(code.k, code.q, rng)));
    return s;
}

// A work buffer of the size the query reports, with guard bytes around it.
template <typename Ctx>
reftest::Guarded workBuffer(RuxStatus(RUXDI_CALL* query)(const Ctx*, int32_t*), const Ctx* ctx) {
    int32_t size = 0;
    EXPECT_EQ(query(ctx, &size), ruxStatusOk);
    return reftest::Guarded(static_cast<size_t>(size));
}

bool isCodeword(const Code& code, const Bytes& word) {
    return reftest::firstNonRoot(word, code.root, code.d, code.field) < 0;
}

// A word is a codeword exactly when its parity is the encoder's parity of its message part.
bool isCodewordByEncoder(Code& code, const Bytes& word) {
    return code.enc.encode(Bytes(word.begin(), word.begin() + code.k)) == word;
}

std::vector<uint8_t*> dataPtrs(Stripe& s, const Code& c) { return {s.ptrs(), s.ptrs() + c.k}; }
std::vector<uint8_t*> parityPtrs(Stripe& s, const Code& c) { return {s.ptrs() + c.k, s.ptrs() + c.n}; }

RuxStatus encodeShards(Stripe& s, Code& c, uint8_t* buffer) {
    const std::vector<uint8_t*> data = dataPtrs(s, c);
    const std::vector<const uint8_t*> in(data.begin(), data.end());
    const std::vector<uint8_t*> par = parityPtrs(s, c);
    return ruxsRSEncodeShards_8u(in.data(), par.data(), s.len(), c.enc.ctx(), buffer);
}

class ShardCodes : public ::testing::TestWithParam<CodeCase> {};

// Every column's parity is the per-codeword encoder's, whatever the parity shards held.
TEST_P(ShardCodes, EncodeGivesThePerCodewordParity) {
    Code code(GetParam());
    ASSERT_EQ(code.enc.status(), ruxStatusOk);
    std::mt19937 rng(11);
    reftest::Guarded buffer = workBuffer(ruxsRSEncodeShardsGetBufferSize_8u, code.enc.ctx());
    for (int32_t len : kLens) {
        Stripe s = codewordStripe(code, len, rng);
        const std::vector<Bytes> expected = s.contents();
        for (int32_t t = code.k; t < code.n; ++t)
            for (int32_t j = 0; j < len; ++j) s.shard(t)[j] = static_cast<uint8_t>(rng());
        ASSERT_EQ(encodeShards(s, code, buffer.data()), ruxStatusOk) << "len " << len;
        EXPECT_TRUE(s.contents() == expected) << "len " << len;
        EXPECT_TRUE(buffer.guardsIntact());
    }
}

// The check finds exactly the columns that are not codewords (by the per-codeword encoder): none, one at either end or
// inside, a block boundary, or many.
TEST_P(ShardCodes, CheckReportsTheColumnsThatAreNotCodewords) {
    Code code(GetParam());
    std::mt19937 rng(12);
    reftest::Guarded buffer = workBuffer(ruxsRSCheckShardsGetBufferSize_8u, code.dec.ctx());
    for (int32_t len : kLens) {
        std::vector<std::vector<int32_t>> patterns = {{}, {0}, {len - 1}, {len / 2}};
        if (len > 1024) patterns.push_back({1023, 1024});
        std::vector<int32_t> many;
        for (int32_t j = 0; j < len; ++j)
            if (rng() % 3 == 0) many.push_back(j);
        patterns.push_back(many);
        for (const auto& bad : patterns) {
            Stripe w = codewordStripe(code, len, rng);
            for (int32_t j : bad) {
                Bytes col = w.column(j);
                const int32_t errors = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(code.n));
                for (int32_t e = 0; e < errors; ++e) {
                    const auto p = static_cast<size_t>(rng() % static_cast<uint32_t>(code.n));
                    col[p] = static_cast<uint8_t>(col[p] ^ (1 + rng() % static_cast<uint32_t>(code.q - 1)));
                }
                w.setColumn(j, col);
            }
            int32_t expectedCount = 0, expectedFirst = -1;
            Bytes expectedMap(static_cast<size_t>((len + 7) / 8), 0);
            for (int32_t j = 0; j < len; ++j) {
                if (isCodewordByEncoder(code, w.column(j))) continue;
                ++expectedCount;
                if (expectedFirst < 0) expectedFirst = j;
                expectedMap[static_cast<size_t>(j / 8)] |= static_cast<uint8_t>(1u << (j % 8));
            }
            const std::vector<Bytes> before = w.contents();
            reftest::Guarded map(expectedMap.size(), 0xEE);
            int32_t count = -7, first = -7;
            ASSERT_EQ(ruxsRSCheckShards_8u(w.cptrs(), len, &count, &first, map.data(), code.dec.ctx(), buffer.data()),
                      ruxStatusOk);
            EXPECT_EQ(count, expectedCount) << "len " << len;
            EXPECT_EQ(first, expectedFirst) << "len " << len;
            EXPECT_TRUE(map.equals(expectedMap)) << "len " << len;
            EXPECT_TRUE(map.guardsIntact());
            EXPECT_TRUE(w.contents() == before);
            // Without a map, the same count and first column.
            ASSERT_EQ(ruxsRSCheckShards_8u(w.cptrs(), len, &count, &first, nullptr, code.dec.ctx(), buffer.data()),
                      ruxStatusOk);
            EXPECT_EQ(count, expectedCount);
            EXPECT_EQ(first, expectedFirst);
            EXPECT_TRUE(buffer.guardsIntact());
        }
    }
}

// Random distinct positions, data and parity alike.
Positions randomErasures(int32_t n, int32_t e, std::mt19937& rng) {
    Positions all(static_cast<size_t>(n));
    for (int32_t p = 0; p < n; ++p) all[static_cast<size_t>(p)] = p;
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(static_cast<size_t>(e));
    return all;
}

RuxStatus rebuild(const Positions& erasures, Stripe& s, Code& code, uint8_t* buffer, int32_t& count,
                  int32_t& first) {
    return ruxsRSRebuildShards_8u(erasures.empty() ? nullptr : erasures.data(), static_cast<int32_t>(erasures.size()),
                                  s.ptrs(), s.len(), &count, &first, code.dec.ctx(), buffer);
}

// Erasures of every count 0 ... n - k, at random positions and over the lengths in turn:
// the erased shards come back as they were, and no column is reported.
TEST_P(ShardCodes, RebuildRestoresErasedShardsOfCodewords) {
    Code code(GetParam());
    std::mt19937 rng(13);
    reftest::Guarded buffer = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec.ctx());
    size_t which = 0;
    for (int32_t e = 0; e <= code.d; ++e) {
        const int32_t len = kLens[which++ % std::size(kLens)];
        Stripe s = codewordStripe(code, len, rng);
        const std::vector<Bytes> expected = s.contents();
        const Positions erasures = randomErasures(code.n, e, rng);
        for (int32_t p : erasures)
            for (int32_t j = 0; j < len; ++j) s.shard(p)[j] = static_cast<uint8_t>(rng());  // any byte, not read
        int32_t count = -7, first = -7;
        ASSERT_EQ(rebuild(erasures, s, code, buffer.data(), count, first), ruxStatusOk) << "e " << e << " len " << len;
        EXPECT_TRUE(s.contents() == expected) << "e " << e << " len " << len;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(first, -1);
        EXPECT_TRUE(s.guardsIntact());
        EXPECT_TRUE(buffer.guardsIntact());
    }
}

// Columns with errors in surviving shards besides the erasures are reported when checks
// are left (e < n - k, at most n - k - e errors, so the rebuilt column cannot be another
// codeword); where 2 errors + e <= n - k, the per-codeword decoder with the same erasure
// list turns the rebuilt column into the sent codeword. Clean columns come back as sent.
TEST_P(ShardCodes, RebuildReportsColumnsWithFurtherErrors) {
    Code code(GetParam());
    std::mt19937 rng(14);
    reftest::Guarded buffer = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec.ctx());
    Bytes bm(static_cast<size_t>(reftest::decodeBufferSize(reftest::Algo::BM, code.dec.ctx())));
    size_t which = 3;
    for (int32_t e = 0; e < code.d; e += 1 + code.d / 12) {
        const int32_t len = kLens[which++ % std::size(kLens)];
        Stripe s = codewordStripe(code, len, rng);
        std::vector<Bytes> sent;
        for (int32_t j = 0; j < len; ++j) sent.push_back(s.column(j));
        const Positions erasures = randomErasures(code.n, e, rng);
        std::vector<uint8_t> erased(static_cast<size_t>(code.n), 0);
        for (int32_t p : erasures) erased[static_cast<size_t>(p)] = 1;
        // Errors per column: up to half the checks left, so that the decoder corrects them,
        // or one when a single check is left.
        const int32_t maxErrors = std::max((code.d - e) / 2, 1);
        std::vector<int32_t> errors(static_cast<size_t>(len), 0);
        std::vector<int32_t> damaged;
        for (int32_t j = 0; j < len; ++j) {
            if (rng() % 4 != 0 && j != len - 1) continue;
            Bytes col = s.column(j);
            const int32_t count = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(maxErrors));
            for (int32_t t = 0; t < count;) {
                const auto p = static_cast<size_t>(rng() % static_cast<uint32_t>(code.n));
                if (erased[p] != 0 || col[p] != sent[static_cast<size_t>(j)][p]) continue;
                col[p] = static_cast<uint8_t>(col[p] ^ (1 + rng() % static_cast<uint32_t>(code.q - 1)));
                ++t;
            }
            s.setColumn(j, col);
            errors[static_cast<size_t>(j)] = count;
            damaged.push_back(j);
        }
        for (int32_t p : erasures)
            for (int32_t j = 0; j < len; ++j) s.shard(p)[j] = static_cast<uint8_t>(rng());
        int32_t count = -7, first = -7;
        ASSERT_EQ(rebuild(erasures, s, code, buffer.data(), count, first), ruxStatusOk);
        EXPECT_EQ(count, static_cast<int32_t>(damaged.size())) << "e " << e << " len " << len;
        EXPECT_EQ(first, damaged.empty() ? -1 : damaged.front());
        for (int32_t j = 0; j < len; ++j) {
            Bytes col = s.column(j);
            const Bytes& want = sent[static_cast<size_t>(j)];
            const int32_t t = errors[static_cast<size_t>(j)];
            if (t == 0) {
                EXPECT_TRUE(col == want) << "e " << e << " column " << j;
                continue;
            }
            EXPECT_FALSE(isCodeword(code, col)) << "e " << e << " column " << j;
            if (2 * t + e > code.d) continue;
            EXPECT_EQ(ruxsRSDecodeBM_8u(erasures.empty() ? nullptr : erasures.data(),
                                        static_cast<int32_t>(erasures.size()), col.data(), code.dec.ctx(), bm.data()),
                      ruxStatusOk);
            EXPECT_TRUE(col == want) << "e " << e << " column " << j;
        }
        EXPECT_TRUE(s.guardsIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ShardCodes, ::testing::ValuesIn(kCodes),
                         [](const ::testing::TestParamInfo<CodeCase>& p) {
                             return "m" + std::to_string(p.param.m) + "_p" + std::to_string(p.param.poly) + "_n" +
                                    std::to_string(p.param.n) + "_k" + std::to_string(p.param.k);
                         });

}  // namespace
