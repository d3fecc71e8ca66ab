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
// object; a Codec or ShardCodec keeps its Field alive. Work buffers are made per call (on
// the stack where they are small) or passed in (ShardCodec::Workspace, one per thread), so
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
#include <cstring>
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

// Chunks per stripe of Codec::check: 255 KB of stripe for n = 255, which the caches keep,
// and as fast as 4096 or 8192 chunks (the check's tables, made once per stripe, cost
// little beside 1024 columns of work).
constexpr size_t kCheckColumns = 1024;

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

// How Codec::decode and Codec::decodeInto decode messages.
struct DecodeOptions {
    const size_t* erasures = nullptr;  // offsets into the encoded data, any order, repeats allowed
    size_t erasureCount = 0;
    Decoder decoder = Decoder::BerlekampMassey;
    // Refuse (ruxStatusDecodeFailure) a chunk in which the decoder finds an error outside
    // the erasures given, instead of correcting it.
    bool onlyErasures = false;
};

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
    //
    // Each operation writes into the caller's buffers (encodeInto, decodeInto) or returns
    // vectors (encode, decode), which are made by the former. An output buffer is given
    // with its size in bytes; one too small for the result throws
    // Error(ruxStatusCapacityTooSmall) before anything is written, a null one with room
    // to fill Error(ruxStatusNullPointer). When a call throws after that (a chunk that
    // cannot be coded), the chunks before the one named have been written.

    size_t encodedSize(size_t messageLength) const {
        const auto kk = static_cast<size_t>(k());
        return messageLength + (messageLength + kk - 1) / kk * static_cast<size_t>(nsym());
    }

    // The length of the message that encoded data of encodedLength bytes holds: n - k
    // bytes fewer per chunk. Throws Error(ruxStatusBadArgument) for a length no message
    // encodes to (a last chunk of n - k bytes or fewer).
    size_t decodedSize(size_t encodedLength) const { return messageLength(encodedLength, "Codec::decodedSize"); }

    // Encodes len bytes of data into out (outSize bytes, at least encodedSize(len)) and
    // returns encodedSize(len), the bytes written. out must not overlap data. Throws
    // Error: ruxStatusNullPointer, ruxStatusCapacityTooSmall (out), ruxStatusOutOfRange
    // naming the message bytes of a chunk holding a byte not below 2^m.
    size_t encodeInto(const uint8_t* data, size_t len, uint8_t* out, size_t outSize) const {
        return encodeChunks(data, len, out, outSize, "Codec::encodeInto");
    }

    std::vector<uint8_t> encode(const uint8_t* data, size_t len) const {
        requireData(data, len, "Codec::encode");
        std::vector<uint8_t> out(encodedSize(len));
        encodeChunks(data, len, out.data(), out.size(), "Codec::encode");
        return out;
    }

    // Decodes encoded data (as encode makes it, len bytes) with the erasures given as
    // offsets into it. Each chunk is decoded with the erasures that fall in it; its
    // corrected message bytes go to message (messageSize bytes, at least decodedSize(len)),
    // and the corrected chunk to messageWithEcc (null, or messageWithEccSize bytes, at
    // least len) when it is not null. positions, when not null, gets appended the errata
    // of every chunk as offsets into the encoded data, ascending: the bytes that were
    // corrected and the erased ones. Returns decodedSize(len), the message bytes written.
    // Either output may be data itself (decoding in place); they must not overlap each
    // other. Throws Error, in this order: ruxStatusNullPointer (data null);
    // ruxStatusBadArgument for a length no message encodes to; ruxStatusNullPointer or
    // ruxStatusCapacityTooSmall for message, then for messageWithEcc (null with room to
    // fill, or too small); ruxStatusBadArgument for an erasure at or past len; then, for
    // the first chunk that cannot be decoded, naming it:
    // ruxStatusDecodeFailure (more errors than its erasures leave room for, more erasures
    // than n - k, a correction that would fall in a shortened chunk's missing bytes, or,
    // with onlyErasures, an error outside its erasures), ruxStatusOutOfRange (a byte not
    // below 2^m).
    size_t decodeInto(const uint8_t* data, size_t len, uint8_t* message, size_t messageSize,
                      uint8_t* messageWithEcc, size_t messageWithEccSize, std::vector<size_t>* positions,
                      const DecodeOptions& options = DecodeOptions()) const {
        return decodeChunks(data, len, message, messageSize, messageWithEcc, messageWithEccSize, positions,
                            options, "Codec::decodeInto");
    }

    struct Decoded {
        std::vector<uint8_t> message;         // the corrected message
        std::vector<uint8_t> messageWithEcc;  // the corrected encoded data
        std::vector<size_t> positions;        // errata as offsets into the encoded data, ascending
    };

    // decodeInto's results as vectors, with its refusals.
    Decoded decode(const uint8_t* data, size_t len, const DecodeOptions& options) const {
        requireData(data, len, "Codec::decode");
        Decoded r;
        r.message.resize(messageLength(len, "Codec::decode"));
        r.messageWithEcc.resize(len);
        decodeChunks(data, len, r.message.data(), r.message.size(), r.messageWithEcc.data(), len, &r.positions,
                     options, "Codec::decode");
        return r;
    }
    Decoded decode(const uint8_t* data, size_t len, const size_t* erasures = nullptr, size_t erasureCount = 0,
                   Decoder dec = Decoder::BerlekampMassey) const {
        DecodeOptions options;
        options.erasures = erasures;
        options.erasureCount = erasureCount;
        options.decoder = dec;
        return decode(data, len, options);
    }

    // One flag per chunk of encoded data (len bytes, as for decode): true when the chunk
    // is a codeword (its parity matches its message bytes). The chunks are checked as the
    // columns of stripes, many at a time. Throws Error: ruxStatusBadArgument for a length
    // no message encodes to, ruxStatusOutOfRange for a byte not below 2^m.
    std::vector<bool> check(const uint8_t* data, size_t len) const {
        const auto nn = static_cast<size_t>(n());
        requireData(data, len, "Codec::check");
        const size_t chunks = chunkCount(len, "Codec::check");
        std::vector<bool> ok(chunks, true);
        if (chunks == 0) return ok;
        const auto bufferSize = static_cast<size_t>(
            detail::querySize(ruxsRSCheckShardsGetBufferSize_8u, "Codec::check", decoder()));
        // The library does not read a work buffer's old content: no need to clear it.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[bufferSize]);
        // Stripes of up to kCheckColumns chunks, shard i holding byte i of each chunk (a
        // shortened chunk's missing leading bytes zeros), filled 8 chunks by 8 bytes at a
        // time.
        const size_t columns = std::min(chunks, detail::kCheckColumns);
        std::unique_ptr<uint8_t[]> stripe(new uint8_t[nn * columns]);
        std::vector<const uint8_t*> shards(nn);
        for (size_t i = 0; i < nn; ++i) shards[i] = stripe.get() + i * columns;
        uint8_t last[255];  // the last chunk with its missing bytes
        const size_t lastBytes = len - (chunks - 1) * nn;
        std::fill(last, last + nn - lastBytes, uint8_t{0});
        std::copy(data + len - lastBytes, data + len, last + nn - lastBytes);
        uint8_t map[(detail::kCheckColumns + 7) / 8];
        for (size_t first = 0; first < chunks; first += columns) {
            const size_t cols = std::min(columns, chunks - first);
            for (size_t c = 0; c < cols; c += 8) {
                const uint8_t* words[8];
                const size_t group = std::min<size_t>(8, cols - c);
                for (size_t j = 0; j < group; ++j)
                    words[j] = first + c + j == chunks - 1 ? last : data + (first + c + j) * nn;
                transposeWords(words, group, nn, stripe.get() + c, cols);
            }
            if (cols < columns)
                for (size_t i = 0; i < nn; ++i) shards[i] = stripe.get() + i * cols;
            int32_t bad = 0, firstBad = -1;
            detail::check(ruxsRSCheckShards_8u(shards.data(), static_cast<int32_t>(cols), &bad, &firstBad, map,
                                               decoder(), buffer.get()),
                          "Codec::check");
            for (size_t b = 0; bad > 0 && b < cols; b += 8) {
                if (map[b / 8] == 0) continue;
                for (size_t c = b; c < std::min(cols, b + 8); ++c)
                    if ((map[c / 8] >> (c % 8)) & 1) ok[first + c] = false;
            }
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
    size_t messageLength(size_t len, const char* context) const {
        return len - chunkCount(len, context) * static_cast<size_t>(nsym());
    }
    static void requireData(const uint8_t* data, size_t len, const char* context) {
        if (data == nullptr && len > 0) throw Error(ruxStatusNullPointer, context);
    }
    static void requireRoom(const uint8_t* out, size_t size, size_t needed, const char* context,
                            const char* what) {
        if (out == nullptr && needed > 0) throw Error(ruxStatusNullPointer, std::string(context) + ": " + what);
        if (size < needed)
            throw Error(ruxStatusCapacityTooSmall, std::string(context) + ": " + what + " holds " +
                                                       std::to_string(size) + " bytes, the result " +
                                                       std::to_string(needed));
    }
    static std::string range(size_t at, size_t bytes) {
        return std::to_string(at) + " ... " + std::to_string(at + bytes - 1);
    }

    size_t encodeChunks(const uint8_t* data, size_t len, uint8_t* out, size_t outSize, const char* context) const {
        requireData(data, len, context);
        const size_t size = encodedSize(len);
        requireRoom(out, outSize, size, context, "out");
        const auto kk = static_cast<size_t>(k());
        const auto parity = static_cast<size_t>(nsym());
        uint8_t word[255];
        uint8_t buffer[2 * 255];
        for (size_t at = 0, to = 0; at < len; at += kk) {
            const size_t bytes = std::min(kk, len - at);
            const size_t pad = kk - bytes;
            std::fill(word, word + pad, uint8_t{0});
            std::copy(data + at, data + at + bytes, word + pad);
            const RuxStatus s = ruxsRSEncode_8u(word, word, encoder(), buffer);
            if (s != ruxStatusOk) throw Error(s, std::string(context) + ": message bytes " + range(at, bytes));
            std::copy(word + pad, word + pad + bytes + parity, out + to);
            to += bytes + parity;
        }
        return size;
    }

    size_t decodeChunks(const uint8_t* data, size_t len, uint8_t* message, size_t messageSize,
                        uint8_t* messageWithEcc, size_t messageWithEccSize, std::vector<size_t>* found,
                        const DecodeOptions& options, const char* context) const {
        const auto nn = static_cast<size_t>(n());
        const auto parity = static_cast<size_t>(nsym());
        requireData(data, len, context);
        const size_t size = messageLength(len, context);
        requireRoom(message, messageSize, size, context, "message");
        if (messageWithEcc != nullptr) requireRoom(messageWithEcc, messageWithEccSize, len, context, "messageWithEcc");
        const size_t* given = options.erasures;
        std::vector<size_t> erased(given, given + (given != nullptr ? options.erasureCount : 0));
        std::sort(erased.begin(), erased.end());
        erased.erase(std::unique(erased.begin(), erased.end()), erased.end());
        if (!erased.empty() && erased.back() >= len)
            throw Error(ruxStatusBadArgument, std::string(context) + ": an erasure at or past the data's end");

        uint8_t word[255];
        uint8_t buffer[detail::kWordBufferBytes];
        int32_t list[255];
        int32_t positions[255];
        auto next = erased.begin();
        for (size_t at = 0, to = 0, chunk = 0; at < len; at += nn, ++chunk) {
            const size_t bytes = std::min(nn, len - at);
            const size_t pad = nn - bytes;  // missing leading bytes of a shortened chunk
            // Only a refused chunk needs its name.
            const auto where = [&] {
                return std::string(context) + ": chunk " + std::to_string(chunk) + " (encoded bytes " +
                       range(at, bytes) + ")";
            };
            std::fill(word, word + pad, uint8_t{0});
            std::copy(data + at, data + at + bytes, word + pad);
            int32_t e = 0;
            for (; next != erased.end() && *next < at + bytes; ++next, ++e) {
                if (static_cast<size_t>(e) == parity)
                    throw Error(ruxStatusDecodeFailure, where() + ": more erasures than parity bytes");
                list[e] = static_cast<int32_t>(*next - at + pad);
            }
            int32_t count = 0;
            const RuxStatus s =
                options.decoder == Decoder::Euclid
                    ? ruxsRSDecodeEEPositions_8u(list, e, word, positions, &count, decoder(), buffer)
                    : ruxsRSDecodeBMPositions_8u(list, e, word, positions, &count, decoder(), buffer);
            if (s != ruxStatusOk) throw Error(s, where());
            if (count > 0 && static_cast<size_t>(positions[0]) < pad)
                throw Error(ruxStatusDecodeFailure, where() + ": a correction in the missing leading bytes");
            // The errata are the distinct erasures and the errors: more of them than
            // erasures means an error. Both lists ascend.
            if (options.onlyErasures && count > e) {
                int32_t i = 0;
                while (i < e && positions[i] == list[i]) ++i;
                throw Error(ruxStatusDecodeFailure, where() + ": an error at byte " +
                                                        std::to_string(at + static_cast<size_t>(positions[i]) - pad) +
                                                        ", outside the erasures given");
            }
            if (found != nullptr)
                for (int32_t i = 0; i < count; ++i) found->push_back(at + static_cast<size_t>(positions[i]) - pad);
            if (messageWithEcc != nullptr) std::copy(word + pad, word + nn, messageWithEcc + at);
            std::copy(word + pad, word + nn - parity, message + to);
            to += bytes - parity;
        }
        return size;
    }

    // Writes byte i of each of the count (1 ... 8) words of n bytes to byte j of row i of a
    // stripe (rows `stride` bytes apart), in blocks of 8 bytes of 8 words.
    static void transposeWords(const uint8_t* const* words, size_t count, size_t nn, uint8_t* stripe, size_t stride) {
        size_t i = 0;
        if (count == 8) {
            for (; i + 8 <= nn; i += 8) {
                uint64_t w[8];
                for (size_t j = 0; j < 8; ++j) w[j] = load64(words[j] + i);
                // Row j of the 8 x 8 block is w[j] (byte r the word's byte i + r): swap
                // its 4 x 4, then 2 x 2, then 1 x 1 off-diagonal blocks.
                swapBlocks(w, 4, 32, 0x00000000FFFFFFFFull);
                swapBlocks(w, 2, 16, 0x0000FFFF0000FFFFull);
                swapBlocks(w, 1, 8, 0x00FF00FF00FF00FFull);
                for (size_t r = 0; r < 8; ++r) store64(stripe + (i + r) * stride, w[r]);
            }
        }
        for (; i < nn; ++i)
            for (size_t j = 0; j < count; ++j) stripe[i * stride + j] = words[j][i];
    }
    static void swapBlocks(uint64_t* w, size_t step, unsigned shift, uint64_t mask) noexcept {
        for (size_t j = 0; j < 8; ++j) {
            if (j & step) continue;
            const uint64_t t = ((w[j] >> shift) ^ w[j + step]) & mask;
            w[j] ^= t << shift;
            w[j + step] ^= t;
        }
    }
    // Byte r of the word is p[r]: a plain load and store where the machine is
    // little-endian, bytes put together elsewhere.
    static uint64_t load64(const uint8_t* p) noexcept {
        uint64_t v = 0;
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_WIN32)
        std::memcpy(&v, p, 8);
#else
        for (unsigned r = 0; r < 8; ++r) v |= static_cast<uint64_t>(p[r]) << (8 * r);
#endif
        return v;
    }
    static void store64(uint8_t* p, uint64_t v) noexcept {
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_WIN32)
        std::memcpy(p, &v, 8);
#else
        for (unsigned r = 0; r < 8; ++r) p[r] = static_cast<uint8_t>(v >> (8 * r));
#endif
    }
};

// RS(n, k) over stripes: n shards of len bytes each, column j (byte j of every shard) one
// codeword, shards 0 ... k-1 the data, k ... n-1 the parity. len may exceed what one call
// of the library takes: the columns are independent, so a long stripe goes in pieces.
// len 0 is an empty stripe: nothing to do. Throws Error with the library's status.
// The same accessors as Codec.
//
// The library's shard functions take a work buffer of a few hundred KB (276 KB to rebuild
// RS(255, 223)). Each call without a Workspace allocates its own; a caller that makes many
// calls passes a Workspace instead, made once by workspace(), and the calls allocate
// nothing.
class ShardCodec : public detail::CodeBlocks {
public:
    ShardCodec(const Field& f, int n, int k, uint8_t root)
        : detail::CodeBlocks(f, n, k, root),
          encodeBytes_(bufferFor(ruxsRSEncodeShardsGetBufferSize_8u, encoder())),
          checkBytes_(bufferFor(ruxsRSCheckShardsGetBufferSize_8u, decoder())),
          rebuildBytes_(bufferFor(ruxsRSRebuildShardsGetBufferSize_8u, decoder())) {}

    // A work buffer for encode, check and rebuild: made by workspace() for this code, it
    // serves the calls of every code that need no more than its size() bytes (any code of
    // the same n and k); a call that needs more throws Error(ruxStatusCapacityTooSmall). It
    // serves one call at a time: one per thread. What it holds between calls is of no
    // use, and the library never reads it before writing it.
    class Workspace {
    public:
        Workspace() = default;  // holds nothing: every call refuses it
        Workspace(Workspace&& o) noexcept : bytes_(std::move(o.bytes_)), size_(o.size_) { o.size_ = 0; }
        Workspace& operator=(Workspace&& o) noexcept {
            bytes_ = std::move(o.bytes_);
            size_ = o.size_;
            o.size_ = 0;
            return *this;
        }
        size_t size() const noexcept { return size_; }

    private:
        friend class ShardCodec;
        explicit Workspace(size_t size) : bytes_(new uint8_t[size]), size_(size) {}
        // Its bytes for a call that needs `needed` of them.
        uint8_t* take(size_t needed, const char* context) {
            if (size_ < needed)
                throw Error(ruxStatusCapacityTooSmall, std::string(context) + ": the workspace holds " +
                                                           std::to_string(size_) + " bytes, the call needs " +
                                                           std::to_string(needed));
            return bytes_.get();
        }
        std::unique_ptr<uint8_t[]> bytes_;
        size_t size_ = 0;
    };

    // A workspace for every call of this code.
    Workspace workspace() const { return Workspace(std::max(encodeBytes_, std::max(checkBytes_, rebuildBytes_))); }

    // parity[t][j] = byte k + t of the codeword of data[0][j] ... data[k-1][j].
    void encode(const uint8_t* const* data, uint8_t* const* parity, size_t len) const {
        Workspace ws(encodeBytes_);
        encode(data, parity, len, ws);
    }
    void encode(const uint8_t* const* data, uint8_t* const* parity, size_t len, Workspace& ws) const {
        requirePointers(data, k(), "ShardCodec::encode");
        requirePointers(parity, nsym(), "ShardCodec::encode");
        uint8_t* buffer = ws.take(encodeBytes_, "ShardCodec::encode");
        Pieces<const uint8_t> d(data, k());
        Pieces<uint8_t> p(parity, nsym());
        for (size_t at = 0; at < len; at += piece()) {
            detail::check(ruxsRSEncodeShards_8u(d.at(at), p.at(at), columns(at, len), encoder(), buffer),
                          "ShardCodec::encode");
        }
    }

    struct Check {
        size_t badCount;     // columns that are not codewords
        long long firstBad;  // the first of them, -1 when none
        std::vector<uint8_t> badMap;  // with wantMap: (len + 7) / 8 bytes, bit j % 8 of byte j / 8 per column
    };

    Check check(const uint8_t* const* shards, size_t len, bool wantMap = true) const {
        Workspace ws(checkBytes_);
        return check(shards, len, ws, wantMap);
    }
    Check check(const uint8_t* const* shards, size_t len, Workspace& ws, bool wantMap = true) const {
        requirePointers(shards, n(), "ShardCodec::check");
        uint8_t* buffer = ws.take(checkBytes_, "ShardCodec::check");
        Check c{0, -1, {}};
        if (wantMap) c.badMap.assign((len + 7) / 8, 0);
        Pieces<const uint8_t> s(shards, n());
        for (size_t at = 0; at < len; at += piece()) {
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSCheckShards_8u(s.at(at), columns(at, len), &bad, &first,
                                               wantMap ? c.badMap.data() + at / 8 : nullptr, decoder(), buffer),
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
        Workspace ws(rebuildBytes_);
        return rebuild(erased, count, shards, len, ws);
    }
    Rebuilt rebuild(const int32_t* erased, int count, uint8_t* const* shards, size_t len, Workspace& ws) const {
        requirePointers(shards, n(), "ShardCodec::rebuild");
        uint8_t* buffer = ws.take(rebuildBytes_, "ShardCodec::rebuild");
        Rebuilt r{0, -1};
        // An empty stripe still has its erasure list checked, on a scratch column of zeros.
        if (len == 0) {
            uint8_t column[255] = {};
            uint8_t* s[255];
            for (int i = 0; i < n(); ++i) s[i] = column + i;
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSRebuildShards_8u(erased, count, s, 1, &bad, &first, decoder(), buffer),
                          "ShardCodec::rebuild");
            return r;
        }
        Pieces<uint8_t> s(shards, n());
        for (size_t at = 0; at < len; at += piece()) {
            int32_t bad = 0, first = -1;
            detail::check(ruxsRSRebuildShards_8u(erased, count, s.at(at), columns(at, len), &bad, &first, decoder(),
                                                 buffer),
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
    static int32_t columns(size_t at, size_t len) noexcept {
        return static_cast<int32_t>(std::min(piece(), len - at));
    }

    // The shard pointers of the piece that starts at column `at`: the caller's own for the
    // first piece, copies moved along for the others.
    template <typename T>
    class Pieces {
    public:
        Pieces(T* const* shards, int count) : shards_(shards), count_(static_cast<size_t>(count)) {}
        T* const* at(size_t offset) {
            if (offset == 0) return shards_;
            moved_.resize(count_);
            for (size_t i = 0; i < count_; ++i) moved_[i] = shards_[i] + offset;
            return moved_.data();
        }

    private:
        T* const* shards_;
        size_t count_;
        std::vector<T*> moved_;
    };

    template <typename Query, typename Ctx>
    static size_t bufferFor(Query query, const Ctx* ctx) {
        return static_cast<size_t>(detail::querySize(query, "code: shard work buffer", ctx));
    }
    template <typename T>
    static void requirePointers(T* const* arrays, int count, const char* context) {
        if (arrays == nullptr) throw Error(ruxStatusNullPointer, context);
        for (int i = 0; i < count; ++i)
            if (arrays[i] == nullptr) throw Error(ruxStatusNullPointer, context);
    }

    size_t encodeBytes_;
    size_t checkBytes_;
    size_t rebuildBytes_;
};

}  // namespace ruxdi

#endif  // RUXDI_HPP
