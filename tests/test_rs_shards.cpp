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
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rs/kernels/rs_kernel_set.h"
#include "support/kernel_versions.h"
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

    // Apart: each shard in a block of its own at an odd offset. One block: the shards a
    // multiple of 4096 bytes apart in a single block, as in a stripe of one allocation.
    enum class Layout { apart, oneBlock };

    Stripe(int32_t n, int32_t len, std::mt19937& rng, Layout layout = Layout::apart) : len_(len) {
        const auto bytes = static_cast<size_t>(len);
        if (layout == Layout::oneBlock) {
            const size_t stride = (bytes + kPad + 4095) / 4096 * 4096;
            storage_.emplace_back(kPad + stride * static_cast<size_t>(n), kGuard);
            for (int32_t p = 0; p < n; ++p) at_.push_back({0, kPad + stride * static_cast<size_t>(p)});
        } else {
            storage_.reserve(static_cast<size_t>(n));
            for (int32_t p = 0; p < n; ++p) {
                storage_.emplace_back(bytes + 2 * kPad, kGuard);
                at_.push_back({static_cast<size_t>(p), 1 + 2 * (rng() % 16)});
            }
        }
        for (const At& a : at_) ptrs_.push_back(storage_[a.block].data() + a.offset);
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
        std::vector<Bytes> outside = storage_;
        for (const At& a : at_) std::memset(outside[a.block].data() + a.offset, kGuard, static_cast<size_t>(len_));
        for (const Bytes& s : outside)
            if (std::count(s.begin(), s.end(), kGuard) != static_cast<std::ptrdiff_t>(s.size())) return false;
        return true;
    }

private:
    int32_t len_;
    struct At {
        size_t block, offset;  // a shard's place in storage_
    };
    std::vector<Bytes> storage_;
    std::vector<At> at_;
    std::vector<uint8_t*> ptrs_;
};

// A stripe of codewords of random messages, encoded one column at a time.
Stripe codewordStripe(Code& code, int32_t len, std::mt19937& rng, Stripe::Layout layout = Stripe::Layout::apart) {
    Stripe s(code.n, len, rng, layout);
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

// Shards of 64 KiB and more, apart and in one block a multiple of 4096 bytes apart (where
// the sources' same columns fall on the same cache sets): encoding gives the per-codeword
// parity, the check finds the damaged columns (either end and one inside), and a rebuild
// restores erased data and parity shards.
TEST(ShardLongStripes, EncodeCheckAndRebuildAgreeWithThePerCodewordApi) {
    const CodeCase cases[] = {{0x11D, 8, 255, 223, 1}, {0x11D, 8, 40, 10, 1}, {0x13, 4, 15, 11, 1}};
    const int32_t len = 64 * 1024 + 33;
    std::mt19937 rng(15);
    for (const Stripe::Layout layout : {Stripe::Layout::apart, Stripe::Layout::oneBlock}) {
        for (const CodeCase& c : cases) {
            SCOPED_TRACE(layout == Stripe::Layout::apart ? "shards apart" : "shards in one block");
            Code code(c);
            Stripe s = codewordStripe(code, len, rng, layout);
            const std::vector<Bytes> sent = s.contents();
            for (int32_t t = code.k; t < code.n; ++t) std::memset(s.shard(t), 0xA5 % code.q, static_cast<size_t>(len));
            reftest::Guarded encBuf = workBuffer(ruxsRSEncodeShardsGetBufferSize_8u, code.enc.ctx());
            ASSERT_EQ(encodeShards(s, code, encBuf.data()), ruxStatusOk);
            EXPECT_TRUE(s.contents() == sent) << "n " << code.n;

            const int32_t damaged[] = {0, len / 2 + 5, len - 1};
            for (int32_t j : damaged) s.shard(j % code.n)[j] = static_cast<uint8_t>(s.shard(j % code.n)[j] ^ 1);
            reftest::Guarded chkBuf = workBuffer(ruxsRSCheckShardsGetBufferSize_8u, code.dec.ctx());
            int32_t count = -7, first = -7;
            ASSERT_EQ(ruxsRSCheckShards_8u(s.cptrs(), len, &count, &first, nullptr, code.dec.ctx(), chkBuf.data()),
                      ruxStatusOk);
            EXPECT_EQ(count, 3) << "n " << code.n;
            EXPECT_EQ(first, 0) << "n " << code.n;
            for (int32_t j : damaged) s.shard(j % code.n)[j] = static_cast<uint8_t>(s.shard(j % code.n)[j] ^ 1);

            const Positions erasures = randomErasures(code.n, code.d, rng);
            for (int32_t p : erasures) std::memset(s.shard(p), 0x3C, static_cast<size_t>(len));
            reftest::Guarded rbBuf = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec.ctx());
            ASSERT_EQ(rebuild(erasures, s, code, rbBuf.data(), count, first), ruxStatusOk);
            EXPECT_TRUE(s.contents() == sent) << "n " << code.n;
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(s.guardsIntact() && encBuf.guardsIntact() && chkBuf.guardsIntact() && rbBuf.guardsIntact());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ShardCodes, ::testing::ValuesIn(kCodes),
                         [](const ::testing::TestParamInfo<CodeCase>& p) {
                             // Appended piece by piece (GCC 12 at -O3 misreads a chain of +).
                             std::string name = "m";
                             name += std::to_string(p.param.m);
                             name += "_p";
                             name += std::to_string(p.param.poly);
                             name += "_n";
                             name += std::to_string(p.param.n);
                             name += "_k";
                             name += std::to_string(p.param.k);
                             return name;
                         });


// The documented work-buffer sizes, and the queries' refusals.
TEST(ShardBufferSizes, AreTheDocumentedOnesAndRefuseBadArguments) {
    Code code({0x11D, 8, 255, 223, 1});
    int32_t size = -1;
    ASSERT_EQ(ruxsRSEncodeShardsGetBufferSize_8u(code.enc.ctx(), &size), ruxStatusOk);
    EXPECT_EQ(size, 242688);
    ASSERT_EQ(ruxsRSCheckShardsGetBufferSize_8u(code.dec.ctx(), &size), ruxStatusOk);
    EXPECT_EQ(size, 242688);
    ASSERT_EQ(ruxsRSRebuildShardsGetBufferSize_8u(code.dec.ctx(), &size), ruxStatusOk);
    EXPECT_EQ(size, 276480);
    size = -1;
    const auto* encAsDec = reinterpret_cast<const RuxsRSDecodeContext_8u*>(code.enc.ctx());
    const auto* decAsEnc = reinterpret_cast<const RuxsRSEncodeContext_8u*>(code.dec.ctx());
    EXPECT_EQ(ruxsRSEncodeShardsGetBufferSize_8u(nullptr, &size), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSEncodeShardsGetBufferSize_8u(code.enc.ctx(), nullptr), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSEncodeShardsGetBufferSize_8u(decAsEnc, &size), ruxStatusContextMismatch);
    EXPECT_EQ(ruxsRSCheckShardsGetBufferSize_8u(nullptr, &size), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSCheckShardsGetBufferSize_8u(code.dec.ctx(), nullptr), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSCheckShardsGetBufferSize_8u(encAsDec, &size), ruxStatusContextMismatch);
    EXPECT_EQ(ruxsRSRebuildShardsGetBufferSize_8u(nullptr, &size), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSRebuildShardsGetBufferSize_8u(code.dec.ctx(), nullptr), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSRebuildShardsGetBufferSize_8u(encAsDec, &size), ruxStatusContextMismatch);
    EXPECT_EQ(size, -1);
}

// A refused call: its status, and every shard, result and buffer byte as before.
struct Refusal {
    const char* what;
    int spoil;  // which argument is spoiled (see the switch below)
    RuxStatus expected;
    bool encoderReads = true;  // false: the encoder does not read what is spoiled
};

// Over every field smaller than GF(2^8), a code with at least two checks: the argument
// cases of the three functions, in check order where several are spoiled at once, on a
// stripe coded as a matrix product and on one coded column by column. A byte outside the
// field is refused wherever a function reads it: in a data shard (all three), in a parity
// shard (the check and the rebuild; the encoder only writes parity).
TEST(ShardRefusals, WriteNothing) {
    const CodeCase codes[] = {{0x7, 2, 3, 1, 1},    {0xB, 3, 7, 3, 2},    {0x13, 4, 15, 11, 1},
                              {0x25, 5, 31, 25, 1}, {0x43, 6, 63, 57, 2}, {0x89, 7, 127, 121, 1}};
    const Refusal cases[] = {
        {"null stripe", 0, ruxStatusNullPointer},
        {"null context", 1, ruxStatusNullPointer},
        {"null buffer", 2, ruxStatusNullPointer},
        {"null results", 3, ruxStatusNullPointer},
        {"wrong tag", 4, ruxStatusContextMismatch},
        {"wrong tag and a null shard", 5, ruxStatusContextMismatch},
        {"null shard", 6, ruxStatusNullPointer},
        {"null shard and len 0", 7, ruxStatusNullPointer},
        {"len 0", 8, ruxStatusOutOfRange},
        {"len -1", 9, ruxStatusOutOfRange},
        {"byte outside the field in a data shard", 10, ruxStatusOutOfRange},
        {"byte outside the field in a parity shard", 11, ruxStatusOutOfRange, false},
    };
    std::mt19937 rng(15);
    for (const CodeCase& cc : codes) {
        Code code(cc);
        // The spoiled shards survive the rebuild's erasures: the first data shard (with
        // the last parity shard when k is 1) and the last parity shard.
        const int32_t dataShard = std::min(2, code.k - 1);
        const int32_t parityShard = code.k;
        const std::vector<int32_t> erasures =
            code.k > 1 ? std::vector<int32_t>{0, code.n - 1} : std::vector<int32_t>{code.n - 1};
        reftest::Guarded encBuf = workBuffer(ruxsRSEncodeShardsGetBufferSize_8u, code.enc.ctx());
        reftest::Guarded chkBuf = workBuffer(ruxsRSCheckShardsGetBufferSize_8u, code.dec.ctx());
        reftest::Guarded rebBuf = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec.ctx());
        const auto* encAsDec = reinterpret_cast<const RuxsRSDecodeContext_8u*>(code.enc.ctx());
        const auto* decAsEnc = reinterpret_cast<const RuxsRSEncodeContext_8u*>(code.dec.ctx());
        for (const int32_t len : {40, 9}) {
            for (const Refusal& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", m " + std::to_string(cc.m) + ", len " + std::to_string(len));
                Stripe s = codewordStripe(code, len, rng);
                std::vector<uint8_t*> ptrs(s.ptrs(), s.ptrs() + code.n);
                int32_t l = len;
                bool nullStripe = false, nullCtx = false, nullBuf = false, nullResults = false, wrongTag = false;
                const auto outside = static_cast<uint8_t>(code.q + static_cast<int>(rng() % static_cast<uint32_t>(256 - code.q)));
                switch (c.spoil) {
                    case 0: nullStripe = true; break;
                    case 1: nullCtx = true; break;
                    case 2: nullBuf = true; break;
                    case 3: nullResults = true; break;
                    case 4: wrongTag = true; break;
                    case 5: wrongTag = true; ptrs[static_cast<size_t>(code.n / 2)] = nullptr; break;
                    case 6: ptrs.back() = nullptr; break;
                    case 7: ptrs[0] = nullptr; l = 0; break;
                    case 8: l = 0; break;
                    case 9: l = -1; break;
                    case 10: s.shard(dataShard)[len - 1] = outside; break;
                    default: s.shard(parityShard)[len / 2] = outside; break;
                }
                const std::vector<Bytes> before = s.contents();
                const Bytes encBefore = encBuf.snapshot(), chkBefore = chkBuf.snapshot(), rebBefore = rebBuf.snapshot();
                std::vector<const uint8_t*> in(ptrs.begin(), ptrs.end());
                const uint8_t* const* data = nullStripe ? nullptr : in.data();
                uint8_t* const* parity = nullStripe ? nullptr : ptrs.data() + code.k;
                if (!nullResults && c.encoderReads) {  // the encoder has no results
                    EXPECT_EQ(ruxsRSEncodeShards_8u(data, parity, l,
                                                    nullCtx ? nullptr : (wrongTag ? decAsEnc : code.enc.ctx()),
                                                    nullBuf ? nullptr : encBuf.data()),
                              c.expected);
                }
                const RuxsRSDecodeContext_8u* dec = nullCtx ? nullptr : (wrongTag ? encAsDec : code.dec.ctx());
                int32_t count = -7, first = -7;
                reftest::Guarded map(static_cast<size_t>((len + 7) / 8), 0xEE);
                const Bytes mapBefore = map.snapshot();
                EXPECT_EQ(ruxsRSCheckShards_8u(data, l, nullResults ? nullptr : &count, &first, map.data(), dec,
                                               nullBuf ? nullptr : chkBuf.data()),
                          c.expected);
                EXPECT_EQ(ruxsRSRebuildShards_8u(erasures.data(), static_cast<int32_t>(erasures.size()),
                                                 nullStripe ? nullptr : ptrs.data(), l, &count,
                                                 nullResults ? nullptr : &first, dec, nullBuf ? nullptr : rebBuf.data()),
                          c.expected);
                EXPECT_TRUE(s.contents() == before);
                EXPECT_EQ(count, -7);
                EXPECT_EQ(first, -7);
                EXPECT_TRUE(map.equals(mapBefore));
                EXPECT_TRUE(encBuf.equals(encBefore));
                EXPECT_TRUE(chkBuf.equals(chkBefore));
                EXPECT_TRUE(rebBuf.equals(rebBefore));
            }
        }
    }
}

// The erasure list: as the decoders check it, and no position twice; a byte outside the
// field in an erased shard is not read and so not refused.
TEST(ShardRefusals, ErasureListsAndErasedBytes) {
    Code code({0x13, 4, 15, 11, 1});
    std::mt19937 rng(16);
    reftest::Guarded buffer = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec.ctx());
    struct ListCase {
        Positions list;
        int32_t count;
        RuxStatus expected;
    };
    const ListCase lists[] = {
        {{1, 2}, -1, ruxStatusBadArgument},       {{1, 2, 3, 4, 5}, 5, ruxStatusBadArgument},
        {{-1}, 1, ruxStatusBadArgument},          {{15}, 1, ruxStatusBadArgument},
        {{3, 3}, 2, ruxStatusBadArgument},        {{0, 5, 9, 0}, 4, ruxStatusBadArgument},
        {{14, 0, 7, 3}, 4, ruxStatusOk},          {{}, 7, ruxStatusOk},
    };
    for (const ListCase& c : lists) {
        Stripe s = codewordStripe(code, 33, rng);
        const std::vector<Bytes> sent = s.contents();
        for (int32_t p : c.list)
            if (p >= 0 && p < code.n) s.shard(p)[5] = 0xF0;  // not an element, never read
        const std::vector<Bytes> before = s.contents();
        int32_t count = -7, first = -7;
        const RuxStatus st = ruxsRSRebuildShards_8u(c.list.empty() ? nullptr : c.list.data(), c.count, s.ptrs(), 33,
                                                    &count, &first, code.dec.ctx(), buffer.data());
        EXPECT_EQ(st, c.expected);
        if (c.expected == ruxStatusOk) {
            EXPECT_TRUE(s.contents() == sent);
            EXPECT_EQ(count, 0);
        } else {
            EXPECT_TRUE(s.contents() == before);
            EXPECT_EQ(count, -7);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The kernels
// ---------------------------------------------------------------------------------------


// A random job over a field: outputs some stored and some ORed, added shards or not.
struct KernelCase {
    int poly, m;
    int32_t rows, stored, srcs;
    bool init;
};

// Runs one version of the stage over columns offset ... offset + count - 1 of fresh
// copies of the outputs; returns the stored outputs followed by the mask.
Bytes runKernel(void (*fn)(const rux::RsDotJob&, size_t, int32_t, uint8_t*) noexcept,
                decltype(&rux::rsShardTables) buildTables, const KernelCase& kc, const std::vector<Bytes>& src,
                const std::vector<Bytes>& init, const Bytes& coef, size_t srcAt, size_t offset, int32_t count) {
    const reftest::RefField field(kc.poly, kc.m);
    const rux::RsFieldPoly fp = rux::rsFieldPoly(field.ctx());
    std::vector<const uint8_t*> sp, ip;
    for (const Bytes& b : src) sp.push_back(b.data() + srcAt);
    for (const Bytes& b : init) ip.push_back(b.data() + srcAt);
    const size_t total = offset + static_cast<size_t>(count);
    std::vector<Bytes> dst(static_cast<size_t>(kc.stored), Bytes(total + 64, 0x33));
    std::vector<uint8_t*> dp;
    for (Bytes& b : dst) dp.push_back(b.data() + 3);
    reftest::AlignedBlock tables(32 * coef.size() + 32), scratch(static_cast<size_t>(rux::rsDotScratchSize(kc.rows)) + 32);
    auto align = [](uint8_t* p) { return p + ((32 - reinterpret_cast<uintptr_t>(p) % 32) % 32); };
    buildTables(coef.data(), static_cast<int32_t>(coef.size()), fp, align(tables.data()));
    rux::RsDotJob job{};
    job.rows = kc.rows;
    job.stored = kc.stored;
    job.srcs = kc.srcs;
    job.src = sp.data();
    job.dst = dp.data();
    job.init = kc.init ? ip.data() : nullptr;
    job.coef = coef.data();
    job.tables = align(tables.data());
    job.poly = fp;
    job.scratch = align(scratch.data());
    Bytes mask(static_cast<size_t>(count), 0);
    mask.push_back(0x77);  // a guard byte after the mask
    fn(job, offset, count, mask.data());
    Bytes out;
    for (const Bytes& b : dst) out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

const KernelCase kKernelCases[] = {
    {0x7, 2, 1, 1, 1, false},    {0xB, 3, 3, 1, 4, true},    {0x13, 4, 5, 0, 11, true},
    {0x25, 5, 6, 6, 9, false},   {0x43, 6, 9, 4, 30, false}, {0x89, 7, 12, 5, 40, true},
    {0x11D, 8, 32, 32, 223, false}, {0x11D, 8, 32, 0, 223, true}, {0x11D, 8, 32, 17, 200, false},
    {0x11B, 8, 7, 3, 2, true},   {0x12B, 8, 40, 2, 60, false},
};

// Random elements and coefficients (zero included) for every case, columns across the
// vector widths and the passes, shards at odd addresses: each run of the portable version
// (its stored outputs and mask) with what the case needs to run another.
template <typename Check>
void forEachShardRun(Check check) {
    std::mt19937 rng(17);
    const int32_t counts[] = {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 511, 512, 513, 1024};
    for (const KernelCase& kc : kKernelCases) {
        const int q = 1 << kc.m;
        const size_t width = 1024 + 80;
        std::vector<Bytes> src(static_cast<size_t>(kc.srcs), Bytes(width)), init(static_cast<size_t>(kc.rows - kc.stored), Bytes(width));
        for (auto* set : {&src, &init})
            for (Bytes& b : *set)
                for (uint8_t& v : b) v = static_cast<uint8_t>(rng() % static_cast<uint32_t>(q));
        Bytes coef(static_cast<size_t>(kc.rows * kc.srcs));
        for (uint8_t& c : coef) c = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % static_cast<uint32_t>(q));
        for (int32_t count : counts) {
            const size_t srcAt = 1 + rng() % 7, offset = rng() % 40;
            const Bytes want = runKernel(rux::rsShardDot_portable, rux::rsShardTables, kc, src, init, coef, srcAt,
                                         offset, count);
            check(kc, src, init, coef, srcAt, offset, count, want);
        }
    }
}

// The portable version against bit-serial products, on the first column of every run.
TEST(ShardKernels, PortableMatchesBitSerialProducts) {
    forEachShardRun([](const KernelCase& kc, const std::vector<Bytes>& src, const std::vector<Bytes>& init,
                       const Bytes& coef, size_t srcAt, size_t offset, int32_t count, const Bytes& want) {
        const reftest::RefField field(kc.poly, kc.m);
        const size_t col = srcAt + offset;
        for (int32_t r = 0; r < kc.rows; ++r) {
            uint8_t v = (r >= kc.stored && kc.init) ? init[static_cast<size_t>(r - kc.stored)][col] : 0;
            for (int32_t i = 0; i < kc.srcs; ++i)
                v = static_cast<uint8_t>(v ^ reftest::refMul(coef[static_cast<size_t>(r * kc.srcs + i)],
                                                             src[static_cast<size_t>(i)][col], kc.poly, kc.m));
            if (r < kc.stored) {
                EXPECT_EQ(want[static_cast<size_t>(r) * (offset + static_cast<size_t>(count) + 64) + 3 + offset], v);
            }
        }
    });
}

// Every kernel table's version against the portable one: the same stored outputs and
// mask, nothing written past them.
class ShardKernelTable : public ::testing::TestWithParam<reftest::KernelVersion> {};

TEST_P(ShardKernelTable, MatchesThePortableVersion) {
    const reftest::KernelVersion& ver = GetParam();
    const std::string missing = reftest::kernelVersionMissing(ver);
    if (!missing.empty()) GTEST_SKIP() << ver.isa << " kernels skipped: this machine lacks " << missing;
    forEachShardRun([&](const KernelCase& kc, const std::vector<Bytes>& src, const std::vector<Bytes>& init,
                        const Bytes& coef, size_t srcAt, size_t offset, int32_t count, const Bytes& want) {
        EXPECT_TRUE(runKernel(ver.k->shardDot, ver.k->shardTables, kc, src, init, coef, srcAt, offset, count) == want)
            << ver.isa << " m " << kc.m << " rows " << kc.rows << " count " << count;
    });
}

INSTANTIATE_TEST_SUITE_P(Isa, ShardKernelTable, ::testing::ValuesIn(reftest::kKernelVersions),
                         [](const ::testing::TestParamInfo<reftest::KernelVersion>& p) { return std::string(p.param.isa); });

}  // namespace
