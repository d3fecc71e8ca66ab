// Interim stand-in for include/ruxdi.hpp with the same names, used until that header lands;
// only what the binding uses, over the C API of ruxdi.h.
#pragma once

#include <ruxdi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ruxdi {

// The strings are literals, so the pointer may be kept for good. A code not listed falls to the
// default, which matters because callers may pass arbitrary ints.
inline const char* statusName(RuxStatus s) noexcept {
    switch (s) {
        case ruxStatusOk: return "ruxStatusOk";
        case ruxStatusNoMemory: return "ruxStatusNoMemory";
        case ruxStatusBadArgument: return "ruxStatusBadArgument";
        case ruxStatusDecodeFailure: return "ruxStatusDecodeFailure";
        case ruxStatusOutOfRange: return "ruxStatusOutOfRange";
        case ruxStatusNullPointer: return "ruxStatusNullPointer";
        case ruxStatusDivideByZero: return "ruxStatusDivideByZero";
        case ruxStatusCapacityTooSmall: return "ruxStatusCapacityTooSmall";
        case ruxStatusContextMismatch: return "ruxStatusContextMismatch";
        case ruxStatusNegativeShift: return "ruxStatusNegativeShift";
        default: return "ruxStatus(?)";
    }
}

// Carries the status twice: as text in front of the context in what(), and as a value so that a
// catcher can branch on it.
class Error : public std::runtime_error {
public:
    Error(RuxStatus s, const std::string& context)
        : std::runtime_error(std::string(statusName(s)) + ": " + context), status_(s) {}
    RuxStatus status() const noexcept { return status_; }

private:
    RuxStatus status_;
};

namespace detail {
inline void check(RuxStatus s, const char* context) {
    if (s != ruxStatusOk) throw Error(s, context);
}
// A caller-owned block: bytes from new, aligned for pointers as the C API asks.
struct Block {
    explicit Block(int32_t size) : bytes(static_cast<size_t>(size)) {}
    std::vector<unsigned char> bytes;
    template <class T> T* as() { return reinterpret_cast<T*>(bytes.data()); }
    template <class T> const T* as() const { return reinterpret_cast<const T*>(bytes.data()); }
};
}  // namespace detail

// A field is a small handle: copies share one context block, which is not changed once the
// constructor has finished. Element operations only read it and return their result by value.
class Field {
public:
    Field(int m, unsigned polynomial) : m_(m), poly_(polynomial) {
        int32_t size = 0;
        // The status of the size query is tested first, so an m the library refuses never reaches
        // the shifts or the nine coefficient slots below.
        detail::check(ruxsGFGetSize_8u(m, &size), "field size");
        // For m = 4, 0x13 >> 4 is 1 and passes, while 0x23 >> 4 is 2 and is refused.
        if (polynomial >> m != 1u) throw Error(ruxStatusBadArgument, "the polynomial's degree is not m");
        uint8_t coeffs[9] = {};
        // Bits are spread out lowest power first: 0x13 with m = 4 becomes 1, 1, 0, 0, 1.
        for (int i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((polynomial >> i) & 1u);
        auto block = std::make_shared<detail::Block>(size);
        detail::check(ruxsGFInit_8u(m, coeffs, block->as<RuxsGFContext_8u>()), "field polynomial");
        // The block is filled through a writable pointer and only then stored as const. The next
        // call needs this assignment done, since get() reads block_.
        block_ = block;
        uint8_t a = 0;
        // The generator is read back as alpha^1, because the library picks it during the setup.
        detail::check(ruxsGFExpAlpha_8u(1, &a, get()), "primitive element");
        alpha_ = a;
    }
    int m() const { return m_; }
    unsigned polynomial() const { return poly_; }
    uint8_t primitive() const { return alpha_; }
    uint8_t add(uint8_t a, uint8_t b) const { return op(ruxsGFAdd_8u, a, b, "add"); }
    uint8_t sub(uint8_t a, uint8_t b) const { return op(ruxsGFSub_8u, a, b, "sub"); }
    uint8_t mul(uint8_t a, uint8_t b) const { return op(ruxsGFMul_8u, a, b, "mul"); }
    uint8_t div(uint8_t a, uint8_t b) const { return op(ruxsGFDiv_8u, a, b, "div"); }
    uint8_t inv(uint8_t a) const {
        uint8_t r = 0;
        detail::check(ruxsGFInv_8u(a, &r, get()), "inv");
        return r;
    }
    uint8_t pow(uint8_t a, int e) const {
        uint8_t r = 0;
        detail::check(ruxsGFPow_8u(a, e, &r, get()), "pow");
        return r;
    }
    const RuxsGFContext_8u* get() const noexcept { return block_->as<RuxsGFContext_8u>(); }

private:
    using Op = RuxStatus (*)(uint8_t, uint8_t, uint8_t*, const RuxsGFContext_8u*);
    // Common path of the two-operand functions: the result goes to a local and is returned only if
    // the status is ok, so a failure such as a division by zero surfaces as an Error that names
    // the operation.
    uint8_t op(Op f, uint8_t a, uint8_t b, const char* what) const {
        uint8_t r = 0;
        detail::check(f(a, b, &r, get()), what);
        return r;
    }
    int m_;
    unsigned poly_;
    uint8_t alpha_ = 0;
    std::shared_ptr<const detail::Block> block_;
};

enum class Decoder { BerlekampMassey, Euclid };

// Encoder and decoder blocks of one RS(n, k) over a field.
class CodeBlocks {
public:
    // Both blocks are sized and then initialised from the same field context. Keeping a copy of
    // the field in field_ holds that context alive for as long as the code blocks exist. A failure
    // at any step throws, so no half-built object is left.
    CodeBlocks(const Field& f, int n, int k, uint8_t root) : field_(f) {
        int32_t es = 0, ds = 0;
        detail::check(ruxsRSEncodeGetSize_8u(n, k, &es), "code size");
        detail::check(ruxsRSDecodeGetSize_8u(n, k, &ds), "code size");
        auto enc = std::make_shared<detail::Block>(es);
        auto dec = std::make_shared<detail::Block>(ds);
        detail::check(ruxsRSEncodeInit_8u(n, k, f.get(), root, enc->as<RuxsRSEncodeContext_8u>()), "encoder");
        detail::check(ruxsRSDecodeInit_8u(n, k, f.get(), root, dec->as<RuxsRSDecodeContext_8u>()), "decoder");
        enc_ = enc;
        dec_ = dec;
        n_ = n;
        k_ = k;
    }
    int n() const { return n_; }
    int k() const { return k_; }
    int nsym() const { return n_ - k_; }
    const RuxsRSEncodeContext_8u* enc() const { return enc_->as<RuxsRSEncodeContext_8u>(); }
    const RuxsRSDecodeContext_8u* dec() const { return dec_->as<RuxsRSDecodeContext_8u>(); }

private:
    Field field_;
    int n_ = 0, k_ = 0;
    // Copies of a codec share these const blocks. Scratch memory is allocated in each call
    // instead, so calls do not write to common state.
    std::shared_ptr<const detail::Block> enc_, dec_;
};

class Codec : public CodeBlocks {
public:
    using CodeBlocks::CodeBlocks;

    // Reads k message bytes and writes a codeword of n bytes.
    void encodeWord(const uint8_t* message, uint8_t* codeword) const {
        int32_t size = 0;
        detail::check(ruxsRSEncodeGetBufferSize_8u(enc(), &size), "encode");
        std::vector<uint8_t> buf(static_cast<size_t>(size));
        detail::check(ruxsRSEncode_8u(message, codeword, enc(), buf.data()), "encode");
    }
    // Corrects the codeword in place and returns the number of errata. A caller without interest
    // in the positions passes null, and a local array takes them. That array has n - k entries, as
    // a Reed-Solomon decoder can locate no more errata than there are parity bytes.
    int decodeWord(uint8_t* codeword, const int32_t* erasures, int erasureCount, int32_t* positions,
                   Decoder d = Decoder::BerlekampMassey) const {
        std::vector<uint8_t> buf(workSize(d));
        std::vector<int32_t> pos(positions ? 0 : static_cast<size_t>(nsym()));
        const RuxStatus s = decodeWith(codeword, erasures, erasureCount, positions ? positions : pos.data(), d,
                                       buf.data());
        // Values from 0 up are counts, not statuses, so only negative ones are handed to check.
        detail::check(s < 0 ? s : ruxStatusOk, "decode");
        return s;
    }
    size_t encodedSize(size_t len) const {
        // The division rounds up so that a short last chunk counts too. With n = 255 and k = 223,
        // 500 bytes make (500 + 222) / 223 = 3 chunks and 500 + 3 * 32 = 596 bytes; no data gives
        // 0. The method k_() hides the base class's private field of that name.
        const size_t k = static_cast<size_t>(k_()), chunks = (len + k - 1) / k;
        return len + chunks * static_cast<size_t>(nsym());
    }
    std::vector<uint8_t> encode(const uint8_t* data, size_t len) const {
        std::vector<uint8_t> out(encodedSize(len));
        std::vector<uint8_t> msg(static_cast<size_t>(n())), word(static_cast<size_t>(n()));
        const size_t k = static_cast<size_t>(k_());
        size_t o = 0;
        for (size_t at = 0; at < len; at += k) {
            // For those 500 bytes the last chunk starts at 446 and holds l = 54, so pad = 169.
            const size_t l = std::min(k, len - at), pad = k - l;
            // Zeros in front add nothing to the parity, so a short chunk can be coded as a full
            // word. The fill also wipes what the previous chunk left in msg.
            std::fill(msg.begin(), msg.begin() + pad, 0);
            std::copy(data + at, data + at + l, msg.begin() + pad);
            encodeWord(msg.data(), word.data());
            // The padding is left out of the output, as the decoder can restore it from the
            // chunk's length. The last chunk of the example adds 54 + 32 = 86 bytes.
            std::copy(word.begin() + pad, word.end(), out.begin() + o);
            o += l + nsym();
        }
        return out;
    }
    struct Decoded {
        std::vector<uint8_t> message, messageWithEcc;
        std::vector<size_t> positions;
    };
    Decoded decode(const uint8_t* data, size_t len, const size_t* erasures = nullptr,
                   size_t erasureCount = 0, Decoder d = Decoder::BerlekampMassey) const {
        const size_t n = static_cast<size_t>(this->n()), ns = static_cast<size_t>(nsym());
        // A last chunk must be longer than its parity. With n = 255 and 32 parity bytes, a length
        // of 287 leaves 32 and is refused, while 288 leaves 33 and carries one message byte.
        if (len % n != 0 && len % n <= ns)
            throw Error(ruxStatusBadArgument, "the last chunk holds no message bytes");
        // Erasures are tested before any chunk is decoded; otherwise one past the end would match
        // no chunk and be ignored silently.
        for (size_t i = 0; i < erasureCount; ++i)
            if (erasures[i] >= len) throw Error(ruxStatusBadArgument, "an erasure outside the data");
        Decoded r;
        r.messageWithEcc.assign(data, data + len);
        // The work buffer is sized for decoder d, has to be used with the same d, and is reused
        // for all chunks.
        std::vector<uint8_t> word(n), buf(workSize(d));
        std::vector<int32_t> er, pos(ns);
        const size_t chunks = (len + n - 1) / n;
        for (size_t c = 0; c < chunks; ++c) {
            const size_t at = c * n, l = std::min(n, len - at), pad = n - l;
            std::fill(word.begin(), word.begin() + pad, 0);
            std::copy(data + at, data + at + l, word.begin() + pad);
            er.clear();
            // Offsets into the data become positions in the padded word. With n = 255 and 596
            // bytes, chunk 2 has at = 510, l = 86 and pad = 169, so offset 520 turns into 520 -
            // 510 + 169 = 179.
            for (size_t i = 0; i < erasureCount; ++i)
                if (erasures[i] >= at && erasures[i] < at + l)
                    er.push_back(static_cast<int32_t>(erasures[i] - at + pad));
            // The text is built only when an error is thrown, for example "chunk 2 (bytes 510 ...
            // 595)".
            auto where = [&] {
                return "chunk " + std::to_string(c) + " (bytes " + std::to_string(at) + " ... " +
                       std::to_string(at + l - 1) + ")";
            };
            // Each erasure uses up one parity byte, so more than n - k of them cannot be solved.
            // Repeated offsets count each time.
            if (er.size() > ns) throw Error(ruxStatusDecodeFailure, where() + ": more erasures than parity bytes");
            const int count = decodeWith(word.data(), er.data(), static_cast<int>(er.size()), pos.data(), d,
                                         buf.data());
            if (count < 0) throw Error(count, where());
            for (int i = 0; i < count; ++i) {
                // The padding is known to be zero and was never stored, so a correction there
                // proves that the decoder settled on a wrong codeword. Past this test the
                // subtraction below cannot run below the chunk's start: position 179 maps back to
                // 510 + 179 - 169 = 520.
                if (static_cast<size_t>(pos[i]) < pad) throw Error(ruxStatusDecodeFailure, where());
                r.positions.push_back(at + static_cast<size_t>(pos[i]) - pad);
            }
            std::copy(word.begin() + pad, word.end(), r.messageWithEcc.begin() + at);
            // The message part ends before the last ns bytes of the word, so parity is dropped
            // while messageWithEcc keeps it.
            r.message.insert(r.message.end(), word.begin() + pad, word.end() - ns);
        }
        return r;
    }
    // Tests each chunk by decoding a copy of it, so the caller's data stays untouched. The answer
    // has one entry per chunk, and empty data gives an empty vector.
    std::vector<bool> check(const uint8_t* data, size_t len) const {
        const size_t n = static_cast<size_t>(this->n());
        std::vector<bool> ok;
        for (size_t at = 0; at < len; at += n) {
            const size_t l = std::min(n, len - at);
            // A fresh vector starts as zeros, which supplies the padding in front of a short
            // chunk.
            std::vector<uint8_t> word(n);
            std::copy(data + at, data + at + l, word.begin() + (n - l));
            const std::vector<uint8_t> before = word;
            int32_t size = 0;
            detail::check(ruxsRSDecodeBMGetBufferSize_8u(dec(), &size), "check");
            std::vector<uint8_t> buf(static_cast<size_t>(size));
            const RuxStatus s = ruxsRSDecodeBM_8u(nullptr, 0, word.data(), dec(), buf.data());
            // A decoding failure is an ordinary answer here, namely a bad chunk; other failing
            // statuses are thrown.
            if (s != ruxStatusOk && s != ruxStatusDecodeFailure) throw Error(s, "check");
            // The decoder repairs word in place, so success alone is not enough: a chunk with one
            // correctable error decodes fine but then differs from before, and counts as bad.
            ok.push_back(s == ruxStatusOk && word == before);
        }
        return ok;
    }

private:
    int k_() const { return k(); }
    // The two decoders have separate size queries, so the buffer has to come from the query that
    // matches d.
    size_t workSize(Decoder d) const {
        int32_t size = 0;
        detail::check(d == Decoder::BerlekampMassey ? ruxsRSDecodeBMGetBufferSize_8u(dec(), &size)
                                                    : ruxsRSDecodeEEGetBufferSize_8u(dec(), &size), "decode");
        return static_cast<size_t>(size);
    }
    // The errata count, or a failing status (negative).
    int decodeWith(uint8_t* codeword, const int32_t* erasures, int erasureCount, int32_t* positions, Decoder d,
                   uint8_t* buf) const {
        int32_t count = 0;
        const RuxStatus s =
            d == Decoder::BerlekampMassey
                ? ruxsRSDecodeBMPositions_8u(erasures, erasureCount, codeword, positions, &count, dec(), buf)
                : ruxsRSDecodeEEPositions_8u(erasures, erasureCount, codeword, positions, &count, dec(), buf);
        // Count and status share one int; this works because failing statuses are negative and a
        // count never is.
        return s != ruxStatusOk ? s : count;
    }
};

// Applies the code to separate shard buffers given as arrays of pointers, each shard len bytes
// long. The methods size their own scratch memory and report failures as Error.
class ShardCodec : public CodeBlocks {
public:
    using CodeBlocks::CodeBlocks;
    void encode(const uint8_t* const* data, uint8_t* const* parity, size_t len) const {
        int32_t size = 0;
        detail::check(ruxsRSEncodeShardsGetBufferSize_8u(enc(), &size), "encode shards");
        std::vector<uint8_t> buf(static_cast<size_t>(size));
        detail::check(ruxsRSEncodeShards_8u(data, parity, static_cast<int32_t>(len), enc(), buf.data()),
                      "encode shards");
    }
    struct Check {
        size_t badCount;
        long long firstBad;
        std::vector<uint8_t> badMap;
    };
    Check check(const uint8_t* const* shards, size_t len, bool wantMap = true) const {
        int32_t size = 0;
        detail::check(ruxsRSCheckShardsGetBufferSize_8u(dec(), &size), "check shards");
        std::vector<uint8_t> buf(static_cast<size_t>(size));
        // Starts from "nothing bad": count 0, first position -1 and an empty map.
        Check c{0, -1, {}};
        // The map takes one bit per byte position, rounded up to whole bytes: len = 10 gives 17 /
        // 8 = 2 bytes. Without wantMap it stays empty and the library gets a null pointer.
        if (wantMap) c.badMap.resize((len + 7) / 8);
        int32_t bad = 0, first = -1;
        detail::check(ruxsRSCheckShards_8u(shards, static_cast<int32_t>(len), &bad, &first,
                                           wantMap ? c.badMap.data() : nullptr, dec(), buf.data()),
                      "check shards");
        c.badCount = static_cast<size_t>(bad);
        c.firstBad = first;
        return c;
    }
    struct Rebuilt {
        size_t badCount;
        long long firstBad;
    };
    // Works in place through the writable shard pointers and returns the bad count and first bad
    // position by value, with -1 as the starting value of the latter.
    Rebuilt rebuild(const int32_t* erased, int count, uint8_t* const* shards, size_t len) const {
        int32_t size = 0;
        detail::check(ruxsRSRebuildShardsGetBufferSize_8u(dec(), &size), "rebuild shards");
        std::vector<uint8_t> buf(static_cast<size_t>(size));
        int32_t bad = 0, first = -1;
        detail::check(ruxsRSRebuildShards_8u(erased, count, shards, static_cast<int32_t>(len), &bad, &first,
                                             dec(), buf.data()),
                      "rebuild shards");
        return {static_cast<size_t>(bad), first};
    }
};

}  // namespace ruxdi
