// A thin C++ layer over the library's C interface: owns the caller-allocated blocks of one
// field and one Reed-Solomon code and turns failing statuses into ToolError. Contexts are
// only read after construction, so one Code serves every worker thread; each thread brings
// its own Scratch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ruxdi.h"

namespace ruxrs {

enum class DecoderKind { BerlekampMassey, ExtendedEuclid };

// A block of library memory, sized by a size query; operator new[] aligns it for the
// block's pointers.
class LibraryBlock {
public:
    explicit LibraryBlock(int32_t size);
    void* get() const { return bytes_.get(); }

private:
    std::unique_ptr<std::byte[]> bytes_;
};

class Field {
public:
    // A field GF(2^8) from its polynomial as a bit pattern (bit i = coefficient of x^i).
    explicit Field(uint16_t polyBits);
    const RuxsGFContext_8u* context() const {
        return static_cast<const RuxsGFContext_8u*>(block_.get());
    }

private:
    static int32_t sizeFor();
    LibraryBlock block_;
};

// Per-thread work memory for one code.
struct Scratch {
    std::vector<uint8_t> message;   // k bytes
    std::vector<uint8_t> codeword;  // n bytes
    std::vector<uint8_t> received;  // n bytes, the word as read
    std::vector<uint8_t> work;      // the largest work buffer any call needs
};

// Outcome of decoding one received word.
struct WordResult {
    bool repaired = true;  // false: damage beyond what the code corrects
    int corrected = 0;     // symbols changed
};

class Code {
public:
    // RS(n, k) over field with root element root. The field must outlive the code.
    Code(const Field& field, int n, int k, uint8_t root);

    int n() const { return n_; }
    int k() const { return k_; }
    int correctable() const { return (n_ - k_) / 2; }

    Scratch makeScratch() const;
    // codeword = message followed by n - k parity bytes.
    void encode(const uint8_t* message, uint8_t* codeword, Scratch& s) const;
    // Decodes s.received into s.codeword. A result is accepted only when it is a codeword
    // within the code's reach of the received word: the decoders may hand back an
    // uncorrected or partly corrected word with success beyond the code's capacity.
    WordResult decode(DecoderKind kind, Scratch& s) const;
    // The same with erasures: positions (0 ... n-1, each once, at most n - k of them) known
    // to be unreliable. A result is accepted only as a codeword whose changes outside the
    // erased positions, nu of them, are within reach: 2 nu + count <= n - k.
    WordResult decode(DecoderKind kind, const int32_t* erasures, int32_t count, Scratch& s) const;

    // The library's contexts, for the calls that code many words at once.
    const RuxsRSEncodeContext_8u* encoderContext() const { return enc(); }
    const RuxsRSDecodeContext_8u* decoderContext() const { return dec(); }

private:
    int n_, k_;
    int32_t encodeBuffer_ = 0, bmBuffer_ = 0, eeBuffer_ = 0;
    LibraryBlock encoder_, decoder_;
    const RuxsRSEncodeContext_8u* enc() const {
        return static_cast<const RuxsRSEncodeContext_8u*>(encoder_.get());
    }
    const RuxsRSDecodeContext_8u* dec() const {
        return static_cast<const RuxsRSDecodeContext_8u*>(decoder_.get());
    }
};

// Throws ToolError naming the library call when status is not ruxStatusOk.
void checkStatus(RuxStatus status, const char* call);

}  // namespace ruxrs
