// ruxdi for C++: owning classes over the C functions of ruxdi.h. Header-only, C++14 and
// later; needs nothing but ruxdi.h and the library.
//
//   ruxdi::Field   GF(2^m) from a field polynomial; element arithmetic.
//   ruxdi::Codec   RS(n, k) over a Field: one codeword at a time, or messages of any length
//                  cut into chunks of k bytes, each stored with its n - k parity bytes.
//   ruxdi::ShardCodec  the same code over stripes of n shards (one codeword per column).
//
// Every block the C functions need (field, encoder and decoder contexts) is sized by its
// query and held in its own heap allocation that never moves, shared by the copies of an
// object; a Codec or ShardCodec keeps its Field alive. Work buffers are made per call, so
// every const member function may run in many threads at once on one object.
//
// Errors: a call the library refuses throws ruxdi::Error, which carries the library's
// status (status()) and says which call failed (what(): "<status name>: <context>"). The
// exception is made here, on the caller's side; the library itself never throws.
#ifndef RUXDI_HPP
#define RUXDI_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ruxdi.h"

namespace ruxdi {

// The name of a status ("ruxStatusDecodeFailure"), or "ruxStatus(<n>)" for a value the
// header does not name (kept per thread until that thread's next such call).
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
        default: break;
    }
    static thread_local char unknown[32];
    std::snprintf(unknown, sizeof unknown, "ruxStatus(%ld)", static_cast<long>(s));
    return unknown;
}

// A refused call: the library's status and what was being done.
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

// A block of `size` bytes for one of the library's contexts, aligned for pointers (and
// for 64-bit words), which stays where it is for its whole life.
class Block {
public:
    explicit Block(int32_t size) : words_(new uint64_t[(static_cast<size_t>(size) + 7) / 8]()) {}
    template <typename T>
    T* as() const noexcept {
        return reinterpret_cast<T*>(words_.get());
    }

private:
    std::unique_ptr<uint64_t[]> words_;
};

// The size a query reports.
template <typename Query, typename... Args>
int32_t querySize(Query query, const char* context, Args... args) {
    int32_t size = 0;
    check(query(args..., &size), context);
    return size;
}

// Work buffers of the per-codeword functions, on the stack: the largest any code takes
// (the extended-Euclid decoder's 6n - 5k + 5 bytes for n = 255, k = 1).
constexpr int32_t kWordBufferBytes = 6 * 255 + 5;

}  // namespace detail

// GF(2^m), 1 <= m <= 8, built from a field polynomial. Copies share one block.
class Field {
public:
    // polynomial: its bits, bit i the coefficient of x^i, of degree m (0x11D for
    // x^8 + x^4 + x^3 + x^2 + 1), irreducible. Throws Error: ruxStatusOutOfRange (m outside
    // 1 ... 8), ruxStatusBadArgument (degree not m, or reducible).
    Field(int m, unsigned polynomial) : m_(m), polynomial_(polynomial) {
        const int32_t size = detail::querySize(ruxsGFGetSize_8u, "Field: m", m);
        if ((polynomial >> m) != 1u)
            throw Error(ruxStatusBadArgument, "Field: the polynomial's degree is not m");
        uint8_t coeffs[9] = {};
        for (int i = 0; i <= m && i < 9; ++i) coeffs[i] = static_cast<uint8_t>((polynomial >> i) & 1u);
        auto block = std::make_shared<detail::Block>(size);
        detail::check(ruxsGFInit_8u(m, coeffs, block->as<RuxsGFContext_8u>()), "Field: polynomial");
        block_ = std::move(block);
        detail::check(ruxsGFExpAlpha_8u(1, &primitive_, get()), "Field: primitive element");
    }

    int m() const noexcept { return m_; }
    unsigned polynomial() const noexcept { return polynomial_; }
    // The primitive element alpha: 2 (x) when the polynomial is primitive.
    uint8_t primitive() const noexcept { return primitive_; }
    // The number of elements, 2^m.
    int size() const noexcept { return 1 << m_; }

    // Element operations; an operand not below 2^m throws Error(ruxStatusOutOfRange),
    // division by 0 and the inverse of 0 Error(ruxStatusDivideByZero).
    uint8_t add(uint8_t a, uint8_t b) const { return binary(ruxsGFAdd_8u, a, b, "Field::add"); }
    uint8_t sub(uint8_t a, uint8_t b) const { return binary(ruxsGFSub_8u, a, b, "Field::sub"); }
    uint8_t mul(uint8_t a, uint8_t b) const { return binary(ruxsGFMul_8u, a, b, "Field::mul"); }
    uint8_t div(uint8_t a, uint8_t b) const { return binary(ruxsGFDiv_8u, a, b, "Field::div"); }
    uint8_t inv(uint8_t a) const {
        uint8_t r = 0;
        detail::check(ruxsGFInv_8u(a, &r, get()), "Field::inv");
        return r;
    }
    // a^e for any e (negative: powers of the inverse); 0^e = 0 for every e, as in ruxsGFPow_8u.
    uint8_t pow(uint8_t a, int e) const {
        uint8_t r = 0;
        detail::check(ruxsGFPow_8u(a, e, &r, get()), "Field::pow");
        return r;
    }
    // alpha^e for e in 0 ... 2^m - 1, and log_alpha(a) for a != 0.
    uint8_t exp(int e) const {
        if (e < 0 || e >= size()) throw Error(ruxStatusOutOfRange, "Field::exp");
        uint8_t r = 0;
        detail::check(ruxsGFExpAlpha_8u(static_cast<uint8_t>(e), &r, get()), "Field::exp");
        return r;
    }
    int log(uint8_t a) const {
        uint8_t r = 0;
        detail::check(ruxsGFLogAlpha_8u(a, &r, get()), "Field::log");
        return r;
    }

    const RuxsGFContext_8u* get() const noexcept { return block_->as<RuxsGFContext_8u>(); }

private:
    using Binary = RuxStatus(RUXDI_CALL*)(uint8_t, uint8_t, uint8_t*, const RuxsGFContext_8u*);
    uint8_t binary(Binary op, uint8_t a, uint8_t b, const char* context) const {
        uint8_t r = 0;
        detail::check(op(a, b, &r, get()), context);
        return r;
    }

    int m_;
    unsigned polynomial_;
    uint8_t primitive_ = 0;
    std::shared_ptr<const detail::Block> block_;
};

enum class Decoder { BerlekampMassey, Euclid };

namespace detail {

// The encoder and decoder contexts of RS(n, k) over a field, which they keep alive.
class CodeBlocks {
public:
    CodeBlocks(const Field& f, int n, int k, uint8_t root) : field_(f), n_(n), k_(k) {
        auto enc = std::make_shared<Block>(querySize(ruxsRSEncodeGetSize_8u, "code: n, k", n, k));
        auto dec = std::make_shared<Block>(querySize(ruxsRSDecodeGetSize_8u, "code: n, k", n, k));
        check(ruxsRSEncodeInit_8u(n, k, f.get(), root, enc->as<RuxsRSEncodeContext_8u>()), "code: encoder");
        check(ruxsRSDecodeInit_8u(n, k, f.get(), root, dec->as<RuxsRSDecodeContext_8u>()), "code: decoder");
        enc_ = std::move(enc);
        dec_ = std::move(dec);
    }

    const Field& field() const noexcept { return field_; }
    int n() const noexcept { return n_; }
    int k() const noexcept { return k_; }
    int nsym() const noexcept { return n_ - k_; }
    const RuxsRSEncodeContext_8u* encoder() const noexcept { return enc_->as<RuxsRSEncodeContext_8u>(); }
    const RuxsRSDecodeContext_8u* decoder() const noexcept { return dec_->as<RuxsRSDecodeContext_8u>(); }

private:
    Field field_;
    int n_;
    int k_;
    std::shared_ptr<const Block> enc_;
    std::shared_ptr<const Block> dec_;
};

}  // namespace detail

// RS(n, k) over a field with root element root (the code's roots root * alpha^i,
// i = 0 ... n-k-1). Throws Error from the contexts' initialisation: ruxStatusOutOfRange
// (n < 2, n >= 2^m, k < 1 or k >= n), ruxStatusBadArgument (root 0 or not an element).
// n(), k(), nsym() = n - k, field(), and the C contexts encoder() and decoder().
class Codec : public detail::CodeBlocks {
public:
    Codec(const Field& f, int n, int k, uint8_t root) : detail::CodeBlocks(f, n, k, root) {}

    // -- One codeword ------------------------------------------------------------------

    // codeword (n bytes) = message (k bytes) followed by its n - k parity bytes. It may
    // be the message array. A byte not below 2^m throws Error(ruxStatusOutOfRange).
    void encodeWord(const uint8_t* message, uint8_t* codeword) const {
        uint8_t buffer[2 * 255];
        detail::check(ruxsRSEncode_8u(message, codeword, encoder(), buffer), "Codec::encodeWord");
    }

    // Corrects codeword (n bytes) in place with the erasures (positions 0 ... n-1, or
    // null; erasureCount of them) and returns the number of errata: the bytes that changed
    // and the distinct erasures, whose positions go to positions (room for n - k entries,
    // ascending) when it is not null. Throws Error(ruxStatusDecodeFailure) with the word
    // left as it was when the word cannot be decoded; ruxStatusBadArgument for an erasure
    // list the decoders refuse, ruxStatusOutOfRange for a byte not below 2^m.
    int decodeWord(uint8_t* codeword, const int32_t* erasures, int erasureCount, int32_t* positions,
                   Decoder dec = Decoder::BerlekampMassey) const {
        int32_t found[255];
        int32_t* out = positions != nullptr ? positions : found;
        int32_t count = 0;
        uint8_t buffer[detail::kWordBufferBytes];
        const RuxStatus s =
            dec == Decoder::Euclid
                ? ruxsRSDecodeEEPositions_8u(erasures, erasureCount, codeword, out, &count, decoder(), buffer)
                : ruxsRSDecodeBMPositions_8u(erasures, erasureCount, codeword, out, &count, decoder(), buffer);
        detail::check(s, "Codec::decodeWord");
        return count;
    }

    // -- Messages of any length --------------------------------------------------------
    //
    // A message is cut into chunks of k bytes, the last one shorter when k does not
    // divide its length. Each chunk is stored as its message bytes followed by the n - k
    // parity bytes of the codeword whose missing leading message bytes are zeros (a
    // shortened codeword: a last chunk of c bytes takes c + n - k bytes). The empty
    // message encodes to nothing.

    size_t encodedSize(size_t messageLength) const {
        const auto kk = static_cast<size_t>(k());
        return messageLength + (messageLength + kk - 1) / kk * static_cast<size_t>(nsym());
    }

    std::vector<uint8_t> encode(const uint8_t* data, size_t len) const {
        requireData(data, len, "Codec::encode");
        std::vector<uint8_t> out(encodedSize(len));
        const auto kk = static_cast<size_t>(k());
        const auto parity = static_cast<size_t>(nsym());
        uint8_t word[255];
        size_t to = 0;
        for (size_t at = 0; at < len; at += kk) {
            const size_t bytes = std::min(kk, len - at);
            const size_t pad = kk - bytes;
            std::fill(word, word + pad, uint8_t{0});
            std::copy(data + at, data + at + bytes, word + pad);
            try {
                encodeWord(word, word);
            } catch (const Error& e) {
                throw Error(e.status(), "Codec::encode: message bytes " + range(at, bytes));
            }
            std::copy(word + pad, word + pad + bytes + parity, out.begin() + static_cast<std::ptrdiff_t>(to));
            to += bytes + parity;
        }
        return out;
    }

    struct Decoded {
        std::vector<uint8_t> message;         // the corrected message
        std::vector<uint8_t> messageWithEcc;  // the corrected encoded data
        std::vector<size_t> positions;        // errata as offsets into the encoded data, ascending
    };

    // Decodes encoded data (as encode makes it, len bytes) with the erasures given as
    // offsets into it (any order, repeats allowed). Each chunk is decoded with the erasures
    // that fall in it; positions lists, for all chunks, the bytes that were corrected and
    // the erased ones. Throws Error: ruxStatusBadArgument for a length no message encodes
    // to (a last chunk of n - k bytes or fewer) or an erasure at or past len;
    // ruxStatusDecodeFailure naming the first chunk that cannot be decoded (more errors
    // than its erasures leave room for, more erasures than n - k, or a correction that
    // would fall in a shortened chunk's missing bytes); ruxStatusOutOfRange naming the
    // chunk holding a byte not below 2^m.
    Decoded decode(const uint8_t* data, size_t len, const size_t* erasures = nullptr,
                   size_t erasureCount = 0, Decoder dec = Decoder::BerlekampMassey) const {
        const auto nn = static_cast<size_t>(n());
        const auto parity = static_cast<size_t>(nsym());
        requireData(data, len, "Codec::decode");
        chunkCount(len, "Codec::decode");
        std::vector<size_t> erased(erasures, erasures + (erasures != nullptr ? erasureCount : 0));
        std::sort(erased.begin(), erased.end());
        erased.erase(std::unique(erased.begin(), erased.end()), erased.end());
        if (!erased.empty() && erased.back() >= len)
            throw Error(ruxStatusBadArgument, "Codec::decode: an erasure at or past the data's end");

        Decoded r;
        r.messageWithEcc.assign(data, data + len);
        r.message.reserve(len);
        uint8_t word[255];
        int32_t list[255];
        int32_t positions[255];
        auto next = erased.begin();
        for (size_t at = 0, chunk = 0; at < len; at += nn, ++chunk) {
            const size_t bytes = std::min(nn, len - at);
            const size_t pad = nn - bytes;  // missing leading bytes of a shortened chunk
            // Only a refused chunk needs its name.
            const auto where = [&] {
                return "Codec::decode: chunk " + std::to_string(chunk) + " (encoded bytes " + range(at, bytes) + ")";
            };
            std::fill(word, word + pad, uint8_t{0});
            std::copy(data + at, data + at + bytes, word + pad);
            size_t e = 0;
            for (; next != erased.end() && *next < at + bytes; ++next, ++e) {
                if (e == parity) throw Error(ruxStatusDecodeFailure, where() + ": more erasures than parity bytes");
                list[e] = static_cast<int32_t>(*next - at + pad);
            }
            int count = 0;
            try {
                count = decodeWord(word, list, static_cast<int>(e), positions, dec);
            } catch (const Error& err) {
                throw Error(err.status(), where());
            }
            if (count > 0 && static_cast<size_t>(positions[0]) < pad)
                throw Error(ruxStatusDecodeFailure, where() + ": a correction in the missing leading bytes");
            for (int i = 0; i < count; ++i) r.positions.push_back(at + static_cast<size_t>(positions[i]) - pad);
            std::copy(word + pad, word + nn, r.messageWithEcc.begin() + static_cast<std::ptrdiff_t>(at));
            r.message.insert(r.message.end(), word + pad, word + nn - parity);
        }
        return r;
    }

    // One flag per chunk of encoded data (len bytes, as for decode): true when the chunk
    // is a codeword (its parity matches its message bytes). The chunks are checked as the
    // columns of a stripe, many at a time. Throws Error: ruxStatusBadArgument for a length
    // no message encodes to, ruxStatusOutOfRange for a byte not below 2^m.
    std::vector<bool> check(const uint8_t* data, size_t len) const {
        const auto nn = static_cast<size_t>(n());
        requireData(data, len, "Codec::check");
        const size_t chunks = chunkCount(len, "Codec::check");
        std::vector<bool> ok(chunks, true);
        if (chunks == 0) return ok;
        std::vector<uint8_t> buffer(static_cast<size_t>(
            detail::querySize(ruxsRSCheckShardsGetBufferSize_8u, "Codec::check", decoder())));
        // Stripes of up to 4096 columns: shard i holds byte i of each chunk, a shortened
        // chunk's missing leading bytes zeros.
        const size_t columns = std::min<size_t>(chunks, 4096);
        std::vector<uint8_t> stripe(nn * columns);
        std::vector<const uint8_t*> shards(nn);
        std::vector<uint8_t> map((columns + 7) / 8);
        for (size_t first = 0; first < chunks; first += columns) {
            const size_t cols = std::min(columns, chunks - first);
            for (size_t c = 0; c < cols; ++c) {
                const size_t at = (first + c) * nn;
                const size_t bytes = std::min(nn, len - at);
                const size_t pad = nn - bytes;
                for (size_t i = 0; i < nn; ++i) stripe[i * cols + c] = i < pad ? uint8_t{0} : data[at + i - pad];
            }
            for (size_t i = 0; i < nn; ++i) shards[i] = stripe.data() + i * cols;
            int32_t bad = 0, firstBad = -1;
            detail::check(ruxsRSCheckShards_8u(shards.data(), static_cast<int32_t>(cols), &bad, &firstBad,
                                               map.data(), decoder(), buffer.data()),
                          "Codec::check");
            for (size_t c = 0; c < cols; ++c) ok[first + c] = ((map[c / 8] >> (c % 8)) & 1) == 0;
        }
        return ok;
    }

private:
    // The number of chunks of encoded data of len bytes; throws for a length no message
    // encodes to.
    size_t chunkCount(size_t len, const char* context) const {
        const auto nn = static_cast<size_t>(n());
        const size_t rest = len % nn;
        if (rest != 0 && rest <= static_cast<size_t>(nsym()))
            throw Error(ruxStatusBadArgument, std::string(context) +
                                                  ": the last chunk holds no message bytes (length " +
                                                  std::to_string(len) + ")");
        return (len + nn - 1) / nn;
    }
    static void requireData(const uint8_t* data, size_t len, const char* context) {
        if (data == nullptr && len > 0) throw Error(ruxStatusNullPointer, context);
    }
    static std::string range(size_t at, size_t bytes) {
        return std::to_string(at) + " ... " + std::to_string(at + bytes - 1);
    }
};

// RS(n, k) over stripes: n shards of len bytes each, column j (byte j of every shard) one
// codeword, shards 0 ... k-1 the data, k ... n-1 the parity. len may exceed what one call
// of the library takes: the columns are independent, so a long stripe goes in pieces.
// len 0 is an empty stripe: nothing to do. Throws Error with the library's status.
// The same accessors as Codec.
class ShardCodec : public detail::CodeBlocks {
public:
    ShardCodec(const Field& f, int n, int k, uint8_t root) : detail::CodeBlocks(f, n, k, root) {}

    // parity[t][j] = byte k + t of the codeword of data[0][j] ... data[k-1][j].
    void encode(const uint8_t* const* data, uint8_t* const* parity, size_t len) const {
        std::vector<uint8_t> buffer(bufferFor(ruxsRSEncodeShardsGetBufferSize_8u, encoder(), "ShardCodec::encode"));
        requirePointers(data, k(), "ShardCodec::encode");
        requirePointers(parity, nsym(), "ShardCodec::encode");
        std::vector<const uint8_t*> d(static_cast<size_t>(k()));
        std::vector<uint8_t*> p(static_cast<size_t>(nsym()));
        for (size_t at = 0; at < len; at += piece()) {
            const size_t cols = std::min(piece(), len - at);
            for (size_t i = 0; i < d.size(); ++i) d[i] = data[i] + at;
            for (size_t i = 0; i < p.size(); ++i) p[i] = parity[i] + at;
            detail::check(ruxsRSEncodeShards_8u(d.data(), p.data(), static_cast<int32_t>(cols), encoder(),
                                                buffer.data()),
                          "ShardCodec::encode");
        }
    }

    struct Check {
        size_t badCount;     // columns that are not codewords
        long long firstBad;  // the first of them, -1 when none
        std::vector<uint8_t> badMap;  // with wantMap: (len + 7) / 8 bytes, bit j % 8 of byte j / 8 per column
    };

    Check check(const uint8_t* const* shards, size_t len, bool wantMap = true) const {
        std::vector<uint8_t> buffer(bufferFor(ruxsRSCheckShardsGetBufferSize_8u, decoder(), "ShardCodec::check"));
        requirePointers(shards, n(), "ShardCodec::check");
        Check c{0, -1, {}};
        if (wantMap) c.badMap.assign((len + 7) / 8, 0);
        std::vector<const uint8_t*> s(static_cast<size_t>(n()));
        for (size_t at = 0; at < len; at += piece()) {
            const size_t cols = std::min(piece(), len - at);
            for (size_t i = 0; i < s.size(); ++i) s[i] = shards[i] + at;
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSCheckShards_8u(s.data(), static_cast<int32_t>(cols), &bad, &first,
                                               wantMap ? c.badMap.data() + at / 8 : nullptr, decoder(),
                                               buffer.data()),
                          "ShardCodec::check");
            c.badCount += static_cast<size_t>(bad);
            if (c.firstBad < 0 && first >= 0) c.firstBad = static_cast<long long>(at) + first;
        }
        return c;
    }

    struct Rebuilt {
        size_t badCount;     // columns still not codewords after the rebuild
        long long firstBad;  // the first of them, -1 when none
    };

    // Rebuilds the erased shards (indices 0 ... n-1, each once, at most n - k of them) in
    // place from the others.
    Rebuilt rebuild(const int32_t* erased, int count, uint8_t* const* shards, size_t len) const {
        std::vector<uint8_t> buffer(
            bufferFor(ruxsRSRebuildShardsGetBufferSize_8u, decoder(), "ShardCodec::rebuild"));
        requirePointers(shards, n(), "ShardCodec::rebuild");
        Rebuilt r{0, -1};
        std::vector<uint8_t*> s(static_cast<size_t>(n()));
        // An empty stripe still has its erasure list checked, on a scratch column of zeros.
        if (len == 0) {
            std::vector<uint8_t> column(s.size(), 0);
            for (size_t i = 0; i < s.size(); ++i) s[i] = column.data() + i;
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSRebuildShards_8u(erased, count, s.data(), 1, &bad, &first, decoder(),
                                                 buffer.data()),
                          "ShardCodec::rebuild");
            return r;
        }
        for (size_t at = 0; at < len; at += piece()) {
            const size_t cols = std::min(piece(), len - at);
            for (size_t i = 0; i < s.size(); ++i) s[i] = shards[i] + at;
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSRebuildShards_8u(erased, count, s.data(), static_cast<int32_t>(cols), &bad, &first,
                                                 decoder(), buffer.data()),
                          "ShardCodec::rebuild");
            r.badCount += static_cast<size_t>(bad);
            if (r.firstBad < 0 && first >= 0) r.firstBad = static_cast<long long>(at) + first;
        }
        return r;
    }

private:
    // Columns per library call: a multiple of 8, so that each piece's bits of a check's
    // map start a byte.
    static size_t piece() noexcept { return size_t{1} << 30; }

    template <typename Query, typename Ctx>
    static size_t bufferFor(Query query, const Ctx* ctx, const char* context) {
        return static_cast<size_t>(detail::querySize(query, context, ctx));
    }
    template <typename T>
    static void requirePointers(T* const* arrays, int count, const char* context) {
        if (arrays == nullptr) throw Error(ruxStatusNullPointer, context);
        for (int i = 0; i < count; ++i)
            if (arrays[i] == nullptr) throw Error(ruxStatusNullPointer, context);
    }
};

}  // namespace ruxdi

#endif  // RUXDI_HPP
