/*
 * Builds aligned shard sets and fills them so that each byte column across the shards is one
 * codeword of our encoder. The encoder works on single codewords while shards run across them, so
 * the code transposes between the two layouts. The parity matrix comes from the same encoder, so a
 * peer applying it to the data shards should reproduce the parity written here.
 */
#include "shard_stripe.h"

#include <algorithm>
#include <cstring>

namespace ruxbench {

namespace {

constexpr size_t kAlign = 64;

void check(RuxStatus s, const char* call) {
    if (s != ruxStatusOk) die(std::string(call) + " returned " + std::to_string(s));
}

}  // namespace

// The stride rounds len up to whole 64-byte lines, plus one line when padded: len = 100 gives 128,
// or 192 padded. Each allocation has kAlign spare bytes so that its start can be moved up to a
// boundary.
Stripe::Stripe(int32_t n, int32_t len, Layout layout)
    : n_(n), len_(len),
      stride_((static_cast<size_t>(len) + kAlign - 1) / kAlign * kAlign + (layout == Layout::padded ? kAlign : 0)),
      ptrs_(static_cast<size_t>(n)) {
    auto aligned = [](uint8_t* p) {
        // The outer remainder leaves an aligned pointer alone: an address 16 past a boundary moves
        // by 48, one on it by 0 rather than 64.
        return p + (kAlign - reinterpret_cast<uintptr_t>(p) % kAlign) % kAlign;
    };
    if (layout != Layout::apart) {
        raw_.emplace_back(new uint8_t[stride_ * static_cast<size_t>(n) + kAlign]);
        uint8_t* first = aligned(raw_[0].get());
        for (size_t i = 0; i < ptrs_.size(); ++i) ptrs_[i] = first + i * stride_;
    } else {
        for (size_t i = 0; i < ptrs_.size(); ++i) {
            raw_.emplace_back(new uint8_t[stride_ + kAlign]);
            ptrs_[i] = aligned(raw_.back().get());
        }
    }
}

void fillCodewords(const Codec& codec, Stripe& s, uint32_t seed) {
    const CodeSpec& c = codec.code();
    const auto n = static_cast<size_t>(c.n);
    const auto k = static_cast<size_t>(c.k);
    const auto q = static_cast<uint64_t>(codec.field().q());
    // Mixing in n and k gives codes of different shape different data for the same seed.
    uint64_t x = uint64_t{0x5A4D0000} ^ (uint64_t{seed} << 32) ^ (n << 16 | k);
    for (size_t i = 0; i < k; ++i) {
        uint8_t* d = s.shard(static_cast<int32_t>(i));
        for (int32_t j = 0; j < s.len(); ++j) {
            // SplitMix64, one byte per step (q divides 2^64, so no bias).
            uint64_t z = (x += uint64_t{0x9E3779B97F4A7C15});
            z = (z ^ (z >> 30)) * uint64_t{0xBF58476D1CE4E5B9};
            z = (z ^ (z >> 27)) * uint64_t{0x94D049BB133111EB};
            d[j] = static_cast<uint8_t>((z ^ (z >> 31)) % q);
        }
    }
    // Columns in blocks, gathered into codeword layout a block at a time so that the
    // shards are read and written in runs rather than one byte per shard per column.
    constexpr size_t kBlock = 256;
    std::vector<uint8_t> msgs(kBlock * k), cw(n), par(kBlock * (n - k)),
        buf(static_cast<size_t>(codec.encodeBufferSize()));
    const auto len = static_cast<size_t>(s.len());
    for (size_t j0 = 0; j0 < len; j0 += kBlock) {
        // The last block may be short: len = 600 gives blocks of 256, 256 and 88 columns. Rows of
        // par stay kBlock apart even then.
        const size_t b = std::min(kBlock, len - j0);
        for (size_t i = 0; i < k; ++i) {
            const uint8_t* d = s.shard(static_cast<int32_t>(i)) + j0;
            for (size_t j = 0; j < b; ++j) msgs[j * k + i] = d[j];
        }
        for (size_t j = 0; j < b; ++j) {
            check(ruxsRSEncode_8u(msgs.data() + j * k, cw.data(), codec.encoder(), buf.data()),
                  "ruxsRSEncode_8u");
            // Parity symbol t of column j goes to row t of par, so each parity shard can then be
            // written with one memcpy.
            for (size_t t = 0; t < n - k; ++t) par[t * kBlock + j] = cw[k + t];
        }
        for (size_t t = 0; t < n - k; ++t)
            std::memcpy(s.shard(static_cast<int32_t>(k + t)) + j0, par.data() + t * kBlock, b);
    }
}

std::vector<uint8_t> parityMatrix(const Codec& codec) {
    const auto n = static_cast<size_t>(codec.code().n);
    const auto k = static_cast<size_t>(codec.code().k);
    const size_t d = n - k;
    std::vector<uint8_t> matrix(d * k), msg(k), cw(n),
        buf(static_cast<size_t>(codec.encodeBufferSize()));
    // Encoding the unit message for symbol i yields column i of the matrix. msg is cleared each
    // round so that just one symbol is set.
    for (size_t i = 0; i < k; ++i) {
        std::fill(msg.begin(), msg.end(), uint8_t{0});
        msg[i] = 1;
        check(ruxsRSEncode_8u(msg.data(), cw.data(), codec.encoder(), buf.data()),
              "ruxsRSEncode_8u");
        for (size_t t = 0; t < d; ++t) matrix[t * k + i] = cw[k + t];
    }
    return matrix;
}

// count must not exceed s.len(), as column j is read from every shard without a bounds check.
std::vector<uint8_t> columnsAsWords(const Stripe& s, int32_t count) {
    const auto n = static_cast<size_t>(s.n());
    std::vector<uint8_t> words(n * static_cast<size_t>(count));
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
        for (size_t i = 0; i < n; ++i) words[j * n + i] = s.shard(static_cast<int32_t>(i))[j];
    }
    return words;
}

}  // namespace ruxbench
