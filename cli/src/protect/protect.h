// Protecting data: `ruxrs encode` (a container holding the file) and `ruxrs create` (a
// recovery file beside the files). Both cut the data into regions, hash their slices and
// compute their parity slices, region after region, the reading of the next region
// overlapping the coding of this one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"
#include "protect/file_list.h"

namespace ruxrs {

struct ProtectOptions {
    int n = 255, k = 223;
    uint32_t slice = 0;    // the full slice size (-s); 0: chosen from the data's size
    uint64_t memoryLimit = kDefaultMemoryLimit;  // bytes the regions in flight may take (-m)
    unsigned threads = 0;  // 0: one per processor
    bool progress = true;
    bool force = false;    // replace an existing output
    bool recursive = false;  // create: directories named give the files of their trees
    int volumes = 0;       // create: the recovery data split into this many volumes (0, 1: not split)
    uint64_t volumeSize = 0;  // create: or into the fewest volumes of at most this many bytes each
};

// A protect keeps three regions in flight (one read, one coded, one written), each of n
// slices of the full size: the bytes that takes.
uint64_t protectMemory(int n, uint32_t slice);
// The largest full slice whose regions in flight fit in memoryLimit (at most kMaxSlice; 0
// when not even slices of one byte do).
uint32_t largestSliceWithin(uint64_t memoryLimit, int n);
// The full slice size for data of length bytes (kMaxStreamLength: a stream of unknown
// length): the one given, or none larger than the data needs; else chosen from the length
// as large as the memory limit lets it be.
uint32_t sliceFor(const ProtectOptions& o, uint64_t length);

struct ProtectSummary {
    uint64_t dataBytes = 0;    // bytes protected
    uint64_t outputBytes = 0;  // bytes written
    uint64_t regions = 0;
    uint32_t slice = 0;        // full slice size
    std::vector<SetFile> files;  // create: the files protected, by their names in the set
    std::vector<std::string> outputs;  // create: the recovery file, or its volumes
};

// input "-": standard input; output "-": standard output.
ProtectSummary encodeContainer(const std::string& input, const std::string& output,
                               const ProtectOptions& options);

// Writes the recovery file recovery (or, with options.volumes, its volumes, named by
// volumeName) for the files named, which must lie in its directory
// or below (directories: with options.recursive, their trees; protect/file_list.h).
ProtectSummary createRecoveryFile(const std::vector<std::string>& names,
                                  const std::string& recovery, const ProtectOptions& options);

}  // namespace ruxrs
