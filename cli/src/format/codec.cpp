/*
 * Wraps the library's Reed-Solomon calls over GF(2^8) and checks what its decoders return. A Field
 * comes first; a Code then sets up an encoder and a decoder context from it and asks how much work
 * memory each call needs. makeScratch() turns those sizes into buffers. To decode, the caller
 * fills received in a Scratch, and decode() corrects a copy, counts the changes and encodes the
 * result again before accepting it. Unexpected statuses end in checkStatus(), which throws, while
 * damage that cannot be repaired is an ordinary result.
 */
#include "format/codec.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/errors.h"

namespace ruxrs {

namespace {

// Codes not listed share one text; checkStatus() prints the number as well, so they can still be
// told apart.
const char* statusName(RuxStatus s) {
    switch (s) {
        case ruxStatusOk: return "ok";
        case ruxStatusNoMemory: return "no memory";
        case ruxStatusBadArgument: return "bad argument";
        case ruxStatusDecodeFailure: return "decode failure";
        case ruxStatusOutOfRange: return "out of range";
        case ruxStatusNullPointer: return "null pointer";
        case ruxStatusDivideByZero: return "divide by zero";
        case ruxStatusCapacityTooSmall: return "capacity too small";
        case ruxStatusContextMismatch: return "context mismatch";
        case ruxStatusNegativeShift: return "negative shift";
        default: return "unknown status";
    }
}

// A function of its own, as decoderSize() is, so that the constructor of Code can size its blocks
// in the initializer list.
int32_t encoderSize(int n, int k) {
    int32_t size = 0;
    checkStatus(ruxsRSEncodeGetSize_8u(n, k, &size), "ruxsRSEncodeGetSize_8u");
    return size;
}

int32_t decoderSize(int n, int k) {
    int32_t size = 0;
    checkStatus(ruxsRSDecodeGetSize_8u(n, k, &size), "ruxsRSDecodeGetSize_8u");
    return size;
}

}  // namespace

// Anything but ruxStatusOk throws, so a caller that expects a certain failure must test for it
// before calling this, as Field and decode() do.
void checkStatus(RuxStatus status, const char* call) {
    if (status != ruxStatusOk)
        throw ToolError(std::string("internal error: ") + call + " failed (" +
                        statusName(status) + ", " + std::to_string(status) + ")");
}

// The size is raised to at least 1 before the cast, as a negative one would turn into a huge
// size_t. The empty parentheses fill the block with zeros.
LibraryBlock::LibraryBlock(int32_t size)
    : bytes_(new std::byte[static_cast<size_t>(std::max<int32_t>(size, 1))]()) {}

// Static, because it runs before block_ exists.
int32_t Field::sizeFor() {
    int32_t size = 0;
    checkStatus(ruxsGFGetSize_8u(8, &size), "ruxsGFGetSize_8u");
    return size;
}

Field::Field(uint16_t polyBits) : block_(sizeFor()) {
    uint8_t coeffs[9];
    // Lowest coefficient first: 0x11D becomes 1,0,1,1,1,0,0,0,1. Bits above the eighth are
    // dropped.
    for (unsigned i = 0; i <= 8; ++i) coeffs[i] = static_cast<uint8_t>((static_cast<unsigned>(polyBits) >> i) & 1U);
    RuxStatus s = ruxsGFInit_8u(8, coeffs, static_cast<RuxsGFContext_8u*>(block_.get()));
    // The degree and the pointers are fixed here, so a bad argument is put down to the polynomial
    // and reported as such, not as an internal error.
    if (s == ruxStatusBadArgument) {
        char text[64];
        std::snprintf(text, sizeof text, "field polynomial 0x%X is not irreducible of degree 8",
                      static_cast<unsigned>(polyBits));
        throw ToolError(text);
    }
    checkStatus(s, "ruxsGFInit_8u");
}

Code::Code(const Field& field, int n, int k, uint8_t root)
    : n_(n), k_(k), encoder_(encoderSize(n, k)), decoder_(decoderSize(n, k)) {
    auto* e = static_cast<RuxsRSEncodeContext_8u*>(encoder_.get());
    auto* d = static_cast<RuxsRSDecodeContext_8u*>(decoder_.get());
    checkStatus(ruxsRSEncodeInit_8u(n, k, field.context(), root, e), "ruxsRSEncodeInit_8u");
    checkStatus(ruxsRSDecodeInit_8u(n, k, field.context(), root, d), "ruxsRSDecodeInit_8u");
    // The buffer queries read the contexts, so they must follow both initializations.
    checkStatus(ruxsRSEncodeGetBufferSize_8u(e, &encodeBuffer_), "ruxsRSEncodeGetBufferSize_8u");
    checkStatus(ruxsRSDecodeBMGetBufferSize_8u(d, &bmBuffer_), "ruxsRSDecodeBMGetBufferSize_8u");
    checkStatus(ruxsRSDecodeEEGetBufferSize_8u(d, &eeBuffer_), "ruxsRSDecodeEEGetBufferSize_8u");
}

Scratch Code::makeScratch() const {
    Scratch s;
    s.message.resize(static_cast<size_t>(k_));
    s.codeword.resize(static_cast<size_t>(n_));
    s.received.resize(static_cast<size_t>(n_));
    // One buffer of the largest size serves all three calls; decode() uses it for the decoder and
    // then for encoding again.
    s.work.resize(static_cast<size_t>(std::max({encodeBuffer_, bmBuffer_, eeBuffer_})));
    return s;
}

void Code::encode(const uint8_t* message, uint8_t* codeword, Scratch& s) const {
    checkStatus(ruxsRSEncode_8u(message, codeword, enc(), s.work.data()), "ruxsRSEncode_8u");
}

WordResult Code::decode(DecoderKind kind, Scratch& s) const {
    return decode(kind, nullptr, 0, s);
}

WordResult Code::decode(DecoderKind kind, const int32_t* erasures, int32_t count,
                        Scratch& s) const {
    const size_t n = static_cast<size_t>(n_);
    // Without a list the count must be zero, or the loop over erasures below would read through a
    // null pointer.
    if (erasures == nullptr) count = 0;
    // The decoders correct in place; working on a copy keeps the received word for the comparison.
    std::copy_n(s.received.data(), n, s.codeword.data());
    RuxStatus st = kind == DecoderKind::BerlekampMassey
                       ? ruxsRSDecodeBM_8u(erasures, count, s.codeword.data(), dec(), s.work.data())
                       : ruxsRSDecodeEE_8u(erasures, count, s.codeword.data(), dec(), s.work.data());
    // Tested before checkStatus(), which would throw: too much damage is a fact about the data.
    if (st == ruxStatusDecodeFailure) return {false, 0};
    checkStatus(st, kind == DecoderKind::BerlekampMassey ? "ruxsRSDecodeBM_8u"
                                                          : "ruxsRSDecodeEE_8u");
    WordResult r;
    for (size_t i = 0; i < n; ++i) r.corrected += s.codeword[i] != s.received[i];
    // An unchanged word is taken as a codeword: the decoders return at once when every
    // syndrome is zero. (Beyond the code's capacity they may also return a word unchanged
    // with success; telling that apart would cost a second pass over every word.)
    if (r.corrected == 0) return r;
    // Changes at erased positions are free; each other one costs two checks.
    int outside = r.corrected;
    // Each position may be listed only once, or its change would be taken off twice.
    for (int32_t a = 0; a < count; ++a) {
        const auto p = static_cast<size_t>(erasures[a]);
        outside -= s.codeword[p] != s.received[p];
    }
    // With n - k = 32 and 10 erasures, 11 other changes pass (22 + 10 = 32) and 12 do not (34).
    if (2 * outside + count > n_ - k_) return {false, 0};
    // Re-encode the corrected message: a changed word that is not a codeword was only
    // partly corrected.
    std::copy_n(s.codeword.data(), static_cast<size_t>(k_), s.message.data());
    // From here on received is overwritten, so a caller that still needs the word as read must
    // keep its own copy.
    std::vector<uint8_t>& check = s.received;  // the received word is no longer needed
    checkStatus(ruxsRSEncode_8u(s.message.data(), check.data(), enc(), s.work.data()),
                "ruxsRSEncode_8u");
    if (!std::equal(check.begin(), check.end(), s.codeword.begin())) return {false, 0};
    return r;
}

}  // namespace ruxrs
