// Reading one region of a damaged container or recovery file: its record, taken from
// whichever copy can be repaired, found by its magic when bytes moved; its slices, checked
// by their hashes at their expected offsets and looked for around them when not there;
// then decoded and every data slice checked again.
#pragma once

#include <cstdint>
#include <vector>

#include "repair/byte_source.h"
#include "format/codec.h"
#include "format/format.h"
#include "format/records.h"
#include "coding/erasure_bands.h"
#include "coding/region_codec.h"
#include "platform/worker_pool.h"

namespace ruxrs {

// A run of the data as it lies in a source: data bytes origStart ... origStart + length - 1
// are expected at curStart + (x - origStart) + shift.
struct DataSegment {
    uint64_t origStart = 0, length = 0, curStart = 0;
    int64_t shift = 0;
};

// Where the pieces of the regions are expected, and what moved them so far.
struct Placement {
    ByteSource* store = nullptr;  // records and parity slices
    ByteSource* data = nullptr;   // data slices (the same source in a container)
    int64_t storeShift = 0;       // how far the store's bytes moved, from what was found
    std::vector<DataSegment> segments;  // in data order
};

// What became of one slice of a region.
enum class SliceState : uint8_t {
    InPlace,     // its hash matched where it was expected
    Moved,       // found with its hash at another offset
    Rebuilt,     // not found; decoded, and its hash matched then
    Unrestored,  // not found, and decoding did not give it its hash
    Unchecked,   // the region's record is lost: nothing to check it against
};

// Whether a slice's bytes are now exactly the original ones (checked by its hash).
inline bool restored(SliceState s) {
    return s == SliceState::InPlace || s == SliceState::Moved || s == SliceState::Rebuilt;
}

struct RegionResult {
    Region region;
    bool recordFound = false;
    bool recordRepaired = false;
    RegionRecord record;
    uint64_t symbolsCorrected = 0;
    std::vector<SliceState> state;  // per slice, data and parity
    std::vector<uint32_t> phase;    // version 3: each slice's sector phase
    uint64_t sectorsErased = 0;     // version 3: sectors that failed their checks, erased
    uint64_t mostErased = 0;        // the most slices erased in one column: the parity it took
    // Per slice not restored: the bytes of it that may differ from the original (the sectors
    // that still fail their checks; the whole slice where there is no sector table).
    std::vector<std::vector<ByteRange>> unrestored;
    // The record lost: the hashes of the data slices as restored, which the data hash can
    // still check.
    std::vector<Hash128> dataHashes;
};

// What becomes of a region whose record is lost: decoded for errors alone (a container,
// whose data lies with its protection), or kept as read (a recovery file: a decoding that
// nothing checks could only change the files' bytes, which the data hash then checks).
enum class WithoutRecord { DecodeErrors, KeepAsRead };

class RegionReader {
public:
    RegionReader(const RegionCodec& codec, DecoderKind decoder, WorkerPool& pool, WithoutRecord lost);
    // Reads region g into buf (n slices of the region's slice size, back to back) and
    // restores it. The data's length may be unknown yet (a stream): layout then has every
    // region full, and the region is taken as full unless its record says it is the last.
    RegionResult read(const Layout& layout, uint64_t g, Placement& place,
                      std::vector<uint8_t>& buf);
    // Region g's data alone, where its protection is gone (a recovery file cut short): its
    // slices as they are, unchecked, hashed for the data hash.
    RegionResult readUnprotected(const Layout& layout, uint64_t g, Placement& place, std::vector<uint8_t>& buf);

private:
    std::vector<char> readSlices(const Layout& layout, uint64_t g, Placement& place, const RegionResult& r,
                                 uint8_t* const* slices);
    RegionDecodeResult decodeDamage(RegionResult& r, uint8_t* const* slices, const std::vector<bool>& foundNow);
    // The failing bytes of the slices not found, by their sector checks (each failing sector
    // counted in sectors).
    DamageMap damageOf(const RegionResult& r, uint8_t* const* slices, const std::vector<bool>& found,
                       uint64_t& sectors) const;
    void hashData(RegionResult& r, const std::vector<uint8_t>& buf);
    // The slices not found whose sectors mostly pass their checks where expected: damaged in
    // place rather than moved, they are not looked for elsewhere.
    std::vector<bool> damagedInPlace(const RegionResult& r, uint8_t* const* slices,
                                     const std::vector<bool>& found) const;
    void findMissing(const Layout& layout, uint64_t g, Placement& place, RegionResult& r,
                    std::vector<uint8_t>& buf, std::vector<bool>& found);
    void checkSlices(RegionResult& r, uint8_t* const* slices, const std::vector<char>& found,
                     const std::vector<bool>& foundNow, const RegionDecodeResult& dec);
    bool findRecord(const Layout& layout, uint64_t g, Placement& place, RegionResult& r);
    bool findMovedRecord(const Layout& layout, uint64_t g, Placement& place, RegionResult& r);
    bool middleBlockIntact(const Layout& layout, uint64_t g, Placement& place);
    void readData(Placement& place, uint8_t* dst, uint64_t x, size_t len);
    uint64_t dataExpected(const Placement& place, uint64_t x) const;
    // The slices not found where expected, looked for around the region; found ones are
    // copied into buf and marked in found, and the shifts learnt from them kept in place.
    void search(const Layout& layout, uint64_t g, Placement& place, RegionResult& r,
                std::vector<uint8_t>& buf, std::vector<bool>& found);
    // Slices looked for: their positions in the region and the offsets they were expected at.
    struct Wanted {
        std::vector<int> which;
        std::vector<int64_t> expected;
    };
    std::vector<int64_t> lookFor(ByteSource& src, int64_t from, int64_t to, const Wanted& w,
                                 const RegionResult& r, std::vector<uint8_t>& buf, std::vector<bool>& found);
    void searchData(Placement& place, const RegionResult& r, std::vector<uint8_t>& buf,
                    std::vector<bool>& found, const std::vector<bool>& before);
    void searchParity(const Layout& layout, uint64_t g, Placement& place, const RegionResult& r,
                      std::vector<uint8_t>& buf, std::vector<bool>& found, const std::vector<bool>& before);

    const RegionCodec& codec_;
    DecoderKind decoder_;
    WorkerPool& pool_;
    WithoutRecord lost_;
    std::vector<uint8_t> recordA_;  // the first copy of the record being read, kept between regions
};

// Bytes searched on either side of a region's expected extent for moved pieces.
inline constexpr uint64_t kSearchMargin = 4u << 20;

}  // namespace ruxrs
