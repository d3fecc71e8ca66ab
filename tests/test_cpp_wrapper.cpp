// The C++ header ruxdi.hpp, compiled as C++14 and as C++20 (two executables of this file).
//
// Oracles: the C functions of ruxdi.h on contexts of their own (every result byte for
// byte), and mathematics: within the code's capacity every decoded chunk is the one sent
// and the positions reported are the injected errors and erasures, mapped to offsets in
// the encoded data. Covers messages of every length class (empty, 1 byte, k - 1, k, k + 1,
// long), erasures across chunk boundaries and in a shortened last chunk, results written
// into caller buffers (exactly their bytes, too small ones refused), checks over many
// stripes of chunks, exceptions and their statuses, shard stripes rebuilt to the original,
// one shard workspace reused across calls and codes, and threads sharing one Codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ruxdi.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// What a buffer holds past the bytes a call may write.
constexpr uint8_t kGuard = 0xA5;

// Expects the call to throw ruxdi::Error with the status, and the message to hold `text`.
template <typename Call>
void expectError(Call call, RuxStatus status, const std::string& text = "") {
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << ruxdi::statusName(status);
    } catch (const ruxdi::Error& e) {
        EXPECT_EQ(e.status(), status) << e.what();
        // rfind from position 0 can match only at the start, so the message has to begin with the
        // status name, while text may stand anywhere in it. An exception of another type is not
        // caught here and leaves the helper, which fails the test.
        EXPECT_EQ(std::string(e.what()).rfind(ruxdi::statusName(status), 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
}

// Pointer-aligned storage for a C context.
struct CBlock {
    // Rounds the byte size up to whole 8-byte words: a context of 17 bytes gets (17 + 7) / 8 = 3
    // words, 24 bytes. Storing words rather than bytes is what gives the block its alignment.
    explicit CBlock(int32_t size) : words((static_cast<size_t>(size) + 7) / 8) {}
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(words.data());
    }
    std::vector<uint64_t> words;
};

// The same code built directly on the C functions, over the wrapper's field.
struct CCode {
    CCode(const ruxdi::Field& f, int length, int dimension, uint8_t root)
        : n(length), k(dimension), enc(size(ruxsRSEncodeGetSize_8u, n, k)), dec(size(ruxsRSDecodeGetSize_8u, n, k)) {
        EXPECT_EQ(ruxsRSEncodeInit_8u(n, k, f.get(), root, enc.as<RuxsRSEncodeContext_8u>()), ruxStatusOk);
        EXPECT_EQ(ruxsRSDecodeInit_8u(n, k, f.get(), root, dec.as<RuxsRSDecodeContext_8u>()), ruxStatusOk);
    }
    // Takes the size query as a function pointer, so the encoder and decoder blocks are sized by
    // the same path. The check is EXPECT because ASSERT can be used only in functions returning
    // void.
    static int32_t size(RuxStatus(RUXDI_CALL* q)(int32_t, int32_t, int32_t*), int n, int k) {
        int32_t s = 0;
        EXPECT_EQ(q(n, k, &s), ruxStatusOk);
        return s;
    }
    Bytes encode(const Bytes& msg) {
        Bytes cw(static_cast<size_t>(n)), buf(static_cast<size_t>(2 * n));
        EXPECT_EQ(ruxsRSEncode_8u(msg.data(), cw.data(), enc.as<RuxsRSEncodeContext_8u>(), buf.data()), ruxStatusOk);
        return cw;
    }
    // Euclid or Berlekamp-Massey with positions; returns the status, word and positions in place.
    RuxStatus decode(bool euclid, Bytes& word, const std::vector<int32_t>& erasures, std::vector<int32_t>& positions) {
        Bytes buf(static_cast<size_t>(6 * n));
        // A decode can report at most n - k positions, the case of erasures alone, so RS(15, 11)
        // gets 4 entries. The -1 fill makes an entry that was not written stand out in a
        // comparison.
        positions.assign(static_cast<size_t>(n - k), -1);
        int32_t count = -1;
        const auto* d = dec.as<RuxsRSDecodeContext_8u>();
        const auto e = static_cast<int32_t>(erasures.size());
        const RuxStatus s =
            euclid ? ruxsRSDecodeEEPositions_8u(erasures.data(), e, word.data(), positions.data(), &count, d, buf.data())
                   : ruxsRSDecodeBMPositions_8u(erasures.data(), e, word.data(), positions.data(), &count, d, buf.data());
        // count is trusted only on success; after a refusal the caller gets an empty list, not the
        // -1 fill.
        positions.resize(s == ruxStatusOk ? static_cast<size_t>(count) : 0);
        return s;
    }
    // Declared before enc and dec because members are initialised in declaration order, and the
    // sizes of both blocks are queried with n and k.
    int n, k;
    CBlock enc, dec;
};

Bytes randomBytes(size_t len, int q, std::mt19937& rng) {
    Bytes b(len);
    // The remainder keeps each byte an element of the field: with q = 8 the values are 0 ... 7.
    // Passing a q above the field size would produce bytes that the codec refuses.
    for (auto& x : b) x = static_cast<uint8_t>(rng() % static_cast<unsigned>(q));
    return b;
}

// Distinct random positions in 0 ... bound - 1.
std::vector<size_t> distinctPositions(size_t count, size_t bound, std::mt19937& rng) {
    std::vector<size_t> all(bound);
    for (size_t i = 0; i < bound; ++i) all[i] = i;
    std::shuffle(all.begin(), all.end(), rng);
    // Cutting a shuffled list of the whole range is what makes the positions distinct. count must
    // not exceed bound, since resize would then append zeros and repeat position 0.
    all.resize(count);
    return all;
}

// -- Field ------------------------------------------------------------------------------

struct FieldCase {
    int m;
    unsigned poly;
};
// Each polynomial includes its leading bit, so 0x13 is x^4 + x + 1 for m = 4. In 0x11B and 0x1F
// the element x is not primitive: modulo 0x1F, x^5 = 1, so powers of x reach just 5 of the 15
// nonzero elements. These rows catch a wrapper that takes 2 as the generator without asking the
// field.
const FieldCase kFields[] = {{8, 0x11D}, {8, 0x11B}, {4, 0x13}, {4, 0x1F}, {3, 0xB}, {1, 0x3}};

TEST(CppField, ElementOperationsAreTheCFunctions) {
    for (const FieldCase& fc : kFields) {
        SCOPED_TRACE("m " + std::to_string(fc.m) + " poly " + std::to_string(fc.poly));
        const ruxdi::Field f(fc.m, fc.poly);
        EXPECT_EQ(f.m(), fc.m);
        EXPECT_EQ(f.polynomial(), fc.poly);
        EXPECT_EQ(f.size(), 1 << fc.m);
        const RuxsGFContext_8u* c = f.get();
        uint8_t alpha = 0;
        // The first power of alpha is alpha itself, which gives the primitive element from the C
        // side without assuming its value.
        ASSERT_EQ(ruxsGFExpAlpha_8u(1, &alpha, c), ruxStatusOk);
        EXPECT_EQ(f.primitive(), alpha);
        for (int a = 0; a < f.size(); ++a) {
            const auto x = static_cast<uint8_t>(a);
            uint8_t r = 0;
            // Zero has neither an inverse nor a logarithm; RefusalsThrowTheStatus covers those
            // calls.
            if (a != 0) {
                ASSERT_EQ(ruxsGFInv_8u(x, &r, c), ruxStatusOk);
                EXPECT_EQ(f.inv(x), r);
                ASSERT_EQ(ruxsGFLogAlpha_8u(x, &r, c), ruxStatusOk);
                EXPECT_EQ(f.log(x), r);
                EXPECT_EQ(f.exp(f.log(x)), x);
            }
            // Covers a negative exponent, the zeroth power (including 0^0, for which the C
            // function sets the expected value) and an exponent beyond the group order: in
            // GF(256), 1000 reduces to 1000 - 3 * 255 = 235. Zero to a negative power would be a
            // division by zero and is skipped.
            for (int e : {-3, 0, 5, 1000}) {
                if (a == 0 && e < 0) continue;
                ASSERT_EQ(ruxsGFPow_8u(x, e, &r, c), ruxStatusOk);
                EXPECT_EQ(f.pow(x, e), r);
            }
            // With m = 8 a step of 7 takes 0, 7, ... 252, so 37 values of b for each a instead of
            // 256. The smaller fields are tested on all pairs.
            for (int b = 0; b < f.size(); b += (fc.m == 8 ? 7 : 1)) {
                const auto y = static_cast<uint8_t>(b);
                ASSERT_EQ(ruxsGFMul_8u(x, y, &r, c), ruxStatusOk);
                EXPECT_EQ(f.mul(x, y), r);
                // In a field of characteristic 2 each element is its own negative, so addition and
                // subtraction are the same XOR.
                EXPECT_EQ(f.add(x, y), x ^ y);
                EXPECT_EQ(f.sub(x, y), x ^ y);
                if (b != 0) {
                    ASSERT_EQ(ruxsGFDiv_8u(x, y, &r, c), ruxStatusOk);
                    EXPECT_EQ(f.div(x, y), r);
                }
            }
        }
    }
}

TEST(CppField, RefusalsThrowTheStatus) {
    expectError([] { ruxdi::Field(9, 0x211); }, ruxStatusOutOfRange, "Field");
    expectError([] { ruxdi::Field(0, 0x1); }, ruxStatusOutOfRange, "Field");
    // The degree of the polynomial must equal m: 0x11D has degree 8 where 4 is wanted, and 0x1D
    // has degree 4 where 8 is wanted.
    expectError([] { ruxdi::Field(4, 0x11D); }, ruxStatusBadArgument, "degree");
    expectError([] { ruxdi::Field(8, 0x1D); }, ruxStatusBadArgument, "degree");
    // The degree is right here, but the polynomial factors, so arithmetic modulo it would have
    // zero divisors and nonzero elements without an inverse.
    expectError([] { ruxdi::Field(4, 0x15); }, ruxStatusBadArgument, "Field");  // (x^2 + x + 1)^2
    const ruxdi::Field f(4, 0x13);
    expectError([&] { f.div(3, 0); }, ruxStatusDivideByZero, "Field::div");
    expectError([&] { f.inv(0); }, ruxStatusDivideByZero, "Field::inv");
    // GF(16) holds 0 ... 15, so 16 is the first byte that is no element of it.
    expectError([&] { f.mul(16, 1); }, ruxStatusOutOfRange, "Field::mul");
    expectError([&] { f.log(0); }, ruxStatusBadArgument, "Field::log");
    expectError([&] { f.exp(16); }, ruxStatusOutOfRange, "Field::exp");
    EXPECT_STREQ(ruxdi::statusName(ruxStatusDecodeFailure), "ruxStatusDecodeFailure");
    // A value outside the known statuses still gets a readable name that carries the number.
    EXPECT_STREQ(ruxdi::statusName(-99), "ruxStatus(-99)");
}

// Copies share the block; a Codec keeps its field alive after the last Field is gone.
TEST(CppField, CopiesShareAndCodecsKeepTheFieldAlive) {
    const ruxdi::Field f(8, 0x11D);
    const ruxdi::Field copy = f;
    EXPECT_EQ(copy.get(), f.get());
    // The lambda's Field is destroyed when it returns, so the encode and decode below work only if
    // the codec holds a share of the field block. The field f above is a separate object and does
    // not keep that one alive.
    const ruxdi::Codec codec = [] {
        const ruxdi::Field temporary(8, 0x11D);
        return ruxdi::Codec(temporary, 255, 223, 2);
    }();
    // 100 bytes are fewer than k = 223, so the round trip goes through a single shortened chunk of
    // 100 + 32 = 132 bytes.
    const Bytes msg(100, 7);
    const Bytes enc = codec.encode(msg.data(), msg.size());
    EXPECT_EQ(codec.decode(enc.data(), enc.size()).message, msg);
}

// -- Codec: one codeword ------------------------------------------------------------------

struct CodeCase {
    const char* name;
    int m;
    unsigned poly;
    int n, k;
    uint8_t root;
};
// The codes marked shortened have n below 2^m - 1: 64 against 255, and 40 against 63.
// CheckFlagsExactlyTheDamagedChunksOfManyStripes picks entries 0, 3 and 4 by index, so reordering
// this table changes which codes it covers.
const CodeCase kCodes[] = {
    {"RS(255,223) GF(256)", 8, 0x11D, 255, 223, 2},
    {"RS(64,48) GF(256), shortened", 8, 0x11D, 64, 48, 1},
    {"RS(40,30) GF(64), shortened", 6, 0x43, 40, 30, 3},
    {"RS(15,11) GF(16)", 4, 0x13, 15, 11, 2},
    {"RS(7,3) GF(8)", 3, 0xB, 7, 3, 2},
};

TEST(CppCodec, WordsAreTheCFunctionsByteForByte) {
    std::mt19937 rng(11);
    for (const CodeCase& cc : kCodes) {
        SCOPED_TRACE(cc.name);
        const ruxdi::Field f(cc.m, cc.poly);
        const ruxdi::Codec codec(f, cc.n, cc.k, cc.root);
        EXPECT_EQ(codec.n(), cc.n);
        EXPECT_EQ(codec.k(), cc.k);
        EXPECT_EQ(codec.nsym(), cc.n - cc.k);
        // The oracle takes the field from f but builds its encoder and decoder contexts itself, so
        // a wrong n, k or root handed on by the wrapper shows up as a differing codeword.
        CCode c(f, cc.n, cc.k, cc.root);
        const int d = cc.n - cc.k;
        for (int trial = 0; trial < 40; ++trial) {
            const Bytes msg = randomBytes(static_cast<size_t>(cc.k), f.size(), rng);
            Bytes cw(static_cast<size_t>(cc.n));
            codec.encodeWord(msg.data(), cw.data());
            ASSERT_EQ(cw, c.encode(msg));

            // Draws damage the code can always correct: erased + 2 * errors stays at or below d.
            // For RS(15, 11), d = 4; one erasure leaves (4 - 1) / 2 = 1, so zero or one error is
            // added. At erased = d there is no room for an error.
            const int erased = static_cast<int>(rng() % static_cast<unsigned>(d + 1));
            const int errors = static_cast<int>(rng() % static_cast<unsigned>((d - erased) / 2 + 1));
            // Erasures and errors are drawn together, so no error lands on an erased position. The
            // first erased entries are the erasures and the rest the errors.
            const auto at = distinctPositions(static_cast<size_t>(erased + errors), static_cast<size_t>(cc.n), rng);
            Bytes received = cw;
            std::vector<int32_t> erasures;
            for (int i = 0; i < erased + errors; ++i) {
                auto& b = received[at[static_cast<size_t>(i)]];
                if (i < erased) {
                    erasures.push_back(static_cast<int32_t>(at[static_cast<size_t>(i)]));
                    // The new value may equal the right one. The position is still expected in the
                    // report, because an erasure counts as such whether or not its byte changed.
                    b = static_cast<uint8_t>(rng() % static_cast<unsigned>(f.size()));
                } else {
                    // The XOR operand is 1 ... q - 1, so the byte is certain to change, and since
                    // q is a power of two the result stays inside the field.
                    b = static_cast<uint8_t>(b ^ (1 + rng() % static_cast<unsigned>(f.size() - 1)));
                }
            }
            std::vector<int32_t> injected(at.begin(), at.end());
            std::sort(injected.begin(), injected.end());
            for (bool euclid : {false, true}) {
                // decodeWord corrects in place, so each decoder starts from its own copy of the
                // received word.
                Bytes mine = received;
                std::vector<int32_t> positions(static_cast<size_t>(d), -1);
                const int count = codec.decodeWord(mine.data(), erasures.data(), erased, positions.data(),
                                                   euclid ? ruxdi::Decoder::Euclid : ruxdi::Decoder::BerlekampMassey);
                positions.resize(static_cast<size_t>(count));
                Bytes theirs = received;
                std::vector<int32_t> cPositions;
                ASSERT_EQ(c.decode(euclid, theirs, erasures, cPositions), ruxStatusOk);
                EXPECT_EQ(mine, cw);
                EXPECT_EQ(mine, theirs);
                // injected was sorted, so this also requires the positions in ascending order,
                // with erasures and errors merged.
                EXPECT_EQ(positions, injected);
                EXPECT_EQ(positions, cPositions);
                // Without a positions array only the count comes back.
                Bytes again = received;
                // No decoder is named here, so this also runs the default one; its count must
                // agree with whichever decoder ran above.
                EXPECT_EQ(codec.decodeWord(again.data(), erasures.data(), erased, nullptr), count);
                EXPECT_EQ(again, cw);
            }
        }
    }
}

TEST(CppCodec, RefusalsThrowTheStatus) {
    const ruxdi::Field f(3, 0xB);
    // GF(8) allows n up to 2^3 - 1 = 7. The four refusals that follow are n = 8, k = n with no
    // parity left, a zero root, and k = 0 with no data; the root has a status of its own.
    expectError([&] { ruxdi::Codec(f, 8, 3, 2); }, ruxStatusOutOfRange, "code");
    expectError([&] { ruxdi::Codec(f, 7, 7, 2); }, ruxStatusOutOfRange, "code");
    expectError([&] { ruxdi::Codec(f, 7, 3, 0); }, ruxStatusBadArgument, "code");
    expectError([&] { ruxdi::ShardCodec(f, 7, 0, 2); }, ruxStatusOutOfRange, "code");
    const ruxdi::Codec codec(f, 7, 3, 2);
    // Three errors in RS(7, 3): no codeword within reach; the word stays as it was.
    Bytes word = {1, 1, 1, 0, 0, 0, 0};
    const Bytes received = word;
    expectError([&] { codec.decodeWord(word.data(), nullptr, 0, nullptr); }, ruxStatusDecodeFailure,
                "Codec::decodeWord");
    EXPECT_EQ(word, received);
    // The refused call above left the word unchanged, so it can serve again to show that the other
    // decoder refuses it too.
    expectError([&] { codec.decodeWord(word.data(), nullptr, 0, nullptr, ruxdi::Decoder::Euclid); },
                ruxStatusDecodeFailure);
    // Positions in a word of 7 bytes run 0 ... 6, so 7 is the first one outside.
    const int32_t outside[] = {7};
    expectError([&] { codec.decodeWord(word.data(), outside, 1, nullptr); }, ruxStatusBadArgument);
    // 8 is the first value outside GF(8). A foreign byte is reported as out of range, not as a
    // decoding failure.
    Bytes foreign = {8, 0, 0, 0, 0, 0, 0};
    expectError([&] { codec.decodeWord(foreign.data(), nullptr, 0, nullptr); }, ruxStatusOutOfRange);
    const Bytes badMessage = {1, 9, 3};
    Bytes cw(7);
    expectError([&] { codec.encodeWord(badMessage.data(), cw.data()); }, ruxStatusOutOfRange, "encodeWord");
    // encode names the message bytes of the whole chunk, 0 ... 2 as k = 3, although the foreign
    // byte is at offset 1.
    expectError([&] { codec.encode(badMessage.data(), badMessage.size()); }, ruxStatusOutOfRange,
                "message bytes 0 ... 2");
    expectError([&] { codec.encode(nullptr, 3); }, ruxStatusNullPointer);
}

// -- Codec: messages of any length --------------------------------------------------------

// The chunks of encoded data: where each starts in it, its stored bytes, and how many
// leading message bytes it lacks.
struct Chunk {
    size_t at, bytes, pad;
};
// Recomputes the layout from the lengths alone, so the tests do not take it from the codec. For
// RS(7, 3) and 7 message bytes it gives {0, 7, 0}, {7, 7, 0} and {14, 5, 2}: the last chunk stores
// 1 message byte and 4 parity bytes and lacks 2 leading ones. An empty message has no chunks.
std::vector<Chunk> chunksOf(size_t messageLength, int n, int k) {
    std::vector<Chunk> out;
    size_t at = 0;
    for (size_t m = 0; m < messageLength; m += static_cast<size_t>(k)) {
        const size_t c = std::min(static_cast<size_t>(k), messageLength - m);
        out.push_back({at, c + static_cast<size_t>(n - k), static_cast<size_t>(k) - c});
        at += c + static_cast<size_t>(n - k);
    }
    return out;
}

// Builds one field and one codec for each entry of kCodes, which the tests then run over every
// length of lengths().
class CppMessages : public testing::TestWithParam<CodeCase> {
protected:
    CppMessages() : field_(GetParam().m, GetParam().poly), codec_(field_, GetParam().n, GetParam().k, GetParam().root) {}
    std::vector<size_t> lengths() const {
        const auto k = static_cast<size_t>(GetParam().k);
        // The lengths sit on both sides of a chunk boundary, then take whole chunks and a long
        // message. For k = 11 the last one is 225 bytes, 20 full chunks and one of 5; for k = 3 it
        // is 65 bytes, 21 full chunks and one of 2.
        return {0, 1, k - 1, k, k + 1, 3 * k, 20 * k + 5};
    }
    // Must stay declared before codec_, whose initialiser reads it.
    ruxdi::Field field_;
    ruxdi::Codec codec_;
};

// Each chunk is its message bytes and the parity of the C encoder's codeword of those
// bytes after the missing leading zeros; a clean decode gives everything back.
TEST_P(CppMessages, EncodeLaysOutChunksOfTheCEncoder) {
    const CodeCase& cc = GetParam();
    CCode c(field_, cc.n, cc.k, cc.root);
    std::mt19937 rng(3);
    for (size_t len : lengths()) {
        SCOPED_TRACE("length " + std::to_string(len));
        const Bytes msg = randomBytes(len, field_.size(), rng);
        const Bytes enc = codec_.encode(msg.data(), len);
        ASSERT_EQ(enc.size(), codec_.encodedSize(len));
        EXPECT_EQ(codec_.decodedSize(enc.size()), len);
        // Into a larger buffer: the same bytes, and none past them written.
        Bytes into(enc.size() + 9, kGuard);
        // The buffer is 9 bytes larger than the result, and those bytes must still hold the guard
        // value afterwards. The return value is the number of bytes written, not the capacity.
        EXPECT_EQ(codec_.encodeInto(msg.data(), len, into.data(), into.size()), enc.size());
        EXPECT_EQ(Bytes(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(enc.size())), enc);
        EXPECT_EQ(Bytes(into.begin() + static_cast<std::ptrdiff_t>(enc.size()), into.end()), Bytes(9, kGuard));
        size_t m = 0;
        for (const Chunk& ch : chunksOf(len, cc.n, cc.k)) {
            // Rebuilds the full message word the C encoder needs: pad zeros, then the k - pad
            // message bytes of this chunk. With k = 11 and 3 bytes left, that is 8 zeros and 3
            // bytes.
            Bytes word(ch.pad, 0);
            word.insert(word.end(), msg.begin() + static_cast<std::ptrdiff_t>(m),
                        msg.begin() + static_cast<std::ptrdiff_t>(m + static_cast<size_t>(cc.k) - ch.pad));
            const Bytes cw = c.encode(word);
            // The comparison starts after the padding, because the zeros are not stored. It covers
            // both the message bytes and the parity of the chunk.
            ASSERT_TRUE(std::equal(cw.begin() + static_cast<std::ptrdiff_t>(ch.pad), cw.end(),
                                   enc.begin() + static_cast<std::ptrdiff_t>(ch.at)));
            m += static_cast<size_t>(cc.k) - ch.pad;
        }
        const ruxdi::Codec::Decoded dec = codec_.decode(enc.data(), enc.size());
        EXPECT_EQ(dec.message, msg);
        EXPECT_EQ(dec.messageWithEcc, enc);
        EXPECT_TRUE(dec.positions.empty());
        const std::vector<bool> ok = codec_.check(enc.data(), enc.size());
        // One flag per chunk, so for an empty message the expected vector is empty as well.
        EXPECT_EQ(ok, std::vector<bool>(chunksOf(len, cc.n, cc.k).size(), true));
    }
}

// Errors and erasures in every chunk up to the capacity, erasures given as offsets in any
// order: the message comes back and the positions are the damaged offsets, from decode and
// from decodeInto into the caller's buffers (exactly their bytes written, the positions
// appended) or in place. With onlyErasures a chunk holding an error is refused, naming the
// first error.
TEST_P(CppMessages, DecodeRestoresAndReportsOffsetsOfEveryChunk) {
    const CodeCase& cc = GetParam();
    const int d = cc.n - cc.k;
    std::mt19937 rng(5);
    for (size_t len : lengths()) {
        for (ruxdi::Decoder dec : {ruxdi::Decoder::BerlekampMassey, ruxdi::Decoder::Euclid}) {
            SCOPED_TRACE("length " + std::to_string(len));
            const Bytes msg = randomBytes(len, field_.size(), rng);
            const Bytes enc = codec_.encode(msg.data(), len);
            Bytes damaged = enc;
            std::vector<size_t> erasures, injected, errorAt;
            for (const Chunk& ch : chunksOf(len, cc.n, cc.k)) {
                // The first `erased` offsets of the chunk are listed (their bytes changed
                // or not), the rest are errors.
                const size_t erased = rng() % static_cast<unsigned>(d + 1);
                // Keeps erased + 2 * errors within d for each chunk on its own, since the chunks
                // are decoded separately. With d = 4 and erased = 2 there is at most one error.
                const size_t errors = rng() % static_cast<unsigned>((d - static_cast<int>(erased)) / 2 + 1);
                // Draws from the stored bytes, not from all n, so no damage is placed on a missing
                // leading byte. A chunk stores at least d + 1 bytes and at most d are hit, so
                // there are enough positions even in the shortest one.
                const std::vector<size_t> at = distinctPositions(erased + errors, ch.bytes, rng);
                for (size_t i = 0; i < at.size(); ++i) {
                    const size_t off = ch.at + at[i];
                    injected.push_back(off);
                    const auto q = static_cast<unsigned>(field_.size());
                    if (i < erased) {
                        erasures.push_back(off);
                        damaged[off] = static_cast<uint8_t>(rng() % q);
                    } else {
                        damaged[off] = static_cast<uint8_t>(damaged[off] ^ (1 + rng() % (q - 1)));
                        errorAt.push_back(off);
                    }
                }
            }
            // The erasures are mixed across chunks while the expected report is sorted: the
            // decoder has to assign each offset to its chunk whatever the order given.
            std::shuffle(erasures.begin(), erasures.end(), rng);
            std::sort(injected.begin(), injected.end());
            const ruxdi::Codec::Decoded r = codec_.decode(damaged.data(), damaged.size(), erasures.data(), erasures.size(), dec);
            EXPECT_EQ(r.message, msg);
            EXPECT_EQ(r.messageWithEcc, enc);
            EXPECT_EQ(r.positions, injected);

            ruxdi::DecodeOptions options;
            options.erasures = erasures.data();
            options.erasureCount = erasures.size();
            options.decoder = dec;
            Bytes message(len + 5, kGuard), withEcc(enc.size() + 5, kGuard);
            // An entry that was there before the call shows that positions are appended: a
            // decodeInto that cleared the vector would lose it.
            std::vector<size_t> positions = {12345};
            EXPECT_EQ(codec_.decodeInto(damaged.data(), damaged.size(), message.data(), message.size(),
                                        withEcc.data(), withEcc.size(), &positions, options),
                      len);
            Bytes expected = msg;
            expected.resize(message.size(), kGuard);
            EXPECT_EQ(message, expected);
            expected = enc;
            expected.resize(withEcc.size(), kGuard);
            EXPECT_EQ(withEcc, expected);
            // The old entry goes in front of the sorted offsets, since new positions follow what
            // the vector already held.
            injected.insert(injected.begin(), 12345);
            EXPECT_EQ(positions, injected);
            // Here the corrected data goes back over the input, while the message goes to a
            // separate buffer.
            Bytes inPlace = damaged;
            codec_.decodeInto(inPlace.data(), inPlace.size(), message.data(), message.size(), inPlace.data(),
                              inPlace.size(),
                              nullptr, options);
            EXPECT_EQ(inPlace, enc);
            inPlace = damaged;
            // Now the message overwrites the input it is read from. From the second chunk on,
            // message bytes move towards the front: those of chunk 1 go from offset n to offset k.
            // Only the first len bytes are compared, as the message ends there.
            codec_.decodeInto(inPlace.data(), inPlace.size(), inPlace.data(), inPlace.size(), nullptr, 0, nullptr,
                              options);
            EXPECT_EQ(Bytes(inPlace.begin(), inPlace.begin() + static_cast<std::ptrdiff_t>(len)), msg);

            options.onlyErasures = true;
            // Without an error the listed erasures account for all the damage, so the stricter
            // option must decode just as before.
            if (errorAt.empty()) {
                EXPECT_EQ(codec_.decode(damaged.data(), damaged.size(), options).message, msg);
            } else {
                const size_t first = *std::min_element(errorAt.begin(), errorAt.end());
                const auto nn = static_cast<size_t>(cc.n);
                // Every chunk but the last stores n bytes, so dividing by n gives the chunk
                // number. With n = 15 and a first error at 20, the chunk is 1 and its bytes are 15
                // ... 29; min shortens the range when the chunk is the last one.
                const size_t from = first / nn * nn, to = std::min(from + nn, enc.size()) - 1;
                expectError([&] { codec_.decode(damaged.data(), damaged.size(), options); }, ruxStatusDecodeFailure,
                            "chunk " + std::to_string(first / nn) + " (encoded bytes " + std::to_string(from) +
                                " ... " + std::to_string(to) + "): an error at byte " + std::to_string(first) +
                                ", outside the erasures");
            }
            const std::vector<bool> ok = codec_.check(damaged.data(), damaged.size());
            const std::vector<Chunk> chunks = chunksOf(len, cc.n, cc.k);
            for (size_t i = 0; i < chunks.size(); ++i) {
                const auto from = static_cast<std::ptrdiff_t>(chunks[i].at);
                const auto to = static_cast<std::ptrdiff_t>(chunks[i].at + chunks[i].bytes);
                // Computed from the bytes and not from injected, because an erased byte may have
                // been redrawn with its right value and the chunk is then still a codeword. A
                // chunk that did change differs in at most d places, fewer than the code's
                // distance of d + 1, so it cannot have become another codeword.
                const bool hit = !std::equal(damaged.begin() + from, damaged.begin() + to, enc.begin() + from);
                EXPECT_EQ(ok[i], !hit) << "chunk " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CppMessages, testing::ValuesIn(kCodes),
                         [](const testing::TestParamInfo<CodeCase>& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // rest is dropped: "RS(15,11) GF(16)" becomes RS1511GF16. The names
                             // in kCodes must stay distinct after this.
                             std::string s;
                             for (const char* c = p.param.name; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) s += *c;
                             return s;
                         });

// RS(15, 11) over GF(16) with a message of 25 bytes: chunks of 15, 15 and 3 + 4 = 7 bytes
// (the last lacks 8 leading message bytes). Erasures that run over the boundaries, with an
// error in each chunk, and erased bytes that were right.
TEST(CppMessagesEdges, ErasuresAcrossChunkBoundariesAndInTheShortenedChunk) {
    const ruxdi::Field f(4, 0x13);
    const ruxdi::Codec codec(f, 15, 11, 2);
    Bytes msg(25);
    // The remainder by 16 keeps the message inside GF(16); a larger byte would make encode throw.
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>((i * 7 + 3) % 16);
    const Bytes enc = codec.encode(msg.data(), msg.size());
    ASSERT_EQ(enc.size(), 37u);
    Bytes damaged = enc;
    // Offsets 13, 14 | 15, 16 erased (14 and 15 changed), an error at 3, 20 and 31; the
    // last chunk (30 ... 36) has offset 30 (its first stored byte) and 36 (its last
    // parity byte) erased, 30 changed.
    const std::vector<size_t> erasures = {16, 36, 13, 14, 15, 30, 15};
    // XOR with 5 is certain to change a byte and stays below 16. Offsets 3, 20 and 31 are not in
    // the erasure list, which makes them errors.
    for (size_t o : {size_t{14}, size_t{15}, size_t{30}, size_t{3}, size_t{20}, size_t{31}})
        damaged[o] = static_cast<uint8_t>(damaged[o] ^ 5);
    // Each chunk is exactly at its capacity of 4: two erasures and one error, 2 + 2 * 1. Offset 15
    // is listed twice, so counting it twice would put chunk 1 at 5 and make the decode fail.
    const ruxdi::Codec::Decoded r = codec.decode(damaged.data(), damaged.size(), erasures.data(), erasures.size());
    EXPECT_EQ(r.message, msg);
    EXPECT_EQ(r.messageWithEcc, enc);
    // 13, 16 and 36 were erased but held the right bytes, and are reported all the same; 15
    // appears once despite being listed twice.
    EXPECT_EQ(r.positions, (std::vector<size_t>{3, 13, 14, 15, 16, 20, 30, 31, 36}));
    EXPECT_EQ(codec.check(damaged.data(), damaged.size()), (std::vector<bool>{false, false, false}));
}

TEST(CppMessagesEdges, UndecodableDataThrowsNamingTheChunk) {
    const ruxdi::Field f(8, 0x11D);
    const ruxdi::Codec codec(f, 20, 16, 2);  // t = 2
    const Bytes msg(40, 9);                  // chunks of 20, 20 and 8 + 4 = 12 bytes
    const Bytes enc = codec.encode(msg.data(), msg.size());
    ASSERT_EQ(enc.size(), 52u);

    Bytes three = enc;
    // All three offsets lie in chunk 1, one error more than t = 2, while chunks 0 and 2 stay
    // intact. The message has to name the chunk that failed, not the first one.
    for (size_t o : {size_t{21}, size_t{25}, size_t{30}}) three[o] ^= 1;
    expectError([&] { codec.decode(three.data(), three.size()); }, ruxStatusDecodeFailure,
                "chunk 1 (encoded bytes 20 ... 39)");
    // Five erasures exceed n - k = 4, so the chunk is refused although its bytes are undamaged.
    const size_t many[] = {0, 1, 2, 3, 4};
    expectError([&] { codec.decode(enc.data(), enc.size(), many, 5); }, ruxStatusDecodeFailure,
                "chunk 0 (encoded bytes 0 ... 19): more erasures");
    // The encoded data has offsets 0 ... 51, so 52 is the first past its end.
    const size_t past[] = {52};
    expectError([&] { codec.decode(enc.data(), enc.size(), past, 1); }, ruxStatusBadArgument, "erasure");
    // After whole chunks of 20 these lengths leave 4, 1 and 4 bytes. A last chunk needs at least
    // 5, its 4 parity bytes and one message byte, so no message could have produced them.
    for (size_t len : {size_t{24}, size_t{41}, size_t{44}})
        expectError([&] { codec.decode(enc.data(), len); }, ruxStatusBadArgument, "no message bytes");
    expectError([&] { codec.check(enc.data(), 44); }, ruxStatusBadArgument, "no message bytes");
    expectError([&] { codec.decode(nullptr, 20); }, ruxStatusNullPointer);

    // A last chunk whose nearest codeword has a non-zero byte among the missing leading
    // bytes: its correction would land there.
    Bytes word(20, 0);
    word[0] = 1;
    word[10] = 4;  // message bytes 0 and 10: the codeword of the full code
    // Message and codeword share one buffer: the 16 message bytes stay in front and the parity
    // fills the last 4.
    codec.encodeWord(word.data(), word.data());
    Bytes shortened = enc;
    // Drops the first 8 bytes of the codeword, among them the nonzero byte 0, and stores the other
    // 12 as the last chunk. With zeros assumed in front, the word is one error away from the full
    // codeword, well within t = 2, but the error is at a position that is not stored.
    std::copy(word.begin() + 8, word.end(), shortened.begin() + 40);
    expectError([&] { codec.decode(shortened.data(), shortened.size()); }, ruxStatusDecodeFailure,
                "chunk 2 (encoded bytes 40 ... 51): a correction in the missing leading bytes");

    const ruxdi::Field small(4, 0x13);
    const ruxdi::Codec codec16(small, 15, 11, 2);
    Bytes foreign = codec16.encode(Bytes(11, 1).data(), 11);
    foreign.insert(foreign.end(), foreign.begin(), foreign.end());
    // Offset 17 is byte 2 of the second chunk, and 16 is the first value outside GF(16). decode
    // names the chunk.
    foreign[17] = 16;
    expectError([&] { codec16.decode(foreign.data(), foreign.size()); }, ruxStatusOutOfRange, "chunk 1");
    expectError([&] { codec16.check(foreign.data(), foreign.size()); }, ruxStatusOutOfRange, "Codec::check");
}

// Caller buffers too small or null are refused before anything is written, after the
// length of the data; only-erasures decoding names the error outside the list.
TEST(CppMessagesEdges, OutputBuffersAreRefusedUnwrittenAndOnlyErasuresNamesTheError) {
    const ruxdi::Field f(8, 0x11D);
    const ruxdi::Codec codec(f, 20, 16, 2);
    Bytes msg(40);
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(i * 37);
    const Bytes enc = codec.encode(msg.data(), msg.size());  // chunks of 20, 20 and 12 bytes
    // One byte short of the 20 + 20 + 12 = 52 the result needs, so the refusal is tested right at
    // the limit.
    Bytes out(51, kGuard);
    expectError([&] { codec.encodeInto(msg.data(), 40, out.data(), out.size()); }, ruxStatusCapacityTooSmall,
                "Codec::encodeInto: out holds 51 bytes, the result 52");
    expectError([&] { codec.encodeInto(msg.data(), 40, nullptr, 52); }, ruxStatusNullPointer, "Codec::encodeInto");
    // The call has two faults, a null message and a buffer one byte short; the null pointer is the
    // one reported.
    expectError([&] { codec.encodeInto(nullptr, 40, out.data(), out.size()); }, ruxStatusNullPointer);
    EXPECT_EQ(out, Bytes(51, kGuard));
    // An empty message makes no chunks, so nothing is read or written and null pointers are
    // accepted.
    EXPECT_EQ(codec.encodeInto(nullptr, 0, nullptr, 0), 0u);

    Bytes message(39, kGuard), withEcc(52, kGuard);
    std::vector<size_t> positions;
    expectError([&] { codec.decodeInto(enc.data(), 52, message.data(), 39, withEcc.data(), 52, &positions); },
                ruxStatusCapacityTooSmall, "Codec::decodeInto: message holds 39 bytes, the result 40");
    message.resize(40, kGuard);
    // The message buffer now has its full 40 bytes, so the refusal must come from the second
    // output, one byte short of 52.
    expectError([&] { codec.decodeInto(enc.data(), 52, message.data(), 40, withEcc.data(), 51, &positions); },
                ruxStatusCapacityTooSmall, "messageWithEcc holds 51 bytes");
    // A null messageWithEcc with capacity 0 means that output is not wanted, as in the in-place
    // decode of CppMessages; a null message is refused.
    expectError([&] { codec.decodeInto(enc.data(), 52, nullptr, 40, nullptr, 0, nullptr); }, ruxStatusNullPointer,
                "message");
    // The length is refused before the buffers are looked at.
    expectError([&] { codec.decodeInto(enc.data(), 44, nullptr, 0, nullptr, 0, nullptr); }, ruxStatusBadArgument,
                "no message bytes");
    expectError([&] { codec.decodedSize(44); }, ruxStatusBadArgument, "Codec::decodedSize");
    ruxdi::DecodeOptions past;
    const size_t end[] = {52};
    past.erasures = end;
    past.erasureCount = 1;
    // All buffers are large enough here, so the erasure offset is the one fault. It must be found
    // before the first chunk is written, or the guard checks below would fail.
    expectError([&] { codec.decodeInto(enc.data(), 52, message.data(), 40, withEcc.data(), 52, &positions, past); },
                ruxStatusBadArgument, "erasure");
    EXPECT_EQ(message, Bytes(40, kGuard));
    EXPECT_EQ(withEcc, Bytes(52, kGuard));
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(codec.decodeInto(nullptr, 0, nullptr, 0, nullptr, 0, &positions), 0u);

    Bytes damaged = enc;
    // Offset 3 lies in chunk 0, 25 and 26 in chunk 1. Listing 26 and 3 leaves 25 as an error, and
    // chunk 1 then needs 1 + 2 * 1 = 3 of its 4 parity bytes: an ordinary decode would correct it,
    // so the refusal comes from onlyErasures alone.
    for (size_t o : {size_t{3}, size_t{25}, size_t{26}}) damaged[o] ^= 0x5A;
    ruxdi::DecodeOptions only;
    const size_t listed[] = {26, 3};
    only.erasures = listed;
    only.erasureCount = 2;
    only.onlyErasures = true;
    expectError([&] { codec.decode(damaged.data(), damaged.size(), only); }, ruxStatusDecodeFailure,
                "Codec::decode: chunk 1 (encoded bytes 20 ... 39): an error at byte 25, outside the erasures");
    // With 25 listed as well, the same damage consists of erasures only and the same option lets
    // it decode.
    const size_t all[] = {26, 3, 25};
    only.erasures = all;
    only.erasureCount = 3;
    const ruxdi::Codec::Decoded r = codec.decode(damaged.data(), damaged.size(), only);
    EXPECT_EQ(r.message, msg);
    EXPECT_EQ(r.positions, (std::vector<size_t>{3, 25, 26}));
}

// Enough chunks for several of check's stripes, the last stripe not a multiple of 8 chunks
// and the last chunk shortened: every chunk with a changed byte (never a codeword, the
// code's distance being above 1) is flagged, and no other.
TEST(CppMessagesEdges, CheckFlagsExactlyTheDamagedChunksOfManyStripes) {
    std::mt19937 rng(21);
    for (const CodeCase& cc : {kCodes[0], kCodes[3], kCodes[4]}) {
        SCOPED_TRACE(cc.name);
        const ruxdi::Field f(cc.m, cc.poly);
        const ruxdi::Codec codec(f, cc.n, cc.k, cc.root);
        // 2061 chunks, which leaves 5 after division by 8.
        const size_t chunks = 2 * 1024 + 13;
        // One byte more than 2060 full chunks, so the last chunk holds a single message byte and
        // its parity.
        const Bytes msg = randomBytes((chunks - 1) * static_cast<size_t>(cc.k) + 1, f.size(), rng);
        Bytes enc = codec.encode(msg.data(), msg.size());
        std::vector<bool> expected(chunks, true);
        for (size_t c = 0; c < chunks; ++c) {
            // Damages about one chunk in five at random, and for certain those on both sides of
            // 1024, the one just before 2048 and the shortened last one, where an error in
            // splitting the work would show.
            if (!(rng() % 5 == 0 || c == 1023 || c == 1024 || c == 2047 || c == chunks - 1)) continue;
            const size_t at = c * static_cast<size_t>(cc.n);
            // The last chunk is shorter than n, so the random offset is limited to the bytes that
            // are left.
            const size_t bytes = std::min(static_cast<size_t>(cc.n), enc.size() - at);
            auto& b = enc[at + rng() % bytes];
            b = static_cast<uint8_t>(b ^ (1 + rng() % static_cast<unsigned>(f.size() - 1)));
            expected[c] = false;
        }
        EXPECT_EQ(codec.check(enc.data(), enc.size()), expected);
    }
}

// -- Shards ---------------------------------------------------------------------------------

TEST(CppShards, EncodeCheckAndRebuildToTheOriginal) {
    const ruxdi::Field f(8, 0x11D);
    const int n = 20, k = 14;
    const ruxdi::ShardCodec shards(f, n, k, 2);
    const ruxdi::Codec codec(f, n, k, 2);
    EXPECT_EQ(shards.n(), n);
    EXPECT_EQ(shards.nsym(), n - k);
    std::mt19937 rng(9);
    // 13 is not a multiple of 8, so the last byte of the bad-column map is partly used: (13 + 7) /
    // 8 = 2 bytes.
    for (size_t len : {size_t{1}, size_t{13}, size_t{4096}}) {
        SCOPED_TRACE("len " + std::to_string(len));
        std::vector<Bytes> stripe(static_cast<size_t>(n), Bytes(len));
        for (int i = 0; i < k; ++i) stripe[static_cast<size_t>(i)] = randomBytes(len, 256, rng);
        // The pointer lists refer to the buffers of stripe itself, so what encode and rebuild
        // write appears in stripe, and damage done there is what check sees.
        std::vector<const uint8_t*> data;
        std::vector<uint8_t*> parity, all;
        for (int i = 0; i < n; ++i) {
            all.push_back(stripe[static_cast<size_t>(i)].data());
            if (i < k) data.push_back(stripe[static_cast<size_t>(i)].data());
            else parity.push_back(stripe[static_cast<size_t>(i)].data());
        }
        shards.encode(data.data(), parity.data(), len);
        // The step limits the comparison to at most 7 columns: for len = 4096 it is 1 + 585 = 586,
        // giving columns 0, 586, ... 3516. For len = 1 it is 1.
        for (size_t j = 0; j < len; j += 1 + len / 7) {  // columns are the codewords of Codec
            Bytes column(static_cast<size_t>(n));
            for (int i = 0; i < k; ++i) column[static_cast<size_t>(i)] = stripe[static_cast<size_t>(i)][j];
            codec.encodeWord(column.data(), column.data());
            for (int i = k; i < n; ++i) ASSERT_EQ(stripe[static_cast<size_t>(i)][j], column[static_cast<size_t>(i)]);
        }
        const std::vector<Bytes> original = stripe;
        std::vector<const uint8_t*> view(all.begin(), all.end());
        ruxdi::ShardCodec::Check clean = shards.check(view.data(), len);
        EXPECT_EQ(clean.badCount, 0u);
        EXPECT_EQ(clean.firstBad, -1);
        EXPECT_EQ(clean.badMap, Bytes((len + 7) / 8, 0));

        // One changed shard byte damages one column, and the last column also tests the end of the
        // range. The check that follows asks for no map, so the count and the first bad column
        // must come without it.
        stripe[3][len - 1] ^= 0x40;  // one bad column, the last
        ruxdi::ShardCodec::Check dirty = shards.check(view.data(), len, false);
        EXPECT_EQ(dirty.badCount, 1u);
        EXPECT_EQ(dirty.firstBad, static_cast<long long>(len - 1));
        EXPECT_TRUE(dirty.badMap.empty());
        stripe[3] = original[3];

        // Lose data and parity shards, n - k of them, their bytes overwritten.
        const int32_t erased[] = {0, 5, 13, 14, 17, 19};
        for (int32_t e : erased) std::fill(stripe[static_cast<size_t>(e)].begin(), stripe[static_cast<size_t>(e)].end(), 0xEE);
        // Shards 0, 5 and 13 hold data, 14, 17 and 19 parity. Six losses use up all n - k = 6
        // parity shards, so each lost byte has to be derived from the 14 shards that are left.
        const ruxdi::ShardCodec::Rebuilt r = shards.rebuild(erased, 6, all.data(), len);
        EXPECT_EQ(r.badCount, 0u);
        EXPECT_EQ(r.firstBad, -1);
        EXPECT_EQ(stripe, original);
    }
    std::vector<uint8_t*> none(static_cast<size_t>(n), nullptr);
    // A repeated shard is refused here, whereas Codec::decode accepts a repeated erasure offset.
    // The call with length 0 below shows that the list is checked even when there are no columns
    // to rebuild.
    const int32_t twice[] = {1, 1};
    Bytes one(static_cast<size_t>(n));
    std::vector<uint8_t*> col;
    for (auto& b : one) col.push_back(&b);
    expectError([&] { shards.rebuild(twice, 2, col.data(), 1); }, ruxStatusBadArgument, "ShardCodec::rebuild");
    expectError([&] { shards.rebuild(twice, 2, col.data(), 0); }, ruxStatusBadArgument, "ShardCodec::rebuild");
    expectError([&] { shards.rebuild(nullptr, 0, none.data(), 4); }, ruxStatusNullPointer, "ShardCodec::rebuild");
    expectError([&] { shards.check(nullptr, 4); }, ruxStatusNullPointer, "ShardCodec::check");
    // A stripe without columns has nothing wrong in it.
    EXPECT_EQ(shards.check(reinterpret_cast<const uint8_t* const*>(col.data()), 0).badCount, 0u);
}

// One workspace serves every call of codes of its size in turn, each call leaving in it
// what the next does not read: three codes of one n and k over two fields and roots, and
// a smaller one; each encoded column is the C encoder's codeword, checks are exact,
// rebuilds give the original back. A workspace made for a smaller code, an empty one and a
// moved-from one are refused.
TEST(CppShards, AWorkspaceServesEveryCallOfCodesOfItsSize) {
    const ruxdi::Field f(8, 0x11D), g(8, 0x11B);
    const ruxdi::ShardCodec a(f, 20, 14, 2), b(g, 20, 14, 3), c(f, 20, 14, 1), small(g, 9, 6, 1);
    ruxdi::ShardCodec::Workspace ws = a.workspace();
    EXPECT_GT(ws.size(), 0u);
    std::mt19937 rng(31);
    // In the second round even the first code finds the workspace as the others left it.
    for (int round = 0; round < 2; ++round) {
        // The smaller code runs between codes of the full size, so c starts with a workspace that
        // small has just used.
        for (const ruxdi::ShardCodec* sc : {&a, &b, &small, &c}) {
            const int n = sc->n(), k = sc->k();
            // The roots repeat those given to the codecs above: 2 for a, 3 for b, 1 for small and
            // c. Changing one there without this line makes the parity comparison fail.
            CCode oracle(sc->field(), n, k, sc == &a ? 2 : sc == &b ? 3 : 1);
            for (size_t len : {size_t{1}, size_t{15}, size_t{16}, size_t{3000}}) {
                SCOPED_TRACE("RS(" + std::to_string(n) + ", " + std::to_string(k) + "), len " + std::to_string(len));
                std::vector<Bytes> stripe(static_cast<size_t>(n), Bytes(len, kGuard));
                std::vector<uint8_t*> all;
                for (int i = 0; i < n; ++i) {
                    if (i < k) stripe[static_cast<size_t>(i)] = randomBytes(len, 256, rng);
                    all.push_back(stripe[static_cast<size_t>(i)].data());
                }
                const std::vector<const uint8_t*> view(all.begin(), all.end());
                // The pointer list has all n shards; encode takes the first k as data, and the
                // parity pointers start at entry k.
                sc->encode(view.data(), all.data() + k, len, ws);
                for (size_t j = 0; j < len; ++j) {
                    Bytes column(static_cast<size_t>(k));
                    for (int i = 0; i < k; ++i) column[static_cast<size_t>(i)] = stripe[static_cast<size_t>(i)][j];
                    const Bytes cw = oracle.encode(column);
                    for (int i = k; i < n; ++i)
                        ASSERT_EQ(stripe[static_cast<size_t>(i)][j], cw[static_cast<size_t>(i)]) << "column " << j;
                }
                const std::vector<Bytes> original = stripe;
                // For len = 1 this is column 0, the only one there is.
                stripe[1][len / 2] ^= 0x21;
                const ruxdi::ShardCodec::Check bad = sc->check(view.data(), len, ws);
                EXPECT_EQ(bad.badCount, 1u);
                EXPECT_EQ(bad.firstBad, static_cast<long long>(len / 2));
                // A call without a workspace must give the same map, so the shared workspace has
                // no influence on the result.
                EXPECT_EQ(bad.badMap, sc->check(view.data(), len).badMap);
                // Shard 1, damaged above, is among the erased ones, so the rebuild also repairs
                // that byte. The list is unsorted, and for the smaller code three shards are all
                // of n - k = 9 - 6.
                const int32_t erased[] = {1, static_cast<int32_t>(n - 1), 4};
                for (int32_t e : erased)
                    std::fill(stripe[static_cast<size_t>(e)].begin(), stripe[static_cast<size_t>(e)].end(), 0);
                const ruxdi::ShardCodec::Rebuilt r = sc->rebuild(erased, 3, all.data(), len, ws);
                EXPECT_EQ(r.badCount, 0u);
                EXPECT_EQ(stripe, original);
            }
        }
    }
    const ruxdi::ShardCodec big(f, 255, 223, 2);
    // A stripe of zeros is a codeword of any such code, so it needs no encoding, and the checks at
    // the end can expect no bad columns.
    std::vector<Bytes> stripe(255, Bytes(8, 0));
    std::vector<uint8_t*> all;
    for (Bytes& s : stripe) all.push_back(s.data());
    const std::vector<const uint8_t*> view(all.begin(), all.end());
    // The workspace was sized for RS(20, 14), and RS(255, 223) needs more. The message must state
    // the size it really has.
    expectError([&] { big.encode(view.data(), all.data() + 223, 8, ws); }, ruxStatusCapacityTooSmall,
                "ShardCodec::encode: the workspace holds " + std::to_string(ws.size()) + " bytes");
    expectError([&] { big.check(view.data(), 8, ws); }, ruxStatusCapacityTooSmall, "ShardCodec::check");
    expectError([&] { big.rebuild(nullptr, 0, all.data(), 8, ws); }, ruxStatusCapacityTooSmall,
                "ShardCodec::rebuild");
    ruxdi::ShardCodec::Workspace none;
    // A default-constructed workspace holds no bytes, so even the code that used ws successfully
    // refuses it.
    expectError([&] { a.check(view.data(), 8, none); }, ruxStatusCapacityTooSmall, "holds 0 bytes");
    ruxdi::ShardCodec::Workspace moved = std::move(ws);
    // ws is used after the move on purpose: it must report 0 bytes rather than its old size, since
    // its storage now belongs to moved. The next call shows that the storage still serves there.
    expectError([&] { a.check(view.data(), 8, ws); }, ruxStatusCapacityTooSmall, "holds 0 bytes");
    EXPECT_EQ(a.check(view.data(), 8, moved).badCount, 0u);
    // An empty workspace becomes usable by assignment, here with the size the larger code asks
    // for.
    none = big.workspace();
    EXPECT_EQ(big.check(view.data(), 8, none).badCount, 0u);
}

// -- Threads --------------------------------------------------------------------------------

// Eight threads decode their own damaged messages through one Codec, and encode their own
// stripes through one ShardCodec, each with its workspace; each gets its own message and
// positions back, and the parity of a call without a workspace.
TEST(CppThreads, OneCodecDecodesInManyThreads) {
    const ruxdi::Field f(8, 0x11D);
    const ruxdi::Codec codec(f, 255, 223, 2);
    const ruxdi::ShardCodec shards(f, 40, 32, 2);
    const int kThreads = 8;
    // One slot per thread, so no two threads write the same element and no lock is needed. The
    // slots are read only after all threads have been joined.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads start. The codecs and
        // failures are captured by reference, and the joins below keep them alive long enough.
        threads.emplace_back([&codec, &shards, &failures, t] {
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            // The workspace is written during a call, so each thread has its own while the
            // ShardCodec itself is shared.
            ruxdi::ShardCodec::Workspace ws = shards.workspace();
            std::vector<Bytes> stripe(40, Bytes(4096));
            std::vector<uint8_t*> all;
            for (Bytes& s : stripe) all.push_back(s.data());
            const std::vector<const uint8_t*> view(all.begin(), all.end());
            for (int round = 0; round < 20; ++round) {
                // 686 bytes make three full chunks and one with 17 message bytes.
                const Bytes msg = randomBytes(223 * 3 + 17, 256, rng);
                const Bytes enc = codec.encode(msg.data(), msg.size());
                Bytes damaged = enc;
                // 16 is the most errors this code corrects, (255 - 223) / 2, and offsets 0 ... 254
                // are all in chunk 0.
                std::vector<size_t> hit = distinctPositions(16, 255, rng);  // 16 errors in chunk 0
                std::sort(hit.begin(), hit.end());
                for (size_t o : hit) damaged[o] ^= 0x5A;
                const ruxdi::Codec::Decoded r =
                    codec.decode(damaged.data(), damaged.size(), nullptr, 0,
                                 t % 2 == 0 ? ruxdi::Decoder::BerlekampMassey : ruxdi::Decoder::Euclid);
                if (r.message != msg || r.positions != hit) ++failures[static_cast<size_t>(t)];

                for (int i = 0; i < 32; ++i) {
                    // The data is copied into the existing buffers, which keeps the pointers in
                    // view and all valid from round to round.
                    const Bytes data = randomBytes(4096, 256, rng);
                    std::copy(data.begin(), data.end(), stripe[static_cast<size_t>(i)].begin());
                }
                shards.encode(view.data(), all.data() + 32, 4096, ws);
                // The parity is copied before the next call, which writes its own result into the
                // same parity shards.
                const std::vector<Bytes> mine(stripe.begin() + 32, stripe.end());
                shards.encode(view.data(), all.data() + 32, 4096);
                if (!std::equal(mine.begin(), mine.end(), stripe.begin() + 32)) ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
