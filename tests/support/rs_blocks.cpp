/*
 * Gives Reed-Solomon tests their contexts, damaged words, reference checks and shared argument
 * cases. A context is built in a fixed order: the size query sizes the block, the init call fills
 * it, and its status is kept for the test to check before it uses ctx(). Round trips draw a random
 * message, encode it, damage the codeword and pass it to one of two decoders picked by Algo.
 * Codewords are judged by separate bit-serial arithmetic, so an error in the library's own
 * multiplication cannot hide itself. The second half holds expectations common to the encoder's
 * and decoder's size queries and initialisations.
 */
#include "support/rs_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace reftest {

// Rounds up to whole 64-bit words plus a spare one, so data() points at real storage even for size
// 0. A size of 13 takes (13 + 7) / 8 + 1 = 3 words; all 24 bytes get the fill, while size() and
// snapshot() cover 13.
AlignedBlock::AlignedBlock(size_t size, uint8_t fill) : size_(size), words_((size + 7) / 8 + 1) {
    std::fill(data(), data() + words_.size() * 8, fill);
}

namespace {

// The reported block size, or a token size for shapes the query refuses (the
// initialisation then refuses them too and writes nothing).
size_t blockSize(SizeQuery query, int32_t n, int32_t k) {
    int32_t size = 0;
    const RuxStatus s = query(n, k, &size);
    // The token 8 bytes still give the init call a non-null block, so its status reflects the bad
    // shape and not a null pointer.
    return (s == ruxStatusOk) ? static_cast<size_t>(size) : 8;
}

size_t encoderSize(int32_t n, int32_t k) { return blockSize(&ruxsRSEncodeGetSize_8u, n, k); }
size_t decoderSize(int32_t n, int32_t k) { return blockSize(&ruxsRSDecodeGetSize_8u, n, k); }

}  // namespace

RsEncoder::RsEncoder(const RuxsGFContext_8u* field, int32_t n, int32_t k, uint8_t root)
    : n_(n), k_(k), block_(encoderSize(n, k)) {
    // Runs in the body because ctx() points into block_, which must already be sized.
    status_ = ruxsRSEncodeInit_8u(n, k, field, root, ctx());
}

// Returns an empty vector when the library refuses either call. msg must hold k_ symbols, since
// its length is not passed on.
Bytes RsEncoder::encode(const Bytes& msg) {
    int32_t size = 0;
    if (ruxsRSEncodeGetBufferSize_8u(ctx(), &size) != ruxStatusOk) return {};
    Bytes buffer(static_cast<size_t>(size));
    Bytes cw(static_cast<size_t>(n_));
    if (ruxsRSEncode_8u(msg.data(), cw.data(), ctx(), buffer.data()) != ruxStatusOk) return {};
    return cw;
}

RsDecoder::RsDecoder(const RuxsGFContext_8u* field, int32_t n, int32_t k, uint8_t root)
    : n_(n), k_(k), block_(decoderSize(n, k)) {
    status_ = ruxsRSDecodeInit_8u(n, k, field, root, ctx());
}

const char* algoName(Algo a) { return a == Algo::BM ? "BM" : "EE"; }

int32_t decodeBufferSize(Algo a, const RuxsRSDecodeContext_8u* ctx) {
    // Stays -1 if the query fails without writing, which no real size can be.
    int32_t size = -1;
    if (a == Algo::BM) {
        ruxsRSDecodeBMGetBufferSize_8u(ctx, &size);
    } else {
        ruxsRSDecodeEEGetBufferSize_8u(ctx, &size);
    }
    return size;
}

RuxStatus decodeCall(Algo a, const int32_t* erasures, int32_t count, uint8_t* codeword,
                     const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer) {
    return a == Algo::BM ? ruxsRSDecodeBM_8u(erasures, count, codeword, ctx, buffer)
                         : ruxsRSDecodeEE_8u(erasures, count, codeword, ctx, buffer);
}

RuxStatus decodePositionsCall(Algo a, const int32_t* erasures, int32_t count, uint8_t* codeword,
                              int32_t* positions, int32_t* corrected,
                              const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer) {
    return a == Algo::BM
               ? ruxsRSDecodeBMPositions_8u(erasures, count, codeword, positions, corrected, ctx, buffer)
               : ruxsRSDecodeEEPositions_8u(erasures, count, codeword, positions, corrected, ctx, buffer);
}

// Horner's rule: multiply by x, then add the next byte, addition being XOR. For 1 2 3 0 0 1 3 at x
// = 2 over GF(2^3) with 0xB, v runs 1, 0, 3, 6, 7, 4, 0, so 2 is a root.
uint8_t refEvalWord(const Bytes& word, uint8_t x, const RefField& f) {
    uint8_t v = 0;
    for (uint8_t c : word) v = static_cast<uint8_t>(refMul(v, x, f.poly(), f.m()) ^ c);
    return v;
}

int firstNonRoot(const Bytes& word, uint8_t root, int32_t count, const RefField& f) {
    uint8_t x = root;
    for (int32_t i = 0; i < count; ++i) {
        if (refEvalWord(word, x, f) != 0) return i;
        // Steps to the next power: from root 2 with primitive element 2 over that field, x takes
        // 2, 4, 3, 6.
        x = refMul(x, f.ctx()->primitive, f.poly(), f.m());
    }
    return -1;
}

Bytes randomMessage(int32_t k, int q, std::mt19937& rng) {
    // Drawn as int because the standard distribution does not support 8-bit types.
    std::uniform_int_distribution<int> sym(0, q - 1);
    Bytes msg(static_cast<size_t>(k));
    for (auto& b : msg) b = static_cast<uint8_t>(sym(rng));
    return msg;
}

// Takes errors and erasures from one shuffled position list, so they never overlap: with 1 error
// and 2 erasures, pos[0] is the error and pos[1] and pos[2] are erased. errors + erasures must not
// exceed cw.size(). The erasure list comes out unsorted.
Damaged damage(const Bytes& cw, int errors, int erasures, int q, std::mt19937& rng) {
    std::vector<int32_t> pos(cw.size());
    std::iota(pos.begin(), pos.end(), 0);
    std::shuffle(pos.begin(), pos.end(), rng);
    // Excludes 0 so that the XOR really changes the symbol. As q is a power of two, the result
    // stays below q.
    std::uniform_int_distribution<int> nonzero(1, q - 1);
    std::uniform_int_distribution<int> any(0, q - 1);
    Damaged d{cw, {}};
    for (int i = 0; i < errors; ++i) {
        auto& b = d.word[static_cast<size_t>(pos[static_cast<size_t>(i)])];
        b = static_cast<uint8_t>(b ^ nonzero(rng));
    }
    for (int i = errors; i < errors + erasures; ++i) {
        const int32_t p = pos[static_cast<size_t>(i)];
        d.erasures.push_back(p);
        auto& b = d.word[static_cast<size_t>(p)];
        // A draw of 0 leaves the symbol correct, so decoders also meet erasures that hold the
        // right value.
        b = static_cast<uint8_t>(b ^ any(rng));
    }
    return d;
}

}  // namespace reftest

namespace reftest {

namespace {

RefField makeCaseField(FieldKind kind) {
    switch (kind) {
        case FieldKind::GF2:
            return RefField(0x3, 1);
        case FieldKind::GF256:
            return RefField(0x11D, 8);
        case FieldKind::GF8:
            // Leaves the switch for the return below, so that every path yields a field.
            break;
    }
    return RefField(0xB, 3);
}

}  // namespace

void expectSizeQuery(SizeQuery query, const std::vector<SizeCase>& cases) {
    constexpr bool ptr32 = sizeof(void*) == 4;
    for (const SizeCase& c : cases) {
        // A marker no valid size equals, so a query that reports ruxStatusOk without writing fails
        // the next check.
        int32_t size = -1;
        EXPECT_EQ(query(c.n, c.k, &size), ruxStatusOk) << c.n << "," << c.k;
        EXPECT_EQ(size, ptr32 ? c.size32 : c.size64) << c.n << "," << c.k;
    }
    struct Shape {
        int32_t n, k;
    };
    for (const Shape& c :
         {Shape{1, 1}, Shape{256, 223}, Shape{7, 0}, Shape{7, 7}, Shape{7, -3}, Shape{-5, 1}}) {
        int32_t size = -1;
        EXPECT_EQ(query(c.n, c.k, &size), ruxStatusOutOfRange) << c.n << "," << c.k;
        EXPECT_EQ(size, -1);
        // The shape is still out of range here, so this also pins the order: the null check comes
        // before the range check.
        EXPECT_EQ(query(c.n, c.k, nullptr), ruxStatusNullPointer);
    }
}

// Rows with several bad arguments pin the order of checks: k = 7 with root 0 must give
// ruxStatusOutOfRange, not ruxStatusBadArgument. n may reach q - 1, so GF(2), where that is 1, has
// no valid n. nullBlock is left for the caller to apply, as InitCaseField does not look at it.
const std::vector<ContextInitCase>& contextInitCases() {
    using F = FieldKind;
    static const std::vector<ContextInitCase> cases = {
        {"null field", F::GF8, true, false, false, 7, 3, 2, ruxStatusNullPointer},
        {"null block", F::GF8, false, true, false, 7, 3, 2, ruxStatusNullPointer},
        {"null field before bad n and root", F::GF8, true, false, false, 1, 0, 0,
         ruxStatusNullPointer},
        {"wrong field tag", F::GF8, false, false, true, 7, 3, 2, ruxStatusContextMismatch},
        {"wrong field tag before bad n and root", F::GF8, false, false, true, 1, 0, 0,
         ruxStatusContextMismatch},
        {"n = 1", F::GF8, false, false, false, 1, 0, 2, ruxStatusOutOfRange},
        {"n = q", F::GF8, false, false, false, 8, 3, 2, ruxStatusOutOfRange},
        {"n = 256 over GF(2^8)", F::GF256, false, false, false, 256, 3, 2, ruxStatusOutOfRange},
        {"two-element field, n = 2", F::GF2, false, false, false, 2, 1, 1, ruxStatusOutOfRange},
        {"two-element field, n = 3", F::GF2, false, false, false, 3, 1, 1, ruxStatusOutOfRange},
        {"k = 0", F::GF8, false, false, false, 7, 0, 2, ruxStatusOutOfRange},
        {"k = n", F::GF8, false, false, false, 7, 7, 2, ruxStatusOutOfRange},
        {"k = -1", F::GF8, false, false, false, 7, -1, 2, ruxStatusOutOfRange},
        {"bad k before zero root", F::GF8, false, false, false, 7, 7, 0, ruxStatusOutOfRange},
        {"bad n before root outside field", F::GF8, false, false, false, 9, 3, 8,
         ruxStatusOutOfRange},
        {"root 0", F::GF8, false, false, false, 7, 3, 0, ruxStatusBadArgument},
        {"root = q", F::GF8, false, false, false, 7, 3, 8, ruxStatusBadArgument},
        {"root 0xFF in GF(2^3)", F::GF8, false, false, false, 7, 3, 0xFF, ruxStatusBadArgument},
        {"root 0 over GF(2^8)", F::GF256, false, false, false, 255, 223, 0, ruxStatusBadArgument},
        {"full length over GF(2^3)", F::GF8, false, false, false, 7, 3, 2, ruxStatusOk},
        {"n - k = 1", F::GF8, false, false, false, 7, 6, 7, ruxStatusOk},
        {"full length over GF(2^8)", F::GF256, false, false, false, 255, 223, 0xFF, ruxStatusOk},
        {"shortest code", F::GF8, false, false, false, 2, 1, 1, ruxStatusOk},
    };
    return cases;
}

InitCaseField::InitCaseField(const ContextInitCase& c)
    : field_(makeCaseField(c.field)),
      spoiled_(sizeof(RuxsGFContext_8u)),
      wrongTag_(c.wrongTag),
      null_(c.nullField) {
    std::copy_n(reinterpret_cast<const uint8_t*>(field_.ctx()), sizeof(RuxsGFContext_8u),
                spoiled_.data());
    // Everything but the tag is copied from a valid context, so a refusal can be put down to the
    // tag.
    reinterpret_cast<RuxsGFContext_8u*>(spoiled_.data())->tag = rux::kTagPoly;
}

// Null wins over the wrong tag. The pointer refers to storage of this object, which must outlive
// its use.
const RuxsGFContext_8u* InitCaseField::get() const {
    if (null_) return nullptr;
    return wrongTag_ ? reinterpret_cast<const RuxsGFContext_8u*>(spoiled_.data()) : field_.ctx();
}

}  // namespace reftest
