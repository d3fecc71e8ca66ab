// Encoder context, generator polynomial and systematic encoding. Oracles: the worked
// examples of small codes, the bit-serial reference field (every codeword vanishes at
// every root), and libfec's parity for the same code.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rs/rs_context.h"
#include "support/guarded.h"
#include "support/libfec_ref.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"

using reftest::Bytes;
using reftest::Guarded;
using reftest::RefField;
using reftest::RsEncoder;

namespace {

// The generator's coefficients, highest power first, read through the context.
Bytes generatorHighFirst(RsEncoder& enc) {
    // The context stores coefficients lowest power first, coeffs[i] belonging to x^i. The order is
    // turned here because codewords and the expected tables below put the highest power first:
    // stored 3, 2, 1, 3, 1 comes out as 1, 3, 1, 2, 3.
    const RuxsPolyGF_8u* g = enc.ctx()->generator;
    Bytes out;
    // The index must stay signed: the loop ends when i passes 0 and becomes -1.
    for (int32_t i = g->degree; i >= 0; --i) out.push_back(g->coeffs[i]);
    return out;
}

}  // namespace

// --------------------------------------------------------------------------------------
// Sizes
// --------------------------------------------------------------------------------------

// Header plus the generator's polynomial block: n - k + 41 with 32-bit pointers, n - k + 65
// with 64-bit ones.
TEST(RsEncoderSize, ReportsHeaderPlusGeneratorBlockAndRefusesBadShapes) {
    // Each row is n, k, the size with 32-bit pointers and the size with 64-bit ones. For (7, 3), n
    // - k = 4 gives 45 and 69. The (255, 254) and (2, 1) rows agree because the size depends on n
    // - k alone.
    reftest::expectSizeQuery(
        &ruxsRSEncodeGetSize_8u,
        {{7, 3, 45, 69}, {255, 223, 73, 97}, {255, 254, 42, 66}, {2, 1, 42, 66}});
}

// The work buffer holds a whole codeword of n bytes and n - k more: 2 * 7 - 3 = 11 and 2 * 255 -
// 223 = 287.
TEST(RsEncoderSize, BufferIsTwoNMinusK) {
    RefField gf8(0xB, 3), gf256(0x11D, 8);
    RsEncoder small(gf8.ctx(), 7, 3, 2), big(gf256.ctx(), 255, 223, 1);
    int32_t size = -1;
    ASSERT_EQ(ruxsRSEncodeGetBufferSize_8u(small.ctx(), &size), ruxStatusOk);
    EXPECT_EQ(size, 11);
    ASSERT_EQ(ruxsRSEncodeGetBufferSize_8u(big.ctx(), &size), ruxStatusOk);
    EXPECT_EQ(size, 287);

    // A value that no query reports, so that the last check can show that the refused calls left
    // the output alone.
    size = -1;
    EXPECT_EQ(ruxsRSEncodeGetBufferSize_8u(nullptr, &size), ruxStatusNullPointer);
    EXPECT_EQ(ruxsRSEncodeGetBufferSize_8u(small.ctx(), nullptr), ruxStatusNullPointer);
    // A decoder context carries another tag.
    reftest::RsDecoder dec(gf8.ctx(), 7, 3, 2);
    // The cast gets past the compiler's type check, so only the tag stored in the block can tell
    // the two kinds of context apart at run time.
    EXPECT_EQ(
        ruxsRSEncodeGetBufferSize_8u(reinterpret_cast<RuxsRSEncodeContext_8u*>(dec.ctx()), &size),
        ruxStatusContextMismatch);
    EXPECT_EQ(size, -1);
}

// --------------------------------------------------------------------------------------
// Initialisation
// --------------------------------------------------------------------------------------

TEST(RsEncoderInit, ChecksInOrderAndWritesNothingOnFailure) {
    for (const auto& c : reftest::contextInitCases()) {
        SCOPED_TRACE(c.what);
        reftest::InitCaseField field(c);
        // The block is larger than the encoder needs, which leaves a tail to inspect for stray
        // writes. Even n = 255, k = 1 takes only 254 + 65 = 319 bytes with 64-bit pointers.
        Guarded block(512);
        // Taken before the call, since both the failure check and the tail check compare with it.
        const Bytes before = block.snapshot();
        // In the null case the block still exists but is not passed, and it must come through
        // unchanged like any other refused one.
        auto* ctx = c.nullBlock ? nullptr : reinterpret_cast<RuxsRSEncodeContext_8u*>(block.data());
        EXPECT_EQ(ruxsRSEncodeInit_8u(c.n, c.k, field.get(), c.root, ctx), c.expected);
        if (c.expected != ruxStatusOk) {
            EXPECT_TRUE(block.equals(before));
        }
        // Initialisation writes exactly the size its query reports.
        int32_t size = 0;
        // The size is asked for only after a successful initialisation; a refused one has already
        // been compared over the whole block. For (7, 3) with 64-bit pointers, bytes 69 to 511
        // must keep their old values.
        if (c.expected == ruxStatusOk && ruxsRSEncodeGetSize_8u(c.n, c.k, &size) == ruxStatusOk) {
            const Bytes after = block.snapshot();
            for (size_t i = static_cast<size_t>(size); i < after.size(); ++i)
                ASSERT_EQ(after[i], before[i]) << "byte " << i << " beyond the block";
        }
        EXPECT_TRUE(block.guardsIntact());
    }
}

// The context and its generator live in one caller-supplied block and are linked by absolute
// pointers. Copying the bytes to another address would therefore leave generator and coeffs
// pointing into the old block.
TEST(RsEncoderInit, LaysOutGeneratorAsPolynomialInsideTheBlock) {
    RefField gf8(0xB, 3);
    RsEncoder enc(gf8.ctx(), 7, 3, 2);
    ASSERT_EQ(enc.status(), ruxStatusOk);
    const RuxsRSEncodeContext_8u* ctx = enc.ctx();
    EXPECT_EQ(ctx->tag, rux::kTagEncoder);
    EXPECT_EQ(ctx->n, 7);
    EXPECT_EQ(ctx->k, 3);
    // The field is held by pointer, not copied, so the field context has to outlive the encoder.
    // The generator polynomial below refers to the same one.
    EXPECT_EQ(ctx->field, gf8.ctx());
    const auto* base = reinterpret_cast<const uint8_t*>(ctx);
    const RuxsPolyGF_8u* g = ctx->generator;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(g), base + rux::kRsEncoderHeaderSize);
    EXPECT_EQ(g->tag, rux::kTagPoly);
    // Capacity counts coefficients and degree counts powers: n - k = 4 needs the 5 coefficients of
    // x^0 to x^4.
    EXPECT_EQ(g->capacity, 5);
    EXPECT_EQ(g->degree, 4);
    EXPECT_EQ(g->field, gf8.ctx());
    EXPECT_EQ(g->coeffs, reinterpret_cast<const uint8_t*>(g) + rux::kPolyHeaderSize);
}

// Generators of small codes, highest power first.
TEST(RsGenerator, MatchesWorkedExamples) {
    struct Case {
        int poly, m;
        int32_t n, k;
        uint8_t root;
        Bytes g;
    };
    // The roots are root * alpha^i for i < n - k, and sums are XOR. In the first row (x + 2)(x +
    // 4) = x^2 + 6x + 3 and (x + 3)(x + 6) = x^2 + 5x + 1, whose product is x^4 + 3x^3 + x^2 + 2x
    // + 3. In the shortened row, (x^2 + 6x + 3)(x + 3) gives x^3 + 5x^2 + 2x + 5.
    const std::vector<Case> cases = {
        {0xB, 3, 7, 3, 2, {1, 3, 1, 2, 3}},        // roots 2, 4, 3, 6
        {0xB, 3, 7, 3, 1, {1, 4, 7, 7, 5}},        // roots 1, 2, 4, 3
        {0xB, 3, 7, 6, 2, {1, 2}},                 // n - k = 1: x + r
        {0xB, 3, 7, 1, 2, {1, 1, 1, 1, 1, 1, 1}},  // every non-zero element but 1
        {0xB, 3, 5, 2, 2, {1, 5, 2, 5}},           // shortened: same as full length, n - k = 3
        {0x11D, 8, 10, 8, 1, {1, 3, 2}},
        {0x11D, 8, 10, 6, 1, {1, 15, 54, 120, 64}},
        {0x11D, 8, 10, 6, 2, {1, 30, 216, 231, 116}},
        {0x7, 2, 3, 1, 1, {1, 3, 2}},
        {0x7, 2, 3, 2, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        RefField f(c.poly, c.m);
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        // This has to stop the test on failure: a refused initialisation writes nothing, so there
        // would be no valid generator pointer to follow.
        ASSERT_EQ(enc.status(), ruxStatusOk);
        EXPECT_EQ(generatorHighFirst(enc), c.g)
            << "poly " << c.poly << " n " << c.n << " k " << c.k << " root " << int{c.root};
    }
}

// Codes for the oracles below: full length and shortened, small fields, a field
// polynomial that is irreducible but not primitive (0x1F: alpha = 3), root elements
// other than alpha, k = 1 and n - k = 1.
const std::vector<reftest::CodeParams> kCodes = {
    {0x11D, 8, 255, 223, 1},    {0x11D, 8, 255, 223, 2}, {0x11D, 8, 20, 10, 1},
    {0x11D, 8, 255, 254, 0x35}, {0x11D, 8, 60, 1, 0xC0}, {0x11D, 8, 40, 24, 0x80},
    {0x12B, 8, 200, 150, 3},    {0xB, 3, 7, 3, 2},       {0xB, 3, 6, 2, 5},
    {0xB, 3, 7, 5, 6},          {0x7, 2, 3, 1, 1},       {0x7, 2, 3, 1, 3},
    {0x13, 4, 15, 9, 8},        {0x1F, 4, 15, 9, 1},     {0x1F, 4, 12, 5, 7},
    {0x25, 5, 31, 21, 1},       {0x25, 5, 25, 15, 4},    {0x25, 5, 31, 30, 5},
};

// g is monic of degree n - k and vanishes at r * alpha^i, i < n - k: with distinct roots
// that determines it. Checked by the bit-serial arithmetic, also for fields whose
// primitive element is not x.
TEST(RsGenerator, VanishesAtEveryRootOfTheCode) {
    for (const auto& c : kCodes) {
        RefField f(c.poly, c.m);
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(enc.status(), ruxStatusOk);
        const Bytes g = generatorHighFirst(enc);
        // Checked first because front() needs a non-empty vector. The length and the leading 1
        // also matter to the root check, which the zero polynomial or a multiple of g would pass
        // too.
        ASSERT_EQ(g.size(), static_cast<size_t>(c.n - c.k + 1));
        EXPECT_EQ(g.front(), 1);
        // A result of -1 means that no root was missed. The same helper checks codewords further
        // down, as both are passed highest power first.
        EXPECT_EQ(reftest::firstNonRoot(g, c.root, c.n - c.k, f), -1) << "poly " << c.poly;
    }
}

// --------------------------------------------------------------------------------------
// Encoding
// --------------------------------------------------------------------------------------

TEST(RsEncode, MatchesWorkedExamples) {
    struct Case {
        int poly, m;
        int32_t n, k;
        uint8_t root;
        Bytes msg, cw;
    };
    // With n - k = 1 the parity is the message polynomial times x, evaluated at the root: for 1
    // ... 6 at root 2, Horner's rule gives 1, 0, 3, 2, 1, 4, and 4 * 2 = 3 in GF(2^3). The
    // constant word of sevens is a codeword because the sum of all seven powers vanishes at every
    // non-zero element except 1, and 1 is not among the roots 2, 4, 3, 6.
    const std::vector<Case> cases = {
        {0xB, 3, 7, 3, 2, {1, 2, 3}, {1, 2, 3, 0, 0, 1, 3}},
        {0xB, 3, 7, 3, 2, {5, 0, 0}, {5, 0, 0, 3, 5, 3, 6}},
        {0xB, 3, 7, 3, 2, {1, 0, 0}, {1, 0, 0, 6, 1, 6, 7}},
        {0xB, 3, 7, 3, 2, {0, 0, 1}, {0, 0, 1, 3, 1, 2, 3}},  // the generator itself
        {0xB, 3, 7, 3, 2, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {0xB, 3, 7, 3, 2, {7, 7, 7}, {7, 7, 7, 7, 7, 7, 7}},
        {0xB, 3, 7, 1, 2, {5}, {5, 5, 5, 5, 5, 5, 5}},
        {0xB, 3, 7, 6, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 3}},
        {0xB, 3, 7, 6, 2, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1, 2}},
        {0xB, 3, 5, 2, 2, {1, 2}, {1, 2, 4, 0, 6}},
        {0x7, 2, 3, 2, 1, {1, 2}, {1, 2, 3}},
        {0x11D, 8, 10, 6, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 200, 77, 168, 42}},
    };
    for (const Case& c : cases) {
        RefField f(c.poly, c.m);
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(enc.status(), ruxStatusOk);
        EXPECT_EQ(enc.encode(c.msg), c.cw) << "poly " << c.poly << " n " << c.n << " k " << c.k;
    }
}

// The two properties together fix the codeword. Two words with the same message differ by a
// polynomial of degree below n - k, which cannot vanish at n - k distinct roots unless it is zero.
TEST(RsEncode, EveryCodewordIsSystematicAndVanishesAtTheRoots) {
    // The fixed seed makes a failure repeatable. One generator runs through all the codes, so
    // inserting a code changes the messages of those after it.
    std::mt19937 rng(1234);
    for (const auto& c : kCodes) {
        RefField f(c.poly, c.m);
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(enc.status(), ruxStatusOk);
        for (int trial = 0; trial < 20; ++trial) {
            const Bytes msg = reftest::randomMessage(c.k, f.q(), rng);
            const Bytes cw = enc.encode(msg);
            // The length must be settled first, since the comparison below reads as many bytes
            // from the codeword as the message has.
            ASSERT_EQ(cw.size(), static_cast<size_t>(c.n));
            EXPECT_TRUE(std::equal(msg.begin(), msg.end(), cw.begin()));
            ASSERT_EQ(reftest::firstNonRoot(cw, c.root, c.n - c.k, f), -1)
                << "poly " << c.poly << " n " << c.n << " k " << c.k;
        }
    }
}

TEST(RsEncode, ParityEqualsLibfec) {
    if (!reftest::libfecAvailable()) GTEST_SKIP() << "libfec not available for this build";
    std::mt19937 rng(99);
    int compared = 0;
    for (const auto& c : kCodes) {
        RefField f(c.poly, c.m);
        reftest::LibfecCode ref(f.ctx(), c.n, c.k, c.root);
        if (!ref.ok()) continue;  // libfec builds its field from x only
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(enc.status(), ruxStatusOk);
        for (int trial = 0; trial < 20; ++trial) {
            const Bytes msg = reftest::randomMessage(c.k, f.q(), rng);
            // Whole codewords are compared, so the message part has to agree as well as the
            // parity.
            ASSERT_EQ(enc.encode(msg), ref.encode(msg)) << "poly " << c.poly << " n " << c.n;
        }
        ++compared;
    }
    // Codes that the reference cannot build are skipped, so this floor keeps the test from passing
    // with little or nothing compared. Shortening kCodes can bring the count below it.
    EXPECT_GE(compared, 10);
}

// The message, codeword and work buffer may share storage: codeword = message, message
// at the buffer's start, codeword at the buffer's start, all three at one address. Each
// gives the codeword of separate arrays, whatever the buffer held, and nothing past the
// 2n - k buffer bytes is written.
TEST(RsEncode, SharedArraysGiveTheSameCodeword) {
    using C = reftest::CodeParams;
    std::mt19937 rng(7);
    for (const C& c : {C{0xB, 3, 7, 3, 2}, C{0xB, 3, 7, 6, 2}, C{0x11D, 8, 10, 6, 1},
                       C{0x11D, 8, 255, 223, 1}, C{0x11D, 8, 32, 1, 3}}) {
        RefField f(c.poly, c.m);
        RsEncoder enc(f.ctx(), c.n, c.k, c.root);
        ASSERT_EQ(enc.status(), ruxStatusOk);
        const auto n = static_cast<size_t>(c.n);
        const auto k = static_cast<size_t>(c.k);
        // Exactly the size that the buffer query reports, so the guard bytes start right where the
        // encoder's permission to write ends.
        const size_t bufSize = 2 * n - k;
        const Bytes msg = reftest::randomMessage(c.k, f.q(), rng);
        // The reference comes from an ordinary call; the tests above establish that such a
        // codeword is right, and this one only compares the layouts with it.
        const Bytes expected = enc.encode(msg);

        // Two fills expose any reliance on old contents: an encoder that expected a cleared buffer
        // would pass with 0x00 and fail with 0xFF.
        for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
            SCOPED_TRACE(testing::Message()
                         << "n " << c.n << " k " << c.k << " fill " << int{fill});
            {  // codeword is the message array
                // Only the first k bytes of the word receive the message; the n - k parity places
                // still hold the fill and must not influence the result.
                Guarded word(n, fill), buf(bufSize, fill);
                std::copy(msg.begin(), msg.end(), word.data());
                ASSERT_EQ(ruxsRSEncode_8u(word.data(), word.data(), enc.ctx(), buf.data()),
                          ruxStatusOk);
                EXPECT_TRUE(word.equals(expected));
                EXPECT_TRUE(word.guardsIntact() && buf.guardsIntact());
            }
            {  // message at the buffer's start
                Guarded buf(bufSize, fill), word(n, fill);
                // The message occupies the first k bytes of the work area, so the encoder may not
                // overwrite them there before it has used them.
                std::copy(msg.begin(), msg.end(), buf.data());
                ASSERT_EQ(ruxsRSEncode_8u(buf.data(), word.data(), enc.ctx(), buf.data()),
                          ruxStatusOk);
                EXPECT_TRUE(word.equals(expected));
                EXPECT_TRUE(word.guardsIntact() && buf.guardsIntact());
            }
            {  // codeword at the buffer's start
                Guarded buf(bufSize, fill);
                ASSERT_EQ(ruxsRSEncode_8u(msg.data(), buf.data(), enc.ctx(), buf.data()),
                          ruxStatusOk);
                // Only the first n bytes are compared. The remaining n - k are scratch with no
                // promised contents: for (7, 3), bytes 0 to 6 are the codeword and 7 to 10 are
                // scratch.
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.data()));
                EXPECT_TRUE(buf.guardsIntact());
            }
            {  // all three at one address
                Guarded buf(bufSize, fill);
                std::copy(msg.begin(), msg.end(), buf.data());
                // Here one array is input, scratch and output at once, so the constraints of the
                // three layouts above apply together.
                ASSERT_EQ(ruxsRSEncode_8u(buf.data(), buf.data(), enc.ctx(), buf.data()),
                          ruxStatusOk);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.data()));
                EXPECT_TRUE(buf.guardsIntact());
            }
        }
    }
}

// Each failing argument gives its status in check order, and neither the codeword nor
// the buffer nor the context changes.
TEST(RsEncode, ChecksInOrderAndWritesNothingOnFailure) {
    RefField gf8(0xB, 3);
    RsEncoder enc(gf8.ctx(), 7, 3, 2);
    reftest::RsDecoder dec(gf8.ctx(), 7, 3, 2);
    auto* wrongTag = reinterpret_cast<RuxsRSEncodeContext_8u*>(dec.ctx());
    const Bytes good = {1, 2, 3};
    const Bytes notElement = {1, 8, 3};  // 8 is outside GF(2^3)
    struct Case {
        const char* what;
        // A pointer, so that a case can stand for a null message.
        const Bytes* msg;
        bool nullCodeword, nullBuffer;
        RuxsRSEncodeContext_8u* ctx;
        RuxStatus expected;
    };
    // Rows with several faults pin the order: null pointers come first, then the tag, then the
    // range of the message bytes. The row with a null buffer, a wrong tag and an 8 in the message
    // must report the null pointer.
    const std::vector<Case> cases = {
        {"null message", nullptr, false, false, enc.ctx(), ruxStatusNullPointer},
        {"null codeword", &good, true, false, enc.ctx(), ruxStatusNullPointer},
        {"null buffer", &good, false, true, enc.ctx(), ruxStatusNullPointer},
        {"null context", &good, false, false, nullptr, ruxStatusNullPointer},
        {"null buffer before wrong tag", &notElement, false, true, wrongTag, ruxStatusNullPointer},
        {"wrong tag", &good, false, false, wrongTag, ruxStatusContextMismatch},
        {"wrong tag before element check", &notElement, false, false, wrongTag,
         ruxStatusContextMismatch},
        {"message byte not an element", &notElement, false, false, enc.ctx(), ruxStatusOutOfRange},
    };
    int32_t ctxSize = 0;
    ASSERT_EQ(ruxsRSEncodeGetSize_8u(7, 3, &ctxSize), ruxStatusOk);
    const auto* ctxBytes = reinterpret_cast<const uint8_t*>(enc.ctx());
    // One copy serves all the cases and is compared after the loop. It covers the header and the
    // generator, 69 bytes with 64-bit pointers, but not the field context that they point to.
    const Bytes ctxBefore(ctxBytes, ctxBytes + ctxSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exact sizes for (7, 3): n = 7 and 2n - k = 11.
        Guarded word(7), buf(11);
        const Bytes wordBefore = word.snapshot(), bufBefore = buf.snapshot();
        EXPECT_EQ(
            ruxsRSEncode_8u(c.msg ? c.msg->data() : nullptr, c.nullCodeword ? nullptr : word.data(),
                            c.ctx, c.nullBuffer ? nullptr : buf.data()),
            c.expected);
        // Both arrays are compared even when one was passed as null, which also catches an encoder
        // that writes to the valid one before it has checked the other.
        EXPECT_TRUE(word.equals(wordBefore) && buf.equals(bufBefore));
        EXPECT_TRUE(word.guardsIntact() && buf.guardsIntact());
    }
    EXPECT_TRUE(std::equal(ctxBefore.begin(), ctxBefore.end(), ctxBytes));
}

TEST(RsEncode, EveryByteIsAnElementOfGF256) {
    RefField gf256(0x11D, 8);
    RsEncoder enc(gf256.ctx(), 255, 223, 1);
    Bytes msg(223);
    // The message runs from 255 down to 33, so it includes the largest byte value. The element
    // check that refuses 8 in GF(2^3) must refuse nothing here, where q = 256.
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(255 - i);
    const Bytes cw = enc.encode(msg);
    ASSERT_EQ(cw.size(), 255u);
    EXPECT_TRUE(std::equal(msg.begin(), msg.end(), cw.begin()));
}
