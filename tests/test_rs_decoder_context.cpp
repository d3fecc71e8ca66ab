// Decoder context: sizes, initialisation and its root list, the work-buffer size queries,
// and which erasure lists the decoders accept on entry.
#include <gtest/gtest.h>

#include <vector>

#include "rs/rs_context.h"
#include "support/guarded.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"

using reftest::Algo;
using reftest::Bytes;
using reftest::Guarded;
using reftest::Positions;
using reftest::RefField;
using reftest::RsDecoder;

// Header plus the n - k roots: n - k + 20 with 32-bit pointers, n - k + 32 with 64-bit ones.
TEST(RsDecoderSize, ReportsHeaderPlusRootListAndRefusesBadShapes) {
    // The columns are n, k and the expected size with 32-bit and with 64-bit pointers. For (255,
    // 223) there are 32 roots, giving 32 + 20 = 52 and 32 + 32 = 64.
    reftest::expectSizeQuery(
        &ruxsRSDecodeGetSize_8u,
        {{255, 223, 52, 64}, {255, 254, 21, 33}, {3, 1, 22, 34}, {2, 1, 21, 33}});
}

TEST(RsDecoderSize, WorkBuffersOfBothDecoders) {
    RefField gf4(0x7, 2), gf256(0x11D, 8);
    struct Case {
        const RuxsGFContext_8u* field;
        int32_t n, k, bm, ee;
    };
    // The Berlekamp-Massey sizes fit n + 3(n - k) + 3 and the extended-Euclid sizes n + 5(n - k) +
    // 5. With n = 255 and n - k = 32 that is 255 + 96 + 3 = 354 and 255 + 160 + 5 = 420; with n =
    // 3 and n - k = 2 it is 12 and 18.
    for (const Case& c : {Case{gf256.ctx(), 255, 223, 354, 420}, Case{gf4.ctx(), 3, 1, 12, 18},
                          Case{gf256.ctx(), 255, 254, 261, 265}}) {
        RsDecoder dec(c.field, c.n, c.k, 1);
        ASSERT_EQ(dec.status(), ruxStatusOk);
        EXPECT_EQ(reftest::decodeBufferSize(Algo::BM, dec.ctx()), c.bm);
        EXPECT_EQ(reftest::decodeBufferSize(Algo::EE, dec.ctx()), c.ee);
    }

    RsDecoder dec(gf4.ctx(), 3, 1, 1);
    reftest::RsEncoder enc(gf4.ctx(), 3, 1, 1);
    // An encoder context is initialised memory of the wrong kind. The cast only satisfies the
    // compiler, so the mismatch has to be found at run time.
    auto* wrongTag = reinterpret_cast<const RuxsRSDecodeContext_8u*>(enc.ctx());
    using Query = RuxStatus(RUXDI_CALL*)(const RuxsRSDecodeContext_8u*, int32_t*);
    for (Query q :
         {Query{&ruxsRSDecodeBMGetBufferSize_8u}, Query{&ruxsRSDecodeEEGetBufferSize_8u}}) {
        // No size can be -1, so finding it unchanged after the three calls shows that a failing
        // query leaves its output alone.
        int32_t size = -1;
        EXPECT_EQ(q(nullptr, &size), ruxStatusNullPointer);
        EXPECT_EQ(q(dec.ctx(), nullptr), ruxStatusNullPointer);
        EXPECT_EQ(q(wrongTag, &size), ruxStatusContextMismatch);
        EXPECT_EQ(size, -1);
    }
}

TEST(RsDecoderInit, ChecksInOrderAndWritesNothingOnFailure) {
    for (const auto& c : reftest::contextInitCases()) {
        SCOPED_TRACE(c.what);
        reftest::InitCaseField field(c);
        // The largest decoder context, n = 255 with k = 1, takes 254 + 32 = 286 bytes, so 512
        // leaves room behind it in which a stray write shows up.
        Guarded block(512);
        const Bytes before = block.snapshot();
        auto* ctx = c.nullBlock ? nullptr : reinterpret_cast<RuxsRSDecodeContext_8u*>(block.data());
        EXPECT_EQ(ruxsRSDecodeInit_8u(c.n, c.k, field.get(), c.root, ctx), c.expected);
        if (c.expected != ruxStatusOk) {
            EXPECT_TRUE(block.equals(before));
        } else {
            // Initialisation writes the reported size and not a byte more.
            int32_t size = 0;
            ASSERT_EQ(ruxsRSDecodeGetSize_8u(c.n, c.k, &size), ruxStatusOk);
            const Bytes after = block.snapshot();
            // The tail from the reported size to the end of the block must still hold its earlier
            // bytes; writes beyond the block itself are left to the guard check below.
            EXPECT_TRUE(std::equal(after.begin() + size, after.end(), before.begin() + size));
        }
        EXPECT_TRUE(block.guardsIntact());
    }
}

TEST(RsDecoderInit, StoresHeaderAndRootListInsideTheBlock) {
    RefField gf256(0x11D, 8);
    RsDecoder dec(gf256.ctx(), 255, 223, 1);
    ASSERT_EQ(dec.status(), ruxStatusOk);
    const RuxsRSDecodeContext_8u* ctx = dec.ctx();
    EXPECT_EQ(ctx->tag, rux::kTagDecoder);
    EXPECT_EQ(ctx->n, 255);
    EXPECT_EQ(ctx->k, 223);
    // The context keeps the caller's field pointer, not a copy, so the field must outlive the
    // decoder.
    EXPECT_EQ(ctx->field, gf256.ctx());
    // The root pointer refers into the context's own block, right after the header. A bytewise
    // copy of the block would still point at the roots in the old one.
    EXPECT_EQ(ctx->roots, reinterpret_cast<const uint8_t*>(ctx) + rux::kRsDecoderHeaderSize);
    // Powers of alpha = 2: the ninth is the field polynomial's low eight bits.
    const Bytes first(ctx->roots, ctx->roots + 10);
    // With root element 1 the list starts at alpha^0. Doubling 128 gives 0x100, which reduces by
    // 0x11D to 0x1D, and doubling that gives 0x3A.
    EXPECT_EQ(first, (Bytes{1, 2, 4, 8, 16, 32, 64, 128, 0x1D, 0x3A}));
}

// roots[i] = r * alpha^i by the bit-serial arithmetic, for several fields (one whose
// primitive element is 3) and root elements; n - k = 1 gives r alone.
TEST(RsDecoderInit, RootListIsConsecutivePowersTimesTheRootElement) {
    using C = reftest::CodeParams;
    for (const C& c :
         {C{0x11D, 8, 255, 223, 0x35}, C{0x11D, 8, 20, 10, 0xFF}, C{0xB, 3, 7, 3, 2},
          C{0xB, 3, 7, 6, 5}, C{0x7, 2, 3, 1, 3}, C{0x1F, 4, 15, 5, 7}, C{0x25, 5, 31, 1, 1}}) {
        RefField f(c.poly, c.m);
        RsDecoder dec(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(dec.status(), ruxStatusOk);
        uint8_t want = c.root;
        for (int32_t i = 0; i < c.n - c.k; ++i) {
            ASSERT_EQ(dec.ctx()->roots[i], want) << "poly " << c.poly << " root " << i;
            // The step multiplies by the primitive element held in the field context, since alpha
            // is not 2 in every field here. For polynomial 0xB and root element 2 the list is 2,
            // 4, 3, 6, as 4 * 2 = 8 reduces to 3.
            want = reftest::refMul(want, f.ctx()->primitive, c.poly, c.m);
        }
    }
}

// Which erasure lists the decoders accept. A codeword is decoded, so an accepted list
// gives ruxStatusOk with the word unchanged and a refused one ruxStatusBadArgument; both
// decoders check alike, and a refused call writes nothing.
TEST(RsErasureList, AcceptedAndRefusedListsAlikeInBothDecoders) {
    RefField gf8(0xB, 3);
    RsDecoder dec(gf8.ctx(), 7, 3, 2);
    const Bytes codeword = {1, 2, 3, 0, 0, 1, 3};
    struct Case {
        const char* what;
        Positions positions;
        bool nullArray;
        int32_t count;
        RuxStatus expected;
    };
    // Here n - k = 4 and positions run from 0 to 6. A null array means no erasures whatever the
    // count, so 7 and -1 pass with it; with an array the count must be 0 to 4, and only that many
    // entries are examined.
    const std::vector<Case> cases = {
        {"count 0 with positions out of range", {9, -4}, false, 0, ruxStatusOk},
        {"null array, count 7", {}, true, 7, ruxStatusOk},
        {"null array, count -1", {}, true, -1, ruxStatusOk},
        {"count n - k", {0, 1, 2, 3}, false, 4, ruxStatusOk},
        {"position n - 1", {6}, false, 1, ruxStatusOk},
        {"a position named twice", {3, 3}, false, 2, ruxStatusOk},
        {"count beyond the array is not reached", {0, 1, 2, 3, 4}, false, 4, ruxStatusOk},
        {"count -1", {0}, false, -1, ruxStatusBadArgument},
        {"count n - k + 1", {0, 1, 2, 3, 4}, false, 5, ruxStatusBadArgument},
        {"position n", {7}, false, 1, ruxStatusBadArgument},
        {"position -1", {-1}, false, 1, ruxStatusBadArgument},
        {"bad position after good ones", {0, 6, 2, 8}, false, 4, ruxStatusBadArgument},
    };
    for (Algo a : {Algo::BM, Algo::EE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << reftest::algoName(a) << ": " << c.what);
            // The work buffer has exactly the queried size, so a decoder that needs more than its
            // query reports would damage the guards.
            Guarded word(7), buffer(static_cast<size_t>(reftest::decodeBufferSize(a, dec.ctx())));
            std::copy(codeword.begin(), codeword.end(), word.data());
            const Bytes bufferBefore = buffer.snapshot();
            EXPECT_EQ(reftest::decodeCall(a, c.nullArray ? nullptr : c.positions.data(), c.count,
                                          word.data(), dec.ctx(), buffer.data()),
                      c.expected);
            EXPECT_TRUE(word.equals(codeword));
            // An accepted call may use the buffer as scratch space, so its contents are compared
            // only after a refusal.
            if (c.expected != ruxStatusOk) {
                EXPECT_TRUE(buffer.equals(bufferBefore));
            }
            EXPECT_TRUE(word.guardsIntact() && buffer.guardsIntact());
        }
    }
}
