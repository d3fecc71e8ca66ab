// A Reed-Solomon code for the fuzz targets: encoder and decoder contexts in exactly sized
// blocks, encoding, syndromes by the reference arithmetic, and one decoding run in a
// chosen way (decoder, separate buffer or in place) on exactly sized arrays.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_bytes.h"
#include "fuzz_fields.h"

namespace fuzzsupport {

using Word = std::vector<uint8_t>;

class Code {
public:
    Code(Field& field, int32_t n, int32_t k, uint8_t root)
        : field_(field), n_(n), k_(k), root_(root),
          encoder_(size(ruxsRSEncodeGetSize_8u, n, k)), decoder_(size(ruxsRSDecodeGetSize_8u, n, k)) {
        FUZZ_CHECK(ruxsRSEncodeInit_8u(n, k, field.ctx(), root, enc()) == ruxStatusOk);
        FUZZ_CHECK(ruxsRSDecodeInit_8u(n, k, field.ctx(), root, dec()) == ruxStatusOk);
        FUZZ_CHECK(ruxsRSEncodeGetBufferSize_8u(enc(), &encBuf_) == ruxStatusOk);
        FUZZ_CHECK(ruxsRSDecodeBMGetBufferSize_8u(dec(), &bmBuf_) == ruxStatusOk);
        FUZZ_CHECK(ruxsRSDecodeEEGetBufferSize_8u(dec(), &eeBuf_) == ruxStatusOk);
        FUZZ_CHECK(encBuf_ == 2 * n - k && bmBuf_ == 4 * n - 3 * k + 3 && eeBuf_ == 6 * n - 5 * k + 5);
    }

    int32_t n() const { return n_; }
    int32_t k() const { return k_; }
    int32_t t() const { return (n_ - k_) / 2; }
    RuxsRSEncodeContext_8u* enc() { return reinterpret_cast<RuxsRSEncodeContext_8u*>(encoder_.data()); }
    RuxsRSDecodeContext_8u* dec() { return reinterpret_cast<RuxsRSDecodeContext_8u*>(decoder_.data()); }

    // Systematic encoding with separate arrays; checks the message part and that every
    // syndrome is zero by the reference arithmetic.
    Word encode(const Word& message) {
        Bytes msg(static_cast<size_t>(k_));
        std::memcpy(msg.data(), message.data(), message.size());
        Bytes cw(static_cast<size_t>(n_), 0x3C);
        Bytes buf(static_cast<size_t>(encBuf_), 0x3C);
        FUZZ_CHECK(ruxsRSEncode_8u(msg.data(), cw.data(), enc(), buf.data()) == ruxStatusOk);
        FUZZ_CHECK(msg.guardsIntact() && cw.guardsIntact() && buf.guardsIntact());
        Word c(cw.data(), cw.data() + n_);
        FUZZ_CHECK(std::memcmp(c.data(), message.data(), message.size()) == 0);
        FUZZ_CHECK(isCodeword(c));
        return c;
    }

    bool isCodeword(const Word& c) const { return checksHold(c, n_ - k_); }

    // What the decoders that report positions give for a word decoded into `result`:
    // the bytes that changed and the first e listed erasures, ascending, each once.
    static std::vector<int32_t> changedOrErased(const Word& received, const Word& result,
                                                const std::vector<int32_t>& erasures, int32_t e) {
        std::vector<bool> marked(received.size(), false);
        for (size_t i = 0; i < received.size(); ++i) marked[i] = received[i] != result[i];
        for (int32_t i = 0; i < e; ++i) marked[static_cast<size_t>(erasures[static_cast<size_t>(i)])] = true;
        std::vector<int32_t> p;
        for (size_t i = 0; i < marked.size(); ++i)
            if (marked[i]) p.push_back(static_cast<int32_t>(i));
        return p;
    }

    // c(r * alpha^i) = 0 for i = 0 ... checks - 1, byte j the coefficient of x^(n-1-j).
    bool checksHold(const Word& c, int32_t checks) const {
        uint8_t x = root_;
        for (int32_t i = 0; i < checks; ++i) {
            uint8_t v = 0;
            for (int32_t j = 0; j < n_; ++j) v = static_cast<uint8_t>(field_.mul(v, x) ^ c[static_cast<size_t>(j)]);
            if (v != 0) return false;
            x = field_.mul(x, field_.alpha());
        }
        return true;
    }

    struct Result {
        RuxStatus status;
        Word word;
        std::vector<int32_t> positions;  // what a decoder that reports them gave on Ok
    };

    // One decoding of word with the erasure list (null when nullList), by Berlekamp-Massey
    // or extended Euclid, from a separate array or in place in the work buffer, and with
    // withPositions by the entry point that reports the errata positions. Checks that
    // nothing outside the arrays was written, that the extended-Euclid decoder left the
    // end of its buffer beyond 5n - 4k + e + 5 untouched, and that the positions and their
    // count were written only on ruxStatusOk, the count in 0 ... n - k, no entry past it.
    Result decode(bool euclid, bool inPlace, const Word& word, const std::vector<int32_t>& erasures,
                  int32_t count, bool nullList, bool withPositions = false) {
        const int32_t bufSize = euclid ? eeBuf_ : bmBuf_;
        Bytes list(erasures.size() * sizeof(int32_t));
        if (!erasures.empty()) std::memcpy(list.data(), erasures.data(), erasures.size() * sizeof(int32_t));
        const int32_t* er = nullList ? nullptr : reinterpret_cast<const int32_t*>(list.data());
        Bytes buf(static_cast<size_t>(bufSize), 0x96);
        Bytes cw(static_cast<size_t>(n_));
        uint8_t* target = inPlace ? buf.data() : cw.data();
        std::memcpy(target, word.data(), word.size());
        const size_t room = static_cast<size_t>(n_ - k_) * sizeof(int32_t);
        Bytes positions(room, 0x5A);
        Bytes corrected(sizeof(int32_t), 0x5A);
        auto* pos = reinterpret_cast<int32_t*>(positions.data());
        auto* got = reinterpret_cast<int32_t*>(corrected.data());
        RuxStatus st;
        if (withPositions) {
            st = euclid ? ruxsRSDecodeEEPositions_8u(er, count, target, pos, got, dec(), buf.data())
                        : ruxsRSDecodeBMPositions_8u(er, count, target, pos, got, dec(), buf.data());
        } else {
            st = euclid ? ruxsRSDecodeEE_8u(er, count, target, dec(), buf.data())
                        : ruxsRSDecodeBM_8u(er, count, target, dec(), buf.data());
        }
        FUZZ_CHECK(buf.guardsIntact() && cw.guardsIntact() && list.guardsIntact());
        FUZZ_CHECK(positions.guardsIntact() && corrected.guardsIntact());
        std::vector<int32_t> reported;
        size_t written = 0;
        if (withPositions && st == ruxStatusOk) {
            FUZZ_CHECK(*got >= 0 && *got <= n_ - k_);
            reported.assign(pos, pos + *got);
            written = static_cast<size_t>(*got) * sizeof(int32_t);
        } else {
            for (size_t i = 0; i < sizeof(int32_t); ++i) FUZZ_CHECK(corrected.data()[i] == 0x5A);
        }
        for (size_t i = written; i < room; ++i) FUZZ_CHECK(positions.data()[i] == 0x5A);
        if (!erasures.empty())
            FUZZ_CHECK(std::memcmp(list.data(), erasures.data(), erasures.size() * sizeof(int32_t)) == 0);
        if (euclid && !inPlace) {
            const int32_t e = (nullList || count <= 0 || count > n_ - k_) ? 0 : count;
            for (int32_t i = 5 * n_ - 4 * k_ + e + 5; i < bufSize; ++i) FUZZ_CHECK(buf.data()[i] == 0x96);
        }
        return Result{st, Word(target, target + n_), reported};
    }

private:
    static size_t size(RuxStatus(RUXDI_CALL* query)(int32_t, int32_t, int32_t*), int32_t n, int32_t k) {
        int32_t s = 0;
        FUZZ_CHECK(query(n, k, &s) == ruxStatusOk);
        return static_cast<size_t>(s);
    }

    Field& field_;
    int32_t n_;
    int32_t k_;
    uint8_t root_;
    Bytes encoder_;
    Bytes decoder_;
    int32_t encBuf_ = 0;
    int32_t bmBuf_ = 0;
    int32_t eeBuf_ = 0;
};

// A code from the input: m 2 ... 8, one of its field polynomials, n, k and a root element.
struct CodeChoice {
    std::unique_ptr<Field> field;
    std::unique_ptr<Code> code;
};

inline CodeChoice pickCode(Input& in) {
    CodeChoice c;
    const int32_t m = in.range(2, 8);
    c.field = std::make_unique<Field>(m, pickFieldPoly(in, m));
    const int32_t q = c.field->q();
    const int32_t n = (in.byte() < 128) ? q - 1 : in.range(2, q - 1);
    const int32_t k = in.range(1, n - 1);
    const uint8_t root = (in.byte() < 100) ? uint8_t{1} : static_cast<uint8_t>(in.range(1, q - 1));
    c.code = std::make_unique<Code>(*c.field, n, k, root);
    return c;
}

}  // namespace fuzzsupport
