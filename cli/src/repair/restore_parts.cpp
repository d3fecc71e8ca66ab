/*
 * Settles what a container or recovery file is from whatever is left of its header, and turns each
 * region's result into the report that decoding, verifying and repairing return. A restore calls
 * describe first, since the header it gives fixes the layout, and then tally for each region read,
 * which fills the report's counts and the data hasher together. checkDataHash belongs after the
 * last tally, because it compares the number of regions tallied with the layout's. Bad ranges
 * gathered along the way are inclusive at both ends, and sortBad has to merge any overlaps before
 * countBadBytes adds them up. The memory functions decide how many regions a restore may hold at
 * once.
 */
#include "repair/restore_parts.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "format/format.h"
#include "platform/worker_pool.h"
#include "repair/volume_source.h"

namespace ruxrs {

namespace {

Decoded<HeaderRecord> headerAt(ByteSource& src, uint64_t offset) {
    uint8_t bytes[kHeaderBytes] = {};
    // A short read gives a default result, which the callers take, like a failed decode, as no
    // usable header here.
    if (src.readAt(bytes, kHeaderBytes, offset) < kHeaderBytes) return {};
    return decodeHeader(bytes);
}

// Looks for a header, a trailer or a copy of the header by its magic in [from, to), a piece
// at a time; wantLength: only one that records the length.
Decoded<HeaderRecord> scanForHeader(ByteSource& src, uint64_t from, uint64_t to, bool wantLength) {
    constexpr size_t kPiece = size_t{4} << 20;
    // The window is one header longer than the step, so a header that straddles two pieces is
    // still seen whole. One starting at kPiece - 1 is decoded from this window; one starting at
    // kPiece is left to the next.
    std::vector<uint8_t> window(kPiece + kHeaderBytes);
    for (uint64_t at = from; at < to; at += kPiece) {
        const size_t got = src.readAt(window.data(), window.size(), at);
        for (size_t i = 0; i + kHeaderBytes <= got && i < kPiece; ++i) {
            // The length cannot wrap below zero: the loop's condition keeps i under both kPiece
            // and got.
            const void* p = std::memchr(window.data() + i, kHeaderMagic[0], std::min(kPiece, got) - i);
            if (p == nullptr) break;
            i = static_cast<size_t>(static_cast<const uint8_t*>(p) - window.data());
            // The byte found may lie too near the end of a short read for a whole header to follow
            // it, and decoding there would run past what was read.
            if (i + kHeaderBytes > got) break;
            if (std::memcmp(window.data() + i, kHeaderMagic.data(), kHeaderMagic.size()) != 0) continue;
            Decoded<HeaderRecord> d = decodeHeader(window.data() + i);
            // A magic that turns up by chance in the data fails to decode, and the scan goes on
            // from the next byte.
            if (d.outcome == RecordOutcome::Ok && (!wantLength || d.record.lengthKnown)) return d;
        }
        if (got < window.size()) break;
    }
    return {};
}

// A header lost with the trailer: a copy of it (version 3 keeps one before every region
// record), one that records the length if any does, found by its magic.
Decoded<HeaderRecord> findHeaderCopy(ByteSource& src) {
    // Without a known size only the start is searched, and the first copy that decodes is taken,
    // even one without the length.
    if (!src.sizeKnown()) return scanForHeader(src, 0, kRecordScan, false);
    const uint64_t size = src.size();
    Decoded<HeaderRecord> found = scanForHeader(src, 0, size, true);
    // Reached only when no copy in the whole file records the length; one without it still gives
    // the code and slice size.
    if (found.outcome != RecordOutcome::Ok) found = scanForHeader(src, 0, std::min(size, kRecordScan), false);
    return found;
}

// What a region's slices cost it, kept when anything in it was damaged.
void tallyRegion(RestoreReport& report, const RegionResult& r, int k) {
    RegionDamage d;
    d.index = r.region.index;
    d.dataOffset = r.region.dataOffset;
    d.dataBytes = r.region.dataBytes;
    d.recordFound = r.recordFound;
    d.recordRepaired = r.recordRepaired;
    d.symbolsCorrected = r.symbolsCorrected;
    d.sectorsErased = r.sectorsErased;
    for (size_t i = 0; i < r.state.size(); ++i) {
        const SliceState st = r.state[i];
        // The states hold the data slices first: with k = 4, states 0 to 3 are data and those from
        // 4 on are parity.
        const bool data = i < static_cast<size_t>(k);
        (data ? d.dataMoved : d.parityMoved) += st == SliceState::Moved ? 1 : 0;
        (data ? d.dataRebuilt : d.parityRebuilt) += st == SliceState::Rebuilt ? 1 : 0;
        (data ? d.dataUnrestored : d.parityUnrestored) += st == SliceState::Unrestored ? 1 : 0;
        d.unchecked += st == SliceState::Unchecked ? 1 : 0;
    }
    // A moved slice was still found, so it does not count as erased; it marks the region damaged
    // on its own below.
    d.erased = d.dataRebuilt + d.dataUnrestored + d.parityRebuilt + d.parityUnrestored;
    d.parityUsed = r.mostErased;
    const bool damaged = !d.recordFound || d.recordRepaired || d.symbolsCorrected > 0 || d.erased > 0 ||
                         d.dataMoved + d.parityMoved > 0;
    if (damaged) report.regionDamage.push_back(d);
}

}  // namespace

Description describe(ByteSource& src, const std::string& name) {
    Description d;
    const Decoded<HeaderRecord> h = headerAt(src, 0);
    Decoded<HeaderRecord> t;
    const bool sized = src.sizeKnown();
    const uint64_t size = src.size();
    // Requiring room for two headers keeps the trailer from overlapping the header: a file of a
    // single header would otherwise be read as both.
    if (sized && size >= 2 * kHeaderBytes) t = headerAt(src, size - kHeaderBytes);
    const auto ok = [](const Decoded<HeaderRecord>& x) { return x.outcome == RecordOutcome::Ok; };
    // An intact header or trailer of another version: the file is of that version, whatever
    // the copies inside say.
    for (const Decoded<HeaderRecord>* x : {&h, static_cast<const Decoded<HeaderRecord>*>(&t)})
        if (x->outcome == RecordOutcome::Unsupported && !ok(h) && !ok(t)) throw ToolError(name + ": " + x->problem);
    // A header with the length wins, then the trailer, then a header without the length. The scan
    // for a copy is the last resort, as it may read the whole file.
    if (ok(h) && h.record.lengthKnown) {
        d.header = h.record;
    } else if (ok(t) && t.record.kind == HeaderKind::Trailer) {
        d.header = t.record;
    } else if (ok(h)) {
        d.header = h.record;
    } else {
        const Decoded<HeaderRecord> found = findHeaderCopy(src);
        if (found.outcome != RecordOutcome::Ok) {
            for (const Decoded<HeaderRecord>* x : {&h, static_cast<const Decoded<HeaderRecord>*>(&t)})
                if (x->outcome == RecordOutcome::Unsupported || x->outcome == RecordOutcome::Invalid)
                    throw ToolError(name + ": " + x->problem);
            // The separate type lets volumeProblem tell this from other errors, so that a volume
            // in this state may still be read for its parity slices.
            throw HeaderLost(name +
                             ": not a ruxrs container or recovery file, or its header and trailer "
                             "are both damaged beyond repair");
        }
        d.header = found.record;
        d.notes.push_back("the header and the trailer were lost; a copy was found by its magic");
    }
    // Ranges from 0 to 2: a repaired header and a lost trailer give 2. The trailer counts only
    // when the size is known, as otherwise it was never looked for.
    d.recordsDamaged = (!ok(h) || h.corrected > 0 ? 1u : 0u) + (sized && (!ok(t) || t.corrected > 0) ? 1u : 0u);
    if (!ok(h)) d.notes.push_back("the header could not be repaired");
    else if (h.corrected > 0) d.notes.push_back("the header was damaged and repaired");
    if (sized && !ok(t)) d.notes.push_back("the trailer was not found at the end");
    else if (sized && t.corrected > 0) d.notes.push_back("the trailer was damaged and repaired");
    // The record may have come from the trailer or a copy; callers get the same kind whichever it
    // was.
    d.header.kind = HeaderKind::Header;
    return d;
}

// Adds the data bytes [first, first + count) to the report's bad ranges, merging with the
// previous range when they touch.
void addBad(std::vector<BadRange>& bad, const std::string& file, uint64_t first, uint64_t count) {
    if (count == 0) return;
    // Only the last range is compared, so ranges merge here only when added in ascending order: 0
    // to 99 followed by 50 bytes at 100 becomes 0 to 149.
    if (!bad.empty() && bad.back().file == file && bad.back().last + 1 == first) {
        bad.back().last = first + count - 1;
        return;
    }
    bad.push_back({file, first, first + count - 1});
}

// Adds a data slice's bytes that were not intact where expected to the damage, merged with
// the previous range of the same file, region and state when they touch.
void addDamage(std::vector<DamagedRange>& damage, const std::string& file, uint64_t first, uint64_t count,
               uint64_t region, SliceState st) {
    // Unchecked slices are not known to be damaged; the callers collect them apart until the data
    // hash is weighed.
    if (count == 0 || st == SliceState::InPlace || st == SliceState::Unchecked) return;
    if (!damage.empty()) {
        DamagedRange& b = damage.back();
        if (b.file == file && b.region == region && b.state == st && b.last + 1 == first) {
            b.last = first + count - 1;
            return;
        }
    }
    damage.push_back({file, first, first + count - 1, region, st});
}

// Counts what a region's reading found, and feeds its data slices' recorded hashes to the
// data hash.
void tally(RestoreReport& report, DataHasher& hashes, const RegionResult& r, int k) {
    if (r.recordRepaired) ++report.recordsDamaged;
    if (!r.recordFound) ++report.regionsWithoutRecord;
    SliceCounts& c = report.slices;
    for (SliceState st : r.state) {
        ++c.total;
        c.moved += st == SliceState::Moved ? 1 : 0;
        c.rebuilt += st == SliceState::Rebuilt ? 1 : 0;
        c.unrestored += st == SliceState::Unrestored ? 1 : 0;
        c.unchecked += st == SliceState::Unchecked ? 1 : 0;
    }
    c.sectorsErased += r.sectorsErased;
    tallyRegion(report, r, k);
    (r.recordFound ? report.symbolsCorrected : report.symbolsUnchecked) += r.symbolsCorrected;
    ++report.regions;
    // Recorded hashes are added even for slices that could not be restored, so the digest tests
    // whether the records belong together, not whether the data was recovered.
    if (r.recordFound)
        for (int i = 0; i < k; ++i) hashes.add(r.record.slices[static_cast<size_t>(i)].hash);
    else
        for (const Hash128& x : r.dataHashes) hashes.add(x);
}

HashVerdict checkDataHash(RestoreReport& report, const HeaderRecord& h, const DataHasher& hashes, uint64_t regions) {
    report.dataHash = h.dataHash;
    // A restore that stopped early has tallied fewer regions than the layout holds, and its
    // partial digest would prove nothing either way.
    if (!h.lengthKnown || report.regions == 0 || report.regions != regions) return HashVerdict::Unknown;
    if (hashes.digest() == h.dataHash) {
        if (report.regionsWithoutRecord > 0)
            report.notes.push_back("the data of the " + std::to_string(report.regionsWithoutRecord) +
                                   " regions whose records are lost matches the recorded data hash: it is exact");
        return HashVerdict::Matches;
    }
    // With a record lost, the data without one is what the hash finds wrong.
    if (report.regionsWithoutRecord > 0) return HashVerdict::Wrong;
    // Set only when every region had its record, so the mismatch cannot be put down to unchecked
    // data; the callers then mark all the data bad.
    report.dataHashWrong = true;
    report.notes.push_back("the regions' records do not add up to the recorded data hash: some "
                           "regions belong to other data, and nothing can be called exact");
    return HashVerdict::Wrong;
}

void sortBad(std::vector<BadRange>& bad, const std::vector<std::string>& order) {
    // A file missing from the order ranks after all those listed.
    const auto rank = [&](const std::string& f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
    std::sort(bad.begin(), bad.end(), [&](const BadRange& a, const BadRange& b) {
        return rank(a.file) != rank(b.file) ? rank(a.file) < rank(b.file) : a.first < b.first;
    });
    std::vector<BadRange> merged;
    for (const BadRange& b : bad) {
        // Overlapping ranges merge as well as touching ones. The larger end is kept because a
        // later range may lie inside the earlier: 0 to 9 and 5 to 7 stay 0 to 9.
        if (!merged.empty() && merged.back().file == b.file && merged.back().last + 1 >= b.first)
            merged.back().last = std::max(merged.back().last, b.last);
        else
            merged.push_back(b);
    }
    bad = std::move(merged);
}

void countBadBytes(RestoreReport& report) {
    report.badBytes = 0;
    for (const BadRange& b : report.bad) report.badBytes += b.last - b.first + 1;
}

unsigned workersFor(const RestoreOptions& o) {
    return o.threads == 0 ? WorkerPool::defaultWorkers() : o.threads;
}

unsigned inFlightFor(const RestoreOptions& o, const std::string& name, int n, int k, uint32_t slice) {
    const unsigned inFlight = restoreRegionsInFlight(o.memoryLimit, n, slice);
    if (inFlight > 0) return inFlight;
    const uint64_t mib = uint64_t{1} << 20;
    // The need is worked out for one region in flight and rounded up to whole MiB, so that the
    // limit named is enough: 10.5 MiB is given as 11.
    throw ToolError(name + ": its regions (RS(" + std::to_string(n) + "," + std::to_string(k) + "), slices of " +
                    std::to_string(slice) + " bytes) need a memory limit of at least " +
                    std::to_string((restoreMemory(n, slice, 1) + mib - 1) / mib) + " MiB, not " +
                    std::to_string(o.memoryLimit / mib) + " (-m)");
}

uint64_t restoreMemory(int n, uint32_t slice, unsigned inFlight) {
    // Widened before multiplying, so that large slices do not overflow 32 bits.
    const uint64_t region = static_cast<uint64_t>(n) * slice;
    // One region is counted beyond those in flight: 20 slices of 1 MiB with two in flight need 60
    // MiB plus the two margins.
    return inFlight * region + region + 2 * kSearchMargin;
}

unsigned restoreRegionsInFlight(uint64_t memoryLimit, int n, uint32_t slice) {
    // Two is the most the callers have buffers for; 0 tells inFlightFor that not even one region
    // fits.
    for (unsigned inFlight = 2; inFlight > 0; --inFlight)
        if (restoreMemory(n, slice, inFlight) <= memoryLimit) return inFlight;
    return 0;
}

bool isRecoveryFile(const std::string& path) {
    Input in(path);
    std::unique_ptr<ByteSource> src = openSource(in);
    if (!in.isRegularFile()) return false;
    // Only a failed description means no; an error in opening the file, above, reaches the caller.
    try {
        return describeVolume(*src, path, in.name()).header.recoveryFile;
    } catch (const ToolError&) {
        return false;
    }
}

}  // namespace ruxrs
