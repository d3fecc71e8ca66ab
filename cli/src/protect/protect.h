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
    unsigned threads = 0;  // 0: one per processor
    bool progress = true;
    bool force = false;    // replace an existing output
    bool recursive = false;  // create: directories named give the files of their trees
};

struct ProtectSummary {
    uint64_t dataBytes = 0;    // bytes protected
    uint64_t outputBytes = 0;  // bytes written
    uint64_t regions = 0;
    uint32_t slice = 0;        // full slice size
    std::vector<SetFile> files;  // create: the files protected, by their names in the set
};

// input "-": standard input; output "-": standard output.
ProtectSummary encodeContainer(const std::string& input, const std::string& output,
                               const ProtectOptions& options);

// Writes the recovery file recovery for the files named, which must lie in its directory
// or below (directories: with options.recursive, their trees; protect/file_list.h).
ProtectSummary createRecoveryFile(const std::vector<std::string>& names,
                                  const std::string& recovery, const ProtectOptions& options);

}  // namespace ruxrs
