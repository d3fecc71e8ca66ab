// Finding a protected file again by its content, when its name no longer holds it (renamed,
// moved, or another file put in its place): a few of its data slices, spread over it, are
// looked for by their hashes in other files, the way moved slices are found in a damaged
// container (repair/resync.h): first where the slice lies in the file, then by its rolling
// fingerprint in a window around that place.
//
// Cost: for each file looked for and each file looked in, at most kProbesPerFile reads of
// a slice and kProbeMargin bytes on either side of it, one such window in memory at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "format/format.h"
#include "format/slice_hash.h"
#include "repair/region_reader.h"

namespace ruxrs {

inline constexpr size_t kProbesPerFile = 8;
inline constexpr uint64_t kProbeMargin = 256u << 10;

// A data slice a file is recognised by. A slice may hold the ends of neighbouring files too.
struct Probe {
    uint64_t dataOffset = 0;  // of the slice in the data
    uint32_t bytes = 0;       // its stored bytes
    uint32_t slice = 0;       // the slice size of its region
    bool known = false;       // its id read from its region's record
    SliceId id{};
};

// The probes of every file of a set: chosen from the layout before the regions are read,
// their ids taken from each region's record as the region is read.
class FileProbes {
public:
    // The files lie at starts[f], lengths[f] bytes long, in the data.
    FileProbes(const Layout& layout, const std::vector<uint64_t>& starts, const std::vector<uint64_t>& lengths);
    void note(const RegionResult& r);
    const std::vector<Probe>& of(size_t file) const { return probes_[file]; }

private:
    std::vector<std::vector<Probe>> probes_;
    // Every probe's data offset, sorted, with its file and its place among the file's probes.
    struct Entry {
        uint64_t dataOffset;
        size_t file, index;
    };
    std::vector<Entry> byOffset_;
};

// A file looked for: where it lies in the data, and its probes.
struct SoughtFile {
    uint64_t start = 0, length = 0;
    const std::vector<Probe>* probes = nullptr;
};

// Reads count bytes of the data from data offset x as the other files hold them now
// (zeros where they do not), for the probes that hold the ends of neighbouring files.
using NeighbourReader = std::function<void(uint8_t* dst, uint64_t x, size_t count)>;

// How many of the sought file's known probes the file at path holds, and how many are known.
struct ProbeMatch {
    size_t matched = 0, known = 0;
    bool convincing() const { return matched > 0 && 2 * matched > known; }
};
ProbeMatch matchProbes(const SoughtFile& sought, const std::string& path, const NeighbourReader& around);

// For each sought file, the candidate (index into candidates) that holds more than half of
// its known probes, the most of any; -1 for none. Each candidate goes to one file at most.
std::vector<int> findFilesByContent(const std::vector<SoughtFile>& sought, const std::vector<std::string>& candidates,
                                    const NeighbourReader& around);

// Where files are looked for, in this order: files named on the command line, files of the
// set, and the regular files of directories; each file once, never one of exclude nor a
// temporary file of the tool's.
struct CandidateSources {
    std::vector<std::string> extra, setFiles, directories, exclude;
};
std::vector<std::string> candidateFiles(const CandidateSources& from);

// A file's name as reports give it: relative to dir ("/"-separated) when it lies in dir or
// below, else path as it is.
std::string nameFrom(const std::string& path, const std::filesystem::path& dir);

}  // namespace ruxrs
