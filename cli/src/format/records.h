// The format's protected records (cli/FORMAT.md "Protected records"): the header and the
// trailer, one RS(255, 127) codeword each; the region and set records, payloads held in
// interleaved RS(255, 223) codewords. Encoding gives the bytes as stored; decoding repairs
// what the codes can and validates every field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/format.h"
#include "format/slice_hash.h"

namespace ruxrs {

enum class RecordOutcome {
    Ok,            // repaired if need be, every field valid
    Unrepairable,  // damaged beyond the code's reach, or not this kind of record
    Unsupported,   // magic right, format version neither 2 nor 3
    Invalid,       // a field out of range (problem says which)
};

enum class HeaderKind : uint8_t { Header = 1, Trailer = 2 };

struct HeaderRecord {
    uint8_t version = kFormatVersion;
    HeaderKind kind = HeaderKind::Header;
    bool lengthKnown = true;     // flag bit 0: length and data hash recorded
    bool recoveryFile = false;   // flag bit 1
    int n = kDefaultN, k = kDefaultK;
    uint32_t fullSlice = 1;
    uint64_t length = 0;
    Hash128 dataHash{};
    uint32_t setPayload = 0;     // recovery files: the set record's payload bytes
    // Recovery files split into volumes: their count (0: not split) and this one's index.
    int volumes = 0, volume = 0;
    // A recovery file or volume whose every region holds a third copy of the header and its
    // record (and of the set record) in a middle block between its parity slices (byte 19, bit 0).
    bool middleCopies = false;
    bool operator==(const HeaderRecord&) const = default;
};

// The copies of a record as read, the first one first; null for a copy not read.
using CopyList = std::vector<const uint8_t*>;

// What a decode gives; record holds the fields only when outcome is Ok.
template <typename R>
struct Decoded {
    RecordOutcome outcome = RecordOutcome::Unrepairable;
    R record{};
    int corrected = 0;    // bytes repaired
    std::string problem;  // for Unsupported and Invalid
};

std::array<uint8_t, kHeaderBytes> encodeHeader(const HeaderRecord& r);
Decoded<HeaderRecord> decodeHeader(const uint8_t* bytes);  // kHeaderBytes bytes

struct RegionRecord {
    uint8_t version = kFormatVersion;
    uint32_t index = 0;
    bool last = false;
    int n = kDefaultN;
    uint64_t dataOffset = 0;
    uint32_t slice = 1;
    uint32_t dataBytes = 1;
    uint64_t length = 0;          // the data's length; last region only, else 0
    std::vector<SliceId> slices;  // n entries
    // Version 3: the check of every sector of every slice, sectorsPerSlice per slice, slice
    // after slice (sectorCheck); 0 for sectors past a slice's stored bytes. Empty in version 2.
    uint32_t sectorsPerSlice = 0;
    std::vector<uint32_t> sectors;
    bool operator==(const RegionRecord&) const = default;
    RecordShape shape(uint32_t fullSlice) const { return {version, n, fullSlice}; }
};

// storedRecordBytes(regionRecordPayload(shape), version) bytes; a version 3 record's table must hold
// n * sectorsOf(fullSlice) checks.
std::vector<uint8_t> encodeRegionRecord(const RegionRecord& r, uint32_t fullSlice);
// bytes: storedRecordBytes(regionRecordPayload(shape), version) bytes of one copy; second:
// the other copy, or null. With two copies each codeword is taken from whichever copy
// repairs it (version 3: each symbol from a copy whose chunk passes its check, the others
// erased).
// shape is the header's; a record of another n or version is invalid.
Decoded<RegionRecord> decodeRegionRecord(const uint8_t* bytes, const uint8_t* second, const RecordShape& shape);
// The same from any number of copies, each symbol from the first copy that vouches for it.
Decoded<RegionRecord> decodeRegionRecord(const CopyList& copies, const RecordShape& shape);

// Set record sizes: the fixed part, each file's fixed part (length and name length), and
// the payloads from one file of a one-byte name to the most files of the longest names.
inline constexpr uint32_t kSetRecordFixed = 24;
inline constexpr uint32_t kSetEntryFixed = 10;
inline constexpr uint32_t kMinSetPayload = kSetRecordFixed + kSetEntryFixed + 1;
inline constexpr uint32_t kMaxSetPayload =
    kSetRecordFixed + kMaxFiles * (kSetEntryFixed + static_cast<uint32_t>(kMaxNameBytes));

struct SetFile {
    std::string name;  // relative to the recovery file's directory, "/"-separated
    uint64_t length = 0;
    bool operator==(const SetFile&) const = default;
};
struct SetRecord {
    std::vector<SetFile> files;
    bool operator==(const SetRecord&) const = default;
    uint64_t totalLength() const;
};

uint32_t setRecordPayload(const SetRecord& r);
// Throws ToolError for a record the format cannot hold (no files, too many, a name of
// 0 or more than kMaxNameBytes bytes).
// storedRecordBytes(payload, version) bytes.
std::vector<uint8_t> encodeSetRecord(const SetRecord& r, uint8_t version = kFormatVersion);
// payload: the header's P_set; the record must parse to exactly that many bytes. version:
// the header's.
Decoded<SetRecord> decodeSetRecord(const uint8_t* bytes, const uint8_t* second,
                                   uint32_t payload, uint8_t version = kFormatVersion);
Decoded<SetRecord> decodeSetRecord(const CopyList& copies, uint32_t payload, uint8_t version = kFormatVersion);

// Empty when name is a safe relative name (see FORMAT.md), else why it is not.
std::string unsafeNameProblem(const std::string& name);

}  // namespace ruxrs
