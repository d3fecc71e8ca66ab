// Restoring data: `ruxrs decode` and `ruxrs verify` of a container, `ruxrs verify` and
// `ruxrs repair` of a recovery file. Region by region: find the region's record and
// slices (resynchronising on the slices' fingerprints where bytes were inserted or
// deleted), erase the slices that are not found, decode, and check every restored data
// slice against its hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repair/byte_source.h"
#include "format/codec.h"
#include "platform/files.h"
#include "repair/region_reader.h"
#include "format/slice_hash.h"

namespace ruxrs {

struct RestoreOptions {
    DecoderKind decoder = DecoderKind::BerlekampMassey;
    uint64_t memoryLimit = kDefaultMemoryLimit;  // bytes the regions in flight may take (-m)
    unsigned threads = 0;  // 0: one per processor
    bool progress = true;
    bool force = false;    // decode: replace an existing output
    bool keepBackup = true;  // repair: keep each damaged file as FILE.1 (or .2, ...)
    // verify, repair: files to look in for the recovery file's files that are not found
    // under their names (repair/file_search.h)
    std::vector<std::string> extraFiles{};
};

// A restore keeps two regions in flight (one read and decoded, the one before written or
// checked), each of n slices of the full size, beside the window searched for moved slices
// (a region and kSearchMargin on either side): the bytes that takes with inFlight regions.
uint64_t restoreMemory(int n, uint32_t slice, unsigned inFlight);
// The regions in flight that fit in memoryLimit: 2, 1 (no overlap of reading and writing),
// or 0 when not even one does.
unsigned restoreRegionsInFlight(uint64_t memoryLimit, int n, uint32_t slice);

// A range of the data that could not be restored exactly.
struct BadRange {
    std::string file;  // recovery files: the file the range lies in; empty in a container
    uint64_t first = 0, last = 0;  // byte offsets, inclusive
};

// Data slices that were not intact where expected, by what became of them: where the
// damage lies (a range within one region and one file, of one state).
struct DamagedRange {
    std::string file;  // as in BadRange
    uint64_t first = 0, last = 0;
    uint64_t region = 0;
    SliceState state = SliceState::InPlace;
};

// What one damaged region cost: its slices not intact where expected, data and parity, and
// the parity slices the rebuild took (one per slice not found) of the n - k it has.
struct RegionDamage {
    uint64_t index = 0, dataOffset = 0, dataBytes = 0;
    bool recordFound = true, recordRepaired = false;
    uint64_t dataMoved = 0, dataRebuilt = 0, dataUnrestored = 0;
    uint64_t parityMoved = 0, parityRebuilt = 0, parityUnrestored = 0;
    uint64_t unchecked = 0;  // the record lost: slices decoded as errors only
    uint64_t erased = 0;     // slices not found
    uint64_t sectorsErased = 0;  // of those, the sectors that failed their checks (version 3)
    uint64_t parityUsed = 0;     // the most slices erased in one column: the parity it took
    uint64_t symbolsCorrected = 0;
};

// The slices of the regions read, each counted once by what became of it, so that every
// message made from these counts agrees with every other.
struct SliceCounts {
    uint64_t total = 0;
    uint64_t moved = 0, rebuilt = 0, unrestored = 0;  // the damaged ones
    uint64_t unchecked = 0;  // in regions whose record is lost
    uint64_t sectorsErased = 0;  // sectors of the slices not found that failed their checks
    uint64_t damaged() const { return moved + rebuilt + unrestored; }
};

// Everything a restore found: the one record that the report, the exit status and the
// decision to replace a file are all made from.
struct RestoreReport {
    bool recoveryFile = false;
    int n = 0, k = 0;
    uint32_t slice = 0;
    uint64_t length = 0;           // of the data
    uint64_t regions = 0;
    uint64_t regionsWithoutRecord = 0;
    SliceCounts slices;
    uint64_t symbolsCorrected = 0;  // in the regions whose record was found: checked
    uint64_t symbolsUnchecked = 0;  // changed by decoding regions whose record is lost
    uint64_t recordsDamaged = 0;   // headers, trailers and records repaired or lost
    bool dataHashWrong = false;    // the regions' records are not the data's own
    std::vector<std::string> notes;
    std::vector<BadRange> bad;     // empty: everything restored and checked
    // Where the damage lies: the data slices not intact where expected, and the regions
    // with any damage, in order.
    std::vector<DamagedRange> damage;
    std::vector<RegionDamage> regionDamage;
    uint64_t badBytes = 0;
    // Recovery files: the files as found.
    struct FileState {
        std::string name, path;
        uint64_t length = 0, lengthNow = 0;
        bool present = true, damaged = false, repaired = false;
        // The file's data slices, and how many of them were found with their hashes. A
        // file of another length that matches almost none is not the file recorded.
        uint64_t slices = 0, slicesFound = 0;
        bool another = false;
        // Found by its content in another file (repair/file_search.h): that file's name,
        // relative to the recovery file's directory when it lies in it, as given when not.
        // The data was read from it; a repair writes the file under its own name.
        std::string foundAs;
        std::string backup;  // where the damaged file was kept
    };
    std::vector<FileState> files;
    // A recovery file split into volumes: each volume, found beside the one named or not (a
    // volume missing, or of another set, gives its parity slices as erasures).
    struct VolumeState {
        std::string name, path;
        int index = 0;  // from 0
        bool present = false;
        // Found where its name says, with its header and every copy of it lost: its parity
        // slices read at the offsets the set's layout gives this volume, nothing else.
        bool headerLost = false;
        std::string problem;  // why it was not used, when it was found
    };
    std::vector<VolumeState> volumes;
    Hash128 dataHash{};            // as recorded
    bool damaged() const {
        return slices.damaged() > 0 || slices.unchecked > 0 || symbolsCorrected > 0 || symbolsUnchecked > 0 ||
               !bad.empty() ||
               recordsDamaged > 0 || dataHashWrong;
    }
    bool exact() const { return bad.empty(); }
};

// output null: verify only.
RestoreReport decodeContainer(const std::string& input, const std::string* output,
                              const RestoreOptions& options);

// The same on a container already open (name: as messages show it); out null: verify
// only. Throws ToolError on what is not a readable container.
RestoreReport restoreContainer(ByteSource& source, const std::string& name, Output* out,
                               const RestoreOptions& options);

// The file at path is a recovery file (rather than a container), by its header or trailer.
bool isRecoveryFile(const std::string& path);

// The file a verify or repair of the recovery file at path reads: path itself, or when no
// file of that name exists and it was split into volumes, its first volume found beside it;
// a volume that is not there, another volume of its split beside it.
std::string recoveryFileOrVolume(const std::string& path);

// Checks the files of a recovery file, writing nothing.
RestoreReport verifyRecoveryFile(const std::string& recovery, const RestoreOptions& options);
// Checks them and rewrites every damaged file that can be restored exactly, keeping the
// damaged one as a backup. A write error leaves every file not yet replaced as it was, and
// says so.
RestoreReport repairRecoveryFile(const std::string& recovery, const RestoreOptions& options);

}  // namespace ruxrs
