// What decode, verify and repair share: the description of a container or recovery file
// from its header and trailer, the tallies and ranges of a restore's report, and the data
// hash's verdict. Used inside repair/ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"
#include "platform/errors.h"
#include "repair/byte_source.h"
#include "repair/region_reader.h"
#include "repair/restore.h"

namespace ruxrs {

constexpr uint64_t kRecordScan = 1u << 20;  // bytes searched for a lost header or trailer

struct Description {
    HeaderRecord header;
    uint64_t recordsDamaged = 0;  // of the header and the trailer: repaired or lost
    std::vector<std::string> notes;
};

// What describe throws when no header, trailer or header copy is left at all (as against
// one of another version, or out of range).
class HeaderLost : public ToolError {
public:
    using ToolError::ToolError;
};

// The description of a container or recovery file, from the first of its header and trailer
// that can be repaired and gives the length; HeaderLost when none is left, another
// ToolError when the one left cannot be read.
Description describe(ByteSource& src, const std::string& name);

// Adds the data bytes [first, first + count) to the report's bad ranges, merging with the
// previous range when they touch.
void addBad(std::vector<BadRange>& bad, const std::string& file, uint64_t first, uint64_t count);

// Adds a data slice's bytes that were not intact where expected to the damage, merged with
// the previous range of the same file, region and state when they touch.
void addDamage(std::vector<DamagedRange>& damage, const std::string& file, uint64_t first, uint64_t count,
               uint64_t region, SliceState st);

// Counts what a region's reading found, and feeds its data slices' recorded hashes to the
// data hash.
void tally(RestoreReport& report, DataHasher& hashes, const RegionResult& r, int k);

// What the data hash says of the data read: the hashes of the regions' records, and of the
// data as restored where a record is lost, against the one the header recorded. Regions
// spliced in from other data of the same shape pass their own checks, and only this tells;
// the data of regions whose record is lost is checked by nothing else. Without every region
// there is nothing to add up.
enum class HashVerdict { Unknown, Matches, Wrong };
HashVerdict checkDataHash(RestoreReport& report, const HeaderRecord& h, const DataHasher& hashes, uint64_t regions);

// Sorts ranges by file, in the order given, then offset, merging those that touch.
void sortBad(std::vector<BadRange>& bad, const std::vector<std::string>& order);

// The bytes of the report's bad ranges, into badBytes.
void countBadBytes(RestoreReport& report);

// The worker threads of a restore: -j, or one per processor.
unsigned workersFor(const RestoreOptions& o);

// The regions in flight for a file of RS(n, k) with slices of slice bytes, or a ToolError
// naming the memory limit it needs.
unsigned inFlightFor(const RestoreOptions& o, const std::string& name, int n, int k, uint32_t slice);

}  // namespace ruxrs
