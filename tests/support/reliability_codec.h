// A Reed-Solomon code for the reliability sweeps: the field, encoder and decoder contexts,
// and decoding runs on arrays that end where an inaccessible page begins (reused from call
// to call), so that a read or write past the codeword, the erasure list or the work buffer
// faults in every build. Codewords are checked by the bit-serial reference arithmetic.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ruxdi.h"
#include "support/ref_field.h"
#include "support/reliability_memory.h"

namespace reliability {

using Word = std::vector<uint8_t>;

// A sweep's size: `base` cases times RUXDI_SWEEP_SCALE from the environment (1 when unset:
// the figures of the plain builds in continuous integration; the sanitizer runs of
// tools/reliability.sh use a fraction, its long form 10), at least 1.
inline long sweepCount(long base) {
    const char* s = std::getenv("RUXDI_SWEEP_SCALE");
    const double scale = s != nullptr ? std::atof(s) : 1.0;
    const double n = static_cast<double>(base) * (scale > 0 ? scale : 1.0);
    return n < 1 ? 1 : static_cast<long>(n + 0.5);
}

class SweepCode {
public:
    static constexpr uint8_t kBufferFill = 0x96;

    SweepCode(int m, int poly, int32_t n, int32_t k, uint8_t root)
        : m_(m), poly_(poly), n_(n), k_(k), root_(root) {
        int32_t size = 0;
        ok(ruxsGFGetSize_8u(m, &size));
        field_.assign((static_cast<size_t>(size) + 7) / 8, 0);
        uint8_t c[9] = {};
        for (int i = 0; i <= m; ++i) c[i] = static_cast<uint8_t>((poly >> i) & 1);
        ok(ruxsGFInit_8u(m, c, field()));
        alpha_ = field()->primitive;
        ok(ruxsRSEncodeGetSize_8u(n, k, &size));
        encoder_.assign((static_cast<size_t>(size) + 7) / 8, 0);
        ok(ruxsRSEncodeInit_8u(n, k, field(), root, encoder()));
        ok(ruxsRSDecodeGetSize_8u(n, k, &size));
        decoder_.assign((static_cast<size_t>(size) + 7) / 8, 0);
        ok(ruxsRSDecodeInit_8u(n, k, field(), root, decoder()));
        ok(ruxsRSEncodeGetBufferSize_8u(encoder(), &encBuf_));
        ok(ruxsRSDecodeBMGetBufferSize_8u(decoder(), &bmBuf_));
        ok(ruxsRSDecodeEEGetBufferSize_8u(decoder(), &eeBuf_));
        word_ = std::make_unique<PageEndBytes>(static_cast<size_t>(n));
        list_ = std::make_unique<PageEndBytes>(static_cast<size_t>(n - k) * sizeof(int32_t));
        bm_ = std::make_unique<PageEndBytes>(static_cast<size_t>(bmBuf_));
        ee_ = std::make_unique<PageEndBytes>(static_cast<size_t>(eeBuf_));
        msg_ = std::make_unique<PageEndBytes>(static_cast<size_t>(k));
        cw_ = std::make_unique<PageEndBytes>(static_cast<size_t>(n));
        enc_ = std::make_unique<PageEndBytes>(static_cast<size_t>(encBuf_));
    }
    SweepCode(const SweepCode&) = delete;
    SweepCode& operator=(const SweepCode&) = delete;

    int m() const { return m_; }
    int32_t q() const { return int32_t{1} << m_; }
    int32_t n() const { return n_; }
    int32_t k() const { return k_; }
    int32_t redundancy() const { return n_ - k_; }
    uint8_t root() const { return root_; }

    Word encode(const Word& message) {
        std::memcpy(msg_->data(), message.data(), message.size());
        std::memset(cw_->data(), 0x3C, cw_->size());
        if (ruxsRSEncode_8u(msg_->data(), cw_->data(), encoder(), enc_->data()) != ruxStatusOk) std::abort();
        return Word(cw_->data(), cw_->data() + n_);
    }

    Word randomMessage(std::mt19937& rng) const {
        Word msg(static_cast<size_t>(k_));
        for (auto& b : msg) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(q()));
        return msg;
    }

    // c(root * alpha^i) = 0 for i = 0 ... n - k - 1 by reference products; byte j of the
    // word is the coefficient of x^(n-1-j).
    bool isCodeword(const Word& c) const {
        uint8_t x = root_;
        for (int32_t i = 0; i < n_ - k_; ++i) {
            uint8_t v = 0;
            for (int32_t j = 0; j < n_; ++j)
                v = static_cast<uint8_t>(reftest::refMul(v, x, poly_, m_) ^ c[static_cast<size_t>(j)]);
            if (v != 0) return false;
            x = reftest::refMul(x, alpha_, poly_, m_);
        }
        return true;
    }

    struct Result {
        RuxStatus status;
        Word word;
        bool clean;  // nothing written outside the arrays; EE's unused tail untouched
    };

    // One decoding by Berlekamp-Massey or extended Euclid, from a separate array or in
    // place in the work buffer; erasures as given (null list when nullList).
    Result decode(bool euclid, bool inPlace, const Word& received, const std::vector<int32_t>& erasures,
                  bool nullList = false) {
        PageEndBytes& buf = euclid ? *ee_ : *bm_;
        std::memset(buf.data(), kBufferFill, buf.size());
        // With a null list, erasures only supplies the count.
        const auto count = static_cast<int32_t>(erasures.size());
        const int32_t stored = nullList ? 0 : count;
        int32_t* list = reinterpret_cast<int32_t*>(list_->data() + list_->size()) - stored;
        if (stored > 0) std::memcpy(list, erasures.data(), erasures.size() * sizeof(int32_t));
        uint8_t* target = inPlace ? buf.data() : word_->data();
        std::memcpy(target, received.data(), received.size());
        const int32_t* er = nullList ? nullptr : list;
        const RuxStatus st = euclid ? ruxsRSDecodeEE_8u(er, count, target, decoder(), buf.data())
                                    : ruxsRSDecodeBM_8u(er, count, target, decoder(), buf.data());
        bool clean = buf.guardsIntact() && word_->guardsIntact() && list_->guardsIntact();
        if (stored > 0) clean = clean && std::memcmp(list, erasures.data(), erasures.size() * sizeof(int32_t)) == 0;
        if (euclid && !inPlace) {
            const int32_t e = nullList ? 0 : count;
            for (int32_t i = 5 * n_ - 4 * k_ + e + 5; i < eeBuf_; ++i)
                clean = clean && buf.data()[i] == kBufferFill;
        }
        return Result{st, Word(target, target + n_), clean};
    }

    RuxsGFContext_8u* field() { return reinterpret_cast<RuxsGFContext_8u*>(field_.data()); }
    RuxsRSEncodeContext_8u* encoder() { return reinterpret_cast<RuxsRSEncodeContext_8u*>(encoder_.data()); }
    RuxsRSDecodeContext_8u* decoder() { return reinterpret_cast<RuxsRSDecodeContext_8u*>(decoder_.data()); }

private:
    static void ok(RuxStatus st) {
        if (st != ruxStatusOk) std::abort();
    }

    int m_;
    int poly_;
    int32_t n_;
    int32_t k_;
    uint8_t root_;
    uint8_t alpha_ = 0;
    int32_t encBuf_ = 0;
    int32_t bmBuf_ = 0;
    int32_t eeBuf_ = 0;
    std::vector<uint64_t> field_;
    std::vector<uint64_t> encoder_;
    std::vector<uint64_t> decoder_;
    std::unique_ptr<PageEndBytes> word_, list_, bm_, ee_, msg_, cw_, enc_;
};

}  // namespace reliability
