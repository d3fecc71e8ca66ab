// Decode and verify of a container: region after region, the data restored and written
// (decode) while the next region is read.
#include <future>
#include <memory>
#include <optional>

#include "coding/region_codec.h"
#include "format/format.h"
#include "format/records.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/worker_pool.h"
#include "repair/byte_source.h"
#include "repair/region_reader.h"
#include "repair/restore.h"
#include "repair/restore_parts.h"

namespace ruxrs {

namespace {

// For a stream of unknown length that ends within region g (read at its shift), the layout
// of the data length whose container ends exactly there; none when the stream goes on or no
// length fits its end (damage, which the records found by their magic then sort out).
std::optional<Layout> layoutEndingHere(ByteSource& src, const Layout& full, uint64_t g, int64_t shift) {
    const int64_t fullEnd = static_cast<int64_t>(full.regionStart(g) + full.regionBytes(g) + kHeaderBytes) + shift;
    uint8_t probe = 0;
    if (fullEnd < 0 || src.readAt(&probe, 1, static_cast<uint64_t>(fullEnd)) == 1 || !src.sizeKnown()) return std::nullopt;
    const uint64_t first = full.region(g).dataOffset;
    const auto layoutOf = [&](uint64_t regionData) {
        return Layout(full.n(), full.k(), full.fullSlice(), first + regionData, true, 0, full.version());
    };
    const int64_t size = static_cast<int64_t>(src.size());
    // The container's size grows with the data's length: the length found by bisection.
    uint64_t lo = 1, hi = static_cast<uint64_t>(full.k()) * full.fullSlice();
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (static_cast<int64_t>(layoutOf(mid).totalBytes()) + shift < size) lo = mid + 1;
        else hi = mid;
    }
    Layout l = layoutOf(lo);
    if (static_cast<int64_t>(l.totalBytes()) + shift != size) return std::nullopt;
    return l;
}

}  // namespace

RestoreReport decodeContainer(const std::string& inPath, const std::string* outPath,
                              const RestoreOptions& o) {
    Input in(inPath);
    std::unique_ptr<ByteSource> src = openSource(in);
    std::unique_ptr<Output> out;
    // Opened first, so that an output that cannot be written is refused before any work.
    if (outPath != nullptr) {
        OutputOptions oo;
        oo.force = o.force;
        out = std::make_unique<Output>(*outPath, &in, oo);
    }
    if (!out) return restoreContainer(*src, in.name(), nullptr, o);
    try {
        RestoreReport report = restoreContainer(*src, in.name(), out.get(), o);
        out->commit();
        return report;
    } catch (const ToolError& e) {
        // A file output is not given its name; what went to a pipe or device stays there.
        const std::string output = out->name() + (out->isStdout() ? " is incomplete" : " was not written");
        throw ToolError(std::string(e.what()) + "; " + output + ", and " + in.name() + " is unchanged",
                        e.exitStatus());
    }
}

RestoreReport restoreContainer(ByteSource& source, const std::string& name, Output* out,
                               const RestoreOptions& o) {
    ByteSource* src = &source;
    const Description d = describe(*src, name);
    const HeaderRecord& h = d.header;
    if (h.recoveryFile)
        throw ToolError(name + " is a recovery file, not a container: use 'ruxrs verify' or "
                               "'ruxrs repair' on it");
    RestoreReport report;
    report.n = h.n;
    report.k = h.k;
    report.slice = h.fullSlice;
    report.recordsDamaged = d.recordsDamaged;
    report.notes = d.notes;

    const unsigned inFlight = inFlightFor(o, name, h.n, h.k, h.fullSlice);
    RegionCodec codec(h.n, h.k);
    WorkerPool pool(workersFor(o));
    RegionReader reader(codec, o.decoder, pool, WithoutRecord::DecodeErrors);
    bool lengthKnown = h.lengthKnown;
    Layout layout(h.n, h.k, h.fullSlice, lengthKnown ? h.length : kMaxStreamLength, true, 0, h.version);
    Placement place;
    place.store = place.data = src;
    // The output of one region is written while the next is read and decoded.
    std::vector<uint8_t> bufs[2];
    std::future<void> writing;
    DataHasher hashes;
    std::vector<BadRange> unchecked;  // the data of regions whose record is lost
    Progress progress(o.progress, out ? "decoding" : "verifying", lengthKnown ? h.length : 0);
    uint64_t done = 0;
    for (uint64_t g = 0; !lengthKnown || g < layout.regionCount(); ++g) {
        const Region expected = layout.region(g);
        // A container that ends before this region (cut short, or a header's length that
        // no bytes back): the rest of the data is lost, and nothing more is looked for.
        if (src->sizeKnown() &&
            static_cast<int64_t>(layout.regionStart(g)) + place.storeShift >
                static_cast<int64_t>(src->size() + kMaxSlice)) {
            report.notes.push_back("the container ends before region " + std::to_string(g));
            if (lengthKnown) addBad(report.bad, "", expected.dataOffset, layout.length() - expected.dataOffset);
            else addBad(report.bad, "", expected.dataOffset, 1);
            report.length = lengthKnown ? layout.length() : expected.dataOffset;
            break;
        }
        place.segments = {{expected.dataOffset, expected.dataBytes, layout.dataStart(g), place.storeShift}};
        std::vector<uint8_t>& buf = bufs[g % inFlight];
        if (inFlight == 1 && writing.valid()) writing.get();
        // A stream of unknown length read through its last region: that region's records lie
        // where the length the stream's end gives puts them, not where a full region's would.
        const std::optional<Layout> ending = lengthKnown ? std::nullopt : layoutEndingHere(*src, layout, g, place.storeShift);
        const Layout& readLayout = ending ? *ending : layout;
        RegionResult r = reader.read(readLayout, g, place, buf);
        if (writing.valid()) writing.get();
        if (!lengthKnown) {
            if (!r.recordFound) {
                report.notes.push_back("the record of region " + std::to_string(g) +
                                       " is lost, and with it where the stream ends");
                addBad(report.bad, "", expected.dataOffset, 1);
                report.length = expected.dataOffset;
                break;
            }
            if (r.record.last) {
                lengthKnown = true;
                const Layout exact(h.n, h.k, h.fullSlice, r.record.length, true, 0, h.version);
                // The shift was measured against the full region's geometry.
                place.storeShift += static_cast<int64_t>(readLayout.recordStart(g, 0)) -
                                    static_cast<int64_t>(exact.recordStart(g, 0));
                layout = exact;
            }
        }
        const Region& reg = r.region;
        tally(report, hashes, r, h.k);
        for (int i = 0; i < h.k; ++i) {
            const uint64_t first = reg.dataOffset + static_cast<uint64_t>(i) * reg.slice;
            const SliceState st = r.state[static_cast<size_t>(i)];
            if (st == SliceState::Unchecked) addBad(unchecked, "", first, reg.storedBytes(i));
            for (const ByteRange& b : r.unrestored[static_cast<size_t>(i)])
                addBad(report.bad, "", first + b.first, b.count);
            addDamage(report.damage, "", first, reg.storedBytes(i), reg.index, st);
        }
        if (out) {
            const uint32_t bytes = reg.dataBytes;
            writing = std::async(std::launch::async, [out, &buf, bytes] { out->write(buf.data(), bytes); });
        }
        done = reg.dataOffset + reg.dataBytes;
        progress.update(done);
        // A stream keeps only what the next region's searches can still reach: from its
        // expected start, shifted as far as a record found moved can shift it, less the margin.
        const int64_t next = static_cast<int64_t>(layout.regionStart(g) + layout.regionBytes(g)) + place.storeShift -
                             2 * static_cast<int64_t>(kSearchMargin);
        src->release(next > 0 ? static_cast<uint64_t>(next) : 0);
    }
    if (writing.valid()) writing.get();
    progress.finish();
    report.length = lengthKnown ? layout.length() : report.length;
    const HashVerdict verdict = checkDataHash(report, h, hashes, layout.regionCount());
    if (report.dataHashWrong) {
        report.bad.clear();
        addBad(report.bad, "", 0, report.length);
    } else if (verdict != HashVerdict::Matches) {
        report.bad.insert(report.bad.end(), unchecked.begin(), unchecked.end());
        sortBad(report.bad, {""});
    }
    countBadBytes(report);

    // Where the trailer should end, and what lies after it.
    if (lengthKnown && src->sizeKnown()) {
        const int64_t end = static_cast<int64_t>(layout.totalBytes()) + place.storeShift;
        const int64_t size = static_cast<int64_t>(src->size());
        if (size > end)
            report.notes.push_back(std::to_string(size - end) +
                                   " bytes after the trailer were ignored");
        else if (size < end)
            report.notes.push_back("the container is " + std::to_string(end - size) +
                                   " bytes shorter than its layout");
    }
    return report;
}

}  // namespace ruxrs
