// Exhaustive codec sweeps where the code is small enough.
//
// 1. Every error-and-erasure pattern within capacity (v errors at distinct positions with
//    nonzero values, e erasures elsewhere holding any value, 2v + e <= n - k) for (3, 1)
//    over GF(4) and (7, 3) over GF(8): both decoders, from a separate array and in place,
//    must return the sent codeword.
// 2. Every one of the 8^7 words of length 7 over GF(8) against a brute-force nearest-
//    codeword table of (7, 3): a word within distance 2 of a codeword must decode to it;
//    any other word may only give ruxStatusOk or ruxStatusDecodeFailure, a failure leaving
//    it byte-identical, and in place must equal separate. The figures of what the decoders
//    do beyond capacity are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "support/reliability_codec.h"

namespace {

using reliability::SweepCode;
using reliability::Word;

// Calls f(erasures, errors) for every pair of disjoint position sets with
// 2 |errors| + |erasures| <= d.
template <typename F>
void forEachPositionPattern(int32_t n, int32_t d, F f) {
    const uint32_t all = 1u << n;
    for (uint32_t er = 0; er < all; ++er) {
        const int e = __builtin_popcount(er);
        if (e > d) continue;
        for (uint32_t ev = 0; ev < all; ++ev) {
            if ((ev & er) != 0) continue;
            const int v = __builtin_popcount(ev);
            if (2 * v + e > d) continue;
            f(er, ev);
        }
    }
}

std::vector<int32_t> positions(uint32_t set, int32_t n) {
    std::vector<int32_t> p;
    for (int32_t i = 0; i < n; ++i)
        if (set & (1u << i)) p.push_back(i);
    return p;
}

struct PatternFigures {
    long patterns = 0;
    long decodes = 0;
};

// Every value assignment of one position pattern: error values 1 ... q-1, erased values
// 0 ... q-1, applied to the codeword chosen for the pattern.
void sweepPatterns(SweepCode& code, const std::vector<Word>& codewords, PatternFigures& fig) {
    const int32_t n = code.n();
    const int32_t q = code.q();
    long counter = 0;
    forEachPositionPattern(n, code.redundancy(), [&](uint32_t er, uint32_t ev) {
        if (::testing::Test::HasFatalFailure()) return;  // report the first fault only
        std::vector<int32_t> erased = positions(er, n);
        const std::vector<int32_t> damaged = positions(ev, n);
        const size_t slots = erased.size() + damaged.size();
        // Mixed-radix counter over the values: erased positions take q values, damaged q-1.
        std::vector<int32_t> digit(slots, 0);
        for (;;) {
            const Word& sent = codewords[static_cast<size_t>(counter++) % codewords.size()];
            Word received = sent;
            for (size_t i = 0; i < erased.size(); ++i)
                received[static_cast<size_t>(erased[i])] = static_cast<uint8_t>(digit[i]);
            for (size_t i = 0; i < damaged.size(); ++i) {
                auto& b = received[static_cast<size_t>(damaged[i])];
                b = static_cast<uint8_t>(b ^ (1 + digit[erased.size() + i]));
            }
            // The list in increasing order for half the patterns, reversed for the rest.
            std::vector<int32_t> list = erased;
            if (counter % 2 == 0) std::reverse(list.begin(), list.end());
            ++fig.patterns;
            for (int way = 0; way < 4; ++way) {
                const auto r = code.decode(way >= 2, (way & 1) != 0, received, list);
                ++fig.decodes;
                ASSERT_EQ(r.status, ruxStatusOk) << "way " << way << " erasures " << list.size() << " errors " << damaged.size();
                ASSERT_EQ(r.word, sent) << "way " << way;
                ASSERT_TRUE(r.clean) << "way " << way;
            }
            size_t i = 0;
            for (; i < slots; ++i) {
                const int32_t radix = i < erased.size() ? q : q - 1;
                if (++digit[i] < radix) break;
                digit[i] = 0;
            }
            if (i == slots) break;
        }
    });
}

std::vector<Word> allCodewords(SweepCode& code) {
    std::vector<Word> out;
    const int32_t q = code.q();
    Word msg(static_cast<size_t>(code.k()), 0);
    for (;;) {
        out.push_back(code.encode(msg));
        size_t i = 0;
        for (; i < msg.size(); ++i) {
            if (++msg[i] < q) break;
            msg[i] = 0;
        }
        if (i == msg.size()) break;
    }
    return out;
}

TEST(CodecExhaustive, EveryPatternWithinCapacityOfRs3_1OverGf4IsCorrected) {
    for (uint8_t root : {uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        SweepCode code(2, 0x7, 3, 1, root);
        const std::vector<Word> codewords = allCodewords(code);
        PatternFigures fig;
        sweepPatterns(code, codewords, fig);
        std::printf("RS(3,1) GF(4) root %d: %ld patterns, %ld decodes\n", root, fig.patterns, fig.decodes);
    }
}

TEST(CodecExhaustive, EveryPatternWithinCapacityOfRs7_3OverGf8IsCorrected) {
    SweepCode code(3, 0xB, 7, 3, 2);
    std::vector<Word> codewords = allCodewords(code);
    ASSERT_EQ(codewords.size(), 512u);
    std::shuffle(codewords.begin(), codewords.end(), std::mt19937(7));
    PatternFigures fig;
    sweepPatterns(code, codewords, fig);
    std::printf("RS(7,3) GF(8) root 2: %ld patterns, %ld decodes\n", fig.patterns, fig.decodes);
    EXPECT_EQ(fig.patterns, 213151);
}

TEST(CodecExhaustive, EveryWordOfLength7OverGf8AgainstTheNearestCodeword) {
    SweepCode code(3, 0xB, 7, 3, 2);
    const std::vector<Word> codewords = allCodewords(code);
    // Words as 21-bit numbers, 3 bits per symbol, symbol 0 highest.
    auto pack = [](const Word& w) {
        uint32_t v = 0;
        for (uint8_t b : w) v = (v << 3) | b;
        return v;
    };
    auto unpack = [](uint32_t v) {
        Word w(7);
        for (int i = 6; i >= 0; --i, v >>= 3) w[static_cast<size_t>(i)] = static_cast<uint8_t>(v & 7u);
        return w;
    };
    // nearest[w]: the index of the unique codeword within distance 2 of w, or -1. The
    // minimum distance is 5, so the spheres of radius 2 do not overlap.
    constexpr uint32_t kWords = 1u << 21;
    std::vector<int16_t> nearest(kWords, -1);
    for (size_t c = 0; c < codewords.size(); ++c) {
        const uint32_t base = pack(codewords[c]);
        auto mark = [&](uint32_t w) {
            ASSERT_TRUE(nearest[w] == -1 || nearest[w] == static_cast<int16_t>(c));
            nearest[w] = static_cast<int16_t>(c);
        };
        mark(base);
        for (int i = 0; i < 7; ++i)
            for (uint32_t a = 1; a < 8; ++a) {
                const uint32_t w1 = base ^ (a << (3 * i));
                mark(w1);
                for (int j = i + 1; j < 7; ++j)
                    for (uint32_t b = 1; b < 8; ++b) mark(w1 ^ (b << (3 * j)));
            }
    }
    long within = 0;
    long beyond = 0;
    long beyondOk[2] = {0, 0};
    long beyondOkCodeword[2] = {0, 0};
    long beyondOkUnchanged[2] = {0, 0};
    long beyondAgree = 0;
    const std::vector<int32_t> none;
    for (uint32_t wv = 0; wv < kWords; ++wv) {
        const Word w = unpack(wv);
        SweepCode::Result r[2];
        for (int dec = 0; dec < 2; ++dec) {
            r[dec] = code.decode(dec == 1, false, w, none);
            ASSERT_TRUE(r[dec].clean);
            const auto p = code.decode(dec == 1, true, w, none);
            ASSERT_TRUE(p.clean);
            ASSERT_EQ(p.status, r[dec].status) << "in place, word " << wv;
            ASSERT_EQ(p.word, r[dec].word) << "in place, word " << wv;
        }
        if (nearest[wv] >= 0) {
            ++within;
            const Word& c = codewords[static_cast<size_t>(nearest[wv])];
            for (int dec = 0; dec < 2; ++dec) {
                ASSERT_EQ(r[dec].status, ruxStatusOk) << "decoder " << dec << " word " << wv;
                ASSERT_EQ(r[dec].word, c) << "decoder " << dec << " word " << wv;
            }
            continue;
        }
        ++beyond;
        for (int dec = 0; dec < 2; ++dec) {
            ASSERT_TRUE(r[dec].status == ruxStatusOk || r[dec].status == ruxStatusDecodeFailure)
                << "decoder " << dec << " word " << wv << " status " << r[dec].status;
            if (r[dec].status == ruxStatusDecodeFailure) {
                ASSERT_EQ(r[dec].word, w) << "decoder " << dec << " word " << wv;
            } else {
                ++beyondOk[dec];
                if (code.isCodeword(r[dec].word)) ++beyondOkCodeword[dec];
                if (r[dec].word == w) ++beyondOkUnchanged[dec];
            }
        }
        if (r[0].status == r[1].status && r[0].word == r[1].word) ++beyondAgree;
    }
    EXPECT_EQ(within, 512L * 1079L);
    // A decoder that reports success hands back a codeword, never a word it merely altered.
    for (int dec = 0; dec < 2; ++dec) {
        EXPECT_EQ(beyondOkCodeword[dec], beyondOk[dec]) << "decoder " << dec;
    }
    std::printf("RS(7,3) GF(8), all %u words: %ld within capacity (all corrected), %ld beyond\n", kWords, within, beyond);
    const char* names[2] = {"Berlekamp-Massey", "extended Euclid"};
    for (int dec = 0; dec < 2; ++dec)
        std::printf("  beyond capacity, %s: %ld failures; %ld Ok, of them %ld a codeword, %ld returned unchanged\n",
                    names[dec], beyond - beyondOk[dec], beyondOk[dec], beyondOkCodeword[dec], beyondOkUnchanged[dec]);
    std::printf("  beyond capacity, both decoders gave the same status and word: %ld\n", beyondAgree);
}

}  // namespace
