// A parameterised fixture over Reed-Solomon codes: the field, an encoder and a decoder of
// one named code, random messages and codewords, and the codeword test by the bit-serial
// reference arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ruxdi.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"

namespace reftest {

struct CodeCase {
    const char* name;
    int poly;
    int m;
    int32_t n;
    int32_t k;
    uint8_t root;
};

inline std::string codeName(const testing::TestParamInfo<CodeCase>& info) { return info.param.name; }

// A random number in 0 ... bound - 1, bound >= 1.
inline int below(std::mt19937& rng, int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(rng);
}

class RsCodeTest : public testing::TestWithParam<CodeCase> {
protected:
    RsCodeTest()
        : field_(GetParam().poly, GetParam().m),
          enc_(field_.ctx(), GetParam().n, GetParam().k, GetParam().root),
          dec_(field_.ctx(), GetParam().n, GetParam().k, GetParam().root) {}

    void SetUp() override {
        ASSERT_EQ(enc_.status(), ruxStatusOk);
        ASSERT_EQ(dec_.status(), ruxStatusOk);
    }

    int32_t n() const { return GetParam().n; }
    int32_t d() const { return GetParam().n - GetParam().k; }
    int q() const { return field_.q(); }

    // True when every root r * alpha^i, i < n - k, is a zero of the word, by the
    // bit-serial reference arithmetic.
    bool isCodeword(const Bytes& word) {
        for (int32_t i = 0; i < d(); ++i)
            if (refEvalWord(word, dec_.ctx()->roots[i], field_) != 0) return false;
        return true;
    }

    Bytes randomCodeword(std::mt19937& rng) {
        const Bytes cw = enc_.encode(randomMessage(GetParam().k, q(), rng));
        EXPECT_TRUE(isCodeword(cw));
        return cw;
    }

    RefField field_;
    RsEncoder enc_;
    RsDecoder dec_;
};

}  // namespace reftest
