// Restoring data: `ruxrs decode` and `ruxrs verify` of a container, `ruxrs verify` and
// `ruxrs repair` of a recovery file. Region by region: find the region's record and
// slices (resynchronising on the slices' fingerprints where bytes were inserted or
// deleted), erase the slices that are not found, decode, and check every restored data
// slice against its hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "codec.h"
#include "files.h"

namespace ruxrs {

struct RestoreOptions {
    DecoderKind decoder = DecoderKind::BerlekampMassey;
    unsigned threads = 0;  // 0: one per processor
    bool progress = true;
    bool force = false;    // decode: replace an existing output
};

// A range of the data that could not be restored exactly.
struct BadRange {
    std::string file;  // recovery files: the file the range lies in; empty in a container
    uint64_t first = 0, last = 0;  // byte offsets, inclusive
};

struct RestoreReport {
    bool recoveryFile = false;
    int n = 0, k = 0;
    uint32_t slice = 0;
    uint64_t length = 0;           // of the data
    uint64_t regions = 0;
    uint64_t slicesDamaged = 0;    // not found where expected with their hashes
    uint64_t slicesMoved = 0;      // found at another offset
    uint64_t symbolsCorrected = 0;
    bool recordsDamaged = false;   // a header, trailer or record needed repair
    std::vector<std::string> notes;
    std::vector<BadRange> bad;     // empty: everything restored and checked
    uint64_t badBytes = 0;
    // Recovery files: the files as found.
    struct FileState {
        std::string name, path;
        uint64_t length = 0, lengthNow = 0;
        bool present = true, damaged = false, repaired = false;
        std::string backup;  // where the damaged file was kept
    };
    std::vector<FileState> files;
    bool damaged() const { return slicesDamaged > 0 || !bad.empty(); }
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

// repair false: verify only; true: rewrite every damaged file that can be restored exactly,
// keeping the damaged one as a backup.
RestoreReport restoreRecoveryFile(const std::string& recovery, bool repair,
                                  const RestoreOptions& options);

}  // namespace ruxrs
