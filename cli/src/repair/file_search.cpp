/*
 * Recognises protected files by content when their names can't be relied on. Sample slices are
 * chosen per file from the layout alone; their hashes arrive later, as the regions are read and
 * handed to note(), so matching comes after that. Candidates gathered from the named files, the
 * set and directories are then opened and tested against the known samples, and a file gets the
 * candidate with the most matches if these are over half. Samples that straddle a file's ends are
 * completed with neighbouring files' bytes through a callback.
 */
#include "repair/file_search.h"

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>

#include "platform/directories.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "repair/resync.h"

namespace ruxrs {

namespace {

// The region holding data offset x (x below the data's length).
uint64_t regionOf(const Layout& layout, uint64_t x) {
    // Binary search keeping region lo at or before x, and region hi, if there is one, after it.
    uint64_t lo = 0, hi = layout.regionCount();
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        (layout.region(mid).dataOffset <= x ? lo : hi) = mid;
    }
    return lo;
}

// The data slice holding data offset x.
Probe sliceAt(const Layout& layout, uint64_t x) {
    const Region r = layout.region(regionOf(layout, x));
    const int i = static_cast<int>((x - r.dataOffset) / r.slice);
    Probe p;
    // With a region at 10000 and slices of 1000 bytes, x = 12345 gives i = 2 and a probe at 12000.
    p.dataOffset = r.dataOffset + static_cast<uint64_t>(i) * r.slice;
    p.bytes = r.storedBytes(i);
    p.slice = r.slice;
    return p;
}

// Up to kProbesPerFile slices spread evenly over [start, start + length).
std::vector<Probe> probesFor(const Layout& layout, uint64_t start, uint64_t length) {
    std::vector<Probe> probes;
    if (length == 0) return probes;
    for (size_t j = 0; j < kProbesPerFile; ++j) {
        // Dividing before multiplying avoids overflow but rounds the step down: length 701 steps
        // by 100 up to the last byte, length 100 by 14 up to 98.
        const uint64_t x = start + (length - 1) / (kProbesPerFile - 1) * j;
        const Probe p = sliceAt(layout, std::min(x, start + length - 1));
        // Offsets never decrease, so comparing with the last probe is enough to drop duplicates; a
        // file within one slice gets a single probe.
        if (probes.empty() || probes.back().dataOffset != p.dataOffset) probes.push_back(p);
    }
    return probes;
}

bool holds(const uint8_t* bytes, const Probe& p) { return identify(bytes, p.bytes).hash == p.id.hash; }

// Whether the candidate holds probe p: the slice composed of the candidate's bytes where the
// file lies in it and the neighbours' around, at the probe's place; or, a slice wholly inside
// the file, found by its fingerprint near that place.
bool holdsProbe(const SoughtFile& s, const Probe& p, Input& in, const NeighbourReader& around,
                std::vector<uint8_t>& window) {
    // The part of the slice that is the file's own. A slice of 100 bytes at 1000 and a file of 50
    // bytes at 1030 give [1030, 1080): 30 bytes before and 20 after come from the neighbours.
    const uint64_t first = std::max(p.dataOffset, s.start);
    const uint64_t end = std::min(p.dataOffset + p.bytes, s.start + s.length);
    std::vector<uint8_t> slice(p.bytes, 0);
    if (first > p.dataOffset) around(slice.data(), p.dataOffset, static_cast<size_t>(first - p.dataOffset));
    if (end < p.dataOffset + p.bytes)
        around(slice.data() + (end - p.dataOffset), end, static_cast<size_t>(p.dataOffset + p.bytes - end));
    in.readAt(slice.data() + (first - p.dataOffset), static_cast<size_t>(end - first), first - s.start);
    if (holds(slice.data(), p)) return true;
    // Only a full-size slice lying wholly in the file can be searched for: one shared with
    // neighbours is not contiguous in the candidate.
    const bool inside = first == p.dataOffset && end == p.dataOffset + p.bytes && p.bytes == p.slice;
    if (!inside) return false;
    const uint64_t at = p.dataOffset - s.start;
    const uint64_t from = at > kProbeMargin ? at - kProbeMargin : 0;
    const uint64_t to = std::min<uint64_t>(in.size(), at + p.bytes + kProbeMargin);
    // The order matters: the offsets are unsigned, so to - from would wrap for a candidate that
    // ends before the window starts.
    if (to <= from || to - from < p.bytes) return false;
    window.resize(static_cast<size_t>(to - from));
    window.resize(in.readAt(window.data(), window.size(), from));
    const std::vector<int64_t> found =
        findSlices(window.data(), window.size(), p.slice, {{p.id, p.bytes}}, {static_cast<int64_t>(at - from)});
    return found[0] >= 0;
}

}  // namespace

FileProbes::FileProbes(const Layout& layout, const std::vector<uint64_t>& starts,
                       const std::vector<uint64_t>& lengths) {
    for (size_t f = 0; f < starts.size(); ++f) {
        probes_.push_back(probesFor(layout, starts[f], lengths[f]));
        // Indices tie an entry to its probe. Files sharing a slice have an entry each, at the same
        // offset.
        for (size_t j = 0; j < probes_.back().size(); ++j) byOffset_.push_back({probes_.back()[j].dataOffset, f, j});
    }
    std::sort(byOffset_.begin(), byOffset_.end(),
              [](const Entry& a, const Entry& b) { return a.dataOffset < b.dataOffset; });
}

void FileProbes::note(const RegionResult& r) {
    // Without a record there are no hashes to take, so the region's probes stay unknown and
    // matching passes over them.
    if (!r.recordFound) return;
    const uint64_t end = r.region.dataOffset + r.region.dataBytes;
    auto e = std::lower_bound(byOffset_.begin(), byOffset_.end(), r.region.dataOffset,
                              [](const Entry& a, uint64_t x) { return a.dataOffset < x; });
    // Entries are sorted by offset, so those of this region are consecutive; the regions
    // themselves may come in any order.
    for (; e != byOffset_.end() && e->dataOffset < end; ++e) {
        Probe& p = probes_[e->file][e->index];
        p.id = r.record.slices[static_cast<size_t>((p.dataOffset - r.region.dataOffset) / r.region.slice)];
        p.known = true;
    }
}

ProbeMatch matchProbes(const SoughtFile& s, const std::string& path, const NeighbourReader& around) {
    ProbeMatch m;
    std::unique_ptr<Input> in;
    try {
        in = std::make_unique<Input>(path);
    } catch (const ToolError&) {
        // Zero matched of zero known is not convincing, so a candidate that can't be opened is
        // never chosen.
        return m;
    }
    if (!in->isRegularFile() || in->size() == 0) return m;
    std::vector<uint8_t> window;
    for (const Probe& p : *s.probes) {
        if (!p.known) continue;
        ++m.known;
        if (holdsProbe(s, p, *in, around, window)) ++m.matched;
    }
    return m;
}

std::vector<int> findFilesByContent(const std::vector<SoughtFile>& sought, const std::vector<std::string>& candidates,
                                    const NeighbourReader& around) {
    std::vector<int> chosen(sought.size(), -1);
    std::vector<char> taken(candidates.size(), 0);
    // Greedy, in the order sought: an earlier file keeps its candidate even if a later one would
    // match it better. With 8 known probes 5 must match, and on a tie the earlier candidate stays,
    // as only a higher count replaces it.
    for (size_t f = 0; f < sought.size(); ++f) {
        size_t best = 0;
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (taken[c]) continue;
            const ProbeMatch m = matchProbes(sought[f], candidates[c], around);
            if (m.convincing() && m.matched > best) {
                best = m.matched;
                chosen[f] = static_cast<int>(c);
            }
        }
        if (chosen[f] >= 0) taken[static_cast<size_t>(chosen[f])] = 1;
    }
    return chosen;
}

std::vector<std::string> candidateFiles(const CandidateSources& from) {
    namespace fs = std::filesystem;
    std::set<fs::path> seen;
    // Whether p is new, and then seen.
    const auto first = [&](const std::string& p) {
        std::error_code ec;
        return seen.insert(fs::weakly_canonical(fs::absolute(fsPath(p)), ec)).second;
    };
    // Marking the excluded files as seen first keeps them out of all the lists below.
    for (const std::string& p : from.exclude) first(p);
    std::vector<std::string> out;
    for (const std::vector<std::string>* list : {&from.extra, &from.setFiles})
        for (const std::string& p : *list)
            if (first(p)) out.push_back(p);
    for (const std::string& d : from.directories)
        for (const std::string& p : regularFilesIn(d))
            if (!isTemporaryName(utf8Of(fsPath(p).filename())) && first(p)) out.push_back(p);
    return out;
}

std::string nameFrom(const std::string& path, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The comparison with dir is by text alone, so dir must be in canonical form too. For
    // /a/b/c.txt, dir /a gives b/c.txt; dir /a/d gives ../b/c.txt, and path is returned unchanged.
    const fs::path rel = fs::weakly_canonical(fs::absolute(fsPath(path)), ec).lexically_relative(dir);
    const std::u8string generic = rel.generic_u8string();
    const std::string name(generic.begin(), generic.end());
    return ec || rel.empty() || name.rfind("..", 0) == 0 ? path : name;
}

}  // namespace ruxrs
