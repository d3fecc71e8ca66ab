// The recovery format (cli/FORMAT.md): its constants and the arithmetic of its layout, where
// every region, slice and record of a container or a recovery file lies. Pure functions of
// the header's fields; nothing here reads or writes a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruxrs {

// The version written; version 2 is still read (FORMAT.md "Version 2").
inline constexpr uint8_t kFormatVersion = 3;
inline constexpr uint8_t kOldestVersion = 2;
inline constexpr std::array<uint8_t, 8> kHeaderMagic = {0x89, 'R', 'U', 'X', 'R', 'S', 0x0D, 0x0A};
inline constexpr std::array<uint8_t, 8> kRegionMagic = {0x89, 'R', 'U', 'X', 'R', 'G', 0x0D, 0x0A};
inline constexpr std::array<uint8_t, 8> kSetMagic = {0x89, 'R', 'U', 'X', 'S', 'T', 0x0D, 0x0A};

// Every code of the format is over GF(2^8) with this polynomial and root element.
inline constexpr uint16_t kFieldPoly = 0x11D;
inline constexpr uint8_t kRoot = 2;

// Header and trailer: one RS(255, 127) codeword each.
inline constexpr int kHeaderRecordBytes = 127;
inline constexpr int kHeaderBytes = 255;
// Region and set records: interleaved RS(255, 223) codewords.
inline constexpr int kRecordN = 255;
inline constexpr int kRecordK = 223;

inline constexpr int kDefaultN = 255;
inline constexpr int kDefaultK = 223;
inline constexpr uint32_t kMaxSlice = 65536;
// What the tool's region buffers may take unless told otherwise (-m/--memory-limit).
inline constexpr uint64_t kDefaultMemoryLimit = uint64_t{64} << 20;
// A length no stream reaches, for the layout of a stream whose length comes at its end.
inline constexpr uint64_t kMaxStreamLength = uint64_t{1} << 62;
inline constexpr int kHashBytes = 16;
inline constexpr int kSliceEntryBytes = kHashBytes + 4;  // hash, then fingerprint
inline constexpr int kRegionRecordFixed = 48;
// Version 3: every slice is checked sector by sector, kSectorBytes each, by a 4-byte check.
inline constexpr uint32_t kSectorBytes = 512;
inline constexpr int kSectorCheckBytes = 4;
inline constexpr uint32_t kMaxFiles = 65536;
inline constexpr int kMaxNameBytes = 4096;

// Bytes of a record of payload bytes once protected: 255 per started 223.
inline uint64_t protectedBytes(uint64_t payload) {
    return (payload + kRecordK - 1) / kRecordK * kRecordN;
}
// Version 3 stores the protected bytes of a record in chunks of kChunkBytes, each the next
// kChunkData of them (the last zero-padded) and a 4-byte check of those, so that a reader
// knows which bytes of each copy are damaged.
inline constexpr uint32_t kChunkBytes = 128;
inline constexpr uint32_t kChunkData = kChunkBytes - 4;
inline uint64_t storedRecordBytes(uint64_t payload, uint8_t version) {
    const uint64_t bytes = protectedBytes(payload);
    return version >= 3 ? (bytes + kChunkData - 1) / kChunkData * kChunkBytes : bytes;
}
// Version 3 checks a slice in sectors aligned on the offsets of the file it lies in: a slice
// whose byte 0 lies at an offset of phase (mod 512) there has its sector boundaries at its
// bytes 512 m - phase. Sectors of a slice of stored bytes, and the table entries per slice
// for slices of up to s bytes at any phase.
inline uint32_t sectorsOf(uint32_t stored, uint32_t phase) {
    return (stored + phase + kSectorBytes - 1) / kSectorBytes;
}
inline uint32_t sectorEntries(uint32_t s) { return (s + kSectorBytes - 1) / kSectorBytes + 1; }
// Sector m of a slice: its first byte, and its bytes, of stored.
inline uint32_t sectorStart(uint32_t m, uint32_t phase) { return m == 0 ? 0 : m * kSectorBytes - phase; }
inline uint32_t sectorLength(uint32_t m, uint32_t phase, uint32_t stored) {
    const uint32_t end = (m + 1) * kSectorBytes - phase;
    return (end < stored ? end : stored) - sectorStart(m, phase);
}
// What sizes a region record: the version, n, and (version 3) the header's full slice size,
// which sizes the table of sector checks in every region's record alike.
struct RecordShape {
    uint8_t version = kFormatVersion;
    int n = kDefaultN;
    uint32_t fullSlice = 1;
    uint32_t sectorsPerSlice() const { return version >= 3 ? sectorEntries(fullSlice) : 0; }
};
inline uint32_t regionRecordPayload(const RecordShape& r) {
    const auto n = static_cast<uint64_t>(r.n);
    return static_cast<uint32_t>(uint64_t{kRegionRecordFixed} + uint64_t{kSliceEntryBytes} * n +
                                 uint64_t{kSectorCheckBytes} * n * r.sectorsPerSlice());
}

// The rotation r of slices of s bytes: the symbol at position i of codeword c is byte
// (c + (i*r) mod s) mod s of slice i.
uint32_t rotationStep(uint32_t s);
inline uint32_t rotationOf(uint32_t s, uint32_t step, int i) {
    return static_cast<uint32_t>((static_cast<uint64_t>(i) * step) % s);
}

// The full slice size ruxrs picks for data of a known length: regions of about equal size,
// slices of at most largest (at most kMaxSlice) bytes.
uint32_t chooseSlice(uint64_t length, int k, uint32_t largest = kMaxSlice);

// The smallest k that gives at least percent % of parity with n = 255 (percent 1 ... 100).
int kForPercent(int percent);

// One region of the data.
struct Region {
    uint64_t index = 0;
    uint64_t dataOffset = 0;  // of its first byte in the data
    uint32_t slice = 0;       // s
    uint32_t dataBytes = 0;   // L_region
    bool last = false;
    // Bytes of data slice i actually stored (fewer than s at the region's end, or none).
    uint32_t storedBytes(int i) const;
};

// A recovery file split into volumes: each holds the parity slices j with j mod count ==
// index of every region, and everything else a recovery file holds. count 0 or 1: not
// split; index kAllVolumes: the volumes merged, every parity slice where a file that is not
// split holds it (each still at the sector phase of the volume it is stored in).
inline constexpr int kAllVolumes = -1;
struct VolumeShare {
    int count = 0, index = 0;
    bool split() const { return count > 1; }
    bool holds(int j) const { return !split() || index == kAllVolumes || j % count == index; }
};

// The name of volume index (from 0) of count of the recovery file recovery: SET.rux gives
// SET.vol1-of-4.rux ... SET.vol4-of-4.rux; a name not ending in .rux gets .vol1-of-4 ... added.
std::string volumeName(const std::string& recovery, int index, int count);
// The recovery file's name that volume index of count at path was named after, or "" when
// path does not end as volumeName makes it (a volume renamed).
std::string volumeBase(const std::string& path, int index, int count);
// Whether fileName (a name without directory) is one volumeName gives for recovery, and
// then which (index from 0, and count).
bool isVolumeName(const std::string& recovery, const std::string& fileName, int& index, int& count);

// Where a recovery file keeps the copies of its records: before and after each region's
// parity slices only, or also a third copy of the header and the region's record in a block
// between the region's parity slices, the middle region's block (or every block) holding the
// set record's middle copy too (version 3 recovery files and volumes; the header's byte 19).
// A volume's block lies among the parity slices it holds, before its slot parityHeld() / 2.
enum class RecordSpread : uint8_t { RegionEnds, AlsoMiddle };

// Where everything lies, given the code, the full slice size, the data's length,
// whether it is a container (data inside) or a recovery file (set record of setPayload
// bytes, no data), and the format version.
class Layout {
public:
    Layout(int n, int k, uint32_t fullSlice, uint64_t length, bool container,
           uint32_t setPayload, uint8_t version = kFormatVersion, VolumeShare share = {},
           RecordSpread spread = RecordSpread::RegionEnds);

    int n() const { return n_; }
    int k() const { return k_; }
    uint32_t fullSlice() const { return fullSlice_; }
    uint64_t length() const { return length_; }
    bool container() const { return container_; }
    uint64_t regionCount() const { return regions_; }
    Region region(uint64_t g) const;
    // Version 3: the phase of every slice of region r (n entries): where its byte 0 lies in
    // its file, mod 512 (the container; or the data, for a recovery file's data slices).
    std::vector<uint32_t> sectorPhases(const Region& r) const;
    uint8_t version() const { return version_; }
    const VolumeShare& share() const { return share_; }
    // The parity slices of each region stored in this file (all of them unless a volume).
    int parityHeld() const;
    // The layout of volume index of the same split (this one's for kAllVolumes).
    Layout volume(int index) const;
    RecordShape recordShape() const { return {version_, n_, fullSlice_}; }
    uint64_t regionRecordBytes() const { return recordBytes_; }
    uint64_t setRecordBytes() const { return setBytes_; }
    uint32_t setPayload() const { return setPayload_; }
    // Copies of the set record (recovery files) and of the header in each region.
    // (With the middle blocks and a set record of at most a quarter of a region record's
    // bytes, 2 + G: one in each middle block.)
    int setCopies() const;
    uint64_t headerCopyBytes() const { return version_ >= 3 ? kHeaderBytes : 0; }
    // Version 3 recovery files: the middle copy of the set record lies before this region,
    // or, with the middle blocks, within its block.
    uint64_t middleSetBefore() const { return regions_ / 2; }
    // The middle blocks: in each region, before its parity slot middleSlot(), a header copy |
    // the region record's copy 2 [| the set record, in region middleSetBefore() or in every
    // block when it is small]; 0 bytes when there are none.
    bool middleCopies() const { return middle_; }
    uint64_t middleBlockBytes(uint64_t g) const {
        return middle_ ? headerCopyBytes() + recordBytes_ + (middleHoldsSet(g) ? setBytes_ : 0) : 0;
    }
    bool middleHoldsSet(uint64_t g) const { return setInEveryBlock_ || (middle_ && g == middleSetBefore()); }
    int middleSlot() const { return parityHeld() / 2; }
    // Copies of each region's record: 2, or 3 with the middle blocks.
    int recordCopies() const { return middle_ ? 3 : 2; }

    // Offsets in the container or recovery file.
    uint64_t regionStart(uint64_t g) const;
    uint64_t regionBytes(uint64_t g) const;             // the whole region as stored
    uint64_t dataStart(uint64_t g) const;                // container only
    uint64_t recordStart(uint64_t g, int copy) const;    // copy 0 ... recordCopies() - 1
    uint64_t headerCopyStart(uint64_t g, int copy) const;  // version 3: before each record
    uint64_t paritySliceStart(uint64_t g, int j) const;  // parity slice j = slice k + j, held here
    // The same for slices of s bytes (a stream's last region, whose size its record gives).
    uint64_t parityOffset(uint64_t g, int j, uint32_t s) const;
    uint64_t setRecordStart(int copy) const;             // recovery files only, 0 ... setCopies() - 1
    uint64_t trailerStart() const;
    uint64_t totalBytes() const { return trailerStart() + kHeaderBytes; }

private:
    int n_, k_;
    uint32_t fullSlice_;
    uint64_t length_;
    bool container_;
    uint8_t version_;
    VolumeShare share_;
    uint32_t setPayload_;
    uint64_t setBytes_, recordBytes_, regions_, fullRegionData_;
    bool middle_ = false, setInEveryBlock_ = false;

    // The bytes of region g's middle block that lie before its parity slot slot.
    uint64_t middleBefore(uint64_t g, int slot) const { return slot >= middleSlot() ? middleBlockBytes(g) : 0; }
    uint64_t plainRegionBytes(uint64_t g) const;  // without the middle block

};

}  // namespace ruxrs
