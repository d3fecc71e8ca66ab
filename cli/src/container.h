// The container format (cli/FORMAT.md): a protected header, interleaved blocks of
// codewords, a protected trailer. This file holds its constants, the layout arithmetic and
// the header and trailer records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "codec.h"

namespace ruxrs {

inline constexpr std::array<uint8_t, 8> kMagic = {0x89, 'R', 'U', 'X', 'R', 'S', 0x0D, 0x0A};
inline constexpr uint8_t kFormatVersion = 1;

// The header and the trailer are each one RS(128, 32) codeword over GF(2^8) with the field
// polynomial 0x11D and root element 2, whose 32 message bytes are a record. This code is
// the same in every format version, so that any version's header can be read.
inline constexpr int kRecordSize = 32;
inline constexpr int kHeaderSize = 128;
inline constexpr uint16_t kHeaderFieldPoly = 0x11D;
inline constexpr uint8_t kHeaderRoot = 2;

// Defaults of the data code.
inline constexpr int kDefaultN = 255;
inline constexpr int kDefaultK = 223;
inline constexpr uint32_t kDefaultDepth = 1024;
inline constexpr uint32_t kMaxDepth = 65536;

enum class RecordKind : uint8_t { Header = 1, Trailer = 2 };

struct CodeParams {
    int n = kDefaultN;
    int k = kDefaultK;
    uint32_t depth = kDefaultDepth;  // codewords interleaved in a full block
    uint16_t fieldPoly = kHeaderFieldPoly;
    uint8_t root = kHeaderRoot;

    bool operator==(const CodeParams&) const = default;
    // Longest run of damaged bytes a full block still repairs: (n - k) / 2 * depth.
    uint64_t burstReach() const {
        return static_cast<uint64_t>((n - k) / 2) * depth;
    }
};

struct Record {
    uint8_t version = kFormatVersion;
    RecordKind kind = RecordKind::Header;
    bool lengthKnown = true;
    CodeParams params;
    uint64_t length = 0;  // bytes of the original
};

// Where every byte of a container lies, given the code and the original length.
class Layout {
public:
    Layout(const CodeParams& p, uint64_t length);

    uint64_t length() const { return length_; }
    uint64_t blockCount() const { return blocks_; }
    uint64_t dataPerFullBlock() const { return fullData_; }
    // Codewords in block b: depth for every block but the last, which has just enough
    // to hold its data, ceil(data / k).
    uint32_t depthOf(uint64_t b) const;
    uint64_t blockBytes(uint64_t b) const { return static_cast<uint64_t>(depthOf(b)) * n_; }
    uint64_t dataOffsetOf(uint64_t b) const { return b * fullData_; }
    uint64_t dataBytesOf(uint64_t b) const;
    uint64_t containerBytes() const;

private:
    uint64_t n_, k_, depth_, length_, fullData_, blocks_;
};

// The fixed code of the header and the trailer.
class RecordCode {
public:
    RecordCode();
    std::array<uint8_t, kHeaderSize> encode(const Record& r) const;

    enum class Outcome { Ok, Unrepairable, Unsupported, Invalid };
    struct Decoded {
        Outcome outcome = Outcome::Unrepairable;
        Record record;
        int corrected = 0;    // bytes of the header repaired
        std::string problem;  // for Unsupported and Invalid
    };
    Decoded decode(const uint8_t* bytes) const;

private:
    Field field_;
    Code code_;
};

// Fields that a valid record must satisfy; empty when they do.
std::string paramsProblem(const CodeParams& p);

}  // namespace ruxrs
